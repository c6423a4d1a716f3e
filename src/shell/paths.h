#pragma once
// Small path, file and name functions that every module uses. They report
// nothing: a failing step is skipped and the function returns what it has.
// Paths from project files of the other platform use "\", new ones "/":
// every function that takes a path apart accepts both.

#include <QString>
#include <QStringList>

#include <functional>

namespace vellumo::shell {

class HeldFolder;

// Text after the last "." of the whole path, lower case; the whole path in
// lower case when it has no ".".
QString GetFileExtension(const QString& path);
// Text after the last separator; "" when the path ends with one.
QString GetFileName(const QString& path);
// The path without its last separator and what follows; "" when it has none.
QString GetParentFolder(const QString& path);
// True only for an existing file (not a folder).
bool FileExists(const QString& path);
// The existing file at path whatever the letter case of its last part (for
// projects carried over from a case-blind file system); "" when none.
QString FindFileAnyCase(const QString& path);
// name, or the first of "stem_2.ext", "stem_3.ext"... that no file of folder
// holds in any letter case: a new file never replaces another.
QString FreeFileName(const QString& folder, const QString& name);
// name, or the first of "stem_2.ext", "stem_3.ext"... for which taken is
// false: the same names for callers with their own idea of a taken name.
QString FreeFileName(const QString& name, const std::function<bool(const QString&)>& taken);

// The per-user private folder (mode 0700) that both programs use for their
// fixed-name temporary files; created when missing. No trailing separator.
QString GetTempFolder();
// Where a file dialog starts when no folder was used before: the user's
// documents folder, or the home folder when there is none.
QString DocumentsFolder();

// Deletes the folder and all it holds. Refuses the empty path and a
// file-system root. Returns whether the folder is gone.
bool DeleteFolder(const QString& folder);
// Copies a file, replacing a file already at to. False, and nothing
// changed, when from is not a file.
bool CopyFileOver(const QString& from, const QString& to);
// Copies the folder's content into destination (created when missing),
// overwriting files there. A destination ending with a separator receives the
// folder itself instead. Returns false when any file could not be copied.
bool CopyFolder(const QString& source, const QString& destination);

// Why the program must not write into these folders of the working folder
// ("html", "html/img", "img", "bak"...): "" when each is missing or a real
// folder inside it; otherwise the French message for the first one that is
// a symbolic link or leads outside it. Writing through such a link would
// put the page, pictures or versions in some other folder of the computer.
QString LinkedFolderProblem(const QString& workFolder, const QStringList& subfolders);

// Lower-case file-name form of any text: accents, quotes, punctuation and the
// space replaced from a fixed table. Never holds "/", "\" or ":", and is
// never "." or "..".
QString MakeSafeFileName(const QString& text);
// The final component of a stored file name ("C:\a\b.png" gives "b.png"),
// and "" for "." or "..": file names read from project files go through it
// before they are joined to a folder.
QString BareFileName(const QString& stored);
// name inside folder, joined with "/" the way QDir::filePath joins them.
QString JoinPath(const QString& folder, const QString& name);
// A file name in a folder, joined with this platform's separator: the form
// of every path the program stores or shows.
QString PathInFolder(const QString& folder, const QString& name);

// The media formats of the generated pages: eight slots, the last empty.
// Indices 0..2 audio, 3..5 video, 6 Flash video.
// The file beside path with the same name and another extension: only the
// final extension of the file name is replaced, whatever its letter case
// ("CLIP.MP4", "ogv" gives "CLIP.ogv"); a name without one gets ".ext". The
// folder part is kept as it is, even when it holds a dot. Every place that
// looks for or writes a media variant goes through it.
QString SiblingName(const QString& path, const QString& ext);

// Why a title cannot name a file of its own inside a project folder (zone
// titles become "<title>.png", "~<title>.png"): "" when it can. Refused: the
// empty title, "/", "\", ":", control characters, "..", and a leading "~" or
// "." (the temporary-file cleaners delete "~" names). The text is French and
// can be shown as it is.
QString TitleFileNameError(const QString& title);

// The name a file takes inside a project folder: name itself when the
// project file can hold every letter of it, else its plain ASCII form
// ("Dvořák.mp3" gives "Dvorak.mp3", "Łódź.jpg" gives "Lodz.jpg"). A "?" of a
// letter the project file lost never names a file. A plain form longer than
// kLongestStorableName is cut to it, its extension kept: file systems take
// 255 bytes, and a numbered form of it must fit too.
QString StorableFileName(const QString& name);
constexpr qsizetype kLongestStorableName = 240;
// What a project records as the source of a file copied into its working
// folder: the chosen path when the project file can hold it, else the path
// of the copy (a "?" would stand for a file that is nowhere).
QString StorableSourcePath(const QString& chosen, const QString& copy);
// Why a folder or page name the author chooses cannot be stored in a project
// file ("" when it can): the French message names the letters it cannot
// hold. what says what the name is ("Le nom du dossier de travail").
QString UnstorableNameError(const QString& what, const QString& name);

const QStringList& MediaExtensions();
const QStringList& MediaTypeSuffixes();
// True when the name's extension is one of the audio rows of
// MediaExtensions (mp3, ogg, wav), whatever its letter case.
bool IsAudioFileName(const QString& name);
// True when the name's extension is one of MediaExtensions (a sound or a
// video), whatever its letter case.
bool IsMediaFileName(const QString& name);
QString InitMediaTypes();

// Deletes the temporary files of the media tools and zone tools: "~*.png" in
// the presentation working folder's img folder as it is held (nothing there
// when it is not held), the probe, heartbeat and progress files and the
// exercise snapshot in the temporary folder.
void CleanTempFiles(const HeldFolder& presentationImg);

} // namespace vellumo::shell
