/*
 * Builds a plain main window that holds a module's place, with menus, the program's icon, a title
 * and a short text. The constructor records the module as active, sets up the balloon tooltips and
 * lays out the page; loadStartupProject, which needs that page, takes the start-up path out of the
 * shared AppState and displays it. Closing removes the tooltip hook, cleans the work folder and
 * brings up the launcher.
 */
#include "shell/ui/modulewindowplaceholder.h"

#include "shell/appstate.h"
#include "shell/paths.h"
#include "shell/programinfo.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/balloontips.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/startupwidgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace vellumo::shell {

ModuleWindowPlaceholder::ModuleWindowPlaceholder(int module, const QString& moduleName) : m_module(module) {
    // A closed module window is loaded anew the next time it is asked for.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TitleWithMajor() + QStringLiteral(" - ") + moduleName);
    appState().ActiveModule = module;
    InstallBubbleHook(this);
    // Must follow InstallBubbleHook, which sets the width to no wrapping when it installs: set
    // earlier, the 500 would be lost.
    SetBubbleMaxWidth(500);
    buildWindow(moduleName);
}

void ModuleWindowPlaceholder::buildWindow(const QString& moduleName) {
    QMenu* project = menuBar()->addMenu(QStringLiteral("&Projet"));
    project->addAction(QStringLiteral("&Quitter le module"), this, &QWidget::close);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    help->addAction(QStringLiteral("Documentation"), this, &ModuleWindowPlaceholder::openIntroduction);
    help->addAction(QStringLiteral("Infos"), this, &ModuleWindowPlaceholder::openIntroduction);
    GiveMenuPictures(menuBar()->actions());

    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 30, 40, 30);
    auto* logo = new QLabel(page);
    logo->setPixmap(ProgramIcon().pixmap(96, 96));
    logo->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("Module %1").arg(moduleName), page);
    title->setFont(TitleFont(20.25));
    title->setAlignment(Qt::AlignCenter);
    QPalette green = title->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    title->setPalette(green);
    auto* note =
        new QLabel(QStringLiteral("L'éditeur de ce module est en cours de réalisation : cette fenêtre tient "
                                  "sa place en attendant. Le menu « ? » ouvre l'introduction du module ; "
                                  "fermer la fenêtre ramène au lanceur."),
                   page);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    m_projectNote = new QLabel(page);
    m_projectNote->setWordWrap(true);
    m_projectNote->setAlignment(Qt::AlignCenter);
    // While hidden it takes no room in the layout; loadStartupProject shows it once there is a
    // path to report.
    m_projectNote->hide();
    layout->addStretch();
    layout->addWidget(logo);
    layout->addWidget(title);
    layout->addSpacing(12);
    layout->addWidget(note);
    layout->addWidget(m_projectNote);
    layout->addStretch();
    setCentralWidget(page);
    resize(760, 520);
}

// Does nothing on an empty path. Otherwise the path moves from AppState to m_requestedProject, so
// a second call finds none and leaves the note as it is.
void ModuleWindowPlaceholder::loadStartupProject() {
    AppState& state = appState();
    if (state.StartupProjectPath.isEmpty()) return;
    state.StartupProjectLoading = 1;
    m_requestedProject = state.StartupProjectPath;
    state.StartupProjectPath.clear();
    m_projectNote->setText(
        QStringLiteral("Projet demandé au démarrage : %1\nIl n'a pas été ouvert : l'éditeur "
                       "qui lit les projets n'est pas encore en place.")
            .arg(m_requestedProject));
    m_projectNote->show();
    state.StartupProjectLoading = 0;
}

// The window is still disabled by this method when the box is asked for. ActiveModule is written
// again because another module window's constructor may have changed it since.
void ModuleWindowPlaceholder::openIntroduction() {
    setEnabled(false);
    AppState& state = appState();
    state.ActiveModule = m_module;
    state.InfosFromLauncher = 0;
    ShowIntroductionBox(frameGeometry());
}

// Runs on a close, not when DestroyModuleWindows deletes the window directly. The object outlives
// this call: Qt::WA_DeleteOnClose has it deleted only after the event is accepted.
void ModuleWindowPlaceholder::closeEvent(QCloseEvent* event) {
    RemoveBubbleHook(this);
    appState().SkipParametersCancelQuestion = true;
    CleanTempFiles(PresentationWorkFolder());
    event->accept();
    ShowLauncher();
}

} // namespace vellumo::shell
