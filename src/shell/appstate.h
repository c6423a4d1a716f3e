#pragma once
// Program-wide values that every window and module shares: start-up flags,
// the module in use, the last folders and the hand-over values between a
// window and the dialog it opens. One instance, reached through appState().

#include <QString>

namespace vellumo::shell {

inline const QString kProgramTitle = QStringLiteral("Vellumo");

struct AppState {
    // Start-up
    bool StartupInProgress = false;
    int StartupModule = 0; // 0 launcher, 1 presentation, 2 exercise
    QString StartupProjectPath;
    int StartupProjectLoading = 0;
    bool DebugMode = false;
    int ActiveModule = 0; // 1 presentation, 2 exercise
    int InfosFromLauncher = 0;

    // Projects and dialogs
    QString LastProjectFolder;
    QString LastProjectFile;
    QString DialogStartFolder;
    bool ProjectLoaded = false;
    QString RestoreChoice;
    QString RestoreVersionText;
    bool SkipParametersCancelQuestion = true;
    bool ParametersSaved = false; // a first save in place still asks for the file name
    int MeasuredWidth = 0;
    int MeasuredHeight = 0;

    // Exercise module values that shared services read
    QString ProjectSnapshotName; // exercise project file name + "~", "" before any load
    int ExercisePageWidth = 700;

    // Media conversion: the request a media window hands to the converter
    // window ("path|formats", "" for none), and whether that window is open.
    QString ConversionRequest;
    bool ConverterBusy = false;

    // Presentation editor values that shared windows read
    int CanvasOffsetX = 0; // pixels from the editor's outer edge to its canvas, set when it loads
};

AppState& appState();

} // namespace vellumo::shell
