// The author's own exercise, its working folder elsewhere than its file,
// opened while the record store cannot tell what she decided for it (a
// folder in its place, a file that is no store): the opening asks about
// her folder as about a stranger's, and Enter through every box (each box's
// default button) leaves her project as it was: nothing made, moved or
// copied, her file as she saved it, and nothing for the close to offer to
// save.

#include "exercise/objects/referencepicture.h"
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"

#include "authorhome.h"
#include "exercisefixtures.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/trustrecords.h"
#include "storefolder.h"
#include "testutil.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

using namespace vellumo;
using exercise::ExerciseProject;

namespace {

struct UnreadStoreCase {
    const char* name;
    bool folder; // a folder in the store's place; else a file that is no store
};

constexpr UnreadStoreCase kUnreadStoreCases[] = {
    {"FolderInItsPlace", true},
    {"FileThatIsNoStore", false},
};

[[maybe_unused]] void PrintTo(const UnreadStoreCase& c, std::ostream* os) {
    *os << c.name;
}

// Every entry under folder, relative and sorted.
QStringList entriesUnder(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

class DefaultAnswers : public ::testing::TestWithParam<UnreadStoreCase> {
protected:
    void SetUp() override {
        shell::appState() = shell::AppState{};
        messages.enterAnswers = true; // Enter in every box
    }
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QTemporaryDir dir;
};

} // namespace

TEST_P(DefaultAnswers, LeaveHerProjectAsItWas) {
    const UnreadStoreCase& c = GetParam();
    const vellumo::testing::AuthorHome author(dir.path(), vellumo::testing::kAuthorFlowCases[0], 1);
    ASSERT_TRUE(author.ok());
    const vellumo::testing::StoreFolder store(author.path() + "/.local/share");
    const QString work = author.path() + "/Travail/paysage";
    const QString projects = author.path() + "/Documents/cours";
    const QString file = projects + "/paysage.vpd";
    ASSERT_TRUE(QDir().mkpath(projects));

    ExerciseProject made;
    ASSERT_TRUE(vellumo::testing::LayOutExerciseFixture(made, work));
    made.FileGate.confirmWorkFolder(work);
    exercise::ExerciseServices services = exercise::exerciseServices();
    services.saveDialog = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                              const QString&) { return file; };
    const exercise::ScopedExerciseServices scoped(services);
    ASSERT_TRUE(exercise::DD_Declarations::INT_SaveProject(made, 0));

    // The store can no longer tell what she decided.
    shell::TrustRecords::stopPruning();
    shell::TrustRecords::close();
    const QString storePath = shell::TrustRecordsPath();
    ASSERT_TRUE(QFile::remove(storePath));
    if (c.folder)
        ASSERT_TRUE(QDir().mkpath(storePath));
    else
        ASSERT_TRUE(vellumo::testing::writeBytes(storePath, QByteArray(4096, 'x')));

    const QByteArray saved = vellumo::testing::fileBytes(file);
    const QStringList beside = entriesUnder(projects);
    const QStringList inWork = entriesUnder(work);
    messages.messages.clear();
    ExerciseProject p;
    shell::appState().StartupProjectPath = file;
    ASSERT_TRUE(exercise::DD_Declarations::OpenProject(p));

    QStringList told;
    for (const shell::ScriptedMessages::Message& m : messages.messages)
        told << m.prompt;
    SCOPED_TRACE(told.join(QStringLiteral("\n----\n")).toStdString());
    // Asked as a stranger's: she was asked, and her default kept things.
    EXPECT_FALSE(messages.messages.empty());
    EXPECT_EQ(p.strFolderName.toStdString(), work.toStdString());
    EXPECT_EQ(entriesUnder(projects).join(u' ').toStdString(), beside.join(u' ').toStdString());
    EXPECT_EQ(entriesUnder(work).join(u' ').toStdString(), inWork.join(u' ').toStdString());
    EXPECT_TRUE(vellumo::testing::fileBytes(file) == saved) << "her project file was rewritten";
    // The close finds nothing to offer to save.
    EXPECT_TRUE(exercise::DD_Declarations::IsProjectUnchanged(p));
}

INSTANTIATE_TEST_SUITE_P(UnreadStore, DefaultAnswers, ::testing::ValuesIn(kUnreadStoreCases),
                         [](const ::testing::TestParamInfo<UnreadStoreCase>& info) {
                             return std::string(info.param.name);
                         });
