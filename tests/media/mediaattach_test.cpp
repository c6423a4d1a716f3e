// Attaching media: the format check, the choice gate, copying with format
// siblings, the removal of the earlier media and the five targets. Files are
// looked at on disk, not through the code that wrote them.

#include "../common/fulldisk.h"
#include "media/mediaattach.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/settingsfile.h"
#include "sounds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::media;

namespace {

// A media file is written with the head of its kind before bytes, which
// Read leaves out again: the attach checks what a chosen file is.
void Write(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vellumo::testing::MediaHead(path, bytes));
}
QByteArray Read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<none>");
    const QByteArray all = f.readAll();
    const QByteArray head = vellumo::testing::MediaHead(path, {});
    return all.startsWith(head) ? all.mid(head.size()) : all;
}
QStringList Listing(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class MediaAttach : public ::testing::Test {
protected:
    QTemporaryDir dir;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    QString path(const QString& rel) const { return dir.filePath(rel); }
};

} // namespace

TEST(FormatCheck, Table) {
    struct Case {
        const char* file;
        QStringList copied;
        const char* kind;
        QStringList copiedFiles, missingFiles;
        const char* requestFormats; // "" when nothing is missing
    };
    const Case cases[] = {
        {"chant.mp3", {"mp3"}, "audio", {"- chant.mp3"}, {"- chant.ogg", "- chant.wav"}, "ogg,wav"},
        {"chant.mp3", {"mp3", "ogg", "wav"}, "audio", {"- chant.mp3", "- chant.ogg", "- chant.wav"}, {}, ""},
        {"film.mp4", {"mp4"}, "vidéo", {"- film.mp4"}, {"- film.webm", "- film.ogv"}, "webm,ogv"},
        {"vieux.flv",
         {"flv", "mp4"},
         "vidéo",
         {"- vieux.mp4", "- vieux.flv"},
         {"- vieux.webm", "- vieux.ogv"},
         "webm,ogv"},
        // The name keeps its letter case: the request names the file on disk.
        {"Chant.MP3", {"mp3"}, "audio", {"- Chant.MP3"}, {"- Chant.ogg", "- Chant.wav"}, "ogg,wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const FormatCheck check = CheckFormats(c.file, "/w/cours", c.copied);
        EXPECT_EQ(check.kindWord, QString::fromUtf8(c.kind));
        EXPECT_EQ(check.copiedFiles, c.copiedFiles);
        EXPECT_EQ(check.missingFiles, c.missingFiles);
        EXPECT_EQ(check.complete(), !*c.requestFormats);
        EXPECT_EQ(check.request, *c.requestFormats
                                     ? "/w/cours/media/" + QString(c.file) + "|" + c.requestFormats
                                     : QString());
    }
}

TEST_F(MediaAttach, ChoiceGateRefusesAllButKnownRegularFiles) {
    Write(path("ok.mp3"));
    Write(path("clip.avi"));
    Write(path("sans"));
    Write(path("a|b.mp3"));
    Write(path("deux\nlignes.mp3"));
    QDir().mkpath(path("dossier.mp3"));
    QFile::link(path("ok.mp3"), path("lien.mp3"));
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"ok.mp3", true},   {"clip.avi", false},         {"sans", false},
                 {"a|b.mp3", false}, {"deux\nlignes.mp3", false}, {"dossier.mp3", false},
                 {"lien.mp3", true}, {"absent.mp3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaChoiceError(path(c.name)).isEmpty(), c.ok);
    }
}

TEST_F(MediaAttach, SiblingsAreCopiedAndOnlyCopiesListed) {
    Write(path("sons/Chant.MP3"), "m");
    Write(path("sons/Chant.ogg"), "o");
    Write(path("sons/Chant.webm"), "w");
    Write(path("sons/Autre.wav"));
    const QString media = path("cours/media");
    const CopyResult r = CopyWithSiblings(path("sons/Chant.MP3"), media, {});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.copied, (QStringList{"mp3", "ogg", "webm"}));
    EXPECT_EQ(Listing(media), (QStringList{"Chant.MP3", "Chant.ogg", "Chant.webm"}));
    EXPECT_EQ(Read(media + "/Chant.ogg"), "o");
    EXPECT_EQ(Listing(path("sons")).size(), 4); // the source folder is never changed
}

// The media folder's disk is full: the author is told so, not only that
// the copy failed.
TEST_F(MediaAttach, AFullDiskIsNamed) {
    Write(path("sons/chant.mp3"), QByteArray(64 << 10, 'm'));
    vellumo::testing::FullDisk disk;
    const QString media = disk.path() + "/media";
    ASSERT_TRUE(QDir().mkpath(media));
    disk.fill(0);
    const CopyResult r = CopyWithSiblings(path("sons/chant.mp3"), media, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(CopyFailureText(r, "chant.mp3"),
              QString::fromUtf8("Le fichier\r\nchant.mp3\r\nn'a pas pu être "
                                "copié dans le dossier media.\r\nLe disque est "
                                "plein."));
    EXPECT_FALSE(QFile::exists(media + "/chant.mp3"));
}

TEST_F(MediaAttach, CopyOntoItselfKeepsTheFileAndOtherFilesNeedAQuestion) {
    const QString media = path("cours/media");
    Write(media + "/a.mp3", "same");
    Write(media + "/a.ogg", "o");
    CopyResult r = CopyWithSiblings(media + "/a.mp3", media, {});
    EXPECT_EQ(r.copied, (QStringList{"mp3", "ogg"}));
    EXPECT_EQ(Read(media + "/a.mp3"), "same");

    // A different file of the same name is replaced only when the author agrees.
    Write(path("sons/a.mp3"), "new");
    Write(path("sons/a.ogg"), "new ogg");
    QStringList asked;
    r = CopyWithSiblings(path("sons/a.mp3"), media, [&](const QString& n) {
        asked << n;
        return n == "a.mp3";
    });
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(asked, (QStringList{"a.mp3", "a.ogg"}));
    EXPECT_EQ(r.copied, QStringList{"mp3"}); // the refused ogg is not listed
    EXPECT_EQ(Read(media + "/a.mp3"), "new");
    EXPECT_EQ(Read(media + "/a.ogg"), "o");
    // Refusing the chosen file itself leaves everything as it was.
    Write(path("sons/a.mp3"), "newer");
    r = CopyWithSiblings(path("sons/a.mp3"), media, [](const QString&) { return false; });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Read(media + "/a.mp3"), "new");
}

TEST_F(MediaAttach, EarlierMediaRemovalSparesChosenAndUsedFiles) {
    const QString media = path("cours/media");
    for (const char* n : {"a.mp3", "a.ogg", "a.wav", "b.mp3", "b.ogg"})
        Write(media + "/" + n);
    Write(path("sons/b.mp3"));
    const struct {
        const char* earlier;
        QString chosen;
        QStringList used;
        QStringList offered;
    } cases[] = {
        {"a.mp3", path("sons/b.mp3"), {}, {"a.mp3", "a.ogg", "a.wav"}},
        {"a.mp3", path("sons/b.mp3"), {"a.wav"}, {"a.mp3", "a.ogg"}},
        {"a.mp3", path("sons/b.mp3"), {"a.mp3"}, {}}, // still another zone's media
        {"a.mp3", media + "/a.ogg", {}, {}},          // the chosen file's own family
        {"b.ogg", media + "/b.mp3", {}, {}},
        {"A.MP3", media + "/a.mp3", {}, {}},   // the same name, any case
        {"c.mp3", path("sons/b.mp3"), {}, {}}, // not in the folder
        {"", path("sons/b.mp3"), {}, {}},
    };
    const shell::HeldFolder held = shell::HeldFolder::Open(shell::RealPlace(media));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.earlier);
        EXPECT_EQ(EarlierMediaToRemove(c.earlier, c.chosen, held, c.used), c.offered);
    }
}

TEST(AttachModes, Table) {
    const struct {
        int mode;
        AttachModeRules rules;
    } cases[] = {
        {0, {}},
        {1, {true, true, true, true, true, "Module1"}},
        {2, {true, true, true, false, true, "Module2"}},
        {3, {true, false, false, false, true, "Module2"}},
        {4, {true, true, false, false, true, "Module2"}},
        {5, {true, false, false, false, false, "Module2"}},
        {6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const AttachModeRules r = RulesForMode(c.mode);
        EXPECT_EQ(r.valid, c.rules.valid);
        EXPECT_EQ(r.loadsEarlier, c.rules.loadsEarlier);
        EXPECT_EQ(r.offersRemoval, c.rules.offersRemoval);
        EXPECT_EQ(r.deleteEntry, c.rules.deleteEntry);
        EXPECT_EQ(r.refreshesEditor, c.rules.refreshesEditor);
        EXPECT_EQ(r.section, c.rules.section);
    }
}

TEST_F(MediaAttach, ZoneAttachReplacesTheEarlierMediaAndRemembersTheFolder) {
    const QString work = path("cours");
    for (const char* n : {"a.mp3", "a.ogg"})
        Write(work + "/media/" + n);
    for (const char* n : {"b.mp3", "b.ogg", "b.webm"})
        Write(path("sons/") + n);
    AttachRequest request{1, path("sons/b.mp3"), "a.mp3", work, {}, {}};
    messages.answers = {shell::AnswerYes};
    AttachResult r = AttachMedia(request, {});
    EXPECT_TRUE(r.attached);
    EXPECT_EQ(r.name, "b.mp3");
    EXPECT_EQ(r.copied, (QStringList{"mp3", "ogg", "webm"}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.startsWith("Souhaitez-vous supprimer le fichier\r\na.mp3\r\n"));
    EXPECT_EQ(Listing(work + "/media"), (QStringList{"b.mp3", "b.ogg", "b.webm"}));
    EXPECT_EQ(shell::ReadIni("Module1", "MediaPath"), path("sons"));
    EXPECT_EQ(shell::ReadIni("Module1", "MediaFilter"), "mp3");

    // Validating the file the picker opened with does nothing.
    messages.messages.clear();
    request.earlier = "B.MP3";
    r = AttachMedia(request, {});
    EXPECT_FALSE(r.attached);
    EXPECT_TRUE(messages.messages.empty());

    // "Non" keeps the earlier files; the attach goes on. A refused name is
    // reported and changes nothing.
    Write(path("sons/c.mp3"));
    messages.answers = {shell::AnswerNo};
    r = AttachMedia({1, path("sons/c.mp3"), "b.mp3", work, {}, {}}, {});
    EXPECT_TRUE(r.attached);
    EXPECT_EQ(Listing(work + "/media"), (QStringList{"b.mp3", "b.ogg", "b.webm", "c.mp3"}));
    Write(path("sons/x|y.mp3"));
    messages.messages.clear();
    r = AttachMedia({1, path("sons/x|y.mp3"), "c.mp3", work, {}, {}}, {});
    EXPECT_FALSE(r.attached);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].buttons, shell::ButtonsOk);
    EXPECT_EQ(Listing(work + "/media").size(), 4);
}

// A media folder that is a link to a folder elsewhere: the attach neither
// copies nor removes anything there, and says why with the message of every
// other linked folder.
TEST_F(MediaAttach, LinkedMediaFolderIsRefused) {
    const QString work = path("cours");
    const QString elsewhere = path("ailleurs");
    Write(elsewhere + "/a.mp3", "ID3 ancien");
    QDir().mkpath(work);
    ASSERT_TRUE(QFile::link(elsewhere, work + "/media"));
    for (const char* n : {"b.mp3", "b.ogg"})
        Write(path("sons/") + n, "ID3 son");
    messages.answers = {shell::AnswerYes, shell::AnswerYes};
    const AttachResult r = AttachMedia({1, path("sons/b.mp3"), "a.mp3", work, {}, {}}, {});
    EXPECT_FALSE(r.attached);
    EXPECT_EQ(Listing(elsewhere), QStringList{"a.mp3"});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, shell::LinkedFolderProblem(work, {"media"}));
    // The copy of the file and its other formats refuses it on its own too.
    const CopyResult copy = CopyWithSiblings(path("sons/b.mp3"), work + "/media", {});
    EXPECT_FALSE(copy.ok);
    EXPECT_EQ(copy.problem, shell::LinkedFolderProblem(work, {"media"}));
    EXPECT_EQ(Listing(elsewhere), QStringList{"a.mp3"});
}

// A name the project file cannot hold ("Dvořák" would be stored "Dvo?ák")
// is copied under its plain form with its siblings, the author is told
// once, and a file of that name already there stays untouched.
TEST_F(MediaAttach, NamesTheProjectFileCannotHoldAreCopiedUnderAStorableName) {
    const QString work = path("cours");
    for (const char* n : {"Dvořák.mp3", "Dvořák.ogg"})
        Write(path("sons/") + QString::fromUtf8(n), QByteArray("son ") + n);
    Write(work + "/media/Dvorak.mp3", "un autre son");
    const AttachResult r = AttachMedia({1, path("sons/Dvořák.mp3"), {}, work, {}, {}}, {});
    EXPECT_TRUE(r.attached);
    EXPECT_EQ(r.name, "Dvorak_2.mp3");
    EXPECT_EQ(r.copied, (QStringList{"mp3", "ogg"}));
    EXPECT_EQ(Listing(work + "/media"), (QStringList{"Dvorak.mp3", "Dvorak_2.mp3", "Dvorak_2.ogg"}));
    EXPECT_EQ(Read(work + "/media/Dvorak_2.ogg"), QByteArray("son Dvořák.ogg"));
    EXPECT_EQ(Read(work + "/media/Dvorak.mp3"), QByteArray("un autre son"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt,
              "Le nom du fichier\r\nDvořák.mp3\r\nne peut pas être enregistré tel quel dans le projet.\r\n"
              "Le fichier est copié sous le nom\r\nDvorak_2.mp3");

    // The same file chosen again finds its copy: nothing new, nothing asked.
    messages.messages.clear();
    const AttachResult again = AttachMedia({2, path("sons/Dvořák.mp3"), {}, work, {}, {}}, {});
    EXPECT_EQ(again.name, "Dvorak_2.mp3");
    EXPECT_EQ(Listing(work + "/media").size(), 3);
}

// A name that grows past what file systems take when it is made plain ("⒇"
// is "(20)") is shortened, its extension kept, and attaches as any other.
TEST_F(MediaAttach, ANameThatGrowsPastTheLimitWhenMadePlainIsShortened) {
    const QString work = path("cours");
    const QString name = QString::fromUtf8("⒇").repeated(83) + ".mp3";
    ASSERT_EQ(name.toUtf8().size(), 253);
    Write(path("sons/") + name, "son long");
    const AttachResult r = AttachMedia({1, path("sons/") + name, {}, work, {}, {}}, {});
    ASSERT_TRUE(r.attached);
    EXPECT_TRUE(r.name.startsWith("(20)(20)"));
    EXPECT_TRUE(r.name.endsWith(".mp3"));
    EXPECT_LE(r.name.toUtf8().size(), 255 - 3); // room for "_99"
    EXPECT_EQ(Read(work + "/media/" + r.name), QByteArray("son long"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.endsWith(r.name));
}
