// A project opened from the command line (a double click on its file) that
// shows a box while the splash is up: the box is left unanswered well past
// the splash's five seconds, as a teacher who stepped away leaves it. The
// splash ends behind it or waits for it, never takes it with it, and the
// program goes on to the module window once it is answered. Run on a real
// display server with a window manager, where windows live as the teacher's.
#include "exercise/editor/ui/DD_Main.h"
#include "exercise/editor/ui/projectdialogs.h"
#include "exercise/objects/ui/objectseams.h"
#include "exercise/placement/ui/DD_ConfigPage.h"
#include "exercise/project/dd_declarations.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/project/ct_declarations.h"
#include "shell/appstate.h"
#include "shell/scrambler.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/A_Splash.h"
#include "shell/ui/Util_MessageBox.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/modulewindows.h"
#include "testutil.h"
#include "virtualdisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vellumo;

namespace {

struct Case {
    const char* name;
    int module;
    bool sourceExists; // the reference picture lies outside the project: a question; missing: a message
    const char* boxSays;
};

// The project file in folder/cours, naming a reference picture in
// folder/photos whose work copy is not in the working folder yet; a missing
// one has left no size either, as on a stick that is not plugged in.
QString writeProject(const QString& folder, const Case& c) {
    const QString work = folder + QStringLiteral("/cours");
    const QString source = folder + QStringLiteral("/photos/carte.png");
    QDir().mkpath(work + QStringLiteral("/img"));
    if (c.sourceExists) {
        QDir().mkpath(folder + QStringLiteral("/photos"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        if (!picture.save(source)) return {};
    }
    if (c.module == shell::PresentationModule) {
        presentation::PresentationProject p;
        presentation::CT_Declarations::ResetProject(p);
        p.strFolderName = p.ProjectPath = work;
        p.ProjectName = QStringLiteral("cours.vpb");
        p.OrigImageFile = source;
        p.ImageFile = QStringLiteral("carte.png");
        p.ValLargeur = c.sourceExists ? QStringLiteral("64") : QString();
        p.ValHauteur = c.sourceExists ? QStringLiteral("48") : QString();
        p.PageWeb = work + QStringLiteral("/cours.htm");
        const QString file = work + u'/' + p.ProjectName;
        return presentation::CT_Declarations::WriteProjectFile(p, file).ok ? file : QString();
    }
    exercise::ExerciseProject p;
    exercise::DD_Declarations::ResetProject(p);
    p.strFolderName = work;
    p.OrigImageFile = source;
    p.ImageFile = QStringLiteral("carte.png");
    p.ValLargeur = c.sourceExists ? QStringLiteral("64") : QString();
    p.ValHauteur = c.sourceExists ? QStringLiteral("48") : QString();
    p.PageWeb = work + QStringLiteral("/exercice.htm");
    const QString file = work + QStringLiteral("/exercice.vpd");
    return shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileText(p)).ok ? file
                                                                                             : QString();
}

shell::A_Splash* splashShown() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<shell::A_Splash*>(window)) return splash;
    return nullptr;
}

// The program's own wiring of its module windows, as its main does.
void installModuleWindows() {
    shell::InstallMessageBoxes();
    shell::SetModuleWindowFactory(shell::PresentationModule, [] { return new presentation::CT_Main(); });
    exercise::InstallProjectDialogs();
    exercise::InstallObjectSeams(exercise::DD_Main::seams());
    shell::SetModuleWindowFactory(shell::ExerciseModule, [] { return new exercise::DD_Main(); });
    exercise::placement::InstallPlacementEditor();
}

} // namespace

TEST(StartupBoxes, ABoxLeftOpenPastTheSplashIsAnsweredAndTheModuleWindowComes) {
    const Case cases[] = {
        {"presentation_message", shell::PresentationModule, false, "il manque"},
        {"presentation_question", shell::PresentationModule, true, "?"},
        {"exercise_message", shell::ExerciseModule, false, "il manque"},
        {"exercise_question", shell::ExerciseModule, true, "?"},
    };
    if (!vellumo::testing::OnDisplayServer()) {
        vellumo::testing::RunOnVirtualDisplay(
            QStringLiteral("StartupBoxes.ABoxLeftOpenPastTheSplashIsAnsweredAndTheModuleWindowComes"),
            QStringLiteral("startup"), true);
        return;
    }
    installModuleWindows();
    shell::A_Splash::setEncoderLoader([] { return shell::A_Splash::EncoderLoad{true, QString()}; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString file = writeProject(folder.path(), c);
        ASSERT_FALSE(file.isEmpty());
        shell::appState() = shell::AppState{};
        shell::appState().StartupInProgress = true;

        // Nobody answers until the splash's five seconds are long over: it
        // is gone, or (while the project still opens) has ticked seven times.
        QString prompt;
        bool answered = false;
        QTimer look;
        look.setInterval(50);
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<shell::Util_MessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
            const shell::A_Splash* splash = splashShown();
            if (splash && splash->HandOverTicks() < 7 && waited.elapsed() < 60000) return;
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("lblPrompt")))
                prompt = label->text();
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            QGuiApplication::primaryScreen()
                ->grabWindow(0, 0, 0, screen.width(), screen.height())
                .save(vellumo::testing::outputDir(QStringLiteral("startup")) +
                      QStringLiteral("/late_answer_") + QLatin1String(c.name) + QStringLiteral(".png"));
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                const QString text = button->text().remove(u'&');
                if (text == QStringLiteral("Ok") || text == QStringLiteral("OK") ||
                    text == QStringLiteral("Oui")) {
                    answered = true;
                    button->click();
                    return;
                }
            }
        });
        look.start();

        {
            shell::A_Main launcher;
            launcher.Form_Load(file);
            // Later boxes of the same opening are answered the same way.
            QWidget* module = nullptr;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    module = shell::ExistingModuleWindow(c.module);
                    return module && module->isVisible() && !QApplication::activeModalWidget() &&
                           !splashShown();
                },
                60000));
            look.stop();
            EXPECT_TRUE(answered) << "no box came while the project opened";
            EXPECT_TRUE(prompt.contains(QLatin1String(c.boxSays))) << qPrintable(prompt);
            shell::appState().StartupInProgress = false;
            shell::DestroyModuleWindows();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    shell::A_Splash::setEncoderLoader({});
}
