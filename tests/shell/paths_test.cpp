#include "shell/appstate.h"
#include "shell/heldfolder.h"
#include "shell/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::shell;

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(Paths, TakesPathsApartOnBothSeparators) {
    struct Case {
        QString path, extension, name, parent;
    };
    const Case cases[] = {
        {"C:\\dossier.web\\image", "web\\image", "image", "C:\\dossier.web"},
        {"photo.JPG", "jpg", "photo.JPG", ""},
        {"readme", "readme", "readme", ""},
        {"C:\\a\\", "c:\\a\\", "", "C:\\a"},
        {"C:\\b.png", "png", "b.png", "C:"},
        {"/home/u/Projet.VPB", "vpb", "Projet.VPB", "/home/u"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path.toStdString();
        EXPECT_EQ(GetFileName(c.path), c.name) << c.path.toStdString();
        EXPECT_EQ(GetParentFolder(c.path), c.parent) << c.path.toStdString();
    }
}

TEST(Paths, SafeFileNames) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Éléphant rose"), "elephant_rose"},
        {QStringLiteral("L'œil"), "l_oeil"},
        {QStringLiteral("«Titre»"), "_titre_"},
        {QStringLiteral("Mädchen"), "maedchen"},
        {QStringLiteral("Größe – ÇA!"), "groesse___ca_"},
        {QStringLiteral("page.htm"), "page.htm"},
        // Names never reach outside their folder.
        {"a/b", "a_b"},
        {"..\\..\\etc", ".._.._etc"},
        {"c:x", "c_x"},
        {"..", "_"},
        {".", "_"},
    };
    for (const auto& [text, safe] : cases)
        EXPECT_EQ(MakeSafeFileName(text), safe) << text.toStdString();
    EXPECT_EQ(BareFileName("C:\\img\\a.png"), "a.png");
    EXPECT_EQ(BareFileName("../../x.png"), "x.png");
    EXPECT_EQ(BareFileName(".."), "");
}

TEST(Paths, SiblingNames) {
    const struct {
        const char* path;
        const char* ext;
        const char* sibling;
    } cases[] = {
        {"clip.mp4", "ogv", "clip.ogv"},
        {"CLIP.MP4", "ogv", "CLIP.ogv"},
        {"/w/media.mp4/son.mp3", "ogg", "/w/media.mp4/son.ogg"},
        {"C:\\a.b\\x.y.mp4", "webm", "C:\\a.b\\x.y.webm"},
        {"/w/readme", "ogg", "/w/readme.ogg"},
        {"a.mp4.b.mp4", "ogv", "a.mp4.b.ogv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiblingName(c.path, c.ext), QString(c.sibling)) << c.path;
}

TEST(Paths, TitlesThatCanNameAFile) {
    for (const char* good : {"Zone 1", "Église", "a.b", "x~"})
        EXPECT_EQ(TitleFileNameError(QString::fromUtf8(good)), QString()) << good;
    for (const char* bad : {"", "  ", "a/b", "a\\b", "c:", "a..b", "..", "~a", ".cache", "a\tb", "a\nb"})
        EXPECT_NE(TitleFileNameError(QString::fromUtf8(bad)), QString()) << bad;
}

TEST(Paths, NamesAProjectFileCanHold) {
    for (const char* kept : {"Élève.png", "l'œuvre.mp3", "a.b"})
        EXPECT_EQ(StorableFileName(QString::fromUtf8(kept)), QString::fromUtf8(kept)) << kept;
    EXPECT_EQ(StorableFileName(QString::fromUtf8("Dvořák.mp3")), "Dvorak.mp3");
    EXPECT_EQ(StorableFileName(QString::fromUtf8("Łódź.jpg")), "Lodz.jpg");
    // Full-width separators and dots never become a way out of the folder.
    EXPECT_EQ(StorableFileName(QString::fromUtf8("..／..／x：y＼z.mp3")), ".._.._x_y_z.mp3");
    EXPECT_EQ(StorableFileName(QString::fromUtf8("．．")), "_");

    EXPECT_EQ(UnstorableNameError("Le dossier de travail", QString::fromUtf8("/home/é/cours.2024")),
              QString());
    EXPECT_EQ(
        UnstorableNameError("Le dossier de travail", QString::fromUtf8("/home/Łódź/Łask")),
        QString::fromUtf8("Le dossier de travail :\r\n/home/Łódź/Łask\r\nne peut pas être enregistré "
                          "dans le fichier de projet\u00A0: il contient des caractères que ce fichier ne "
                          "peut pas contenir (Ł ź).\r\nChoisissez un nom sans ces caractères."));
}

TEST(Paths, MediaTables) {
    EXPECT_EQ(InitMediaTypes(), QString());
    EXPECT_EQ(MediaExtensions(), (QStringList{"mp3", "ogg", "wav", "webm", "mp4", "ogv", "flv", ""}));
    EXPECT_EQ(MediaTypeSuffixes(), (QStringList{"mpeg", "ogg", "wav", "webm", "mp4", "ogg", "", ""}));
}

TEST(Paths, FilesAndFolders) {
    QTemporaryDir dir;
    touch(dir.filePath("src/a.txt"));
    touch(dir.filePath("src/sub/b.txt"));
    EXPECT_TRUE(FileExists(dir.filePath("src/a.txt")));
    EXPECT_FALSE(FileExists(dir.filePath("src")));
    EXPECT_EQ(FindFileAnyCase(dir.filePath("src/A.TXT")), dir.filePath("src/a.txt"));
    EXPECT_EQ(FindFileAnyCase(dir.filePath("src/c.txt")), QString());

    touch(dir.filePath("dst/a.txt"));
    EXPECT_TRUE(CopyFolder(dir.filePath("src"), dir.filePath("dst")));
    EXPECT_TRUE(FileExists(dir.filePath("dst/sub/b.txt")));
    EXPECT_TRUE(CopyFolder(dir.filePath("src"), dir.filePath("into/")));
    EXPECT_TRUE(FileExists(dir.filePath("into/src/a.txt")));

    // Copying a file, or a folder, onto itself keeps what is there.
    const QString a = dir.filePath("src/a.txt");
    EXPECT_TRUE(CopyFileOver(a, dir.filePath("src/sub/../a.txt")));
    EXPECT_TRUE(QFile::link(a, dir.filePath("link.txt")));
    EXPECT_TRUE(CopyFileOver(a, dir.filePath("link.txt")));
    EXPECT_TRUE(CopyFolder(dir.filePath("src"), dir.filePath("src")));
    QFile copied(a);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "x");
    EXPECT_TRUE(FileExists(dir.filePath("src/sub/b.txt")));

    EXPECT_FALSE(DeleteFolder(""));
    EXPECT_FALSE(DeleteFolder("/"));
    EXPECT_FALSE(DeleteFolder(dir.filePath("src/a.txt")));
    EXPECT_TRUE(DeleteFolder(dir.filePath("dst")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("dst")));
}

TEST(Paths, FreeFileNamesNumberTheStem) {
    QTemporaryDir dir;
    touch(dir.filePath("Photo.PNG"));
    touch(dir.filePath("photo_2.png"));
    EXPECT_EQ(FreeFileName(dir.path(), "photo.png"), "photo_3.png");
    EXPECT_EQ(FreeFileName(dir.path(), "autre.png"), "autre.png");
    // A caller's own idea of a taken name gives the same numbering.
    const QStringList taken{"a.b.png", "a.b_2.png", "sans"};
    const auto isTaken = [&taken](const QString& name) { return taken.contains(name); };
    EXPECT_EQ(FreeFileName("a.b.png", isTaken), "a.b_3.png");
    EXPECT_EQ(FreeFileName("sans", isTaken), "sans_2");
    EXPECT_EQ(FreeFileName("libre.png", isTaken), "libre.png");
}

TEST(Paths, TempFolderIsPrivate) {
    const QString temp = GetTempFolder();
    ASSERT_TRUE(QFileInfo(temp).isDir());
    EXPECT_FALSE(temp.endsWith('/'));
    EXPECT_EQ(QFile::permissions(temp) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

// The img folder is cleaned as it was held: renamed and replaced by a link
// since, the link's target keeps its files.
TEST(Paths, CleanTempFilesDeletesOnlyItsOwnFiles) {
    QTemporaryDir work, elsewhere;
    const QString temp = GetTempFolder();
    for (const char* name : {"img/~zone.png", "img/~zone.PNG", "img/zone~.png", "img/zone.png"})
        touch(work.filePath(name));
    touch(elsewhere.filePath("~privée.png"));
    const HeldFolder img = HeldFolder::Open(work.filePath("img"));
    ASSERT_TRUE(QDir(work.path()).rename("img", "img-déplacé"));
    ASSERT_TRUE(QFile::link(elsewhere.path(), work.filePath("img")));
    for (const char* name :
         {"~ffstats.txt", "~convert.tmp", "~ffout_mp3.txt", "~ffout_webm.txt", "exo.vpd~", "keep.txt"})
        touch(temp + "/" + name);
    appState().ProjectSnapshotName = "exo.vpd~";
    CleanTempFiles(img);
    appState().ProjectSnapshotName.clear();
    EXPECT_EQ(QDir(work.filePath("img-déplacé")).entryList(QDir::Files),
              (QStringList{"zone.png", "zone~.png", "~zone.PNG"}));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{"~privée.png"});
    EXPECT_EQ(QDir(temp).entryList(QDir::Files), QStringList{"keep.txt"});
}

// What a held folder does by a name of its own never goes through a link:
// a copy replaces a link standing at its name (the file it led to keeps its
// bytes), a size is only a regular file's, and a folder made part by part
// is never made through a linked part.
TEST(HeldFolders, CopySizeAndMadeFoldersNeverFollowALink) {
    QTemporaryDir root;
    const QString hers = root.filePath("prof/notes.txt");
    touch(hers);
    const QString work = QFileInfo(root.path()).canonicalFilePath() + "/recu";
    ASSERT_TRUE(QDir().mkpath(work));
    ASSERT_TRUE(QFile::link(hers, work + "/notes.txt"));
    ASSERT_TRUE(QFile::link(root.filePath("prof"), work + "/img"));
    const HeldFolder held = HeldFolder::Open(work);
    ASSERT_TRUE(held.valid());

    EXPECT_EQ(held.sizeOf("notes.txt"), -1);
    QFile copied(root.filePath("copie.txt"));
    ASSERT_TRUE(copied.open(QIODevice::ReadWrite));
    copied.write("la copie");
    ASSERT_TRUE(held.copyIn(copied, "notes.txt"));
    EXPECT_FALSE(QFileInfo(work + "/notes.txt").isSymLink());
    EXPECT_EQ(held.sizeOf("notes.txt"), 8);
    QFile herNotes(hers);
    ASSERT_TRUE(herNotes.open(QIODevice::ReadOnly));
    EXPECT_EQ(herNotes.readAll(), "x");
    EXPECT_FALSE(held.copyIn(copied, "img/x.txt"));
    EXPECT_EQ(held.fileAnyCase("NOTES.TXT"), "notes.txt");

    EXPECT_FALSE(HeldFolder::OpenMade(work + "/img/sous").valid());
    EXPECT_FALSE(QFileInfo::exists(root.filePath("prof/sous")));
    EXPECT_TRUE(HeldFolder::OpenMade(work + "/html/img").valid());
    EXPECT_TRUE(QFileInfo(work + "/html/img").isDir());
}
