// Every way out of the program ends it, whatever windows were opened
// before: the program (quit_walk, which starts as the program does) runs on
// a display of its own with a window manager, from its launcher or with a
// project on its command line; its module's windows are walked, the project
// is changed, and the author leaves as a user does, with the keyboard and
// the mouse sent through the display server. Each key goes once the window
// it is for takes keys, as the program says. The process must be gone
// soon after the last act (a bound a busy machine keeps), and the unsaved
// project asked about on the way.
#include "editorfixture.h"
#include "exercise/project/dd_declarations.h"
#include "exercisefixtures.h"
#include "presentation/project/ct_declarations.h"
#include "shell/scrambler.h"
#include "testutil.h"
#include "virtualdisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo;

namespace {

enum class Way {
    Quit,       // Fichier > Quitter in the module window
    CloseKeys,  // Alt+F4 on the module window, then on the launcher
    CloseCross, // Alt+F4 on the module window, then the launcher's close picture
};

struct Case {
    const char* name;
    bool exercise;
    bool fromLauncher;
    Way way;
};

const Case kCases[] = {
    {"presentation_launcher_quit", false, true, Way::Quit},
    {"presentation_launcher_altf4", false, true, Way::CloseKeys},
    {"presentation_launcher_cross", false, true, Way::CloseCross},
    {"presentation_commandline_quit", false, false, Way::Quit},
    {"presentation_commandline_altf4", false, false, Way::CloseKeys},
    {"exercise_launcher_quit", true, true, Way::Quit},
    {"exercise_launcher_altf4", true, true, Way::CloseKeys},
    {"exercise_launcher_cross", true, true, Way::CloseCross},
    {"exercise_commandline_quit", true, false, Way::Quit},
    {"exercise_commandline_cross", true, false, Way::CloseCross},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

QString writeProject(const QString& folder, bool exercise) {
    if (!exercise) {
        presentation::PresentationProject p;
        vellumo::testing::MakeFixtureProject(p, folder, 320, 240, 2, 2);
        const QString file = folder + QStringLiteral("/cours.vpb");
        return presentation::CT_Declarations::WriteProjectFile(p, file).ok ? file : QString();
    }
    exercise::ExerciseProject p;
    if (!vellumo::testing::LayOutExerciseFixture(p, folder)) return {};
    const QString file = folder + QStringLiteral("/exercice.vpd");
    return shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileLines(p).join("\r\n")).ok
               ? file
               : QString();
}

// The program under test, its output read as it comes.
class Program {
public:
    explicit Program(const QProcessEnvironment& env) : m_env(env) {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~Program() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    void start(const QStringList& arguments) {
        m_process.start(vellumo::testing::binPath(QStringLiteral("quit_walk")), arguments);
    }
    // The words of the first line after the first `skip` lines that begin
    // with prefix; empty when the program ended or said nothing of it for a
    // minute.
    QStringList waitForLine(const QString& prefix, int skip = 0) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            m_output += QString::fromUtf8(m_process.readAll());
            int seen = 0;
            for (const QString& line : m_output.split(u'\n')) {
                if (!line.startsWith(prefix + u' ') || !m_output.contains(line + u'\n')) continue;
                if (seen++ == skip) return line.split(u' ').mid(1);
            }
            if (m_process.state() == QProcess::NotRunning) return {};
            m_process.waitForReadyRead(1000);
        }
        return {};
    }
    // Whether the process ends within ms of now.
    bool endsWithin(int ms) {
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
        m_output += QString::fromUtf8(m_process.readAll());
        return ended;
    }
    // Runs xdotool on the program's display.
    bool xdotool(const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(m_env);
        tool.start(QStringLiteral("xdotool"), arguments);
        return tool.waitForFinished(30000) && tool.exitCode() == 0;
    }
    const QString& output() const { return m_output; }
    QProcess& process() { return m_process; }

private:
    QProcessEnvironment m_env;
    QProcess m_process;
    QString m_output;
};

// How long the program may take to end after the last act: a program that
// hangs never ends, one on a machine at load 50 ends within seconds.
constexpr int kEndBound = 30000;

class WaysOut : public ::testing::TestWithParam<Case> {};

TEST_P(WaysOut, EndTheProgram) {
    const Case& c = GetParam();
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is missing: run scripts/setup.sh";
    vellumo::testing::VirtualDisplay display;
    QString error;
    ASSERT_TRUE(display.start(true, &error)) << qPrintable(error);
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("maison"));
    const QString runtime = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString project = writeProject(home + QStringLiteral("/cours"), c.exercise);
    ASSERT_FALSE(project.isEmpty());

    QProcessEnvironment env = display.environment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    Program program(env);
    program.start(c.fromLauncher ? QStringList{QStringLiteral("--from-launcher"), project}
                                 : QStringList{project});
    if (c.fromLauncher) {
        const QStringList launcher = program.waitForLine(QStringLiteral("lanceur"));
        ASSERT_EQ(launcher.size(), 5) << qPrintable(program.output());
        ASSERT_TRUE(
            program.xdotool({"mousemove", "--window", launcher[0], launcher[1], launcher[2], "click", "1"}));
    }
    const QStringList ready = program.waitForLine(QStringLiteral("prêt"));
    ASSERT_EQ(ready.size(), 1) << qPrintable(program.output());
    const QString window = ready[0];
    ASSERT_TRUE(program.xdotool({"windowactivate", "--sync", window}));

    if (c.way == Way::Quit) {
        // "Quitter" is the last entry of "Fichier", chosen once the menu shows.
        const int menusBefore =
            int(program.output().split(u'\n').filter(QRegularExpression("^menu ")).size());
        ASSERT_TRUE(program.xdotool({"key", "--clearmodifiers", "alt+f"}));
        ASSERT_EQ(program.waitForLine(QStringLiteral("menu"), menusBefore),
                  QStringList{QStringLiteral("Fichier")})
            << qPrintable(program.output());
        ASSERT_TRUE(program.xdotool({"key", "--clearmodifiers", "Up", "Return"}));
    } else {
        ASSERT_TRUE(program.xdotool({"key", "--clearmodifiers", "alt+F4"}));
        // The launcher comes back once the module window has closed.
        const QStringList launcher = program.waitForLine(QStringLiteral("lanceur"), c.fromLauncher ? 1 : 0);
        ASSERT_EQ(launcher.size(), 5) << qPrintable(program.output());
        ASSERT_TRUE(program.xdotool({"windowactivate", "--sync", launcher[0]}));
        if (c.way == Way::CloseKeys)
            ASSERT_TRUE(program.xdotool({"key", "--clearmodifiers", "alt+F4"}));
        else
            ASSERT_TRUE(program.xdotool(
                {"mousemove", "--window", launcher[0], launcher[3], launcher[4], "click", "1"}));
    }
    EXPECT_TRUE(program.endsWithin(kEndBound)) << "still running after " << kEndBound / 1000 << " s:\n"
                                               << qPrintable(program.output());
    EXPECT_TRUE(program.output().contains(QStringLiteral("message: Souhaitez-vous enregistrer le projet ?")))
        << qPrintable(program.output());
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
}

INSTANTIATE_TEST_SUITE_P(Rounds, WaysOut, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
