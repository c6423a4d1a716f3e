/*
 * Connects the exercise window to the object, reference picture and soundtrack code by filling a
 * table of callbacks. Each callback gets the window as an argument and looks up its project and
 * panels at the time of the call, so none of them keeps a pointer to a panel that may be gone. The
 * open dialog and the picture progress are set outside the table, in places shared by the whole
 * program.
 */
#include "exercise/objects/ui/objectseams.h"

#include "exercise/editor/ui/DD_Main.h"
#include "exercise/objects/referencepicture.h"
#include "exercise/objects/ui/objectwindows.h"
#include "exercise/objects/ui/qtsoundoutput.h"
#include "exercise/objects/ui/referencepanel.h"
#include "exercise/objects/ui/soundtrackpanel.h"
#include "exercise/project/exerciseservices.h"
#include "shell/ui/dialogs.h"

#include <QCoreApplication>

namespace vellumo::exercise {

namespace {

// Searches the window's children at every depth and gives null when there is no player, so callers
// test the result before using it.
SoundtrackPanel* Player(DD_Main& window) {
    return window.findChild<SoundtrackPanel*>();
}

// Built anew for each command, so the hooks get the player that exists at that moment.
SoundtrackHooks Hooks(DD_Main& window) {
    return MakeSoundtrackHooks(window.project(), &window, Player(window));
}

} // namespace

void InstallObjectSeams(ExerciseWindowSeams& s) {
    // The object and picture commands ask for files through the program's
    // open dialog.
    exerciseServices().openDialog = &shell::ShowOpenDialog;
    // The colour key of a large picture shows its progress on the window,
    // which takes no command meanwhile.
    PictureProgress() = [](int percent) {
        // Null when no window shows the project or when the view is of another kind; the work then
        // goes on without a progress display.
        auto* window = dynamic_cast<DD_Main*>(currentExercise().editorView());
        if (!window) return;
        // A negative percent marks the end: 40 disables the window and shows 40, while -1 enables
        // it again and calls showProgress(false, 0).
        window->setEnabled(percent < 0);
        window->showProgress(percent >= 0, qMax(0, percent));
        // Lets the window repaint while the work holds up the event loop. Clicks and keys are not
        // lost but wait until events are next handled without this flag.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    s.addPictureObject = [](DD_Main& w) { AddPictureObject(w.project(), w.frameGeometry()); };
    s.addMediaObject = [](DD_Main& w) { AddMediaObject(w.project(), MakeObjectDialogs(w.project(), &w)); };
    s.addTextObject = [](DD_Main& w) { AddTextObject(w.project(), MakeObjectDialogs(w.project(), &w)); };
    s.editMobileObject = [](DD_Main& w, int row) {
        OpenObjectDialog(w.project(), row, MakeObjectDialogs(w.project(), &w));
    };

    s.makeReferencePicturePanel = [](DD_Main& w, QWidget* parent) -> QWidget* {
        return new ReferencePanel(w.project(), parent);
    };
    s.chooseReferencePicture = [](DD_Main& w) {
        // The panel comes first when the window has one; otherwise the choice is made on the
        // project directly.
        if (ReferencePanel* panel = w.findChild<ReferencePanel*>())
            panel->choosePicture();
        else
            ChooseReferencePicture(w.project(), w.frameGeometry());
    };

    s.makeSoundtrackPlayer = [](DD_Main&, QWidget* parent) -> QWidget* {
        return new SoundtrackPanel(MakeQtSoundOutput(), parent);
    };
    s.chooseSoundtrack = [](DD_Main& w) { BrowseSoundtrack(w.project(), Hooks(w), w.frameGeometry()); };
    s.dropSoundtrack = [](DD_Main& w, const QString& path) {
        AttachSoundtrack(w.project(), path, Hooks(w), w.frameGeometry());
    };
    s.removeSoundtrack = [](DD_Main& w) { RemoveSoundtrack(w.project(), Hooks(w), w.frameGeometry()); };
    s.openSoundtrackPlayer = [](DD_Main& w) { SoundtrackPicker(w.project(), Hooks(w)); };
    s.loadSoundtrack = [](DD_Main& w, shell::OpenedFile sound) {
        // The opened file is received by value and moved on to the player; without a player it is
        // released when the callback returns.
        if (SoundtrackPanel* p = Player(w)) p->loadSound(std::move(sound));
    };
    s.closeSoundtrack = [](DD_Main& w) {
        if (SoundtrackPanel* p = Player(w)) p->closeSound();
    };
    s.clearPanels = [](DD_Main& w) {
        if (ReferencePanel* panel = w.findChild<ReferencePanel*>()) panel->clearMaker();
    };
    s.afterRefresh = [](DD_Main& w, const ExerciseView& view) {
        if (ReferencePanel* panel = w.findChild<ReferencePanel*>()) {
            // An empty height leaves the panel's text alone. The buttons need just one of the two:
            // a folder without an original picture is enough, and only when both are empty are
            // they disabled.
            if (!view.inputHeight.isEmpty()) panel->setHeightText(view.inputHeight);
            panel->setButtonsEnabled(!view.folder.isEmpty() || !view.origImageFile.isEmpty());
        }
    };
}

} // namespace vellumo::exercise
