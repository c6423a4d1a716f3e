// No page of either module is made from a reference picture that cannot be
// read whole: the page drivers, as the program's "Créer la page Web", tell
// the author why, end with a failure, and write nothing of the page folder
// (no page naming a picture that was never written).

#include "samplepagerun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using vellumo::testing::Module;

// Spoils the reference picture of a sample project in one of four ways, then runs the page driver
// on that project as a separate program and checks its exit code, its output and the folder. The
// steps must keep their order: lay out the sample, make sure the picture is there, damage it, run
// the driver. Each kind of damage is tried on both modules, which gives eight runs of one test
// body.
enum class Breakage { Empty, Cut, Sparse4G, NotAPicture };

struct BrokenReferenceCase {
    const char* name;
    Module module;
    Breakage breakage;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const BrokenReferenceCase& c) {
    return out << c.name;
}

// Returns false when the damage could not be done, so the caller stops rather than testing an
// intact picture.
bool breakPicture(const QString& path, Breakage breakage) {
    QFile file(path);
    switch (breakage) {
    case Breakage::Empty:
        return file.resize(0);
    case Breakage::Cut:
        return file.resize(file.size() / 2);
    case Breakage::Sparse4G:
        // Zeros that take no room on the disk.
        return file.resize(0) && file.resize(qint64(4) << 30);
    case Breakage::NotAPicture:
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write("Ceci n'est pas une image.\n") > 0;
    }
    return false;
}

class BrokenReferencePicture : public ::testing::TestWithParam<BrokenReferenceCase> {};

} // namespace

TEST_P(BrokenReferencePicture, GivesNoPageAndSaysWhy) {
    const BrokenReferenceCase& c = GetParam();
    const bool presentation = c.module == Module::Presentation;
    QTemporaryDir dir;
    const QString work = dir.path() + QStringLiteral("/travail");
    const QString projectFile = vellumo::testing::LayOutSampleProject(c.module, work);
    ASSERT_FALSE(projectFile.isEmpty());
    const QString reference = QStringLiteral("img/") +
                              (presentation ? QStringLiteral("IMG_0001.JPG") : QStringLiteral("carte.png"));
    // Checked before the damage because opening for writing would create a missing file, and a
    // wrong name would then go unnoticed.
    ASSERT_TRUE(QFile::exists(work + u'/' + reference));
    ASSERT_TRUE(breakPicture(work + u'/' + reference, c.breakage));

    const vellumo::testing::DriverRun made = vellumo::testing::MakeSamplePage(c.module, projectFile);
    EXPECT_EQ(made.exitCode, 1) << made.output.toStdString();
    EXPECT_TRUE(
        made.output.contains(QStringLiteral("La page Web n'a pas été créée\u00A0: l'image de référence")))
        << made.output.toStdString();
    EXPECT_TRUE(made.output.contains(QStringLiteral("elle n'a pas pu être lue en entier.")))
        << made.output.toStdString();
    // The folder itself must be absent, not merely empty: the refusal comes before anything is
    // created.
    EXPECT_FALSE(QDir(work + QStringLiteral("/html")).exists());
}

// The last argument names each run after its case; GoogleTest needs these names unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    BothModules, BrokenReferencePicture,
    ::testing::Values(BrokenReferenceCase{"PresentationEmpty", Module::Presentation, Breakage::Empty},
                      BrokenReferenceCase{"PresentationCut", Module::Presentation, Breakage::Cut},
                      BrokenReferenceCase{"PresentationSparse4G", Module::Presentation, Breakage::Sparse4G},
                      BrokenReferenceCase{"PresentationNotAPicture", Module::Presentation,
                                          Breakage::NotAPicture},
                      BrokenReferenceCase{"ExerciseEmpty", Module::Exercise, Breakage::Empty},
                      BrokenReferenceCase{"ExerciseCut", Module::Exercise, Breakage::Cut},
                      BrokenReferenceCase{"ExerciseSparse4G", Module::Exercise, Breakage::Sparse4G},
                      BrokenReferenceCase{"ExerciseNotAPicture", Module::Exercise, Breakage::NotAPicture}),
    [](const ::testing::TestParamInfo<BrokenReferenceCase>& info) { return std::string(info.param.name); });
