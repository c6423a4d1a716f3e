// Full archives of a project: what they hold, where they go, and the
// extraction that refuses members leading outside its folder.
#include "bakversions.h"
#include "backupfixture.h"
#include "fulldisk.h"

#include "presentation/project/projectbackup.h"
#include "shell/appstate.h"
#include "shell/backuparchive.h"
#include "shell/backupversions.h"
#include "shell/leftovers.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

QStringList leftTrees() {
    return QDir(shell::GetTempFolder())
        .entryList({QStringLiteral("archive-*"), QStringLiteral("restore-*")}, QDir::Dirs | QDir::Hidden);
}

} // namespace

TEST(BackupArchive, HoldsTheProjectFilesUnderTheTreeAndLandsAloneInBak) {
    DemoProject demo;
    shell::CopyFileOver(demo.projectFile(), demo.bak() + QStringLiteral("/Demo_24_03_15_14_00_00.vpb"));
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);

    const auto result = presentation::BackupProjectToTemp(demo.project, at(24, 3, 15, 14, 5, 9));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(QDir(demo.bak()).entryList(QDir::Files),
              QStringList({"Demo_24_03_15_14_00_00.vpb", "Demo_24_03_15_14_05_09.vzb"}));
    EXPECT_EQ(result.path, demo.bak() + QStringLiteral("/Demo_24_03_15_14_05_09.vzb"));

    const auto members = zipContent(result.path);
    const QStringList expected{"~Vellumo_tmp/img/carte.png",  "~Vellumo_tmp/img/fond.jpg",
                               "~Vellumo_tmp/img/lac.png",    "~Vellumo_tmp/img/note.png",
                               "~Vellumo_tmp/img/pre.png",    "~Vellumo_tmp/media/clip.mp3",
                               "~Vellumo_tmp/media/clip.ogg", "~Vellumo_tmp/Demo.vpb"};
    QStringList names = members.keys();
    QStringList sortedExpected = expected;
    names.sort();
    sortedExpected.sort();
    EXPECT_EQ(names, sortedExpected);
    for (const QString& member : expected) {
        const QString relative = member.mid(QStringLiteral("~Vellumo_tmp/").size());
        EXPECT_EQ(members.value(member), readFile(demo.work + u'/' + relative)) << member.toStdString();
    }
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(leftTrees().isEmpty());
}

TEST(BackupArchive, NoArchiveWithoutProjectNameAndAFailedWriteIsToldWithNothingLeft) {
    DemoProject demo;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);

    demo.project.ProjectName.clear();
    EXPECT_FALSE(presentation::BackupProjectToTemp(demo.project).ok);
    EXPECT_TRUE(QDir(demo.bak()).isEmpty());
    EXPECT_TRUE(messages.messages.empty());

    // bak taken by a file: the archive cannot be kept.
    demo.project.ProjectName = QStringLiteral("Demo.vpb");
    ASSERT_TRUE(QDir(demo.bak()).removeRecursively());
    ASSERT_TRUE(writeFile(demo.bak(), "pas un dossier"));
    EXPECT_FALSE(presentation::BackupProjectToTemp(demo.project).ok);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.startsWith(
        QStringLiteral("La sauvegarde complète du projet n'a pas pu être créée.")));
    EXPECT_EQ(readFile(demo.bak()), QByteArray("pas un dossier"));
    EXPECT_TRUE(leftTrees().isEmpty());
}

namespace {

struct CraftedMember {
    const char* name;
    bool link;
};

// An archive with a good member, then the crafted one.
void writeCrafted(const QString& path, const CraftedMember& crafted) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const char* name : {"~Vellumo_tmp/img/carte.png", crafted.name}) {
        static const char content[] = "../../../../../../tmp";
        zip_source_t* source = zip_source_buffer(archive, content, sizeof content - 1, 0);
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        if (crafted.link && name == crafted.name)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Restores the demo project's one dated archive; false when it is refused.
bool restoreTheOnlyArchive(const DemoProject& demo, const shell::RestoreModule& module) {
    const auto list = vellumo::testing::BakVersions(demo.bak() + QStringLiteral("/Demo.vpb"));
    EXPECT_EQ(list.versions.size(), 1u);
    return list.versions.size() == 1 && shell::RestoreVersion(module, list.versions[0]);
}
} // namespace

TEST(BackupArchive, CraftedMembersRefuseTheWholeArchiveAndNothingIsWritten) {
    DemoProject demo;
    const QString outside = demo.root.path() + QStringLiteral("/dehors.txt");
    const QByteArray absolute = QFile::encodeName(outside);
    const CraftedMember cases[] = {
        {"~Vellumo_tmp/../dehors.txt", false},
        {"../../dehors.txt", false},
        {absolute.constData(), false},
        {"~Vellumo_tmp/img/lien", true},
        {"autre/dehors.txt", false},
        {"~Vellumo_tmp\\..\\..\\dehors.txt", false},
        // Saved versions are never overwritten, nor anything outside img and media.
        {"~Vellumo_tmp/bak/Demo_24_03_15_14_00_00.vpb", false},
        {"~Vellumo_tmp/BAK/Demo_24_03_15_14_00_00.vpb", false},
        {"~Vellumo_tmp/img/sous/dehors.png", false},
        {"~Vellumo_tmp/html/dehors.htm", false},
        // A folder entry written with "\": it would land as a file named media.
        {"~Vellumo_tmp/media\\", false},
    };
    const auto before = folderContent(demo.root.path());
    for (const CraftedMember& crafted : cases) {
        SCOPED_TRACE(crafted.name);
        const QString archive = demo.bak() + QStringLiteral("/Demo_24_03_15_14_05_09.vzb");
        writeCrafted(archive, crafted);
        auto expectedAfter = before;
        expectedAfter.insert(QStringLiteral("demo/bak/Demo_24_03_15_14_05_09.vzb"), readFile(archive));

        shell::ScriptedMessages messages;
        shell::ScopedMessageService scoped(&messages);
        int reopened = 0;
        const auto module = presentation::RestoreModuleOf(demo.project, [&] { ++reopened; });
        EXPECT_FALSE(restoreTheOnlyArchive(demo, module));

        EXPECT_EQ(reopened, 0);
        EXPECT_TRUE(shell::appState().RestoreChoice.isEmpty());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.contains(QStringLiteral("Le projet n'a pas été restauré.")));
        EXPECT_TRUE(messages.messages[0].prompt.contains(QStringLiteral("Elle contient un fichier refusé")));
        EXPECT_EQ(folderContent(demo.root.path()), expectedAfter);
        EXPECT_FALSE(QFile::exists(shell::GetTempFolder() + QStringLiteral("/dehors.txt")));
        EXPECT_FALSE(QFile::exists(QFileInfo(shell::GetTempFolder()).path() + QStringLiteral("/dehors.txt")));
        EXPECT_TRUE(leftTrees().isEmpty());
    }
}

TEST(BackupArchive, AnUnreadableArchiveIsToldAndTheProjectStays) {
    DemoProject demo;
    ASSERT_TRUE(writeFile(demo.bak() + QStringLiteral("/Demo_24_03_15_14_05_09.vzb"), "PK pas une archive"));
    const auto before = folderContent(demo.work);
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    EXPECT_FALSE(restoreTheOnlyArchive(demo, presentation::RestoreModuleOf(demo.project, {})));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.startsWith(
        QStringLiteral("L'archive Demo_24_03_15_14_05_09.vzb n'a pas pu être restaurée.")));
    // Told in French, not in the zip library's words.
    EXPECT_TRUE(messages.messages[0].prompt.contains(
        QStringLiteral("Ce fichier n'est pas une archive valide, ou il est endommagé.")))
        << qPrintable(messages.messages[0].prompt);
    EXPECT_EQ(folderContent(demo.work), before);
}

namespace {

// A member of any size made on the fly: zeros, which pack to almost nothing.
struct Zeros {
    zip_uint64_t size;
    zip_uint64_t given = 0;
};

zip_int64_t zerosSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* zeros = static_cast<Zeros*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        zeros->given = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const zip_uint64_t n = std::min(length, zeros->size - zeros->given);
        std::memset(data, 0, n);
        zeros->given += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = zeros->size;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

// A small archive holding one member of zeros of the given size, packed as
// a full backup packs a media file.
void writeZerosArchive(const QString& path, zip_uint64_t size) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    static Zeros zeros{0};
    zeros = Zeros{size};
    zip_source_t* source = zip_source_function(archive, zerosSource, &zeros);
    const zip_int64_t index = zip_file_add(archive, "~Vellumo_tmp/media/film.mp4", source, 0);
    ASSERT_GE(index, 0);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    ASSERT_EQ(zip_close(archive), 0);
    ASSERT_LT(QFileInfo(path).size(), 8 << 20);
}

struct FreeSpaceSeen {
    explicit FreeSpaceSeen(quint64 bytes) { shell::testing::SetFreeSpaceSeen(bytes); }
    ~FreeSpaceSeen() { shell::testing::SetFreeSpaceSeen(std::nullopt); }
};

} // namespace

// What a full backup packs, the restore takes back, whatever its size: an
// 800 Mo video comes out whole (written in memory where a small file system
// can be mounted).
TEST(BackupArchive, AMediaFileOfAnySizeIsRestoredWhole) {
    const zip_uint64_t size = zip_uint64_t(800) << 20;
    QTemporaryDir archives;
    const QString path = archives.filePath(QStringLiteral("Demo_24_03_15_14_05_09.vzb"));
    writeZerosArchive(path, size);
    vellumo::testing::FullDisk disk(true, "2g");
    const shell::HeldFolder held = shell::HeldFolder::Open(QFileInfo(disk.path()).canonicalFilePath());
    const auto extracted = shell::ExtractBackupArchive(path, held, held);
    ASSERT_TRUE(extracted.ok) << qPrintable(extracted.message);
    const QString film = extracted.tree + QStringLiteral("/media/film.mp4");
    EXPECT_EQ(quint64(QFileInfo(film).size()), size);
    QFile written(film);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(written.seek(qint64(size) - 4096));
    EXPECT_EQ(written.read(8192), QByteArray(4096, '\0'));
    written.close();
    QFile::remove(film);
}

// The protection stays: an archive announcing more than the disks can take
// (twice its size where the working folder shares the disk) is refused,
// with the figures, before anything is written.
TEST(BackupArchive, AnArchiveTheDisksCannotHoldIsRefusedBeforeAnythingIsWritten) {
    DemoProject demo;
    const QString path = demo.bak() + QStringLiteral("/Demo_24_03_15_14_05_09.vzb");
    writeZerosArchive(path, zip_uint64_t(1) << 30);
    const auto before = folderContent(demo.root.path());
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    FreeSpaceSeen free((quint64(1) << 30) + (quint64(1) << 20)); // one copy fits, not two
    EXPECT_FALSE(restoreTheOnlyArchive(demo, presentation::RestoreModuleOf(demo.project, {})));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains(
        QStringLiteral("Le disque est plein\u00A0: la restauration demande 2048 Mo d'espace libre, le disque "
                       "n'en a que 1025 Mo.")))
        << qPrintable(messages.messages[0].prompt);
    EXPECT_EQ(folderContent(demo.root.path()), before);
    EXPECT_TRUE(leftTrees().isEmpty());
}

// The two figures of a refused restore, the need rounded up and the room
// down, in a unit where they read differently.
TEST(BackupArchive, TheTwoFiguresOfARefusedRestoreNeverReadTheSame) {
    const struct {
        zip_uint64_t size; // the member; the restore needs twice as much on one disk
        quint64 free;
        const char* told;
    } cases[] = {
        {1500000, 2500000, "la restauration demande 3 Mo d'espace libre, le disque n'en a que 2 Mo."},
        {1500000, 600000, "la restauration demande 2930 ko d'espace libre, le disque n'en a que 585 ko."},
        {300, 500, "la restauration demande 600 octets d'espace libre, le disque n'en a que 500 octets."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        QTemporaryDir archives, destination;
        const QString path = archives.filePath(QStringLiteral("Demo_24_03_15_14_05_09.vzb"));
        writeZerosArchive(path, c.size);
        FreeSpaceSeen free(c.free);
        const shell::HeldFolder held =
            shell::HeldFolder::Open(QFileInfo(destination.path()).canonicalFilePath());
        const auto extracted = shell::ExtractBackupArchive(path, held, held);
        EXPECT_FALSE(extracted.ok);
        EXPECT_TRUE(extracted.message.endsWith(QStringLiteral("Le disque est plein\u00A0: ") +
                                               QString::fromUtf8(c.told)))
            << qPrintable(extracted.message);
        EXPECT_TRUE(QDir(destination.path()).isEmpty());
    }
}

// A temporary folder the restore could not hold is told by its name and
// what stood in its way; nothing is written.
TEST(BackupArchive, ATemporaryFolderThatCouldNotBeHeldIsToldByNameAndCause) {
    const struct {
        const char* name;
        bool link; // a link stands there; else nothing does
        const char* why;
    } cases[] = {
        {"gone", false, "il n'existe pas."},
        {"a link", true, "son chemin passe par un fichier ou un lien là où il faut un dossier."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir archives, elsewhere;
        const QString path = archives.filePath(QStringLiteral("Demo_24_03_15_14_05_09.vzb"));
        writeZerosArchive(path, 300);
        const QString stage = QFileInfo(archives.path()).canonicalFilePath() + QStringLiteral("/etape");
        if (c.link) ASSERT_TRUE(QFile::link(elsewhere.path(), stage));
        const shell::HeldFolder held = shell::HeldFolder::Open(stage);
        const auto extracted = shell::ExtractBackupArchive(path, held, held);
        EXPECT_FALSE(extracted.ok);
        EXPECT_TRUE(extracted.message.endsWith(
            QStringLiteral("Le dossier temporaire où extraire la sauvegarde"
                           "\u00A0:\r\n") +
            stage + QStringLiteral("\r\nn'a pas pu être ouvert\u00A0: ") + QString::fromUtf8(c.why)))
            << qPrintable(extracted.message);
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    }
}

// The disk of the archive's temporary tree fills up: the author is told
// that the disk is full, and no archive is left.
TEST(BackupArchive, AFullDiskIsNamedWhenTheArchiveCannotBeMade) {
    DemoProject demo;
    ASSERT_TRUE(writeFile(demo.work + QStringLiteral("/img/lac.png"), QByteArray(64 << 10, 'x')));
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    vellumo::testing::FullDisk disk;
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(disk.path()));
    shell::GetTempFolder();
    disk.fill(0);
    const auto result = presentation::BackupProjectToTemp(demo.project);
    qputenv("XDG_CACHE_HOME", cache);
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(messages.messages.size(), 1u);
    const QString& told = messages.messages[0].prompt;
    EXPECT_TRUE(told.startsWith(QStringLiteral("La sauvegarde complète du projet n'a pas pu être créée.\r\n"
                                               "Le fichier ")))
        << qPrintable(told);
    EXPECT_TRUE(told.endsWith(QStringLiteral(" n'a pas pu être copié. Le disque est plein.")))
        << qPrintable(told);
    EXPECT_TRUE(QDir(demo.bak()).entryList(QDir::Files).filter(QStringLiteral(".vzb")).isEmpty());
    // Nor its private folder, on the full disk.
    EXPECT_TRUE(QDir(disk.path() + QStringLiteral("/Vellumo/tmp"))
                    .entryList({QStringLiteral("archive-*")}, QDir::Dirs | QDir::Hidden)
                    .isEmpty());
}

// A member whose headers announce 10 bytes but that inflates to 200 kB: the
// room was checked for 10 bytes, so not one block more is written.
TEST(BackupArchive, AMemberLargerThanItAnnouncesIsRefusedBeforeItsExtraBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Demo_24_03_15_14_05_09.vzb"));
    {
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        static const QByteArray content(200000, 'x');
        zip_source_t* source =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, "~Vellumo_tmp/img/carte.png", source, 0);
        ASSERT_GE(index, 0);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        ASSERT_EQ(zip_close(archive), 0);
    }
    // The uncompressed size, in the local header and in the central directory.
    QByteArray bytes = readFile(path);
    const auto announce = [&](const QByteArray& signature, int offset) {
        const qsizetype at = bytes.indexOf(signature);
        ASSERT_GE(at, 0);
        const char ten[4] = {10, 0, 0, 0};
        bytes.replace(at + offset, 4, QByteArray(ten, 4));
    };
    announce(QByteArray("PK\x03\x04", 4), 22);
    announce(QByteArray("PK\x01\x02", 4), 24);
    ASSERT_TRUE(writeFile(path, bytes));

    QTemporaryDir destination;
    const shell::HeldFolder held = shell::HeldFolder::Open(QFileInfo(destination.path()).canonicalFilePath());
    const auto extracted = shell::ExtractBackupArchive(path, held, held);
    EXPECT_FALSE(extracted.ok);
    EXPECT_TRUE(extracted.message.contains(QStringLiteral("Elle contient un fichier refusé")))
        << qPrintable(extracted.message);
    const QFileInfo written(destination.filePath(QStringLiteral("~Vellumo_tmp/img/carte.png")));
    EXPECT_LE(written.exists() ? written.size() : 0, 10);
}

// bak, img or media a link to a folder elsewhere: no archive and no restore
// writes through it; each is refused with a message.
TEST(BackupArchive, FolderLinksAreRefusedAndNothingIsWrittenThere) {
    for (const char* linked : {"bak", "img", "media"}) {
        SCOPED_TRACE(linked);
        DemoProject demo;
        const auto archived = presentation::BackupProjectToTemp(demo.project, at(24, 3, 15, 14, 5, 9));
        ASSERT_TRUE(archived.ok);
        const QString folder = demo.work + u'/' + QString::fromLatin1(linked);
        const QString outside = demo.root.path() + QStringLiteral("/ailleurs");
        ASSERT_TRUE(QDir().rename(folder, outside));
        ASSERT_TRUE(QFile::link(outside, folder));
        const auto before = folderContent(outside);

        shell::ScriptedMessages messages;
        shell::ScopedMessageService scoped(&messages);
        if (QLatin1String(linked) == QLatin1String("bak")) {
            EXPECT_FALSE(presentation::BackupProjectToTemp(demo.project, at(24, 3, 15, 14, 6, 0)).ok);
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_TRUE(messages.messages[0].prompt.contains(QStringLiteral("n'est pas un vrai sous-dossier")));
            messages.messages.clear();
        }
        EXPECT_FALSE(restoreTheOnlyArchive(demo, presentation::RestoreModuleOf(demo.project, {})));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.contains(QStringLiteral("n'est pas un vrai sous-dossier")))
            << qPrintable(messages.messages[0].prompt);
        EXPECT_EQ(folderContent(outside), before);
    }
}

// The restore's stage, once made in bak, moved away and a link to a folder
// elsewhere put in its place (a synced folder, or another program of the
// account): the archive is extracted and landed from the folder made, and
// nothing is written through the link.
TEST(BackupArchive, AStageSwappedForALinkOnceMadeLeadsNowhere) {
    DemoProject demo;
    const auto archived = presentation::BackupProjectToTemp(demo.project, at(24, 3, 15, 14, 5, 9));
    ASSERT_TRUE(archived.ok);
    const QString outside = demo.root.path() + QStringLiteral("/ailleurs");
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/notes.txt"), "ses notes"));
    const auto before = folderContent(outside);
    QString swapped;
    shell::testing::SetStepHook([&](const QString& step) {
        if (step != QLatin1String("restore-staged")) return;
        const QStringList stages =
            QDir(demo.bak()).entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden);
        if (stages.size() != 1) return;
        swapped = demo.bak() + u'/' + stages[0];
        if (QDir().rename(swapped, demo.root.path() + QStringLiteral("/deplace")))
            QFile::link(outside, swapped);
    });
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    restoreTheOnlyArchive(demo, presentation::RestoreModuleOf(demo.project, {}));
    shell::testing::SetStepHook({});
    ASSERT_FALSE(swapped.isEmpty());
    EXPECT_TRUE(QFileInfo(swapped).isSymLink());
    const auto after = folderContent(outside);
    EXPECT_TRUE(after == before) << qPrintable(QStringList(after.keys()).join(u' '));
}

namespace {

// An archive of the given members, each holding the same short text.
void writeMembers(const QString& path, const std::vector<QByteArray>& names) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    static const char content[] = "contenu";
    for (const QByteArray& name : names) {
        zip_source_t* source = zip_source_buffer(archive, content, sizeof content - 1, 0);
        ASSERT_GE(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8), 0) << name.constData();
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// Gives the second of two members the first one's name, keeping the
// archive readable: libzip never writes two members of one name itself.
void renameSecondLikeFirst(const QString& path, const QByteArray& first, const QByteArray& second) {
    ASSERT_EQ(first.size(), second.size());
    QByteArray bytes = readFile(path);
    ASSERT_EQ(bytes.count(second), 2); // local header and central directory
    bytes.replace(second, first);
    ASSERT_TRUE(writeFile(path, bytes));
}

} // namespace

// An archive received with a project, or damaged, may hold more than the
// project's own files: then it is refused whole, and no other file of the
// working folder is replaced; the duplicate and the heap of members are told
// for what they are. The working folder stays byte for byte.
TEST(BackupArchive, OnlyTheProjectsOwnFilesAreRestoredAndADamagedArchiveIsToldSo) {
    std::vector<QByteArray> heap{"~Vellumo_tmp/Demo.vpb"};
    for (int i = 0; i < 5000; ++i)
        heap.push_back("~Vellumo_tmp/img/vide" + QByteArray::number(i) + ".png");
    const struct Case {
        const char* name;
        std::vector<QByteArray> members;
        QByteArray duplicateOf; // the second member takes this name
        QString told;
    } cases[] = {
        {"another project's file",
         {"~Vellumo_tmp/Demo.vpb", "~Vellumo_tmp/img/carte.png", "~Vellumo_tmp/autre_projet.vpb"},
         {},
         QStringLiteral("Elle contient un fichier refusé (autre que le fichier du projet)\u00A0: "
                        "~Vellumo_tmp/autre_projet.vpb")},
        {"a server file",
         {"~Vellumo_tmp/Demo.vpb", "~Vellumo_tmp/.htaccess"},
         {},
         QStringLiteral("Elle contient un fichier refusé (autre que le fichier du projet)\u00A0: "
                        "~Vellumo_tmp/.htaccess")},
        {"one name twice",
         {"~Vellumo_tmp/img/carte.png", "~Vellumo_tmp/img/carte.pnh"},
         "~Vellumo_tmp/img/carte.png",
         QStringLiteral(
             "Cette archive est endommagée\u00A0: elle contient deux fois un même nom de fichier.")},
        {"one name in two letter cases",
         {"~Vellumo_tmp/img/carte.png", "~Vellumo_tmp/img/CARTE.png"},
         {},
         QStringLiteral("Cette archive est endommagée\u00A0: elle contient deux fois le fichier "
                        "~Vellumo_tmp/img/CARTE.png.")},
        {"5000 empty members",
         heap,
         {},
         QStringLiteral("Elle contient 5001 fichiers\u00A0: une sauvegarde de ce "
                        "projet n'en contient jamais plus de ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoProject demo;
        ASSERT_TRUE(writeFile(demo.work + QStringLiteral("/autre_projet.vpb"), "l'autre projet"));
        ASSERT_TRUE(writeFile(demo.work + QStringLiteral("/.htaccess"), "Deny from all"));
        const QString archive = demo.bak() + QStringLiteral("/Demo_24_03_15_14_05_09.vzb");
        writeMembers(archive, c.members);
        if (!c.duplicateOf.isEmpty()) renameSecondLikeFirst(archive, c.duplicateOf, c.members[1]);
        const auto before = folderContent(demo.root.path());

        shell::ScriptedMessages messages;
        shell::ScopedMessageService scoped(&messages);
        int reopened = 0;
        EXPECT_FALSE(
            restoreTheOnlyArchive(demo, presentation::RestoreModuleOf(demo.project, [&] { ++reopened; })));
        EXPECT_EQ(reopened, 0);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.startsWith(
            QStringLiteral("L'archive Demo_24_03_15_14_05_09.vzb n'a pas pu être restaurée.\r\n") + c.told))
            << qPrintable(messages.messages[0].prompt);
        EXPECT_TRUE(messages.messages[0].prompt.endsWith(QStringLiteral("Le projet n'a pas été restauré.")));
        EXPECT_EQ(folderContent(demo.root.path()), before);
        EXPECT_EQ(readFile(demo.work + QStringLiteral("/.htaccess")), QByteArray("Deny from all"));
        EXPECT_TRUE(leftTrees().isEmpty());
    }
}

namespace {

// Members that a disk would take for one file, or that another reader would
// land under another name. placeholder, when set, is a name among members
// whose bytes are then replaced by patched (same length) in the archive
// itself, as no zip writer would write them.
struct LookAlikeCase {
    const char* name;
    std::vector<QByteArray> members;
    QByteArray placeholder, patched;
    const char* told;
};

std::ostream& operator<<(std::ostream& out, const LookAlikeCase& c) {
    return out << c.name;
}

class LookAlikeNames : public ::testing::TestWithParam<LookAlikeCase> {};

} // namespace

// The whole archive is refused, nothing of the project changes, and no
// stage is left.
TEST_P(LookAlikeNames, RefuseTheWholeArchive) {
    const LookAlikeCase& c = GetParam();
    DemoProject demo;
    const QString archive = demo.bak() + QStringLiteral("/Demo_24_03_15_14_05_09.vzb");
    std::vector<QByteArray> members{"~Vellumo_tmp/Demo.vpb"};
    members.insert(members.end(), c.members.begin(), c.members.end());
    writeMembers(archive, members);
    if (!c.placeholder.isEmpty()) {
        QByteArray bytes = readFile(archive);
        ASSERT_EQ(bytes.count(c.placeholder), 2); // local header and central directory
        bytes.replace(c.placeholder, c.patched);
        ASSERT_TRUE(writeFile(archive, bytes));
    }
    const auto before = folderContent(demo.root.path());

    shell::ScriptedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    EXPECT_FALSE(restoreTheOnlyArchive(demo, presentation::RestoreModuleOf(demo.project, {})));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.startsWith(
        QStringLiteral("L'archive Demo_24_03_15_14_05_09.vzb n'a pas pu être restaurée.\r\n") +
        QString::fromUtf8(c.told)))
        << qPrintable(messages.messages[0].prompt);
    EXPECT_EQ(folderContent(demo.root.path()), before);
    EXPECT_TRUE(QDir(demo.bak()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_TRUE(leftTrees().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    BackupArchive, LookAlikeNames,
    ::testing::Values(
        LookAlikeCase{"ComposedAndDecomposedAccents",
                      {"~Vellumo_tmp/img/\xc3\xa9t\xc3\xa9.png", "~Vellumo_tmp/img/e\xcc\x81te\xcc\x81.png"},
                      {},
                      {},
                      "Cette archive est endommagée\u00A0: elle contient deux fois le fichier "
                      "~Vellumo_tmp/img/e\xcc\x81te\xcc\x81.png."},
        LookAlikeCase{"TrailingBlank",
                      {"~Vellumo_tmp/img/carte.png", "~Vellumo_tmp/img/carte.png "},
                      {},
                      {},
                      "Cette archive est endommagée\u00A0: elle contient deux fois le fichier "
                      "~Vellumo_tmp/img/carte.png ."},
        LookAlikeCase{"TrailingDot",
                      {"~Vellumo_tmp/media/clip.mp3.", "~Vellumo_tmp/media/clip.mp3"},
                      {},
                      {},
                      "Cette archive est endommagée\u00A0: elle contient deux fois le fichier "
                      "~Vellumo_tmp/media/clip.mp3."},
        LookAlikeCase{
            "NulInAName",
            {"~Vellumo_tmp/img/carte.pngXx"},
            "carte.pngXx",
            QByteArray("carte.png\0x", 11),
            "Elle contient un fichier refusé (son nom contient un caractère interdit, invisible à l'écran)."},
        LookAlikeCase{"NulBesideTheNameItCuts",
                      {"~Vellumo_tmp/img/carte.png", "~Vellumo_tmp/img/carte.pngXx"},
                      "carte.pngXx",
                      QByteArray("carte.png\0x", 11),
                      "Elle contient un fichier refusé (son nom contient un caractère interdit, invisible à "
                      "l'écran)."}),
    [](const ::testing::TestParamInfo<LookAlikeCase>& info) { return std::string(info.param.name); });
