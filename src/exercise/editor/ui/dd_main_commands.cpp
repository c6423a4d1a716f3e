// The exercise window's commands: one QAction each, shared by the menu bar
// and the toolbar, and what each runs.

#include "exercise/editor/ui/DD_Main.h"

#include "exercise/editor/projectcommands.h"
#include "exercise/pagegen/createexercisepage.h"
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exercisebackup.h"
#include "exercise/project/exerciseservices.h"
#include "media/ui/Pr_MediaConvert.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/programinfo.h"
#include "shell/quitguard.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/Pr_Recuperation.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/toolbargradient.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace vellumo::exercise {

// The function-local static is built on the first call and then shared by every window, because
// the caller gets a reference and not a copy. An entry assigned later therefore also reaches
// windows that already exist, as the handlers look it up when they run.
ExerciseWindowSeams& DD_Main::seams() {
    static ExerciseWindowSeams s;
    return s;
}

// The first loop makes one action per table row, and the menus and toolbar then take the same
// QAction objects from m_actions. A command listed below needs a row in the table, because
// m_actions.at() throws std::out_of_range for one that has none.
void DD_Main::buildCommands() {
    for (const ExerciseCommandRow& row : ExerciseCommandRows()) {
        auto* action = new QAction(QString::fromUtf16(row.caption), this);
        action->setObjectName(QLatin1String(row.menuName));
        if (!row.shortcut.isEmpty()) action->setShortcut(row.shortcut);
        const QString tip = QString::fromUtf16(row.toolTip);
        // With no tool tip set, Qt makes one from the action's text, so an empty table entry must
        // not be passed on.
        if (!tip.isEmpty()) action->setToolTip(tip);
        const ExerciseCommand command = row.command;
        // The trigger goes through runCommand, which looks the handler up at that moment. The
        // actions can thus be made before any handler is set, and a handler replaced later takes
        // effect without reconnecting.
        connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
        m_actions[command] = action;
    }
    using C = ExerciseCommand;
    auto add = [this](QMenu* menu, std::initializer_list<C> commands) {
        for (C command : commands)
            menu->addAction(m_actions.at(command));
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Fichier"));
    file->setObjectName(QStringLiteral("mnuFichier"));
    add(file, {C::Load});
    file->addSeparator();
    add(file, {C::RestoreVersion});
    file->addSeparator();
    add(file, {C::Save, C::SaveAs, C::ConvertMedia});
    file->addSeparator();
    add(file, {C::Reinitialise});
    file->addSeparator();
    add(file, {C::Quit});
    QMenu* project = menuBar()->addMenu(QStringLiteral("&Projet"));
    project->setObjectName(QStringLiteral("mnuProjet"));
    add(project, {C::AddPicture, C::AddMedia, C::AddText, C::Placement});
    project->addSeparator();
    add(project, {C::CreatePage});
    QMenu* help = menuBar()->addMenu(QStringLiteral("A&ide"));
    help->setObjectName(QStringLiteral("mnuAide"));
    add(help, {C::Documentation, C::Introduction});

    // The entries get the pictures of their captions; the toolbar buttons
    // share them.
    shell::GiveMenuPictures(menuBar()->actions());
    const shell::Util_Stock& stock = shell::Util_Stock::instance();
    // These two icons are set after the pictures given by caption, so they win over whatever that
    // step assigned. The toolbar buttons show them too, since they use the same actions.
    m_actions.at(C::Placement)->setIcon(stock.PicMenu(23));
    m_actions.at(C::CreatePage)->setIcon(stock.PicMenu(14));

    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("Toolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(20, 20));
    shell::PaintToolbarGradient(m_toolBar);
    // Each call makes one group and closes it with a separator. The four calls below give groups
    // of 3, 3, 1 and 1 buttons.
    auto tools = [this](std::initializer_list<C> commands) {
        for (C command : commands) {
            m_toolBar->addAction(m_actions.at(command));
            // The toolbar creates the button itself when the action is added, so it can be fetched
            // and named only afterwards. The cast gives null if the widget is not a QToolButton.
            auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(m_actions.at(command)));
            if (button) button->setObjectName(QLatin1String(ExerciseCommandRowOf(command).toolName));
        }
        m_toolBar->addSeparator();
    };
    tools({C::Reinitialise, C::Load, C::Save});
    tools({C::AddPicture, C::AddMedia, C::AddText});
    tools({C::Placement});
    tools({C::CreatePage});
    // Added outside the helper, so no separator follows the last button and its object name is
    // given here instead of coming from the table.
    m_toolBar->addAction(m_actions.at(C::Documentation));
    if (auto* button = m_toolBar->widgetForAction(m_actions.at(C::Documentation)))
        button->setObjectName(QStringLiteral("barAide"));
    // The placement editor needs a reference picture (the refresh enables it).
    m_actions.at(C::Placement)->setEnabled(false);
}

// Unlike the at() lookups used while building, this gives null for a command that has no action,
// so callers must check the result.
QAction* DD_Main::action(ExerciseCommand command) const {
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

// The second test matters because an empty std::function may be stored for a command, and calling
// it would throw. Such a command only logs the warning, as an unregistered one does.
void DD_Main::runCommand(ExerciseCommand command) {
    const auto found = m_handlers.find(command);
    if (found != m_handlers.end() && found->second)
        found->second();
    else
        qWarning("DD_Main: no handler for command %d", static_cast<int>(command));
}

bool DD_Main::hasCommandHandler(ExerciseCommand command) const {
    const auto found = m_handlers.find(command);
    return found != m_handlers.end() && found->second;
}

// Adds the handler or replaces the earlier one. Passing an empty function makes hasCommandHandler
// return false for the command.
void DD_Main::setCommandHandler(ExerciseCommand command, std::function<void()> handler) {
    m_handlers[command] = std::move(handler);
}

void DD_Main::callSeam(const std::function<void(DD_Main&)>& seam) {
    // The program installs every seam; a missing one is a wiring fault.
    if (seam)
        seam(*this);
    else
        qWarning("DD_Main: seam not installed");
}

void DD_Main::installHandlers() {
    using C = ExerciseCommand;
    // Starts from the default steps and replaces the two that need this window: the settings
    // check, which shows messages and tabs, and the restore window, which takes it as an argument.
    ProjectCommandSteps steps = ProjectCommandSteps::Defaults(m_project);
    steps.testConditions = [this] { return INT_TestConditions(); };
    steps.openRestoreWindow = [this](std::function<bool()> keepChanges) {
        shell::RestoreModule module =
            RestoreModuleOf(m_project, [this] { DD_Declarations::OpenProject(m_project); });
        module.keepChanges = std::move(keepChanges);
        // The service clock is looked up on each call, so a change to it is followed; the system
        // time is used when none is set.
        module.clock = [] {
            const auto& clock = exerciseServices().clock;
            return clock ? clock() : QDateTime::currentDateTime();
        };
        shell::OpenRestoreWindow(module, this);
    };
    // The five handlers below share this object through their copies of the pointer, so it lives
    // until the last of them is replaced or destroyed with the window. The steps are moved into it
    // and must not be used after this line.
    auto commands = std::make_shared<ExerciseProjectCommands>(m_project, std::move(steps));
    setCommandHandler(C::Load, [commands] { commands->load(); });
    setCommandHandler(C::RestoreVersion, [commands] { commands->restore(); });
    setCommandHandler(C::Save, [commands] { commands->save(); });
    setCommandHandler(C::SaveAs, [commands] { commands->saveAs(); });
    setCommandHandler(C::Reinitialise, [commands] { commands->reset(); });
    setCommandHandler(C::ConvertMedia, [this] { media::ConvertWaitingMedia(this, shell::ExerciseModule); });
    setCommandHandler(C::Quit, [this] {
        // The closing runs in full (its question may keep the window open);
        // only a window that really closed ends the program.
        if (shell::ConfirmQuit(frameGeometry(), [this] { return close(); })) shell::EndProgram();
    });
    setCommandHandler(C::AddPicture, [this] { callSeam(seams().addPictureObject); });
    setCommandHandler(C::AddMedia, [this] { callSeam(seams().addMediaObject); });
    setCommandHandler(C::AddText, [this] { callSeam(seams().addTextObject); });
    setCommandHandler(C::Placement, [this] { callSeam(seams().openPlacementEditor); });
    setCommandHandler(C::CreatePage, [this] {
        CreateExerciseWebPage(m_project);
        // The run may have changed the check setting and the instruction's
        // line breaks: the window shows the project as it now is.
        refreshEditor();
    });
    setCommandHandler(C::Documentation, [this] { openDocumentation(); });
    setCommandHandler(C::Introduction, [this] { openIntroduction(); });
}

void DD_Main::openIntroduction() {
    // The introduction box enables the window again when it closes.
    setEnabled(false);
    // The shared state is filled in before the box is opened, so the box finds this module as the
    // active one from the start.
    shell::AppState& state = shell::appState();
    state.ActiveModule = shell::ExerciseModule;
    state.InfosFromLauncher = 0;
    shell::ShowIntroductionBox(frameGeometry());
}

// The help file is tried only if it exists, and the introduction box opens when it is absent or
// the desktop cannot open it, so the command has a fallback in both cases.
void DD_Main::openDocumentation() {
    // No help file is shipped; one put beside the program is opened.
    const QString help =
        QCoreApplication::applicationDirPath() + u'/' + shell::kProgramTitle + QStringLiteral(".chm");
    if (shell::FileExists(help) && QDesktopServices::openUrl(QUrl::fromLocalFile(help))) return;
    openIntroduction();
}

} // namespace vellumo::exercise
