#pragma once
// The exercise module's project operations: reset, the project file and its
// dated copies, loading, opening (also from the older plain layout), the
// unchanged-test and the check messages. Each takes the project it works on;
// the windows pass currentExercise().

#include "exercise/project/exerciseproject.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vellumo::exercise::DD_Declarations {

// Lines of the project file, header included.
inline constexpr int kProjectFileLineCount = 51;
inline const QString kExerciseExtension = QStringLiteral("vpd");

// Gives the project the values of a new exercise. The page width, the
// language, the check messages and the module values stay; the dialog
// memory is read again from the settings file when it exists.
void ResetProject(ExerciseProject& project);

// ---- Project file

// The 51 lines of the project file from the state, without changing it: the
// instruction's line breaks become "<br>", and any other line break or
// control character inside a field becomes a blank so that no field can
// split its line.
QStringList ProjectFileLines(const ExerciseProject& project);
// The lines joined by CR LF, none after the last.
QString ProjectFileText(const ExerciseProject& project);

// The open and save dialogs' filter and title.
QString ProjectFileFilter();
QString ProjectDialogTitle();

// Saves the project. Mode 0 always asks for the file; mode -1 writes again
// without a dialog only to the project's own ".vpd"/".vkd" file. The file
// replaced is first kept under its dated name in the working folder's bak
// (an existing dated copy is never replaced). True when the file was
// written; then the project, the settings, the caption and the snapshot
// name it. A failed write is reported and changes none of those.
bool INT_SaveProject(ExerciseProject& project, int mode);
// Whether INT_SaveProject in that mode shows the save dialog before anything
// is written (mode 0, or a project without its own file).
bool SaveAsksForName(const ExerciseProject& project, int mode);

// Makes path the project's file: the project, the last project of the
// dialogs and section Module2 of the settings name it.
void RecordProjectFile(ExerciseProject& project, const QString& path);

// ---- Reading

// Messages of the readers.
QString NotAProjectMessage();       // current layout: with the major version
QString NotAProjectMessageLegacy(); // older layout: without it
QString OtherModuleMessage();       // saved by the other module
QString SurplusRowsMessage();       // more objects than an exercise holds
QString NoProjectMessage();         // "Aucun projet en cours !"
// Told at opening when the help document's copy name is refused.
QString RefusedHelpDocumentMessage(const QString& name);

// Reads a file of the current layout. A refused file is reported and leaves
// the project and the snapshot as they were. Otherwise the project is reset
// and filled (missing lines keep their reset values, rows past 24 are left
// out and reported once), the snapshot copy is taken, and the copies the file
// only names are made again in the working folder. File names read from the
// file are reduced to bare names. Sets AppState::ProjectLoaded.
bool LoadProject(ExerciseProject& project, const QString& path);
// The same from the file at path as the gate judged and read it.
bool LoadProject(ExerciseProject& project, const QString& path, const shell::JudgedProjectFile& judged);
// The same for the older plain layout (no page width, places, check,
// soundtrack or fixed objects; no snapshot).
bool LoadLegacyProject(ExerciseProject& project, const QString& path);
bool LoadLegacyProject(ExerciseProject& project, const QString& path, const shell::JudgedProjectFile& judged);

enum class ProjectReader { Current, Legacy };
// "vpd" and "vkd" (any case) take the current reader; any other file takes
// it too when its content (judged, the file as the gate read it) is the
// current layout, else the older reader.
ProjectReader ChooseProjectReader(const QString& path, const shell::JudgedProjectFile& judged);

// Opens a project: the restored file, the start-up file or one chosen in the
// open dialog; on success records it, refreshes the window, verifies the
// working folder and names the file in the caption. Returns ProjectLoaded.
bool OpenProject(ExerciseProject& project);

// True when the project equals the file last read or written (true when
// there is none); the instruction's line-break form does not count. A
// snapshot that cannot be read counts as a change.
bool IsProjectUnchanged(const ExerciseProject& project);
// The snapshot is deleted and forgotten.
void ForgetProjectSnapshot();
// After a reset: the project is a new one, with no file it was read from or
// written to. Its snapshot becomes the project as it is now, so it is offered
// for saving once the author changes it, and not before. False when the
// snapshot could not be written; it is named all the same, so every way out
// asks whether to save.
bool SnapshotNewProject(const ExerciseProject& project);
// The same for a project just read from a file of the older layout, which
// is no snapshot of itself: the project as it was read becomes the snapshot
// named name.
bool SnapshotShownProject(const ExerciseProject& project, const QString& name);

// ---- Check messages

// The texts of a language ("Français", "Anglais", "Allemand", exact case);
// nullptr for any other text.
const CheckMessages* CheckMessagesFor(const QString& language);
// The preview of a complete success, backslashes removed.
QString CheckPreviewText(const CheckMessages& messages);
// Sets project.Messages from project.Langue when it names a language (else
// they stay) and shows the preview.
void SetCheckLanguage(ExerciseProject& project);

} // namespace vellumo::exercise::DD_Declarations
