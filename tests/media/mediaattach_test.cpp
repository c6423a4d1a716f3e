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
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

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

// folder, made when missing, held as a gate holds a media folder.
shell::HeldFolder Held(const QString& folder) {
    QDir().mkpath(folder);
    return shell::HeldFolder::Open(shell::RealPlace(folder));
}

class MediaAttach : public ::testing::Test {
protected:
    void SetUp() override { gate.beginNew(); }
    QTemporaryDir dir;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    // A project made here: what its author does is trusted.
    shell::ProjectFileGate gate;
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
        EXPECT_EQ(MediaChoiceError(shell::HeldChoice::Take(path(c.name))).isEmpty(), c.ok);
    }
}

TEST_F(MediaAttach, SiblingsAreCopiedAndOnlyCopiesListed) {
    Write(path("sons/Chant.MP3"), "m");
    Write(path("sons/Chant.ogg"), "o");
    Write(path("sons/Chant.webm"), "w");
    Write(path("sons/Autre.wav"));
    const QString media = path("cours/media");
    const CopyResult r = CopyWithSiblings(shell::HeldChoice::Take(path("sons/Chant.MP3")), Held(media), {});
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
    const CopyResult r = CopyWithSiblings(shell::HeldChoice::Take(path("sons/chant.mp3")), Held(media), {});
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
    CopyResult r = CopyWithSiblings(shell::HeldChoice::Take(media + "/a.mp3"), Held(media), {});
    EXPECT_EQ(r.copied, (QStringList{"mp3", "ogg"}));
    EXPECT_EQ(Read(media + "/a.mp3"), "same");

    // A different file of the same name is replaced only when the author agrees.
    Write(path("sons/a.mp3"), "new");
    Write(path("sons/a.ogg"), "new ogg");
    QStringList asked;
    r = CopyWithSiblings(shell::HeldChoice::Take(path("sons/a.mp3")), Held(media), [&](const QString& n) {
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
    r = CopyWithSiblings(shell::HeldChoice::Take(path("sons/a.mp3")), Held(media), [](const QString&) { return false; });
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
    AttachRequest request{1, path("sons/b.mp3"), "a.mp3", work, {}, {}, &gate};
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
    r = AttachMedia({1, path("sons/c.mp3"), "b.mp3", work, {}, {}, &gate}, {});
    EXPECT_TRUE(r.attached);
    EXPECT_EQ(Listing(work + "/media"), (QStringList{"b.mp3", "b.ogg", "b.webm", "c.mp3"}));
    Write(path("sons/x|y.mp3"));
    messages.messages.clear();
    r = AttachMedia({1, path("sons/x|y.mp3"), "c.mp3", work, {}, {}, &gate}, {});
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
    const AttachResult r = AttachMedia({1, path("sons/b.mp3"), "a.mp3", work, {}, {}, &gate}, {});
    EXPECT_FALSE(r.attached);
    EXPECT_EQ(Listing(elsewhere), QStringList{"a.mp3"});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, shell::LinkedFolderProblem(work, {"media"}));
    // The media folder is not held through it, and says why the same way.
    QString problem;
    EXPECT_FALSE(HeldMediaFolder(&gate, work, &problem).valid());
    EXPECT_EQ(problem, shell::LinkedFolderProblem(work, {"media"}));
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
    const AttachResult r = AttachMedia({1, path("sons/Dvořák.mp3"), {}, work, {}, {}, &gate}, {});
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
    const AttachResult again = AttachMedia({2, path("sons/Dvořák.mp3"), {}, work, {}, {}, &gate}, {});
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
    const AttachResult r = AttachMedia({1, path("sons/") + name, {}, work, {}, {}, &gate}, {});
    ASSERT_TRUE(r.attached);
    EXPECT_TRUE(r.name.startsWith("(20)(20)"));
    EXPECT_TRUE(r.name.endsWith(".mp3"));
    EXPECT_LE(r.name.toUtf8().size(), 255 - 3); // room for "_99"
    EXPECT_EQ(Read(work + "/media/" + r.name), QByteArray("son long"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.endsWith(r.name));
}

// What lies beside the chosen file is read only as a regular file of its
// folder holding media of the kind its name says: a link there (to another
// folder's files), a pipe, or a file of another kind is left out, told, and
// never copied.
TEST_F(MediaAttach, SiblingsAreReadOnlyAsRegularFilesOfTheirKind) {
    Write(path("sons/bruit.mp3"), "son");
    Write(path("ailleurs/journal.ogg"), "son journal");
    Write(path("ailleurs/perso.mp4"), "film perso");
    ASSERT_TRUE(QFile::link(path("ailleurs/journal.ogg"), path("sons/bruit.ogg")));
    ASSERT_TRUE(QFile::link(path("ailleurs/perso.mp4"), path("sons/bruit.mp4")));
    ASSERT_TRUE(vellumo::testing::writeBytes(path("sons/bruit.wav"), "-----BEGIN PRIVATE KEY-----"));
    ASSERT_EQ(::mkfifo(path("sons/bruit.webm").toLocal8Bit().constData(), 0600), 0);
    Write(path("sons/bruit.flv"), "flv");
    const QString media = path("cours/media");
    const CopyResult r = CopyWithSiblings(shell::HeldChoice::Take(path("sons/bruit.mp3")), Held(media), {});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.copied, (QStringList{"mp3", "flv"}));
    EXPECT_EQ(Listing(media), (QStringList{"bruit.flv", "bruit.mp3"}));
    EXPECT_EQ(r.leftOut,
              (QStringList{QString::fromUtf8("- bruit.ogg : c'est un lien vers un autre fichier"),
                           QString::fromUtf8("- bruit.wav : ce n'est pas un fichier wav lisible"),
                           QString::fromUtf8("- bruit.webm : ce n'est pas un fichier ordinaire"),
                           QString::fromUtf8("- bruit.mp4 : c'est un lien vers un autre fichier")}));

    // The attach hands them on for the format check to tell.
    const AttachResult attached =
        AttachMedia({3, path("sons/bruit.mp3"), {}, path("cours"), {}, {}, &gate}, {});
    EXPECT_TRUE(attached.attached);
    EXPECT_EQ(attached.leftOut, r.leftOut);
}

// Her own sound reached through a link of hers (a second disk mounted under
// her home): read where it really lies, its other formats beside it there,
// nothing asked.
TEST_F(MediaAttach, AChoiceReachedThroughHerOwnLinkIsReadWhereItLies) {
    Write(path("disque/sons/chant.mp3"), "m");
    Write(path("disque/sons/chant.ogg"), "o");
    ASSERT_TRUE(QDir().mkpath(path("maison")));
    ASSERT_TRUE(QFile::link(path("disque"), path("maison/Musique")));
    ASSERT_TRUE(QFile::link(path("disque/sons/chant.mp3"), path("maison/favori.mp3")));
    for (const QString& chosen : {path("maison/Musique/sons/chant.mp3"), path("maison/favori.mp3")}) {
        SCOPED_TRACE(chosen.toStdString());
        QDir(path("cours")).removeRecursively();
        const AttachResult r = AttachMedia({3, chosen, {}, path("cours"), {}, {}, &gate}, {});
        EXPECT_TRUE(r.attached);
        EXPECT_EQ(r.copied, (QStringList{"mp3", "ogg"}));
        EXPECT_EQ(Read(path("cours/media/") + QFileInfo(chosen).completeBaseName() + ".ogg"), "o");
    }
    EXPECT_TRUE(messages.messages.empty());
}

// "Valider" takes the file held when it was chosen: once the chosen file,
// or its folder, has become a link to her own sound since, nothing of hers
// is read nor copied, and the author is told that the name leads elsewhere.
TEST_F(MediaAttach, ValiderCopiesNothingOnceTheChosenNameLeadsElsewhere) {
    Write(path("Musique/journal.mp3"), "son journal");
    Write(path("Musique/journal.ogg"), "son journal ogg");
    for (const QString swapped : {QString("sons/journal.mp3"), QString("sons")}) {
        SCOPED_TRACE(swapped.toStdString());
        QDir(path("sons")).removeRecursively();
        QDir(path("cours")).removeRecursively();
        Write(path("sons/journal.mp3"), "son reçu");
        Write(path("sons/journal.ogg"), "son reçu ogg");
        AttachRequest request{3, path("sons/journal.mp3"), {}, path("cours"), {}, {}, &gate};
        request.choice = shell::HeldChoice::Take(request.chosen, &gate);
        ASSERT_TRUE(QFile::rename(path(swapped), path(swapped) + ".avant"));
        ASSERT_TRUE(QFile::link(path(swapped == "sons" ? "Musique" : "Musique/journal.mp3"), path(swapped)));
        messages.messages.clear();
        const AttachResult r = AttachMedia(request, {});
        EXPECT_FALSE(r.attached);
        EXPECT_EQ(Listing(path("cours/media")), QStringList{});
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt, shell::ChosenFileChangedText(request.chosen));
        QFile::remove(path(swapped));
        QDir().rename(path(swapped) + ".avant", path(swapped));
    }
}

// Her own project (saved here, then opened again) with a link of hers in
// its folder to a second disk: its sound is taken with its other formats,
// nothing asked, nothing called received.
TEST_F(MediaAttach, HerOwnProjectsLinkIsNotAskedAbout) {
    const QString cours = path("cours");
    Write(cours + "/visite.vpb", "projet");
    Write(path("disque/sons/chant.mp3"), "m");
    Write(path("disque/sons/chant.ogg"), "o");
    ASSERT_TRUE(QFile::link(path("disque/sons"), cours + "/sons"));
    gate.saved(cours + "/visite.vpb", shell::IdentifyFile(cours + "/visite.vpb"));
    shell::ProjectFileGate hers;
    hers.begin(cours, cours + "/visite.vpb");
    const AttachResult r = AttachMedia({1, cours + "/sons/chant.mp3", {}, cours, {}, {}, &hers}, {});
    EXPECT_TRUE(r.attached);
    EXPECT_EQ(r.copied, (QStringList{"mp3", "ogg"}));
    EXPECT_EQ(Read(cours + "/media/chant.ogg"), "o");
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].prompt.toStdString();
}

// A chosen file named in a received project's folder that leads elsewhere
// is asked about before it is read, the question naming where it leads:
// "Non" copies nothing, "Oui" the file it leads to alone.
TEST_F(MediaAttach, AChosenLinkOfAReceivedFolderIsAskedAboutFirst) {
    const QString received = path("recu");
    Write(received + "/visite.vpb", "projet");
    Write(received + "/sons/bruit.mp3", "son reçu");
    Write(path("Musique/journal.mp3"), "son journal");
    Write(path("Musique/journal.ogg"), "son journal ogg");
    ASSERT_TRUE(QFile::link(path("Musique/journal.mp3"), received + "/sons/lien.mp3"));
    shell::ProjectFileGate receivedGate;
    receivedGate.begin(received, received + "/visite.vpb");
    const QString journal = shell::RealPlace(path("Musique/journal.mp3"));
    // "Non": nothing copied. "Oui": the file it leads to, alone.
    messages.messages.clear();
    messages.answers = {shell::AnswerNo};
    AttachResult r = AttachMedia({1, received + "/sons/lien.mp3", {}, received, {}, {}, &receivedGate}, {});
    EXPECT_FALSE(r.attached);
    EXPECT_EQ(Listing(received + "/media"), QStringList{});
    messages.answers = {shell::AnswerYes};
    r = AttachMedia({1, received + "/sons/lien.mp3", {}, received, {}, {}, &receivedGate}, {});
    EXPECT_TRUE(r.attached);
    EXPECT_EQ(r.copied, QStringList{"mp3"});
    EXPECT_EQ(Listing(received + "/media"), QStringList{"lien.mp3"});
    EXPECT_EQ(Read(received + "/media/lien.mp3"), "son journal");
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().prompt, shell::ChosenLinkQuestion(received + "/sons/lien.mp3", journal));

    // Without the project's gate nothing is attached at all.
    r = AttachMedia({1, received + "/sons/bruit.mp3", {}, path("autre"), {}, {}}, {});
    EXPECT_FALSE(r.attached);
    EXPECT_FALSE(QFileInfo::exists(path("autre")));
}
