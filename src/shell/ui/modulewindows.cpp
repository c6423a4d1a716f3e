#include "shell/ui/modulewindows.h"

#include "shell/ui/startupwidgets.h"

#include <QPointer>

#include <array>

namespace vellumo::shell {

namespace {

struct ModuleSlot {
    ModuleWindowFactory factory;
    QPointer<QWidget> window;
    // The window is being made: its opening of the start-up project may wait
    // for an answer, while the splash hands over to it.
    bool making = false;
    bool showWhenMade = false;
};

void showWindow(QWidget* window) {
    // A window opened partly below the screen could not be reached.
    PlaceInsideScreen(window, window->pos());
    window->show();
    window->raise();
    window->activateWindow();
}

std::array<ModuleSlot, 3>& moduleSlots() {
    static std::array<ModuleSlot, 3> table;
    return table;
}

ModuleSlot* slotFor(int module) {
    if (module != PresentationModule && module != ExerciseModule) return nullptr;
    return &moduleSlots()[module];
}

std::function<HeldFolder()>& imgFolderQuery() {
    static std::function<HeldFolder()> query;
    return query;
}

} // namespace

void SetModuleWindowFactory(int module, ModuleWindowFactory factory) {
    if (ModuleSlot* slot = slotFor(module)) slot->factory = std::move(factory);
}

QWidget* ModuleWindow(int module) {
    ModuleSlot* slot = slotFor(module);
    if (!slot) return nullptr;
    // Asked again while it is being made: the one being made is the window,
    // never a second one.
    if (slot->window || !slot->factory || slot->making) return slot->window;
    slot->making = true;
    QWidget* made = slot->factory();
    slot->making = false;
    slot->window = made;
    if (slot->showWhenMade && made) showWindow(made);
    slot->showWhenMade = false;
    return slot->window;
}

QWidget* ExistingModuleWindow(int module) {
    const ModuleSlot* slot = slotFor(module);
    return slot ? slot->window.data() : nullptr;
}

void ShowModuleWindow(int module) {
    ModuleSlot* slot = slotFor(module);
    if (slot && slot->making) {
        slot->showWhenMade = true;
        return;
    }
    if (QWidget* window = ModuleWindow(module)) showWindow(window);
}

void HideModuleWindow(int module) {
    if (QWidget* window = ModuleWindow(module)) window->hide();
}

void EnableModuleWindow(int module, bool enabled) {
    if (QWidget* window = ModuleWindow(module)) window->setEnabled(enabled);
}

void DestroyModuleWindows() {
    for (ModuleSlot& slot : moduleSlots())
        delete slot.window.data();
}

void SetPresentationImgFolderQuery(std::function<HeldFolder()> query) {
    imgFolderQuery() = std::move(query);
}

HeldFolder PresentationImgFolder() {
    return imgFolderQuery() ? imgFolderQuery()() : HeldFolder();
}

} // namespace vellumo::shell
