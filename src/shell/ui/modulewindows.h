#pragma once
// The two module windows as the shared windows reach them: the presentation
// window (1, CT_Main) and the exercise window (2, DD_Main). Each is created
// and loaded, hidden, the first time anything shows, hides or enables it,
// as the module windows expect; the program registers how to create them.

#include "shell/heldfolder.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace vellumo::shell {

enum ModuleNumber { PresentationModule = 1, ExerciseModule = 2 };

using ModuleWindowFactory = std::function<QWidget*()>;

// The factory creates the window and runs its loading; it must not show it.
void SetModuleWindowFactory(int module, ModuleWindowFactory factory);

// The module's window, created and loaded hidden when it does not exist
// yet; nullptr when the module has no factory, or while its loading waits
// for an answer (never a second window).
QWidget* ModuleWindow(int module);
// The window when it exists, without creating it.
QWidget* ExistingModuleWindow(int module);

// Shows the window; one still loading shows once its loading is done.
void ShowModuleWindow(int module);
void HideModuleWindow(int module);
void EnableModuleWindow(int module, bool enabled);

// Deletes both module windows without closing events (the program's end,
// tests).
void DestroyModuleWindows();

// The img folder of the presentation module's working folder, held open,
// whose temporary pictures the launcher deletes when the program ends;
// nothing held until a presentation project says otherwise.
void SetPresentationImgFolderQuery(std::function<HeldFolder()> query);
HeldFolder PresentationImgFolder();

} // namespace vellumo::shell
