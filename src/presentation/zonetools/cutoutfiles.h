#pragma once
// The zone picture files of the cut-out editor, all in the working folder's
// img folder: the zone picture "<title>.png" (black is transparent), the
// work copy "~<title>.png" the editor opens instead of it, and the encoder's
// output "~~<title>.png" that lives only inside one save.

#include "shell/heldfolder.h"

#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace vellumo::shell {
class ProjectFileGate;
}

namespace vellumo::presentation::zonetools {

struct ZonePicturePaths {
    QString title;
    QString workFolder;
    QString imgFolder;
    QString picture;    // <img>/<title>.png
    QString workCopy;   // <img>/~<title>.png
    QString encodeFile; // <img>/~~<title>.png
    // The working folder held open: every file above is read, written and
    // removed through it (nothing when not held).
    shell::HeldFolder work;
    QString fileName() const { return title + QStringLiteral(".png"); }
    QString workCopyName() const { return u'~' + fileName(); }
    QString encodeName() const { return QStringLiteral("~~") + fileName(); }
};

// The paths of a zone's pictures, and the working folder as gate holds it;
// nothing when the title cannot name a file (the shared title check) or the
// working folder is empty.
std::optional<ZonePicturePaths> ZonePicturePathsFor(const QString& workFolder, const QString& title,
                                                    const shell::ProjectFileGate* gate = nullptr);

// Why the editor cannot write into the img folder: the gate's reason
// (NotARealFolderText) when the working folder as held has a link or a file
// standing as img (a received project may hold such a link), "" otherwise.
QString ZonePictureFolderProblem(const ZonePicturePaths& paths);

// The editor's opening of an existing zone picture: the file gate opened for
// it (ProjectFileGate::open) is copied to the work copy and read with its
// transparent parts pure black; its name is never opened again. Nothing when
// there is no zone picture, the gate refuses it (a link, a file not the
// project's own) or the img folder has a ZonePictureFolderProblem; a null
// picture when it is no whole picture.
std::optional<QImage> OpenZonePicture(const shell::ProjectFileGate& gate, const ZonePicturePaths& paths);

// Removes this zone's "~" and "~~" files, and only those; nothing when the
// img folder has a ZonePictureFolderProblem.
void RemoveCutoutTempFiles(const ZonePicturePaths& paths);

struct ZonePictureSave {
    bool ok = false;
    QString error; // French, for the author, when not ok
};

// Encodes the picture through the encoder library into the "~~" file and
// renames it over the zone picture in one step, then removes the work copy.
// On any failure the old zone picture stays as it was and no "~~" file is
// left behind; through an img folder with a ZonePictureFolderProblem nothing
// is written, and the error ends with that reason.
ZonePictureSave SaveZonePicture(const QImage& picture, const ZonePicturePaths& paths);

// A finished picture the author chose with a dialog, read from the file
// held open (from its start), name its name: PNG and JPEG files with their
// transparency laid on black, other files as they are; shown from the top
// left corner of a surface of the given size, cut off or padded with the
// surface's background. Nothing when unreadable.
std::optional<QImage> LoadPictureForSurface(QFile& file, const QString& name, QSize surface);

} // namespace vellumo::presentation::zonetools
