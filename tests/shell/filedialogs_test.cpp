#include "shell/appstate.h"
#include "shell/debuglog.h"
#include "shell/filedialogs.h"
#include "shell/filegate.h"
#include "shell/projectsave.h"
#include "shell/scrambler.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::shell;

TEST(FileDialogs, DefaultExtensionPreselectsItsFilter) {
    const QString pngGif = QStringLiteral("Fichiers png (*.png)|*.png|Fichiers gif (*.gif)|*.gif");
    const QString images =
        QStringLiteral("Fichiers jpeg (*.jpg)|*.jpg|Fichiers bitmap (*.bmp)|*.bmp|"
                       "Fichiers png (*.png)|*.png|Fichiers gif (*.gif)|*.gif|Tous (*.*)|*.*");
    QString many;
    for (int i = 1; i <= 23; ++i)
        many += QStringLiteral("F%1|*.x%1|").arg(i);
    const struct {
        QString filter;
        const char* ext;
        int index;
    } cases[] = {
        {pngGif, "gif", 2},
        {pngGif, "GIF", 0},
        {pngGif, "bmp", 0},
        {images, "png", 3},
        {QStringLiteral("Images|*.gif;*.jpg;*.png|Tous|*.*"), "gif", 0},
        {QStringLiteral("A|*.rtf|B|*.txt|C|*.rtf"), "rtf", 3},
        {many, "x21", 21},
        {many, "x22", 0},
        {QString(), "gif", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogFilterIndex(c.filter, c.ext), c.index) << c.filter.toStdString();
}

TEST(FileDialogs, FilterTextsBecomeQtNameFilters) {
    EXPECT_EQ(ConvertDialogFilter("Fichiers de zone (*.vpz)|*.vpz|Tous (*.*)|*.*"),
              QStringList({"Fichiers de zone (*.vpz)", "Tous (*)"}));
    EXPECT_EQ(
        ConvertDialogFilter("Fichiers images (*.gif;*.jpg;*.png)|*.gif;*.jpg;*.png|Fichiers audio|*.mp3"),
        QStringList({"Fichiers images (*.gif *.jpg *.png)", "Fichiers audio (*.mp3)"}));
    // A description that misnames its pattern shows the real one; an entry
    // without pattern keeps its place; a last lone description is dropped.
    EXPECT_EQ(ConvertDialogFilter("Word (*.doc)|*.rtf|Vide||Seul"),
              QStringList({"Word (*.rtf)", "Vide (*)"}));
    EXPECT_TRUE(ConvertDialogFilter(QString()).isEmpty());
}

TEST(FileDialogs, SaveDialogLogEntryOnlyWithTheDebugSwitch) {
    QFile::remove(DebugLogPath());
    appState().DebugMode = false;
    LogSaveDialog("/d", "vpz", "Z|*.vpz", "T", "n", " [CT_Main_mnuExport_Click]");
    EXPECT_FALSE(QFile::exists(DebugLogPath()));

    appState().DebugMode = true;
    LogSaveDialog(QStringLiteral("/home/élève"), "vpz", "Fichiers de zone (*.vpz)|*.vpz|Tous (*.*)|*.*",
                  "Vellumo 1 - Fichier de paramètres de zone", "zone", " [CT_Main_mnuExport_Click]");
    appState().DebugMode = false;
    QFile log(DebugLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 8); // seven lines and the split's empty tail
    // The time line, a space, then the tag with its own leading space.
    const QRegularExpression timeLine(
        QStringLiteral("^\\S+ \\d\\d \\S+ \\d{4}, \\d\\d:\\d\\d:\\d\\d  \\[CT_Main_mnuExport_Click\\]\r$"));
    EXPECT_TRUE(timeLine.match(QString::fromLatin1(lines[0])).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QByteArray("    strInitDir :     /home/\xE9l\xE8ve\r"));
    EXPECT_EQ(lines[2], QByteArray("    strDefaultExt :  vpz\r"));
    EXPECT_EQ(lines[3], QByteArray("    strFilter :      Fichiers de zone (*.vpz)|*.vpz|Tous (*.*)|*.*\r"));
    EXPECT_EQ(lines[4], QByteArray("    strDialogTitle : Vellumo 1 - Fichier de param\xE8tres de zone\r"));
    EXPECT_EQ(lines[5], QByteArray("    strFilename :    zone\r"));
    EXPECT_EQ(lines[6], QByteArray("\r"));
}

TEST(FileDialogs, OnlyProjectSavesReplaceWithoutAsking) {
    EXPECT_FALSE(SaveDialogAsksBeforeReplacing(" [CT_Declarations_SaveProject]"));
    EXPECT_FALSE(SaveDialogAsksBeforeReplacing(" [DD_Declarations_INT_SaveProject]"));
    for (const char* tag : {" [CT_Main_mnuExport_Click]", " [CT_Main_mnuExportRTF_Click]",
                            " [CT_ImgComment_cmdExport_Click]", ""})
        EXPECT_TRUE(SaveDialogAsksBeforeReplacing(tag)) << tag;
    EXPECT_EQ(ReplaceFileQuestion("/a/b/zone.vpz"),
              QStringLiteral("Le fichier \"zone.vpz\" existe déjà.\r\nSouhaitez-vous le remplacer\u00A0?"));
}

TEST(ProjectSave, TheDatedCopyGoesToTheReplacedFilesOwnBak) {
    QTemporaryDir dir;
    const QString mine = dir.filePath("mine"), theirs = dir.filePath("theirs");
    QDir().mkpath(mine);
    QDir().mkpath(theirs);
    auto envelope = [](const QString& path, const QString& module, const QString& work) {
        QStringList lines = {kEnvelopeGenerator, module, "", "", "", "", work};
        EXPECT_TRUE(WriteScrambledFile(path, lines.join("\r\n")).ok);
        return path;
    };
    const QString own = envelope(mine + "/a.vpd", kExerciseModuleLine, mine);
    const QString other = envelope(dir.filePath("b.vpb"), kPresentationModuleLine, theirs);
    const QString gone = envelope(dir.filePath("c.vpd"), kExerciseModuleLine, dir.filePath("gone"));
    QDir().mkpath(dir.filePath("dehors"));
    const QString far = envelope(theirs + "/d.vpd", kExerciseModuleLine, dir.filePath("dehors"));
    const QString plain = dir.filePath("notes.txt");
    QFile(plain).open(QIODevice::WriteOnly);
    const struct {
        QString target;
        QString bak;
    } cases[] = {
        {own, mine + "/bak"},     // the project's own file
        {other, theirs + "/bak"}, // another project's: that project's bak
        {gone, mine + "/bak"},    // its folder is gone: the project's own bak
        {far, mine + "/bak"},     // its folder is not beside it: the project's own bak
        {plain, mine + "/bak"},   // no project file
    };
    ProjectFileGate gate;
    gate.beginNew(); // a project made here
    for (const auto& c : cases)
        EXPECT_EQ(QDir::cleanPath(DatedCopyFolder(gate, c.target, own, mine).shown), c.bak)
            << c.target.toStdString();
    EXPECT_EQ(DatedCopyFolder(gate, plain, own, QString()).shown, QString());
    EXPECT_FALSE(QDir(dir.filePath("dehors/bak")).exists());

    // A project never saved is proposed its own name in its working folder.
    EXPECT_EQ(ProposeProjectFile({}, mine, theirs, "/opt", "/x/cours.vpd", "vpd").path, mine + "/cours.vpd");
    EXPECT_EQ(ProposeProjectFile({}, mine, theirs, "/opt", "mine", "vpd").path, mine + "/mine.vpd");
    EXPECT_EQ(ProposeProjectFile(own, theirs, theirs, "/opt", "autre.vpd", "vpd").path, own);
    EXPECT_EQ(ProposeProjectFile({}, {}, {}, "/opt", "cours.vpd", "vpd").startFolder, "/opt");
}

// A working folder named with a dot still gives a file the open dialog's
// filter and the command line know: the extension is always added.
TEST(ProjectSave, NamesWithADotStillGetTheModuleExtension) {
    EXPECT_EQ(ProposeProjectFile({}, "/w/cours.2024", {}, "/opt", "cours.2024", "vpd").path,
              "/w/cours.2024/cours.2024.vpd");
    EXPECT_EQ(ProposeProjectFile({}, "/w", {}, "/opt", "Cours.VPB", "vpb").path, "/w/Cours.VPB");
    QStringList typed{"/w/cours.2024", "/w/a.vpd", "/w/B.VPD"};
    QStringList got;
    const SaveDialogFunction dialog = [&](const QString&, const QString&, const QString&, const QString&,
                                          const QString&, const QString&) { return typed.takeFirst(); };
    for (int i = 0; i < 3; ++i)
        got << ChooseProjectFile(dialog, "/w", "vpd", {}, {}, {}, {}, {}, {});
    EXPECT_EQ(got, (QStringList{"/w/cours.2024.vpd", "/w/a.vpd", "/w/B.VPD"}));
}

// Only a file name ending in "." and the extension (any letter case) has it:
// a name that is just the extension's letters, or ends in them without the
// dot, still gets it, and so does a file in a folder that has it.
TEST(ProjectSave, OnlyANameEndingInTheDottedExtensionKeepsIt) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/w/vpb", "/w/vpb.vpb"},
        {"vpb", "vpb.vpb"},
        {"/w/VPB", "/w/VPB.vpb"},
        {"/w/coursvpb", "/w/coursvpb.vpb"},
        {"/w/cours.vpb", "/w/cours.vpb"},
        {"/w/Cours.VPB", "/w/Cours.VPB"},
        {"/w.vpb/cours", "/w.vpb/cours.vpb"},
        {"/w/cours.2024", "/w/cours.2024.vpb"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithProjectExtension(c.path, "vpb"), c.expected) << c.path;
}

// The file list writes sizes as French usage does, three figures at most,
// and names the program's own files by what they hold.
TEST(FileDialogs, SizesInFrenchUsageAndTheProgramsOwnKinds) {
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {
        {0, "0\u00A0octet"},         {1, "1\u00A0octet"},
        {999, "999\u00A0octets"},    {1000, "0,98\u00A0ko"},
        {5000, "4,88\u00A0ko"},      {52'000, "50,8\u00A0ko"},
        {250'880, "245\u00A0ko"},    {1'034'423, "0,99\u00A0Mo"},
        {1'500'000, "1,43\u00A0Mo"}, {5'000'000'000, "4,66\u00A0Go"},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(FileSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    const struct {
        const char* name;
        const char* kind;
    } kinds[] = {
        {"Visite.vpb", "projet Vellumo Présentation"},
        {"fruits.VPD", "projet Vellumo Exercice"},
        {"Visite_26_12_13_14_05_09.vpb", "sauvegarde de projet Vellumo Présentation"},
        {"fruits_26_12_13_14_05_09.vpd", "sauvegarde de projet Vellumo Exercice"},
        {"Visite_26_12_13_14_05_09.vzb", "archive de projet Vellumo Présentation"},
        {"fruits_26_12_13_14_05_09.vzd", "archive de projet Vellumo Exercice"},
        {"escalier.vpz", "fichier de zone Vellumo"},
        {"Visite_2026.vpb", "projet Vellumo Présentation"},
        {"vue.jpg", ""},
        {"vpb", ""},
    };
    for (const auto& c : kinds)
        EXPECT_EQ(OwnFileKind(QString::fromUtf8(c.name)), QString::fromUtf8(c.kind)) << c.name;
}
