/*
 * Checks that the exercise window's menu entries, toolbar buttons and replaceable functions are
 * wired to the right work. Commands reach their work by two ways: handlers set on one window, and
 * the seams that DD_Main::seams() shares between windows. The first test swaps both for recorders
 * that append a label, the second installs the program's own seams and looks for empty ones, and
 * the third opens real dialogs and tries a shortcut after each. Because the seams outlive a
 * window, each test puts a SeamsGuard in place before changing them. Scripted messages stand in
 * for message boxes throughout.
 */
#include "exercise/editor/exercisecommands.h"
#include "exercise/editor/ui/DD_Main.h"
#include "exercise/objects/ui/objectseams.h"
#include "exercise/placement/ui/DD_ConfigPage.h"

#include "shell/messages.h"

#include "closeboxes.h"
#include "menukeys.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <tuple>

using namespace vellumo;
using namespace vellumo::exercise;

namespace {

// Separators become "-", so comparing the list checks the grouping of a menu as well as the order
// of its entries.
QStringList MenuCaptions(QMenu* menu) {
    QStringList captions;
    for (const QAction* a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return captions;
}

// Copies the shared seams when built and puts them back when destroyed, which also happens when an
// ASSERT leaves the test early. Declare it before the first change, or the changed seams are what
// it saves.
struct SeamsGuard {
    ExerciseWindowSeams saved = DD_Main::seams();
    ~SeamsGuard() { DD_Main::seams() = saved; }
};

} // namespace

// Each row is run through its menu entry and, where it has one, its toolbar button; both must
// leave exactly the row's label in ran.
TEST(DD_MainCommands, EveryEntryHasItsCaptionShortcutPictureAndTarget) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    SeamsGuard guard;
    QStringList ran;
    ExerciseWindowSeams& s = DD_Main::seams();
    s.addPictureObject = [&](DD_Main&) { ran << "seam picture"; };
    s.addMediaObject = [&](DD_Main&) { ran << "seam media"; };
    s.addTextObject = [&](DD_Main&) { ran << "seam text"; };
    s.openPlacementEditor = [&](DD_Main&) { ran << "seam placement"; };
    auto* window = new DD_Main();

    // An empty shortcut means the entry has none, and an empty toolName means it has no toolbar
    // button. Of picture only the sign is tested: 0 and 22 both just require an icon, -1 requires
    // its absence.
    struct Row {
        const char* menuName;
        const char* menu;
        QString caption;
        const char* shortcut;
        const char* toolName;
        const char* target;
        int picture; // -1: none
    };
    const Row rows[] = {
        {"mnuLoad", "mnuFichier", "Charger un projet", "Ctrl+L", "barLoad", "load", 0},
        {"mnuRecup", "mnuFichier", "Restaurer une version antérieure", "", "", "restore", 33},
        {"mnuSaveAuto", "mnuFichier", "Sauvegarder un projet", "Ctrl+S", "barSave", "save", 1},
        {"mnuSave", "mnuFichier", "Sauvegarder un projet sous...", "", "", "save as", 17},
        {"mnuConvert", "mnuFichier", "Convertir fichiers média en attente", "", "", "convert", 40},
        {"mnuReinit", "mnuFichier", "Réinitialiser", "Shift+Del", "barReinit", "reset", 4},
        {"mnuQuit", "mnuFichier", "Quitter", "", "", "quit", -1},
        {"mnuAjouterObjet", "mnuProjet", "Ajouter un objet image", "Ctrl+F7", "cmdAjoutImage", "seam picture",
         22},
        {"mnuAjouteMedia", "mnuProjet", "Ajouter un objet média", "Ctrl+F8", "cmdAjoutMedia", "seam media",
         34},
        {"mnuAjoutTexte", "mnuProjet", "Ajouter un objet texte", "Ctrl+F9", "cmdAjoutTexte", "seam text", 35},
        {"mnuEmplacement", "mnuProjet", "Configuration avancée de la page Web", "", "barPlace",
         "seam placement", 23},
        {"mnuCreation", "mnuProjet", "Créer la page Web", "Ctrl+F12", "barWeb", "page", 14},
        {"mnuDocumentation", "mnuAide", "Documentation", "F1", "barAide", "help", 16},
        {"mnuInfos", "mnuAide", "Infos", "", "", "infos", -1},
    };
    // The project's own commands are recorded instead of run; the seams above
    // stand for the work of the other windows.
    const std::pair<ExerciseCommand, const char*> own[] = {
        {ExerciseCommand::Load, "load"},
        {ExerciseCommand::RestoreVersion, "restore"},
        {ExerciseCommand::Save, "save"},
        {ExerciseCommand::SaveAs, "save as"},
        {ExerciseCommand::ConvertMedia, "convert"},
        {ExerciseCommand::Reinitialise, "reset"},
        {ExerciseCommand::Quit, "quit"},
        {ExerciseCommand::CreatePage, "page"},
        {ExerciseCommand::Documentation, "help"},
        {ExerciseCommand::Introduction, "infos"},
    };
    // The label is copied into each handler because the handler runs long after this loop's
    // variables are gone. The list is held by reference, so it must outlive the window's last
    // command.
    for (const auto& [command, label] : own)
        window->setCommandHandler(command, [&ran, label = QString::fromLatin1(label)] { ran << label; });
    // With a working folder every entry is enabled.
    window->project().strFolderName = QStringLiteral("/tmp/ex");
    // Triggering a disabled action does nothing, so without this refresh the entries that need a
    // folder would leave ran empty and fail below.
    window->refreshEditor();

    auto* toolbar = window->findChild<QToolBar*>(QStringLiteral("Toolbar"));
    ASSERT_NE(toolbar, nullptr);
    int toolButtons = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.menuName);
        auto* menu = window->menuBar()->findChild<QMenu*>(QLatin1String(row.menu));
        ASSERT_NE(menu, nullptr);
        QAction* action = nullptr;
        // Only this menu's own actions are searched, so an entry placed in the wrong menu is
        // reported as not found.
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(row.menuName)) action = a;
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), row.caption);
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(row.shortcut));
        EXPECT_EQ(action->icon().isNull(), row.picture < 0);
        ran.clear();
        action->trigger();
        // Comparing the whole list catches a command that runs twice or sets off a second one;
        // mnuLoad must give just {"load"}.
        EXPECT_EQ(ran, QStringList{row.target});
        if (*row.toolName) {
            ++toolButtons;
            auto* button = toolbar->findChild<QToolButton*>(QLatin1String(row.toolName));
            ASSERT_NE(button, nullptr);
            // Sharing the very same action keeps the button's enabled state and picture in step
            // with the menu entry.
            EXPECT_EQ(button->defaultAction(), action);
            ran.clear();
            button->click();
            EXPECT_EQ(ran, QStringList{row.target});
        }
    }
    // Nine of the fourteen rows name a button.
    EXPECT_EQ(toolButtons, 9);
    // The loop above finds entries by name and cannot see their order; this list does, with seven
    // commands and four separators.
    EXPECT_EQ(MenuCaptions(window->menuBar()->findChild<QMenu*>("mnuFichier")),
              (QStringList{"Charger un projet", "-", "Restaurer une version antérieure", "-",
                           "Sauvegarder un projet", "Sauvegarder un projet sous...",
                           "Convertir fichiers média en attente", "-", "Réinitialiser", "-", "Quitter"}));
    EXPECT_EQ(MenuCaptions(window->menuBar()->findChild<QMenu*>("mnuProjet")),
              (QStringList{"Ajouter un objet image", "Ajouter un objet média", "Ajouter un objet texte",
                           "Configuration avancée de la page Web", "-", "Créer la page Web"}));
    EXPECT_TRUE(messages.messages.empty());
    delete window;
}

// The program's own set-up leaves no seam or command empty, so no button,
// menu entry or double click of the window can fall through to nothing.
TEST(DD_MainCommands, TheProgramsSetUpWiresEverySeamAndCommand) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    SeamsGuard guard;
    // Emptied first, so a seam set earlier in the same process cannot hide one that the set-up
    // forgets.
    DD_Main::seams() = {};
    InstallObjectSeams(DD_Main::seams());
    placement::InstallPlacementEditor();
    // Binding every member fails to compile when a seam is added or removed,
    // so the list below cannot fall behind the struct.
    const auto& [addPicture, addMedia, addText, editObject, placementEditor, chooseReference, referencePanel,
                 chooseSound, dropSound, removeSound, openPlayer, player, loadSound, closeSound, afterRefresh,
                 clearPanels] = DD_Main::seams();
    // Structured bindings cannot be expanded as a pack, so they are gathered into a tuple of
    // references, which std::apply can unpack without copying a seam.
    const auto seams = std::tie(addPicture, addMedia, addText, editObject, placementEditor, chooseReference,
                                referencePanel, chooseSound, dropSound, removeSound, openPlayer, player,
                                loadSound, closeSound, afterRefresh, clearPanels);
    int index = 0;
    auto check = [&index](const auto& seam) {
        EXPECT_TRUE(bool(seam)) << "seam " << index;
        ++index;
    };
    // The comma fold runs from left to right, so the index in a failure message is the position in
    // the list above: 0 is addPicture, 15 is clearPanels.
    std::apply([&](const auto&... seam) { (check(seam), ...); }, seams);
    // A name bound above but left out of the tuple would go unchecked; the count would then fall
    // short of 16.
    EXPECT_EQ(index, 16);

    auto* window = new DD_Main();
    // This test sets no handler itself, so each one found comes from the program's own code.
    for (const ExerciseCommandRow& row : ExerciseCommandRows())
        EXPECT_TRUE(window->hasCommandHandler(row.command)) << row.menuName;
    vellumo::testing::ExpectMenusOpenWithAltLetters(*window, {"Fichier", "Projet", "Aide"});
    EXPECT_TRUE(messages.messages.empty());
    delete window;
}

// The object dialogs and the file dialog the window opens, closed with
// their close box: the window's shortcuts reach it again at once ("Créer la
// page Web", Ctrl+F12).
TEST(DD_MainCommands, ShortcutsReachTheWindowAfterEachDialogClosesWithItsCloseBox) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    SeamsGuard guard;
    InstallObjectSeams(DD_Main::seams());
    DD_Main window;
    // The window lives on the stack, so Qt must not delete it if it is closed.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    int pages = 0;
    // Counts the runs of the command in place of creating a page.
    window.setCommandHandler(ExerciseCommand::CreatePage, [&pages] { ++pages; });
    window.project().strFolderName = QStringLiteral("/tmp/ex");
    window.refreshEditor();
    window.show();
    window.activateWindow();
    // Shortcuts are delivered only to the active window, so the test stops here if activation does
    // not come in time.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    vellumo::testing::CloseBoxes closeBoxes(&window);
    for (const char* entry : {"mnuAjoutTexte", "mnuAjouterObjet"}) {
        SCOPED_TRACE(entry);
        QAction* action = window.findChild<QAction*>(QLatin1String(entry));
        ASSERT_NE(action, nullptr);
        // The count is passed as a function so that it can be read again after the key press; a
        // plain number would stay at its value from before.
        vellumo::testing::ExpectShortcutAfterCloseBoxes(
            closeBoxes, window, [action] { action->trigger(); }, [&pages] { return pages; });
    }
    // Hiding skips the close handling, which can ask whether to save the project.
    window.hide();
}
