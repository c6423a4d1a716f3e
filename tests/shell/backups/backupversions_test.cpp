// Earlier versions of a project: their names, their list, and restoring a
// dated copy or a full archive.
#include "bakversions.h"
#include "backupfixture.h"
#include "fulldisk.h"

#include "presentation/project/projectbackup.h"
#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/messages.h"
#include "shell/projectsave.h"

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::testing;

// Builds backup names from fixed dates, lists hand-made bak folders, and restores versions into a
// temporary demo project whose files are then compared byte for byte. The restore tests share one
// path: DemoProject lays out a working folder, BakVersions turns its bak folder into a list,
// RestoreModuleOf ties the project to a callback run when it reopens, and RestoreVersion takes
// that module, one listed version and the date that names the copy of the current file.
// ScriptedMessages is put in place before each restore, because it collects what the author would
// be told: nothing on success, one message on a full disk.
TEST(BackupVersions, DatedNames) {
    // Minute 5 and second 9 have one digit on purpose: each part of the stamp is padded to two, so
    // 14:05:09 gives 14_05_09.
    const QDateTime when = at(26, 12, 13, 14, 5, 9);
    // The stamp goes before the last dot only, so mes.cours.vkb keeps its first dot. A dated copy
    // keeps the letter case of the extension (.VPB), while an archive takes the extension it is
    // given (.vzb).
    const struct {
        const char* project;
        const char* version;
        const char* archive;
    } cases[] = {
        {"cours.vpb", "cours_26_12_13_14_05_09.vpb", "cours_26_12_13_14_05_09.vzb"},
        {"Cours.VPB", "Cours_26_12_13_14_05_09.VPB", "Cours_26_12_13_14_05_09.vzb"},
        {"mes.cours.vkb", "mes.cours_26_12_13_14_05_09.vkb", "mes.cours_26_12_13_14_05_09.vzb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shell::BackupVersionName(c.project, when), QString::fromUtf8(c.version));
        EXPECT_EQ(shell::BackupArchiveName(c.project, shell::kPresentationArchiveExtension, when),
                  QString::fromUtf8(c.archive));
    }
    EXPECT_EQ(
        shell::BackupArchiveName("lecon.vpd", shell::kExerciseArchiveExtension, at(24, 3, 15, 14, 5, 9)),
        QStringLiteral("lecon_24_03_15_14_05_09.vzd"));
}

// Whatever the project file's extension or its letter case, its dated
// copies and archives keep the stamp before their extension, so that each
// save keeps its own copy and the restore window lists them all.
TEST(BackupVersions, EveryDatedNameIsListedForItsProject) {
    const QDateTime when = at(24, 3, 15, 14, 5, 9);
    const struct {
        const char* project;
        const QString& archiveExtension;
    } cases[] = {{"lecon.vpd", shell::kExerciseArchiveExtension},
                 {"lecon.vkd", shell::kExerciseArchiveExtension},
                 {"Lecon.VPD", shell::kExerciseArchiveExtension},
                 {"lecon.txt", shell::kExerciseArchiveExtension},
                 {"cours.vkb", shell::kPresentationArchiveExtension}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        // A new folder for each case: several cases share the archive name
        // lecon_24_03_15_14_05_09.vzd, and names match whatever their letter case, so a shared
        // folder would mix their versions.
        QTemporaryDir bak;
        const QString version = shell::BackupVersionName(c.project, when);
        const QString archive = shell::BackupArchiveName(c.project, c.archiveExtension, when);
        ASSERT_TRUE(writeFile(bak.path() + u'/' + version, "x"));
        ASSERT_TRUE(writeFile(bak.path() + u'/' + archive, "x"));
        QStringList listed;
        for (const auto& v : vellumo::testing::BakVersions(bak.path() + u'/' + QLatin1String(c.project)).versions)
            listed << v.fileName + u' ' + v.text;
        // Both lists are sorted before they are compared: the two files share one stamp, and their
        // order in the list, which hangs on the extension, is not what is tested here.
        listed.sort();
        // The text turns the stamp round, day first: 24_03_15 becomes 15/03/24. An archive is
        // "complète", a copy of the project file alone "paramètres".
        QStringList expected{archive + QStringLiteral(" Version du 15/03/24 14:05:09  complète"),
                             version + QStringLiteral(" Version du 15/03/24 14:05:09  paramètres")};
        expected.sort();
        EXPECT_EQ(listed, expected);
    }
}

TEST(BackupVersions, ListingTable) {
    QTemporaryDir bak;
    // Four of these ten names are versions of the project. The others each miss by one thing: a
    // stamp of five parts, the extension .txt, an exercise's .vpd, another project's name, no
    // stamp at all, or a letter after the stamp.
    for (const char* name : {"Mon_Projet_14_05_23_10_22_33.vpb", "Mon_Projet_14_05_23_10_22_33.vzb",
                             "MON_PROJET_15_01_02_03_04_05.vpb", "Mon_Projet_13_12_31_23_59_59.vzd",
                             "Mon_Projet_14_05_23_10_22.vpb", "Mon_Projet_14_05_23_10_22_33.txt",
                             "Mon_Projet_14_05_23_10_22_33.vpd", "Autre_Projet_14_05_23_10_22_33.vpb",
                             "Mon_Projet.vpb", "Mon_Projet_14_05_23_10_22_33x.vpb"})
        ASSERT_TRUE(writeFile(bak.path() + u'/' + QLatin1String(name), "x"));
    // Its name alone would pass, so only the fact that it is a folder keeps it out of the list.
    QDir().mkpath(bak.path() + QStringLiteral("/Mon_Projet_14_05_23_10_22_34.vpb")); // a folder

    // Asked for in lower case, the project still finds Mon_Projet and MON_PROJET, and the caption
    // shows the name as it was asked for, without its extension.
    const auto list = vellumo::testing::BakVersions(bak.path() + QStringLiteral("/mon_projet.vpb"));
    EXPECT_EQ(list.caption, QStringLiteral("Projet : mon_projet"));
    EXPECT_EQ(list.folder, bak.path() + u'/');
    QStringList rows;
    for (const auto& v : list.versions)
        rows << v.fileName + QStringLiteral(" | ") + v.text;
    // The rows follow the character codes of the file names, not the dates: "MON" comes before
    // "Mon", so the version of 2015 precedes those of 2013 and 2014.
    EXPECT_EQ(rows, QStringList({
                        "MON_PROJET_15_01_02_03_04_05.vpb | Version du 02/01/15 03:04:05  paramètres",
                        "Mon_Projet_13_12_31_23_59_59.vzd | Version du 31/12/13 23:59:59  complète",
                        "Mon_Projet_14_05_23_10_22_33.vpb | Version du 23/05/14 10:22:33  paramètres",
                        "Mon_Projet_14_05_23_10_22_33.vzb | Version du 23/05/14 10:22:33  complète",
                    }));

    // An exercise project also lists the presentation archives of its name.
    ASSERT_TRUE(writeFile(bak.path() + QStringLiteral("/lecon_24_03_15_14_05_09.vzb"), "x"));
    // One second later than the archive, so that the stamps alone settle the order expected below.
    ASSERT_TRUE(writeFile(bak.path() + QStringLiteral("/lecon_24_03_15_14_05_10.vpd"), "x"));
    QStringList lecon;
    for (const auto& v : vellumo::testing::BakVersions(bak.path() + QStringLiteral("/lecon.vpd")).versions)
        lecon << v.fileName;
    EXPECT_EQ(lecon, QStringList({"lecon_24_03_15_14_05_09.vzb", "lecon_24_03_15_14_05_10.vpd"}));
    EXPECT_TRUE(vellumo::testing::BakVersions(bak.path() + QStringLiteral("/rien.vpb")).versions.empty());
}

TEST(BackupVersions, RestoringADatedCopyKeepsTheCurrentFileAndReopensWithThatVersion) {
    DemoProject demo;
    const char* names[] = {"Demo_24_03_15_10_00_00.vpb", "Demo_24_03_16_11_00_00.vpb",
                           "Demo_24_03_17_12_00_00.vpb"};
    // Each version holds its own name, so the text found after the restore tells which one was
    // taken.
    for (const char* name : names)
        ASSERT_TRUE(writeFile(demo.bak() + u'/' + QLatin1String(name), QByteArray("texte de ") + name));
    ASSERT_TRUE(writeFile(demo.projectFile(), "texte enregistré en dernier"));
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);

    QString choice, message;
    QByteArray reopenedText;
    // The choice, the message and the file are read inside the callback because the choice is
    // cleared once RestoreVersion returns. RestoredMessage is not given the version either, so it
    // has to be called while the restore is still under way.
    const auto module = presentation::RestoreModuleOf(demo.project, [&] {
        choice = shell::appState().RestoreChoice;
        message = shell::RestoredMessage(demo.project.ProjectName, QStringLiteral("vpb"));
        reopenedText = readFile(demo.projectFile());
    });
    const auto list = vellumo::testing::BakVersions(demo.bak() + QStringLiteral("/Demo.vpb"));
    ASSERT_EQ(list.versions.size(), 3u);
    // Index 1 is the version of 16 March, as the names sort by their stamps. The date passed here
    // names the copy of the current file: Demo_24_04_01_09_30_00.vpb.
    ASSERT_TRUE(shell::RestoreVersion(module, list.versions[1], at(24, 4, 1, 9, 30, 0)));

    EXPECT_EQ(reopenedText, QByteArray("texte de Demo_24_03_16_11_00_00.vpb"));
    EXPECT_EQ(choice, QStringLiteral("Demo_24_03_16_11_00_00.vpb"));
    EXPECT_EQ(
        message,
        QStringLiteral("Le projet Demo\r\na été restauré dans sa Version du 16/03/24 11:00:00  paramètres"));
    EXPECT_TRUE(shell::appState().RestoreChoice.isEmpty());
    EXPECT_EQ(readFile(demo.bak() + QStringLiteral("/Demo_24_04_01_09_30_00.vpb")),
              QByteArray("texte enregistré en dernier"));
    EXPECT_TRUE(messages.messages.empty());
}

TEST(BackupVersions, AnArchiveRestoresTheProjectAsItWasArchived) {
    DemoProject demo;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    ASSERT_TRUE(presentation::BackupProjectToTemp(demo.project, at(24, 3, 15, 14, 5, 9)).ok);
    // Taken after the backup, so the new archive in bak is part of what the folder must hold at
    // the end.
    const auto archived = folderContent(demo.work);

    // Later work: pictures changed or deleted, the project file saved again.
    ASSERT_TRUE(writeFile(demo.work + QStringLiteral("/img/carte.png"), "carte retouchée"));
    // A deleted file has to be made again, not just overwritten.
    ASSERT_TRUE(QFile::remove(demo.work + QStringLiteral("/media/clip.ogg")));
    ASSERT_TRUE(writeFile(demo.projectFile(), "projet modifié"));

    // Counted because the checks inside the callback would pass unseen if it never ran.
    int reopened = 0;
    const auto module = presentation::RestoreModuleOf(demo.project, [&] {
        ++reopened;
        EXPECT_EQ(shell::appState().RestoreChoice, QStringLiteral("Demo_24_03_15_14_05_09.vzb"));
        EXPECT_EQ(shell::appState().RestoreVersionText,
                  QStringLiteral("Version du 15/03/24 14:05:09  complète"));
    });
    const auto list = vellumo::testing::BakVersions(demo.bak() + QStringLiteral("/Demo.vpb"));
    ASSERT_EQ(list.versions.size(), 1u);
    ASSERT_TRUE(shell::RestoreVersion(module, list.versions[0], at(24, 4, 1, 9, 30, 0)));
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(messages.messages.empty());

    // The whole folder is compared: besides the archived state, only the copy of the later project
    // file may be there. A stray file would fail this, an empty folder would not show.
    auto expected = archived;
    expected.insert(QStringLiteral("bak/Demo_24_04_01_09_30_00.vpb"), QByteArray("projet modifié"));
    EXPECT_EQ(folderContent(demo.work), expected);
}

// The folder of an opened project becomes a link to another folder (a
// synced folder changed while the program runs): the save, its dated copy,
// the restore and the reopening all act in the folder opened, and nothing
// is read or written in the other one.
TEST(BackupVersions, SaveAndRestoreActInTheFolderOpenedWhateverItsNameLeadsToNow) {
    DemoProject demo;
    ASSERT_TRUE(writeFile(demo.projectFile(), "texte ouvert"));
    // The gate must be started while the name still leads to the real folder, hence before the
    // rename below.
    demo.project.FileGate.begin(demo.work, demo.projectFile());
    demo.project.OwnFile = demo.projectFile();
    const QString opened = demo.root.path() + QStringLiteral("/ouvert");
    const QString other = demo.root.path() + QStringLiteral("/autre");
    ASSERT_TRUE(QDir().rename(demo.work, opened));
    // The other folder has its own bak and its own Demo.vpb, so that an access going through the
    // name would succeed there and be noticed.
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/bak")));
    ASSERT_TRUE(writeFile(other + QStringLiteral("/Demo.vpb"), "le sien"));
    ASSERT_TRUE(QFile::link(other, demo.work));
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);

    shell::ProjectFileGate& gate = demo.project.FileGate;
    // Called before the save, so the dated copy holds the text that was opened and not the new
    // one.
    ASSERT_EQ(shell::KeepOwnDatedCopy(gate, QStringLiteral("Demo.vpb"), demo.work, at(24, 3, 15, 10, 0, 0)),
              QString());
    ASSERT_TRUE(shell::SaveProjectFile(gate, demo.projectFile(), QStringLiteral("texte enregistré"), true).ok);
    EXPECT_EQ(readFile(opened + QStringLiteral("/bak/Demo_24_03_15_10_00_00.vpb")), QByteArray("texte ouvert"));
    // The raw bytes are kept because the save scrambles the text: the copy made by the restore is
    // compared with them, not with the readable text.
    const QByteArray saved = readFile(opened + QStringLiteral("/Demo.vpb"));
    EXPECT_EQ(shell::ReadScrambledFile(opened + QStringLiteral("/Demo.vpb")).value_or(QString()),
              QStringLiteral("texte enregistré"));

    QByteArray reopened;
    // The callback reads by the project's usual path, which is now the link, and must still get
    // the text of the folder that was opened.
    const auto module = presentation::RestoreModuleOf(
        demo.project, [&] { reopened = shell::ReadJudgedProjectFile(demo.projectFile()).bytes; });
    const auto list = vellumo::testing::BakVersions(opened + QStringLiteral("/bak/Demo.vpb"));
    ASSERT_EQ(list.versions.size(), 1u);
    ASSERT_TRUE(shell::RestoreVersion(module, list.versions[0], at(24, 4, 1, 9, 30, 0)));
    EXPECT_EQ(reopened, QByteArray("texte ouvert"));
    EXPECT_EQ(readFile(opened + QStringLiteral("/Demo.vpb")), QByteArray("texte ouvert"));
    EXPECT_EQ(readFile(opened + QStringLiteral("/bak/Demo_24_04_01_09_30_00.vpb")), saved);
    EXPECT_TRUE(messages.messages.empty());

    const QMap<QString, QByteArray> untouched{{QStringLiteral("Demo.vpb"), QByteArray("le sien")}};
    // Only files are compared here, so the bak folder, which must stay empty, needs its own check.
    EXPECT_EQ(folderContent(other), untouched);
    EXPECT_TRUE(QDir(other + QStringLiteral("/bak")).isEmpty());
}

namespace {

// The parameter is true to restore a full archive, false for a dated copy.
class RestoreOnAFullDisk : public ::testing::TestWithParam<bool> {};

} // namespace

// The copy of the project file that a restore keeps first cannot be made on
// a full disk: the author is told the disk is full, in the bak folder she
// knows by its path, and the project stays.
TEST_P(RestoreOnAFullDisk, NamesTheFullDisk) {
    const bool archive = GetParam();
    DemoProject demo;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    if (archive)
        ASSERT_TRUE(presentation::BackupProjectToTemp(demo.project, at(24, 3, 15, 14, 5, 9)).ok);
    else
        ASSERT_TRUE(writeFile(demo.bak() + QStringLiteral("/Demo_24_03_15_10_00_00.vpb"), "version datée"));
    ASSERT_TRUE(writeFile(demo.projectFile(), "texte enregistré en dernier"));
    // The state to find again includes the version and the last saved text, so it is read once
    // both are written.
    const auto before = folderContent(demo.work);
    const auto list = vellumo::testing::BakVersions(demo.bak() + QStringLiteral("/Demo.vpb"));
    ASSERT_EQ(list.versions.size(), 1u);

    int reopened = 0;
    const auto module = presentation::RestoreModuleOf(demo.project, [&] { ++reopened; });
    FullDisk disk(false);
    // Filled last, since all the preparation above needs to write. From here the restore fails at
    // its first step, the copy of the current file.
    disk.fill();
    EXPECT_FALSE(shell::RestoreVersion(module, list.versions[0], at(24, 4, 1, 9, 30, 0)));
    EXPECT_EQ(reopened, 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    const QString& told = messages.messages[0].prompt;
    EXPECT_TRUE(
        told.startsWith(QStringLiteral("La copie de sauvegarde du projet n'a pas pu être faite dans")))
        << qPrintable(told);
    EXPECT_TRUE(told.endsWith(QStringLiteral("Le disque est plein.\r\nLe projet n'a pas été restauré.")))
        << qPrintable(told);
    // The path changes with each temporary folder, so it is looked for between the fixed beginning
    // and end, alone on its line.
    EXPECT_TRUE(told.contains(QStringLiteral("\r\n") + QDir::toNativeSeparators(demo.bak()) + QStringLiteral("\r\n")))
        << qPrintable(told);
    // On Linux a folder held open can be reached by a path under /proc, which would mean nothing
    // to the author.
    EXPECT_FALSE(told.contains(QStringLiteral("/proc/"))) << qPrintable(told);
    // Not even a partial copy may remain in bak.
    EXPECT_EQ(folderContent(demo.work), before);
}

INSTANTIATE_TEST_SUITE_P(BackupVersions, RestoreOnAFullDisk, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two runs in the test report, which would otherwise show
                             // only their index, 0 and 1.
                             return info.param ? std::string("FullArchive") : std::string("DatedCopy");
                         });
