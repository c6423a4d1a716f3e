#include "bakversions.h"
#include "exercise/project/exercisebackup.h"
#include "exercise/project/exerciseservices.h"
#include "exercisesamples.h"
#include "pngbytes.h"
#include "sounds.h"

#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>

#include <sys/stat.h>

using namespace vellumo::exercise;
using namespace vellumo::exercise::samples;
namespace shell = vellumo::shell;

namespace {

// Member names of a zip archive, read with libzip's reading calls only.
QStringList memberNames(const QString& path) {
    QStringList names;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
    zip_close(archive);
    names.sort();
    return names;
}

// The bytes of every member of a zip archive, read with libzip alone.
QList<QByteArray> memberContents(const QString& path) {
    QList<QByteArray> contents;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return contents;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_file_t* member = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!member || zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            if (member) zip_fclose(member);
            continue;
        }
        QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
        const zip_int64_t read = zip_fread(member, bytes.data(), stat.size);
        bytes.truncate(std::max<qsizetype>(0, static_cast<qsizetype>(read)));
        contents << bytes;
        zip_fclose(member);
    }
    zip_close(archive);
    return contents;
}

// What a sample file holds: a picture or a media file of the kind its name
// says, each its own, and the name itself for the others.
QByteArray sampleBytes(const QString& file) {
    if (file.startsWith(QLatin1String("img/")))
        return vellumo::testing::PngBytes(QColor(qHash(file) & 0xFFFFFF));
    if (file.startsWith(QLatin1String("media/"))) return vellumo::testing::MediaHead(file, file.toUtf8());
    return file.toUtf8();
}

bool put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    return writeBytes(path, bytes);
}

class ExerciseBackup : public ::testing::Test {
protected:
    QTemporaryDir dir;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service{&messages};
    const QDateTime when{QDate(2024, 3, 15), QTime(14, 5, 9)};

    QString work() const { return dir.filePath("work"); }

    // The sample: soundtrack chant.mp3 with chant.ogg, two picture objects,
    // a text object and a help document.
    void fillSample(ExerciseProject& p) {
        fillSmallExercise(p, work());
        p.ProjectPath = work();
        p.ProjectName = "lecon.vpd";
        p.strBackgroundImage = "fond.bmp";
        p.AudioFile = "chant.mp3";
        p.MobileObjects.clear();
        p.MobileObjects.append({"/src/chat.png", "chat.png", "chat"});
        p.MobileObjects.append({"/src/pomme.gif", "pomme.gif", "pomme"});
        p.MobileObjects.append({"T$$FFFFFF$$000000.htm", "T$$FFFFFF$$000000.htm", "texte"});
        p.FixedObjects.clear();
        for (const char* file :
             {"lecon.vpd", "aide.pdf", "img/carte.bmp", "img/fond.bmp", "img/chat.png", "img/pomme.gif",
              "img/unused.png", "media/chant.mp3", "media/chant.ogg", "media/other.ogg"})
            ASSERT_TRUE(
                put(work() + u'/' + QString::fromLatin1(file), sampleBytes(QString::fromLatin1(file))));
    }
};

} // namespace

TEST_F(ExerciseBackup, ArchiveOfTheSampleProject) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSample(p);
    // Left by an interrupted run: never packed.
    ASSERT_TRUE(put(shell::GetTempFolder() + "/~Vellumo_tmp/img/stale.png", "stale"));
    const QStringList scratchBefore =
        QDir(shell::GetTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const shell::ArchiveResult result = BackupProjectToTemp(p, when);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.path, work() + "/bak/lecon_24_03_15_14_05_09.vzd");
    EXPECT_EQ(
        memberNames(result.path),
        QStringList({"~Vellumo_tmp/aide.pdf", "~Vellumo_tmp/img/carte.bmp", "~Vellumo_tmp/img/chat.png",
                     "~Vellumo_tmp/img/fond.bmp", "~Vellumo_tmp/img/pomme.gif", "~Vellumo_tmp/lecon.vpd",
                     "~Vellumo_tmp/media/chant.mp3", "~Vellumo_tmp/media/chant.ogg"}));
    // No tree of this run is left behind.
    EXPECT_EQ(QDir(shell::GetTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), scratchBefore);
    shell::DeleteFolder(shell::GetTempFolder() + "/~Vellumo_tmp");
}

// Files of the working folder that are links, to a private file or to
// another file of the folder: a full backup reads none of them, and the
// archive holds only the files that lie where their names put them.
TEST_F(ExerciseBackup, ArchiveNeverTakesALinkedFile) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSample(p);
    const QString secret = dir.filePath("maison/notes.txt");
    ASSERT_TRUE(put(secret, "mot de passe"));
    for (const char* linked : {"img/chat.png", "aide.pdf"}) {
        ASSERT_TRUE(QFile::remove(work() + u'/' + QString::fromLatin1(linked)));
        ASSERT_TRUE(QFile::link(secret, work() + u'/' + QString::fromLatin1(linked)));
    }
    ASSERT_TRUE(QFile::remove(work() + "/img/pomme.gif"));
    ASSERT_TRUE(QFile::link(work() + "/img/carte.bmp", work() + "/img/pomme.gif"));

    const shell::ArchiveResult result = BackupProjectToTemp(p, when);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(
        memberNames(result.path),
        QStringList({"~Vellumo_tmp/img/carte.bmp", "~Vellumo_tmp/img/fond.bmp", "~Vellumo_tmp/lecon.vpd",
                     "~Vellumo_tmp/media/chant.mp3", "~Vellumo_tmp/media/chant.ogg"}));
    for (const QByteArray& bytes : memberContents(result.path))
        EXPECT_FALSE(bytes.contains("mot de passe"));
}

// A pipe in place of a media format the project names: never opened, left
// out, and named with why in the box that says the archive was made.
TEST_F(ExerciseBackup, ArchiveTellsAPipeItLeavesOut) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSample(p);
    const QString pipe = work() + "/media/chant.ogg";
    ASSERT_TRUE(QFile::remove(pipe));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const shell::ArchiveResult result = BackupProjectToTemp(p, when);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_FALSE(memberNames(result.path).contains("~Vellumo_tmp/media/chant.ogg"));
    EXPECT_TRUE(memberNames(result.path).contains("~Vellumo_tmp/media/chant.mp3"));
    QString told;
    for (const auto& message : messages.messages)
        told += message.prompt + u'\n';
    EXPECT_TRUE(told.contains(QStringLiteral("chant.ogg\u00A0: ce n'est pas un fichier ordinaire")))
        << told.toStdString();
}

TEST_F(ExerciseBackup, ProjectFileAndNameTable) {
    struct Case {
        const char* name;
        const char* projectName;
        bool fileInWork;
        const char* archive; // "" when none is made
        bool projectFileMember;
    } cases[] = {
        {"vpd in the working folder", "lecon.vpd", true, "lecon_24_03_15_14_05_09.vzd", true},
        {"file elsewhere", "lecon.vpd", false, "lecon_24_03_15_14_05_09.vzd", false},
        {"other extension", "lecon.vkd", true, "lecon_24_03_15_14_05_09.vzd", false},
        {"no project name", "", true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ExerciseProject p;
        p.FileGate.beginNew(); // a project made here
        fillSmallExercise(p, folder.path());
        p.MobileObjects.clear();
        p.ProjectName = c.projectName;
        p.ProjectPath = folder.path();
        put(folder.filePath("img/carte.bmp"), sampleBytes("img/carte.bmp"));
        if (c.fileInWork && *c.projectName) put(folder.filePath(c.projectName), "projet");
        const shell::ArchiveResult result = BackupProjectToTemp(p, when);
        EXPECT_EQ(result.ok, *c.archive != 0);
        EXPECT_EQ(QDir(folder.filePath("bak")).entryList(QDir::Files),
                  *c.archive ? QStringList{c.archive} : QStringList());
        if (!result.ok) continue;
        EXPECT_EQ(memberNames(result.path).contains(QStringLiteral("~Vellumo_tmp/") + c.projectName),
                  c.projectFileMember);
    }
}

TEST_F(ExerciseBackup, RoundTripThroughTheRestore) {
    ExerciseProject p;
    p.FileGate.beginNew(); // a project made here
    fillSample(p);
    p.FileGate.begin(work(), work() + "/lecon.vpd"); // opened from its file
    ASSERT_TRUE(BackupProjectToTemp(p, when).ok);
    ASSERT_TRUE(put(work() + "/img/chat.png", "changed"));
    QFile::remove(work() + "/media/chant.ogg");

    const shell::BackupVersionList list = vellumo::testing::BakVersions(work() + "/bak/lecon.vpd");
    ASSERT_EQ(list.versions.size(), 1u);
    EXPECT_TRUE(list.versions[0].archive);
    EXPECT_EQ(list.versions[0].text, "Version du 15/03/24 14:05:09  complète");

    int reopened = 0;
    ASSERT_TRUE(
        shell::RestoreVersion(RestoreModuleOf(p, [&] { ++reopened; }), list.versions[0], when.addSecs(60)));
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(fileBytes(work() + "/img/chat.png"), sampleBytes("img/chat.png"));
    EXPECT_EQ(fileBytes(work() + "/media/chant.ogg"), sampleBytes("media/chant.ogg"));
    EXPECT_EQ(fileBytes(work() + "/lecon.vpd"), "lecon.vpd");
}
