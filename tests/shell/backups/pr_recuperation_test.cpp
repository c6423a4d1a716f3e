// The restore window over three versions, and the command-line driver that
// makes, lists and restores versions as the window does.
#include "bakversions.h"
#include "backupfixture.h"
#include "testutil.h"

#include "presentation/project/projectbackup.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/ui/Pr_Recuperation.h"

#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

// Item views take mouse events on their viewport, and visualItemRect gives coordinates in it, so
// the click goes there and not to the list itself. The row must exist and the window be shown
// first.
void clickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

} // namespace

TEST(RestoreWindow, DeleteRemovesTheSelectedRowsThenRestaurerReopensTheOneLeft) {
    DemoProject demo;
    const QStringList names{"Demo_24_03_15_10_00_00.vpb", "Demo_24_03_16_11_00_00.vzb",
                            "Demo_24_03_17_12_00_00.vpb"};
    // One-byte files are enough for versions that are listed and deleted but not restored.
    for (const QString& name : names)
        ASSERT_TRUE(writeFile(demo.bak() + u'/' + name, "x"));
    // The date is the one in names[1], so a real archive replaces that placeholder instead of
    // adding a fourth version, and the last step has something it can restore.
    ASSERT_TRUE(presentation::BackupProjectToTemp(demo.project, at(24, 3, 16, 11, 0, 0)).ok);
    shell::ScriptedMessages messages;
    messages.answers = {shell::AnswerYes};
    shell::ScopedMessageService scoped(&messages);
    QString reopenedWith;
    const auto module =
        presentation::RestoreModuleOf(demo.project, [&] { reopenedWith = shell::appState().RestoreChoice; });

    shell::Pr_Recuperation window(module,
                                  vellumo::testing::BakVersions(demo.bak() + QStringLiteral("/Demo.vpb")));
    window.show();
    auto* list = window.findChild<QListWidget*>(QStringLiteral("lstFiles"));
    auto* shown = window.findChild<QLabel*>(QStringLiteral("Label2"));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Projet : demo"));

    clickRow(list, 1);
    // The text follows the file name: 24_03_16_11_00_00 reads as year, month, day, then time, and
    // the .vzb of a full backup adds "complète".
    EXPECT_EQ(shown->text(), QStringLiteral("Version du 16/03/24 11:00:00  complète"));
    const QString shot = outputDir(QStringLiteral("editor")) + QStringLiteral("/pr_recuperation.png");
    ASSERT_TRUE(window.grab().save(shot));
    // A grab is made in device pixels while size() is in logical ones: at a ratio of 2, a window
    // 400 wide gives an image 800 wide.
    EXPECT_EQ(QImageReader(shot).size(), window.size() * window.devicePixelRatio());

    // The plain click drops row 1 from the selection and Ctrl adds row 2 to row 0, so the deletion
    // has to handle two rows that are not adjacent.
    clickRow(list, 0);
    clickRow(list, 2, Qt::ControlModifier);
    // With two rows selected there is no single version to describe, so the label is empty.
    EXPECT_EQ(shown->text(), QString());
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt,
              QStringLiteral("Souhaitez-vous supprimer les versions sélectionnées ?"));
    EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsYesNo);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Version du 16/03/24 11:00:00  complète"));
    // The folder is checked as well as the list: both placeholders must be gone from the disk and
    // the archive kept.
    EXPECT_EQ(QDir(demo.bak()).entryList(QDir::Files), QStringList{names[1]});
    EXPECT_TRUE(window.isVisible());

    clickRow(list, 0);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdOpen")), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.restored());
    EXPECT_EQ(reopenedWith, names[1]);
}

TEST(RestoreWindow, DriverArchivesListsAndRestores) {
    DemoProject demo;
    // The lambda returns a value, which the ASSERT macros do not allow, so failures here are
    // reported with EXPECT and the test goes on.
    auto run = [&](const QStringList& args) {
        QProcess process;
        process.start(binPath(QStringLiteral("vellumo_backup")), args);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << args.join(u' ').toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString archive = run({QStringLiteral("archive"), demo.projectFile()}).trimmed();
    ASSERT_TRUE(archive.startsWith(demo.bak() + QStringLiteral("/Demo_")) &&
                archive.endsWith(QStringLiteral(".vzb")))
        << archive.toStdString();
    EXPECT_EQ(zipContent(archive).value(QStringLiteral("~Vellumo_tmp/Demo.vpb")),
              readFile(demo.projectFile()));

    const QStringList rows =
        run({QStringLiteral("list"), demo.projectFile()}).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 1);
    // A row is the number, the text and the file name, separated by tabs. The name comes without
    // its folder, hence the bak path put in front of it below.
    const QStringList fields = rows[0].split(u'\t');
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], QStringLiteral("1"));
    EXPECT_TRUE(fields[1].startsWith(QStringLiteral("Version du ")) &&
                fields[1].endsWith(QStringLiteral("  complète")));
    EXPECT_EQ(demo.bak() + u'/' + fields[2], archive);

    // The original bytes are kept before the picture is overwritten, so the last comparison proves
    // that the restore put the archived picture back.
    const QByteArray lake = readFile(demo.work + QStringLiteral("/img/lac.png"));
    ASSERT_TRUE(writeFile(demo.work + QStringLiteral("/img/lac.png"), "lac repeint"));
    // The confirmation names the version by the same text as the list, and the driver prints it
    // with \n where the message has \r\n.
    EXPECT_EQ(run({QStringLiteral("restore"), demo.projectFile(), QStringLiteral("1")}),
              QStringLiteral("Le projet Demo\na été restauré dans sa ") + fields[1] + u'\n');
    EXPECT_EQ(readFile(demo.work + QStringLiteral("/img/lac.png")), lake);

    // A version the project does not have.
    QProcess process;
    // One version exists, so 9 is out of range and the driver exits with 1. The run lambda does
    // not fit here, as it expects 0.
    process.start(binPath(QStringLiteral("vellumo_backup")),
                  {QStringLiteral("restore"), demo.projectFile(), "9"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 1);
}

TEST(RestoreWindow, NothingForAnUnsavedProjectAndAMessageWhenNoVersionExists) {
    DemoProject demo;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    auto module = presentation::RestoreModuleOf(demo.project, {});
    // An empty name is what marks the project as unsaved. The call must then stay silent, where
    // the same project with its name gets the message checked below.
    module.projectName.clear();
    shell::OpenRestoreWindow(module, nullptr); // would block on a modal window
    EXPECT_TRUE(messages.messages.empty());

    // With a name but no version to list, the call shows its message and returns, so no modal
    // window blocks the test here either.
    shell::OpenRestoreWindow(presentation::RestoreModuleOf(demo.project, {}), nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, QStringLiteral("Aucune version antérieure n'a été trouvée !"));
    EXPECT_EQ(messages.messages[0].icon, shell::IconInformation);
    EXPECT_EQ(shell::appState().ActiveModule, 1);
}

namespace {

// An archive of no member at all: the end record alone, as zip tools write
// it (libzip writes no file for an archive left empty).
void writeEmptyArchive(const QString& path) {
    ASSERT_TRUE(writeFile(path, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')));
}

// A failed ASSERT leaves this helper but not the test that called it, which is why the caller
// checks that the file exists before going on.
void writeFoldersOnly(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const char* folder : {"~Vellumo_tmp", "~Vellumo_tmp/img", "~Vellumo_tmp/media"})
        ASSERT_GE(zip_dir_add(archive, folder, ZIP_FL_ENC_UTF_8), 0) << folder;
    // libzip writes the file when the archive is closed, so there is no archive to test until this
    // succeeds.
    ASSERT_EQ(zip_close(archive), 0);
}

} // namespace

// An archive that holds no file (none at all, or folders only) would put
// back nothing: through the restore window and through the driver it is
// refused as such, and the project stays byte for byte, its bak included.
TEST(RestoreWindow, AnArchiveOfNoFileIsRefusedAsNothingToRestore) {
    const QString told = QStringLiteral("L'archive Demo_24_03_15_14_05_09.vzb n'a pas pu être restaurée.\r\n"
                                        "Elle ne contient aucun fichier\u00A0: il n'y a rien à restaurer.\r\n"
                                        "Le projet n'a pas été restauré.");
    const struct Case {
        const char* name;
        void (*write)(const QString&);
    } cases[] = {{"empty", writeEmptyArchive}, {"folders only", writeFoldersOnly}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoProject demo;
        const QString archive = demo.bak() + QStringLiteral("/Demo_24_03_15_14_05_09.vzb");
        c.write(archive);
        ASSERT_TRUE(QFileInfo(archive).isFile());
        // The snapshot is taken once the archive is in place, so the archive is part of what both
        // refusals must leave untouched.
        const auto before = folderContent(demo.root.path());

        shell::ScriptedMessages messages;
        shell::ScopedMessageService scoped(&messages);
        int reopened = 0;
        shell::Pr_Recuperation window(presentation::RestoreModuleOf(demo.project, [&] { ++reopened; }),
                                      vellumo::testing::BakVersions(demo.bak() + QStringLiteral("/Demo.vpb")));
        window.show();
        auto* list = window.findChild<QListWidget*>(QStringLiteral("lstFiles"));
        ASSERT_EQ(list->count(), 1);
        clickRow(list, 0);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdOpen")), Qt::LeftButton);
        EXPECT_FALSE(window.restored());
        EXPECT_EQ(reopened, 0);
        EXPECT_TRUE(shell::appState().RestoreChoice.isEmpty());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt, told);
        EXPECT_EQ(messages.messages[0].icon, shell::IconExclamation);
        EXPECT_EQ(folderContent(demo.root.path()), before);

        QProcess driver;
        driver.start(binPath(QStringLiteral("vellumo_backup")),
                     {QStringLiteral("restore"), demo.projectFile(), QStringLiteral("1")});
        ASSERT_TRUE(driver.waitForFinished(30000));
        EXPECT_NE(driver.exitCode(), 0);
        EXPECT_TRUE(driver.readAllStandardOutput().isEmpty());
        // The text is copied first because replace changes a string in place. The driver prints \n
        // for \r\n and ends the message with one more.
        EXPECT_EQ(QString::fromUtf8(driver.readAllStandardError()),
                  QString(told).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) + u'\n');
        EXPECT_EQ(folderContent(demo.root.path()), before);
    }
}
