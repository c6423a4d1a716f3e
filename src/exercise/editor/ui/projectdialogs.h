#pragma once
// The program's open and save dialogs for the exercise project operations
// (loading, saving, choosing pictures and files). Without them those
// operations see every dialog cancelled, so the program installs them once
// before the exercise window is first made.

namespace vellumo::exercise {

void InstallProjectDialogs();

} // namespace vellumo::exercise
