#pragma once
// Files checked by what they hold, not by their name: a picture must be a
// picture whose data reaches its format's own end, and a media file must
// begin as a file of its kind. Everything that takes a picture in (chosen,
// measured, added, copied from a project's stored source, published in a
// page) goes through CheckPictureFile; everything that copies a media file
// named by a project through MediaContentMatches.

#include "shell/heldfolder.h"

#include <QFile>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace vellumo::shell {

class HeldChoice;
class ProjectFileGate;

// The largest picture the program takes, in pixels (a 12000 x 12000 photo).
constexpr qint64 kMaxPicturePixels = 144'000'000;

// Lets the picture readers allocate what a picture of kMaxPicturePixels
// needs; the readers' own default refuses a 48-megapixel photo. Called by
// every picture function, and at start-up.
void AllowLargePictures();

enum class PictureVerdict { Good, Missing, Damaged, TooLarge };

struct PictureCheck {
    PictureVerdict verdict = PictureVerdict::Missing;
    QSize size; // as the header gives it, when it could be read
    bool good() const { return verdict == PictureVerdict::Good; }
};

// Checks a picture file without decoding its pixels: it must be a picture
// (by its content, whatever its name), its BMP, PNG, JPEG or GIF data must
// reach the format's end (a BMP's last row, a PNG's end chunk, a JPEG's end
// marker, a GIF's last block), and it must not be larger than
// kMaxPicturePixels.
PictureCheck CheckPictureFile(const QString& path);
// The same for a file already open (a file a project's gate opened), read
// from its start; never Missing.
PictureCheck CheckPictureFile(QFile& file);

// What the author is told about a picture that failed its check: "Fichier
// image\r\n<path>\r\n invalide ou corrompu !", "... trop grand (W x H
// pixels ; au plus N millions de pixels) !" or, for a missing file,
// "Fichier image d'origine :\r\n<path>\r\n introuvable !".
QString PictureCheckText(const QString& path, const PictureCheck& check);

// True when the file begins as a media file of the kind the extension names
// (mp3, ogg, wav, webm, mp4, ogv, flv; the file's own extension when none is
// given); false for any other extension, a missing file and a file of
// another kind.
bool MediaContentMatches(const QString& path, const QString& extension = {});
bool MediaContentMatches(QFile& file, const QString& extension);

// The kinds of help document a page publishes, and whether path begins as a
// document of the kind extension names (a text without binary data for
// htm, html and txt); false for other extensions. A help document reaches a
// page only through this check, as pictures and media through theirs.
const QStringList& DocumentExtensions();
bool DocumentContentMatches(const QString& path, const QString& extension);
bool DocumentContentMatches(QFile& file, const QString& extension);

// True when the content of path is what the file name name says: a media
// file of its kind for a media extension, a whole picture for any other.
bool FileContentMatchesName(const QString& path, const QString& name);
// The same for a file already open, read from its start.
bool FileContentMatchesName(QFile& file, const QString& name);

// True when both files exist and hold the same bytes.
bool SameFileContent(const QString& a, const QString& b);
// The same for a file already open (read from its start).
bool SameFileContent(QFile& a, const QString& b);
// The same for two files already open.
bool SameFileContent(QFile& a, QFile& b);
// Whether both open files are the same file (device and inode).
bool SameOpenFile(const QFile& a, const QFile& b);
// Whether name, a regular file of folder (held open), holds the bytes of
// the file chosen.
bool HoldsSameContent(const HeldFolder& folder, const QString& name, const QString& chosen);
// The same for the file held since the choice.
bool HoldsSameContent(const HeldFolder& folder, const QString& name, const HeldChoice& chosen);

// The name under which the chosen file is copied into folder: its own name
// when a project file can hold it; otherwise StorableFileName of it, or the
// first free numbered form of that ("Dvorak_2.mp3") when folder holds
// another file under it in any letter case. A file of the same content
// counts as free: its copy is reused.
QString StorableCopyName(const QString& chosen, const QString& folder);
// The same in a folder held open.
QString StorableCopyName(const QString& chosen, const HeldFolder& folder);
// The same for the file held since the choice, compared as held.
QString StorableCopyName(const HeldChoice& chosen, const HeldFolder& folder);
// What the author is told once when a chosen file whose name a project file
// cannot hold was copied under stored: "" for a storable name.
QString RenamedCopyText(const QString& chosen, const QString& stored);
// Shows RenamedCopyText, centred on caller, when it is not "".
void TellRenamedCopy(const QString& chosen, const QString& stored, const QRect& caller);

// Why a chosen file is not copied over name, a link in the working folder.
QString LinkedCopyTargetText(const QString& name);
// Asked before a chosen file's copy replaces another file named name in a
// folder of the project; folder says which ("Le dossier de travail",
// "Le dossier media", "Le dossier img").
QString ReplaceInFolderQuestion(const QString& folder, const QString& name);
// What the author is told when a chosen file's copy takes the free name
// stored because folder ("Le dossier de travail", ...) holds another file
// named taken that another part of the project uses: that file is kept.
QString InUseCopyNameText(const QString& folder, const QString& taken, const QString& stored);
// The name under which a chosen file is copied into folder (held open)
// when wanted names another file there that the project uses (inUse): the
// first numbered form of wanted ("rocket_2.png") that no file of the folder
// and no name of inUse takes, compared as the most forgiving disk would.
QString FreeNameBesideUsed(const HeldFolder& folder, const QString& wanted, const QStringList& inUse);

// name in folder, or else the one name there that differs from it only in
// letter case (projects carried over from a case-blind disk); "" when none.
QString NameAnyCase(const HeldFolder& folder, const QString& name);

// Copies a file that a project names only when FileContentMatchesName(from,
// the file name of to) holds: a file that is not what its row says is never
// copied into a working folder or a page. False when refused or not copied.
bool CopyCheckedFile(const QString& from, const QString& to);
// The same from a file already open, read from its start.
bool CopyCheckedFile(QFile& from, const QString& to);
// The same into the file name of a folder held open (HeldFolder::copyIn).
bool CopyCheckedFile(QFile& from, const HeldFolder& folder, const QString& name, QString* error = nullptr);
// chosen, a file the author chose with a dialog, copied as name into folder
// (held open) by HeldFolder::copyIn. error, when given, gets why not
// ("Le fichier « ... » ne peut pas être lu." when chosen cannot be read).
bool CopyChosenFile(const QString& chosen, const HeldFolder& folder, const QString& name,
                    QString* error = nullptr);

// Whether name can be a file the program puts at the top of a working
// folder: a plain, visible file name (no folder part, not "." or "..", no
// leading "." or "~", no line break).
bool IsPlainVisibleName(const QString& name);

// Copies a file into workFolder/sub/bare (workFolder/bare when sub is ""):
// never through a linked subfolder ("img", "media", "bak"...), into img or
// media only by CopyCheckedFile (into img never a file named as a sound or
// a video), and at the top of the folder only under a
// plain, visible name that no file has yet (a file already there is never
// replaced). False when refused or not copied; error, when given, gets the
// French reason of a copy into another folder than img or media that the
// disk refused (platform::WriteFailureText).
bool CopyIntoWorkFolder(const QString& from, const QString& workFolder, const QString& sub,
                        const QString& bare, QString* error = nullptr);
// The same for a file a project names: copied from the file gate opened for
// from (ProjectFileGate::open), never from its name; false when the gate
// refuses it.
bool CopyIntoWorkFolder(const ProjectFileGate& gate, const QString& from, const QString& workFolder,
                        const QString& sub, const QString& bare);
// The same from a file the gate opened already (ProjectFileGate::open).
bool CopyIntoWorkFolder(QFile& from, const QString& workFolder, const QString& sub, const QString& bare);

// The same into folder, the working folder (sub "") or its folder sub,
// held open: into img and media only by CopyCheckedFile (never a file
// named as a sound or a video into img, which holds pictures), at the top only
// under a plain, visible name that nothing there has yet. error, when
// given, gets the French reason of a write the disk refused.
bool CopyIntoHeldFolder(QFile& from, const HeldFolder& folder, const QString& sub, const QString& bare,
                        QString* error = nullptr);

// Replaces bare in folder, sub of the working folder as the gate holds it
// (the working folder itself when sub is ""), by a new copy of from, only
// when that file is from's own copy: a copy this program made of from for
// gate's project file that still holds what it was made with
// (ProjectFileGate::recordedCopy), whatever its name. A file that merely
// has the copy's name (even the source's own name) is never replaced, nor
// a link; into img and media only by CopyCheckedFile. The copy is looked
// at and written in the held folder, never through a name, from the file
// gate opened for from. False when refused or not copied.
bool RefreshWorkCopy(const ProjectFileGate& gate, const QString& from, const HeldFolder& folder,
                     const QString& sub, const QString& bare);

// The working folder as gate holds it, made first when missing, and its
// img, media and bak made in it, each opened without following a link (one
// that is a link or a file is left as it is and not held). Nothing is made
// nor held in a working folder that is not the project's own.
struct HeldProjectFolders {
    HeldFolder work;
    HeldFolder img;
};
HeldProjectFolders MakeProjectFolders(const ProjectFileGate& gate, const QString& workFolder);

// What the author is told when a working-folder move could not copy
// these files into newFolder: the folder stays the one the project had.
QString WorkFolderMoveFailedText(const QString& newFolder, const QStringList& failed,
                                 const QString& problem = {});

} // namespace vellumo::shell
