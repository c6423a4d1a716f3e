// The exercise page made by vellumo_makeexercise from a project file, as
// the program's "Créer la page Web" makes it: what it refuses to write and
// what a text object keeps of its text.

#include "exercisefixtures.h"
#include "testutil.h"

#include "exercise/project/dd_declarations.h"
#include "shell/scrambler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo;

namespace {

struct DriverRun {
    int exitCode = -1;
    QString output; // stdout and stderr
};

// GoogleTest builds a new fixture for each test, so each gets its own temporary folder, deleted
// when the fixture is destroyed.
class MakeExerciseDriver : public ::testing::Test {
protected:
    QString work() const { return m_dir.path() + "/travail"; }

    // Writes the project file of p into its working folder and makes its page.
    DriverRun make(const exercise::ExerciseProject& p) {
        const QString file = work() + "/exercice.vpd";
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this method must
        // return a DriverRun; after a failed write the driver still runs.
        EXPECT_TRUE(shell::WriteScrambledFile(file, exercise::DD_Declarations::ProjectFileText(p)).ok);
        QProcess driver;
        driver.setProcessChannelMode(QProcess::MergedChannels);
        driver.start(vellumo::testing::binPath("vellumo_makeexercise"), {file});
        // Waits at most 120000 ms, two minutes; a timeout is recorded as a failure and the run is
        // still returned.
        EXPECT_TRUE(driver.waitForFinished(120000));
        return {driver.exitCode(), QString::fromUtf8(driver.readAll())};
    }
    QString page() const { return work() + "/html/mon_exercice.htm"; }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(MakeExerciseDriver, RefusesAPageWithoutWidthOrWithANegativeFixedSize) {
    // Each row has one bad value, so the message shows which check refused it. The wording follows
    // the number: 0 and -1 take "pixel", -5 and -20 take "pixels".
    const struct {
        int pageWidth, fixedWidth, fixedHeight;
        const char* said;
    } cases[] = {
        {0, 0, 0, "la largeur de la page (0 pixel) n'est pas valide."},
        {-20, 0, 0, "la largeur de la page (-20 pixels) n'est pas valide."},
        {700, -1, 0, "la taille fixe des images (-1 pixel) n'est pas valide."},
        {700, -5, 0, "la taille fixe des images (-5 pixels) n'est pas valide."},
        {700, 0, -80, "la taille fixe des images (-80 pixels) n'est pas valide."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // Clears what the previous row left, so an html folder found below can only come from this
        // run.
        QDir(work()).removeRecursively();
        exercise::ExerciseProject p;
        ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work()));
        p.PageWidth = c.pageWidth;
        p.FixedWidth = c.fixedWidth;
        p.FixedHeight = c.fixedHeight;
        const DriverRun run = make(p);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains(QStringLiteral("La page Web n'a pas été créée\u00A0: ") + c.said))
            << run.output.toStdString();
        EXPECT_FALSE(QFile::exists(page()));
        // Stronger than the check on the page: a refusal must come before even the output folder
        // is made.
        EXPECT_FALSE(QDir(work() + "/html").exists());
    }
}

TEST_F(MakeExerciseDriver, ATextObjectKeepsTheHtmItsAuthorTyped) {
    exercise::ExerciseProject p;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(p, work()));
    // Guards the index: the page read below, soleil.htm, belongs to this object.
    ASSERT_EQ(p.MobileObjects[2].Name, "Soleil");
    // Holds ".htm" twice, inside "index.html" and as the final extension. Only the last may go:
    // removing both would turn "voir index.html" into "voir indexl", which the last check rules
    // out.
    const QString spec = QStringLiteral("voir index.html$$FFFFCC$$800000.htm");
    p.MobileObjects[2].Source = p.MobileObjects[2].File = spec;
    const DriverRun run = make(p);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QFile textPage(work() + "/html/soleil.htm");
    ASSERT_TRUE(textPage.open(QIODevice::ReadOnly));
    const QByteArray html = textPage.readAll();
    EXPECT_TRUE(html.contains("voir index.html")) << html.constData();
    EXPECT_FALSE(html.contains("voir indexl"));
}
