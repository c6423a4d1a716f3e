#pragma once
// The commands around the movable-object table: adding a picture, a media
// or a text object, the dialog a row opens, the media-object dialog's
// Valider, and the format check that follows a replaced audio or video file.

#include "exercise/project/exerciseproject.h"
#include "shell/heldchoice.h"
#include "shell/offthread.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vellumo::exercise {

// The panel that shows the progress of the colour key over a large
// picture: percent from 0 to 100, then -1 when it is done. The window
// installs it; nothing by default.
std::function<void(int percent)>& PictureProgress();

// Runs work off the window's thread with that panel shown, following the
// share work reports (0 to 100), and hides the panel after.
void RunWithPictureProgress(const std::function<void(const shell::WorkProgress& report)>& work);

// A picture file as it enters the project, read from the file already open
// (from its start), name its name: PNG and JPEG with their alpha, other
// formats through the ordinary loader; a PNG's alpha then becomes the black
// colour key. Null when unreadable.
QImage LoadKeyedPicture(QFile& file, const QString& name);

// Where a picture chosen for an object was put in img.
struct ImportedObjectPicture {
    QString listPath; // the chosen file, or the reduced PNG in img
    QString fileName; // its file name in img
};

// Imports a picture file for an object: refuses (with the message) a name
// that is the reference picture's source name (any case) while img holds
// it; copies it into img under its own name ("|" and control characters
// made "_"), or, when another file of that
// name is there already, under the first free name "<base>_<n>.<ext>" (an
// identical file is used as it is), so no other object's picture changes;
// reduces a picture over 200 x 200 (the reduced PNG in img). nullopt when
// refused.
std::optional<ImportedObjectPicture> ImportObjectPicture(ExerciseProject& project, const QString& chosen,
                                                         const QRect& caller = {});

// The add-picture command: the open dialog (start folder the last picture
// folder, the program folder at first), the import, a row (path, file name,
// file name without extension), the last picture folder, the refresh.
// False when cancelled, refused or the table is full.
bool AddPictureObject(ExerciseProject& project, const QRect& caller = {});

// Which dialog edits a row.
enum class ObjectDialog { None, Text, Media };
ObjectDialog DialogForRow(const ExerciseProject& project, int row);

// The windows the object commands open; the window layer gives the real
// ones, tests fakes.
struct ObjectDialogs {
    std::function<void()> textDialog;  // edits row EditedObjectIndex[0] (-1: new)
    std::function<void()> mediaDialog; // edits row EditedObjectIndex[0]
    // The media picker for a new object: attaches, appends the row and runs
    // the format check.
    std::function<void()> mediaPicker;
    // The format check of an attached file (it may set ConversionRequest).
    std::function<void(const QString& fileName, const QStringList& copied)> formatCheck;
    std::function<void()> converter; // shows the request of ConversionRequest
};

// Double-click on a thumbnail or a name: nothing for a row that holds no
// object; otherwise EditedObjectIndex[0] := row and its dialog. A media
// dialog that replaced an audio or video file leaves ConversionRequest at
// "*": the format check of that row follows, then the converter when a
// request is left.
void OpenObjectDialog(ExerciseProject& project, int row, const ObjectDialogs& dialogs);
void AddTextObject(ExerciseProject& project, const ObjectDialogs& dialogs);
// The media picker for a new object (it appends the row and runs the format
// check); then the converter when a request is left.
void AddMediaObject(ExerciseProject& project, const ObjectDialogs& dialogs);

// The formats the last media-object Valider that took a new file wrote into
// media (extensions in the media table's order); read by the format check.
QStringList& CopiedFormats();
// The files beside the one the media object's "Valider" took that were left
// out (media::CopyResult::leftOut), told by the format check that follows.
QStringList& LeftOutBeside();

// The media-object dialog's Valider for row index: the name is written
// first; then, when a new file was chosen, an audio or video file (mp3, flv,
// mp4) is copied with its format variants into media and the row takes it
// ("*" asks the opener for the format check; a file of the current file's
// name, any case, keeps that name; another file of a format's name in media
// is replaced only on the author's Oui), or a picture is imported as a picture
// object's. False keeps the dialog open: a refusal, a copy that failed, or
// the author kept the other file of the chosen name.
bool ValidateMediaObject(ExerciseProject& project, int index, const QString& name, const QString& newPath,
                         const QRect& caller = {});
// The same for the file held as the author chose it (TakeObjectFile): what
// is copied is what was held then, never where its name leads at Valider;
// a name that leads elsewhere since is refused and told.
bool ValidateMediaObject(ExerciseProject& project, int index, const QString& name, shell::HeldChoice chosen,
                         const QRect& caller = {});
// The file the dialog's Modifier chose, held as it is handed over; a sound
// or a video is checked then, and a link of the received project's folder
// asked about (media::AcceptMediaChoice): nothing held (an empty choice)
// after a refusal or "Non", each told.
shell::HeldChoice TakeObjectFile(ExerciseProject& project, const QString& path, const QRect& caller = {});

// The media-object dialog's Modifier: the open dialog for a picture, audio
// or video file; "" when cancelled.
QString ChooseObjectFile(ExerciseProject& project);

} // namespace vellumo::exercise
