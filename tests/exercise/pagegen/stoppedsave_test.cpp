// The author's own exercise, its working folder elsewhere than its file and
// its reference picture chosen in her pictures, saved by a process that
// ends dead at a step of the save (as a kill or a power cut ends it there):
// the file is whole and her own at the next opening, nothing asked.

#include "exercise/objects/referencepicture.h"
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"

#include "authorhome.h"
#include "exercisefixtures.h"
#include "shell/appstate.h"
#include "shell/filegate.h"
#include "shell/leftovers.h"
#include "shell/messages.h"
#include "shell/scrambler.h"
#include "storefolder.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

#include <sys/wait.h>
#include <unistd.h>

using namespace vellumo;
using exercise::ExerciseProject;

namespace {

struct StoppedSaveCase {
    const char* name;
    bool firstSave;   // of a project never saved; else of one saved before
    bool otherName;   // "Enregistrer sous" another name
    const char* step; // where the saving process ends
};

constexpr StoppedSaveCase kStoppedSaveCases[] = {
    {"FirstSaveStoppedOnceItsFileIsWritten", true, false, "save-written"},
    {"SaveInPlaceStoppedBeforeItsFileIsReplaced", false, false, "save-expected"},
    {"SaveInPlaceStoppedOnceItsFileIsWritten", false, false, "save-written"},
    {"SaveAsStoppedOnceItsFileIsWritten", false, true, "save-written"},
    // Right after the new file took the old one's place: what the save
    // records of it was on the disk before.
    {"SaveInPlaceStoppedOnceItsFileIsReplaced", false, false, "replaced-Documents"},
    {"SaveAsStoppedOnceItsFileIsReplaced", false, true, "replaced-Documents"},
};

// Each case by its name, in the test list.
[[maybe_unused]] void PrintTo(const StoppedSaveCase& c, std::ostream* os) {
    *os << c.name;
}

class StoppedExerciseSave : public ::testing::TestWithParam<StoppedSaveCase> {
protected:
    void SetUp() override { shell::appState() = shell::AppState{}; }
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QTemporaryDir dir;
};

} // namespace

TEST_P(StoppedExerciseSave, LeavesAWholeFileThatIsTheAuthorsOwn) {
    const StoppedSaveCase& c = GetParam();
    const vellumo::testing::AuthorHome author(dir.path(), vellumo::testing::kAuthorFlowCases[0], 1);
    ASSERT_TRUE(author.ok());
    const vellumo::testing::StoreFolder store(author.path() + "/.local/share");
    const QString photo = author.path() + "/Images/photo.png";
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 200));
    ASSERT_TRUE(picture.save(photo));
    const QString work = author.path() + "/Travail/paysage";
    const QString file = author.path() + "/Documents/paysage.vpd";
    const QString target = c.otherName ? author.path() + "/Documents/autre.vpd" : file;

    ExerciseProject made;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, work));
    made.FileGate.confirmWorkFolder(work);
    ASSERT_TRUE(exercise::TakeReferencePicture(made, photo));
    exercise::ExerciseServices services = exercise::exerciseServices();
    QString answer = file;
    services.saveDialog = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { return answer; };
    const exercise::ScopedExerciseServices scoped(services);
    if (!c.firstSave) {
        ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(made, 0));
        made.strTitre = QStringLiteral("Changé");
    }
    answer = target;

    // The saving process: no thread of this one goes with it, nor the
    // store's connection.
    shell::TrustRecords::stopPruning();
    shell::TrustRecords::close();
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        const QString step = QString::fromLatin1(c.step);
        shell::testing::SetStepHook([step](const QString& reached) {
            if (reached == step) ::_exit(0);
        });
        exercise::DD_Declarations::INT_SaveProject(made, c.otherName || c.firstSave ? 0 : -1);
        ::_exit(1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save never reached " << c.step;

    const QString opened = target;
    const auto lines = shell::ReadEnvelope(opened);
    ASSERT_TRUE(lines);
    EXPECT_TRUE(shell::EnvelopeHeaderMatches(*lines, shell::kExerciseModuleLine));
    messages.messages.clear();
    ExerciseProject p;
    shell::appState().StartupProjectPath = opened;
    ASSERT_TRUE(exercise::DD_Declarations::OpenProject(p));
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].prompt.toStdString();
    EXPECT_TRUE(p.FileGate.inheritsRecords());
    EXPECT_TRUE(p.FileGate.ownWorkFolder());
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedExerciseSave, ::testing::ValuesIn(kStoppedSaveCases),
                         [](const ::testing::TestParamInfo<StoppedSaveCase>& info) {
                             return std::string(info.param.name);
                         });
