// quit_walk [--from-launcher] PROJECT: the program as it starts, on a real
// display, with a walk of its windows before the author leaves it. With
// --from-launcher it starts without a project, waits for the launcher's
// start button of PROJECT's module to be clicked, and loads PROJECT through
// the load command's file dialog; otherwise PROJECT is its command line.
// Once the module window shows, the walk opens and closes each window of
// the module (the settings, the introduction, the restore window; of the
// first zone the text, cut-out and outline editors and the media player;
// the movable objects, the soundtrack's player and the placement editor),
// changes the project's title, and prints "prêt" with the module window's
// id. The program then runs until the author ends it. Every message box is
// printed and answered "Non" ("Ok" when it has no "Non"); every menu is
// told ("menu" and its title) once it takes keys.

#include "app/modulewiring.h"
#include "driverio.h"
#include "shell/appstate.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/Util_MessageBox.h"
#include "shell/ui/modulewindows.h"
#include "shownwindow.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

using namespace vellumo;

namespace {

// Each line reaches the test as it is said.
void Say(const QString& text) {
    vellumo::testing::PrintLine(stdout, text);
    std::fflush(stdout);
}

// Every window the walk opens is answered or closed once it has shown: a
// message box gets "Non", an opening file dialog the project, any other
// window its close (asked again when refused).
// The launcher is told each time it shows, with where its start button of
// the module and its close picture lie in it.
class AnswerAndClose : public QObject {
public:
    AnswerAndClose(QString project, int module) : m_project(std::move(project)), m_module(module) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && event->type() == QEvent::Show) {
            tellMenu(menu);
            return false;
        }
        QWidget* window = vellumo::testing::WindowShown(watched, event);
        if (!window) return false;
        if (auto* launcher = qobject_cast<shell::A_Main*>(window)) {
            tellLauncher(launcher);
            return false;
        }
        if (vellumo::testing::IsMainWindow(window)) return false;
        const QByteArray name = window->metaObject()->className();
        Say(QStringLiteral("fenêtre: ") + QLatin1String(name));
        QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(window)] { answer(target, 0); });
        return false;
    }

private:
    // Told once the launcher can take a click: shown on the screen, the
    // splash gone (a click that comes before is lost on a busy machine).
    void tellLauncher(const QPointer<shell::A_Main>& launcher) {
        if (!launcher || !launcher->isVisible()) return;
        if (shell::appState().StartupInProgress || !launcher->windowHandle() ||
            !launcher->windowHandle()->isExposed()) {
            QTimer::singleShot(20, this, [this, launcher] { tellLauncher(launcher); });
            return;
        }
        const auto centre = [&launcher](QWidget* w) { return w->mapTo(launcher, w->rect().center()); };
        const QPoint start = centre(launcher->startButton(m_module));
        const QPoint cross = centre(launcher->closePicture());
        Say(QStringLiteral("lanceur %1 %2 %3 %4 %5")
                .arg(launcher->winId())
                .arg(start.x())
                .arg(start.y())
                .arg(cross.x())
                .arg(cross.y()));
    }
    // Told once the menu takes keys: on the screen and the popup that
    // keys go to (a key sent before is lost on a busy machine).
    void tellMenu(const QPointer<QMenu>& menu) {
        if (!menu || !menu->isVisible()) return;
        if (QApplication::activePopupWidget() != menu || !menu->windowHandle() ||
            !menu->windowHandle()->isExposed()) {
            QTimer::singleShot(20, this, [this, menu] { tellMenu(menu); });
            return;
        }
        Say(QStringLiteral("menu ") + menu->title().remove(u'&'));
    }
    void answer(const QPointer<QWidget>& target, int tries) {
        if (!target || !target->isVisible()) return;
        if (qobject_cast<shell::Util_MessageBox*>(target.data())) {
            QStringList said;
            for (QLabel* label : target->findChildren<QLabel*>())
                if (!label->text().isEmpty()) said << label->text();
            Say(QStringLiteral("message: ") + said.join(u' ').replace(u'\n', u' '));
            QPushButton* chosen = nullptr;
            for (QPushButton* button : target->findChildren<QPushButton*>())
                if (!chosen || button->text() == u"Non") chosen = button;
            if (chosen) {
                chosen->click();
                return;
            }
        } else if (auto* dialog = qobject_cast<QFileDialog*>(target.data())) {
            if (dialog->acceptMode() == QFileDialog::AcceptOpen &&
                dialog->fileMode() != QFileDialog::Directory) {
                dialog->selectFile(m_project);
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
            return;
        }
        if (tries == 3) {
            target->hide();
            return;
        }
        target->close();
        QTimer::singleShot(20, this, [this, target, tries] { answer(target, tries + 1); });
    }
    QString m_project;
    int m_module;
};

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void Run(QAction* action, const char* step) {
    Say(QStringLiteral("étape: ") + QLatin1String(step));
    if (action->isEnabled()) action->trigger();
    Settle();
}

void WalkPresentation(presentation::CT_Main& window, bool load) {
    using presentation::EditorCommand;
    if (load) Run(window.action(EditorCommand::Load), "chargement");
    Run(window.action(EditorCommand::Parameters), "parametres");
    Run(window.action(EditorCommand::Preferences), "preferences");
    for (EditorCommand command : {EditorCommand::EditText, EditorCommand::CutOut, EditorCommand::EditOutline,
                                  EditorCommand::AttachMedia}) {
        if (!window.editor().project().Zones.isEmpty()) window.editor().selectZone(0);
        Run(window.action(command), "zone");
    }
    window.editor().clearSelection();
    Run(window.action(EditorCommand::Introduction), "introduction");
    Run(window.action(EditorCommand::RestoreVersion), "restauration");
    window.editor().project().strTitre += QStringLiteral(" (modifié)");
    window.editor().project().Saved = false;
}

void WalkExercise(exercise::DD_Main& window, bool load) {
    using exercise::ExerciseCommand;
    if (load) Run(window.action(ExerciseCommand::Load), "chargement");
    for (int row = 0;
         row < window.project().MobileObjects.size() && exercise::DD_Main::seams().editMobileObject; ++row) {
        exercise::DD_Main::seams().editMobileObject(window, row);
        Settle();
    }
    if (exercise::DD_Main::seams().openSoundtrackPlayer) {
        exercise::DD_Main::seams().openSoundtrackPlayer(window);
        Settle();
    }
    Run(window.action(ExerciseCommand::Placement), "placement");
    Run(window.action(ExerciseCommand::Introduction), "introduction");
    Run(window.action(ExerciseCommand::RestoreVersion), "restauration");
    window.project().strTitre += QStringLiteral(" (modifié)");
    window.refreshEditor();
}

} // namespace

int main(int argc, char** argv) {
    shell::SingleInstance instance;
    if (!instance.acquire()) return 3;
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool fromLauncher = arguments.removeAll(QStringLiteral("--from-launcher")) > 0;
    if (arguments.size() != 1) {
        vellumo::testing::PrintLine(stderr, QStringLiteral("usage: quit_walk [--from-launcher] PROJET"));
        return 2;
    }
    const QString project = arguments.first();
    const int module = shell::RouteCommandLine(project).module == shell::StartupExercise
                           ? shell::ExerciseModule
                           : shell::PresentationModule;
    SetUpProgram();
    AnswerAndClose answers(project, module);

    shell::A_Main launcher;
    launcher.Form_Load(fromLauncher ? QString() : project);
    // The walk begins once the module window shows, whoever showed it.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* window = shell::ExistingModuleWindow(module);
        if (!window || !window->isVisible() || shell::appState().StartupInProgress) return;
        watch.stop();
        if (auto* presentationWindow = qobject_cast<presentation::CT_Main*>(window))
            WalkPresentation(*presentationWindow, fromLauncher);
        else if (auto* exerciseWindow = qobject_cast<exercise::DD_Main*>(window))
            WalkExercise(*exerciseWindow, fromLauncher);
        window->raise();
        window->activateWindow();
        Say(QStringLiteral("prêt %1").arg(window->winId()));
    });
    watch.start();
    return app.exec();
}
