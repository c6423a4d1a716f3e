#pragma once
// The working folder of an exercise and the project kept in step with it:
// the sub-folders and marker pictures, carrying the files over to a new
// working folder, reading the field controls back, and the check that runs
// after a project is opened (with the offer to move the working folder to
// the project file's folder when the pictures are found only there).

#include "exercise/project/exerciseproject.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace vellumo::exercise {

// The kind of a movable object by the extension of its file: "htm" a text
// object, "mp3" a sound, "flv" and "mp4" a video, anything else a picture.
enum class ObjectKind { Picture, Text, Audio, Video };
ObjectKind MobileObjectKind(const QString& file);

// A text object's spec without its end mark: only the trailing ".htm" goes,
// a ".htm" the author typed ("voir index.html") is part of the text.
QString TextSpecBody(const QString& spec);

// text with every line break (CR LF, LF or CR) made a space, so that a name
// or a text shows on one line.
QString OnOneLine(const QString& text);

// Where a movable object's file lives, from its file name: sounds and videos
// in media, pictures in img, text objects nowhere (their row is their spec).
enum class ObjectFileKind { Picture, Media, Text };
ObjectFileKind KindOfObjectFile(const QString& file);

// The names of a media file's converted variants, the file itself among
// them, in the order of the media extensions.
QStringList MediaVariantNames(const QString& file);

// One file of the project found in a working folder.
struct WorkFile {
    QString folder; // "img", "media", or "" for the top of the working folder
    QString name;   // the stored name: a copy is written under it
    QString path;   // the file found (its letter case on disk may differ)
};

// The project's files that exist in folder: the reference work copy, the
// background picture, the help document when one is attached, every variant
// of the soundtrack, per movable object its picture or its media variants
// (nothing for a text object), then the fixed objects' files.
std::vector<WorkFile> ProjectWorkFiles(const ExerciseProject& project, const QString& folder);

// Every file the project stores, in its working folder as the gate holds it
// (a full backup's list): each looked for there under any letter case,
// listed under its stored name when nothing there has it (the backup tells
// why it leaves out one that is there but is no regular file: a pipe, a
// device). Nothing is looked at by name: a working folder renamed away
// since the opening, its name now leading to another folder, is never
// looked into.
std::vector<WorkFile> HeldProjectWorkFiles(const ExerciseProject& project);

// Copies the project's files from the old working folder into the new one:
// the reference and background pictures, the help document, the soundtrack
// and the media objects with their variants, the picture objects and the
// fixed objects' files. Nothing in the old folder changes. A file that
// exists but could not be copied is reported; the list of those is returned.
// A file the project may not read (ProjectFileGate::allowed) is neither
// read nor copied, and told by name once the others are in place.
QStringList CopyProjectFiles(const ExerciseProject& project, const QString& oldFolder,
                             const QString& newFolder);

// Whether the help document may be kept under name at the top of the
// working folder and published beside the page: a plain, visible file name
// that is neither the project file (its stored name, or projectFile's name
// when given) nor the page.
bool HelpDocumentNameAllowed(const ExerciseProject& project, const QString& name,
                             const QString& projectFile = {});

// Why the file of a movable object is not of the object's kind, as a line of
// ObjectsOfAnotherKindText naming the object and the file as its row names
// it: a picture whose file is named as a sound or a video, or holds one; a
// sound or a video whose file holds a picture. The file is judged by what
// it holds only when the project may read it (its gate opens it), by its
// name otherwise. "" when nothing says it is of another kind.
QString ObjectOfAnotherKind(const ExerciseProject& project, const MobileObject& object);
// What the author is told of the objects whose file is not of their kind
// (one line each): nothing of them was copied, and no page shows them.
QString ObjectsOfAnotherKindText(const QStringList& lines);
// The same for a fixed object, whose kind is its own and not its file's: a
// line of FixedObjectsOfAnotherKindText naming the file and its kind, its
// file judged where it is copied from, or in the working folder when it
// names none there. A fixed object's file may have been copied by its name;
// the page never shows it.
QString FixedObjectOfAnotherKind(const ExerciseProject& project, const FixedObject& object);
QString FixedObjectsOfAnotherKindText(const QStringList& lines);

// Reads the field controls back into the project (through its view), makes
// sure the reference picture's copies and the background are in img, and
// refreshes the window. The instruction's line breaks become "<br>".
// Returns the reference source's file name (the name the picture commands
// work with next).
QString ReadProjectFields(ExerciseProject& project);

namespace DD_Declarations {

// The three sub-folders of the working folder and the marker pictures of
// the program's elements folder in img (rewritten every time). Nothing
// happens without a working folder.
void CreateProjectFolders(const ExerciseProject& project);

// Asks once about the files the opening of projectFile would read that are
// not the project's own: sources of missing copies, and everything of a
// working folder that is not the project's own. The files of unreadFolder,
// a working folder the author said "Non" to, are neither read nor asked
// about: her answer holds for the whole opening.
void AskAboutMissingCopies(ExerciseProject& project, const QString& projectFile,
                           const QString& unreadFolder = {});
// In a working folder that is not the project's own, where nothing can be
// copied: tells by name, without asking, the files the opening of
// projectFile would read elsewhere than unreadFolder (the folder the author
// said "Non" to, whose files are never read nor listed), so that no object
// goes blank unsaid. Nothing is told in a working folder of its own.
void TellUnreadSources(ExerciseProject& project, const QString& projectFile, const QString& unreadFolder);

// The reference picture's copies in img (also used by the readers).
void RestoreReferencePicture(ExerciseProject& project);

// Shows the work picture in the reference preview when the project may read
// it; otherwise the preview tells why it is not shown (WithheldReferenceText).
void ShowReferencePicture(const ExerciseProject& project);
// Why the work picture name is not shown: a link to another file, or a
// file outside the project's own folders.
QString WithheldReferenceText(const QString& name, bool linked);
// The note shown instead of the work picture at path ("" when it may be
// shown, or is missing).
QString ReferenceWithheldNote(const ExerciseProject& project, const QString& path);
// The same once the gate's opening of path told why it gave no file: a
// link there is told as a link wherever it leads.
QString ReferenceWithheldNote(const ExerciseProject& project, const QString& path, shell::Unopened why);
// The work picture at path as the editor's windows show it (the reference
// preview; the placement editor's canvas, transparent parts on white with
// whiteBackground): read from the file the project's gate opened, never
// through a link nor from what the name leads to once judged. Null when it
// may not be read or is no whole picture.
QImage ReferencePictureToShow(const ExerciseProject& project, const QString& path, bool whiteBackground);

// What "Oui" to AskAboutMissingCopies promised: every accepted source whose
// copy the opening made in the working folder is named by that copy from
// now on. Returns whether a name changed.
bool NameAcceptedCopies(ExerciseProject& project);

// Brings up to date, as an opening does, every copy in the working folder
// that this program made of a source the author may edit (picture objects,
// help document, soundtrack) and that still holds what it was made with:
// a page made now shows what the author has now.
void RefreshSourceCopies(const ExerciseProject& project);

// Records for the project file, as its source's copy, every file of the
// working folder that holds the bytes of the source the project names for
// it, when the project may read that source (ProjectFileGate::recordCopy):
// the next opening of that file brings such a copy up to date whatever its
// name.
void RememberWorkCopies(const ExerciseProject& project);

// The bare names of the files the project uses in sub of its working folder
// ("img", "media", "" for the folder itself): the reference picture's
// copies, the background, the movable and fixed objects' files, the help
// document, the soundtrack and, at the top, the project file. The name held
// by except (a field of project, the part being chosen anew) is left out.
QStringList WorkFolderNamesInUse(const ExerciseProject& project, const QString& sub,
                                 const QString* except = nullptr);

// After the working folder moved from oldFolder to the project's folder:
// the page and the files named in the former folder are named in the new
// one (see shell::ProjectFileGate::followMovedFolder).
void FollowMovedWorkFolder(ExerciseProject& project, const QString& oldFolder);

// The check after a project has been opened; always ends the start-up
// loading.
void VerifyProjectFiles(ExerciseProject& project);

// The question asked when the pictures are found beside the project file
// rather than in the stored working folder.
QString MoveWorkFolderQuestion(const QString& projectFolder);

} // namespace DD_Declarations

} // namespace vellumo::exercise
