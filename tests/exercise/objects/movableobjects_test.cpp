#include "damagedpictures.h"
#include "exercise/objects/movableobjects.h"
#include "exercise/objects/soundtrack.h"
#include "media/mediaattach.h"
#include "objecttestutil.h"
#include "sounds.h"

#include "shell/appstate.h"
#include "testutil.h"

#include <QImageReader>

#include <functional>
#include <vector>

using namespace vellumo::exercise;
using namespace vellumo::exercise::testing;
namespace shell = vellumo::shell;

namespace {

const QString kReferenceRefusal = QStringLiteral(
    "Opération impossible !\r\nL'image sélectionnée est identique à l'image de référence.\r\n\r\nFaites une "
    "copie de cette image sous un autre nom\r\navant de l'importer dans le projet.");

QSize SizeOf(const QString& path) {
    return QImageReader(path).size();
}

class MovableObjects : public ObjectFixture {};

} // namespace

TEST_F(MovableObjects, AddPictureRows) {
    project.OrigImageFile = "/photos/Carte.png";
    file(work() + "/img/carte.PNG");
    // Another object already stores "Chien.png" (a different picture).
    const QByteArray earlier =
        vellumo::testing::fileBytes(picture(work() + "/img/Chien.png", {30, 30}, Qt::blue));

    struct Case {
        QString chosen;
        QSize size;
        bool added;
        MobileObject row;
        QSize stored; // size of img/<row.File> as read back
    } cases[] = {
        {src("Chat.JPG"), {150, 120}, true, {src("Chat.JPG"), "Chat.JPG", "Chat"}, {150, 120}},
        {src("Vue.png"), {800, 600}, true, {work() + "/img/vue.png", "vue.png", "vue"}, {200, 150}},
        {src("CARTE.png"), {50, 50}, false, {}, {}},
        {src("Chien.png"), {40, 20}, true, {src("Chien.png"), "Chien_2.png", "Chien_2"}, {40, 20}},
        {src("a|b.png"), {10, 10}, true, {src("a|b.png"), "a_b.png", "a_b"}, {10, 10}},
        // A name the project file cannot hold is copied under one it can.
        {src("Łódź.jpg"), {60, 40}, true, {work() + "/img/Lodz.jpg", "Lodz.jpg", "Lodz"}, {60, 40}},
    };
    for (const Case& c : cases) {
        const int before = project.MobileObjects.size();
        messages.messages.clear();
        picture(c.chosen, c.size);
        chosen = {c.chosen};
        EXPECT_EQ(AddPictureObject(project), c.added) << c.chosen.toStdString();
        if (!c.added) {
            EXPECT_EQ(project.MobileObjects.size(), before);
            EXPECT_EQ(prompts(), QStringList{kReferenceRefusal});
            continue;
        }
        ASSERT_EQ(project.MobileObjects.size(), before + 1);
        EXPECT_EQ(project.MobileObjects[before], c.row);
        EXPECT_EQ(SizeOf(work() + "/img/" + c.row.File), c.stored);
        EXPECT_EQ(project.ImgPath, dir.filePath("src"));
    }
    EXPECT_EQ(dialogTitles.front(), "Sélectionnez une image d'objet");
    // The other object's picture is untouched.
    EXPECT_EQ(vellumo::testing::fileBytes(work() + "/img/Chien.png"), earlier);

    // The author was told of the last one's new name, once.
    EXPECT_EQ(prompts(),
              QStringList{"Le nom du fichier\r\nŁódź.jpg\r\nne peut pas être enregistré tel quel dans "
                          "le projet.\r\nLe fichier est copié sous le nom\r\nLodz.jpg"});

    // A cancelled dialog changes nothing.
    chosen = {};
    EXPECT_FALSE(AddPictureObject(project));
    EXPECT_EQ(project.MobileObjects.size(), 5);
}

// A text named ".jpg" or a picture cut short is no object: refused with the
// picture message, no row, nothing in img.
TEST_F(MovableObjects, DamagedPicturesAreNoObjects) {
    for (const vellumo::testing::DamagedPicture& c : vellumo::testing::DamagedPictures()) {
        SCOPED_TRACE(c.name);
        const QString path = src(QString::fromLatin1(c.name));
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(vellumo::testing::WritePicture(path, c.damage));
        messages.messages.clear();
        chosen = {path};
        EXPECT_FALSE(AddPictureObject(project));
        EXPECT_EQ(project.MobileObjects.size(), 0);
        ASSERT_EQ(prompts().size(), 1);
        EXPECT_TRUE(prompts()[0].endsWith(" invalide ou corrompu !")) << qPrintable(prompts()[0]);
        EXPECT_FALSE(QFile::exists(work() + "/img/" + QString::fromLatin1(c.name)));
    }
}

TEST_F(MovableObjects, DoubleClickRouting) {
    project.MobileObjects.append({"a.png", "a.png", "a"});
    project.MobileObjects.append({"t$$FFEEBB$$800000.htm", "t$$FFEEBB$$800000.htm", "t"});
    project.MobileObjects.append({"/s/chant.mp3", "chant.mp3", "chant"});
    project.MobileObjects.append({"", "", "vide"});

    QStringList calls;
    ObjectDialogs dialogs;
    QString mediaOutcome; // what the media dialog leaves in ConversionRequest
    QString checkOutcome; // what the format check leaves
    dialogs.textDialog = [&] { calls << "text " + QString::number(project.EditedObjectIndex[0]); };
    dialogs.mediaDialog = [&] {
        calls << "media " + QString::number(project.EditedObjectIndex[0]);
        shell::appState().ConversionRequest = mediaOutcome;
    };
    dialogs.formatCheck = [&](const QString& name, const QStringList&) {
        calls << "check " + name;
        shell::appState().ConversionRequest = checkOutcome;
    };
    dialogs.converter = [&] { calls << "convert " + shell::appState().ConversionRequest; };

    struct Case {
        int row;
        QString media, check;
        QStringList calls;
    } cases[] = {
        {0, "", "", {"media 0"}},
        {1, "", "", {"text 1"}},
        {2, "*", "", {"media 2", "check chant.mp3"}},
        {2,
         "*",
         "w/media/chant.mp3|ogg,wav",
         {"media 2", "check chant.mp3", "convert w/media/chant.mp3|ogg,wav"}},
        {3, "*", "", {}},
        {7, "", "", {}},
        {-1, "", "", {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        mediaOutcome = c.media;
        checkOutcome = c.check;
        OpenObjectDialog(project, c.row, dialogs);
        EXPECT_EQ(calls, c.calls) << c.row;
    }
    shell::appState().ConversionRequest.clear();

    // The add commands stop at 24 objects.
    calls.clear();
    while (!project.MobileObjects.isFull())
        project.MobileObjects.append({"x.png", "x.png", "x"});
    AddTextObject(project, dialogs);
    dialogs.mediaPicker = [&] { calls << "picker"; };
    AddMediaObject(project, dialogs);
    chosen = {src("x.png")};
    EXPECT_FALSE(AddPictureObject(project));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(MovableObjects, MediaDialogValider) {
    project.OrigImageFile = "/photos/carte.bmp";
    project.MobileObjects.append({"/old/chant.mp3", "chant.mp3", "chant"});
    file(work() + "/media/chant.mp3", "old");
    shell::appState().ConversionRequest.clear();

    // Valider without a new file: only the name.
    EXPECT_TRUE(ValidateMediaObject(project, 0, "Le chant", ""));
    EXPECT_EQ(project.MobileObjects[0], (MobileObject{"/old/chant.mp3", "chant.mp3", "Le chant"}));

    // The same name from elsewhere: copied over, nothing else.
    file(src("CHANT.mp3"), "ID3new");
    EXPECT_TRUE(ValidateMediaObject(project, 0, "Le chant", src("CHANT.mp3")));
    EXPECT_EQ(project.MobileObjects[0].File, "chant.mp3");
    EXPECT_EQ(vellumo::testing::fileBytes(work() + "/media/chant.mp3"), "ID3new");
    EXPECT_TRUE(shell::appState().ConversionRequest.isEmpty());

    // Another mp3 with an ogg and a webm beside it.
    file(src("oiseau.mp3"));
    file(src("oiseau.ogg"));
    file(src("oiseau.webm"));
    EXPECT_TRUE(ValidateMediaObject(project, 0, "Oiseau", src("oiseau.mp3")));
    EXPECT_EQ(project.MobileObjects[0], (MobileObject{src("oiseau.mp3"), "oiseau.mp3", "Oiseau"}));
    EXPECT_EQ(CopiedFormats(), (QStringList{"mp3", "ogg", "webm"}));
    for (const char* n : {"oiseau.mp3", "oiseau.ogg", "oiseau.webm"})
        EXPECT_TRUE(QFile::exists(work() + "/media/" + n)) << n;
    EXPECT_EQ(shell::appState().ConversionRequest, "*");
    shell::appState().ConversionRequest.clear();

    // The reference picture's name: refused, the dialog stays, the name is written.
    file(work() + "/img/carte.bmp");
    picture(src("Carte.bmp"), {20, 20});
    EXPECT_FALSE(ValidateMediaObject(project, 0, "Carte", src("Carte.bmp")));
    EXPECT_EQ(project.MobileObjects[0], (MobileObject{src("oiseau.mp3"), "oiseau.mp3", "Carte"}));

    // A picture makes it a picture object.
    picture(src("arbre.bmp"), {20, 20});
    EXPECT_TRUE(ValidateMediaObject(project, 0, "Arbre", src("arbre.bmp")));
    EXPECT_EQ(project.MobileObjects[0], (MobileObject{src("arbre.bmp"), "arbre.bmp", "Arbre"}));
    EXPECT_EQ(SizeOf(work() + "/img/arbre.bmp"), QSize(20, 20));
    EXPECT_TRUE(shell::appState().ConversionRequest.isEmpty());
}

// A media file that cannot be put in place (here a folder stands where it
// must go) is told, and the row keeps the media it had.
TEST_F(MovableObjects, MediaThatCannotBeCopiedIsToldAndTheRowKeepsItsMedia) {
    for (const char* name : {"chant.mp3", "merle.mp3"}) { // the row's own name, then a new one
        SCOPED_TRACE(name);
        project.MobileObjects.clear();
        project.MobileObjects.append({"/old/chant.mp3", "chant.mp3", "chant"});
        QDir(work() + "/media").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(work() + "/media/" + name));
        file(src(name), "ID3 son");
        messages.messages.clear();
        EXPECT_FALSE(ValidateMediaObject(project, 0, "Le chant", src(name)));
        EXPECT_EQ(project.MobileObjects[0].File, "chant.mp3");
        EXPECT_EQ(project.MobileObjects[0].Source, "/old/chant.mp3");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.contains("n'a pas pu être copié dans le dossier media"))
            << qPrintable(messages.messages[0].prompt);
    }
}

// Another file of a format's name in media is replaced only on the author's
// Oui, asked as the media attach asks; a "Non" for the chosen file itself
// keeps the dialog open and the row its media.
TEST_F(MovableObjects, MediaDialogAsksBeforeReplacingAnotherFile) {
    project.MobileObjects.append({"/old/chant.mp3", "chant.mp3", "chant"});
    file(work() + "/media/chant.mp3", "old");
    file(work() + "/media/merle.ogg", "un autre merle");
    file(src("merle.mp3"), "ID3 merle");
    file(src("merle.ogg"), "OggS merle");
    messages.messages.clear();
    messages.answers = {shell::AnswerNo};
    EXPECT_TRUE(ValidateMediaObject(project, 0, "Merle", src("merle.mp3")));
    EXPECT_EQ(project.MobileObjects[0].File, "merle.mp3");
    EXPECT_EQ(vellumo::testing::fileBytes(work() + "/media/merle.mp3"), "ID3 merle");
    EXPECT_EQ(vellumo::testing::fileBytes(work() + "/media/merle.ogg"), "un autre merle");
    EXPECT_EQ(CopiedFormats(), QStringList{"mp3"});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt,
              QString::fromUtf8("Le dossier media contient déjà un autre fichier nommé\r\nmerle.ogg\r\n"
                                "Souhaitez-vous le remplacer\u00A0?"));

    file(work() + "/media/grive.mp3", "une autre grive");
    file(src("grive.mp3"), "ID3 grive");
    messages.answers = {shell::AnswerNo};
    EXPECT_FALSE(ValidateMediaObject(project, 0, "Grive", src("grive.mp3")));
    EXPECT_EQ(project.MobileObjects[0].File, "merle.mp3");
    EXPECT_EQ(vellumo::testing::fileBytes(work() + "/media/grive.mp3"), "une autre grive");
    shell::appState().ConversionRequest.clear();
}

// A file of random bytes named as a sound is refused wherever a media file
// is chosen (a movable object's dialog, the soundtrack, the media picker of
// every attach target), told by name, and nothing of it reaches the working
// folder or the project; a real sound of that name is taken.
TEST_F(MovableObjects, ABrokenMediaFileIsRefusedWhereverItIsChosen) {
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    ASSERT_NE(uchar(noise[0]), 0xFF);
    const QString broken = file(src("casse.mp3"), noise);
    const QString sound = file(src("chant.mp3"), vellumo::testing::SilentMp3());
    const QString refusal = vellumo::media::MediaChoiceError(vellumo::shell::HeldChoice::Take(broken));
    ASSERT_TRUE(refusal.contains("casse.mp3")) << qPrintable(refusal);
    EXPECT_TRUE(vellumo::media::MediaChoiceError(vellumo::shell::HeldChoice::Take(sound)).isEmpty());

    struct Place {
        const char* name;
        std::function<bool(const QString& chosen)> choose; // true when the project took it
    };
    const std::vector<Place> places = {
        {"objet média",
         [&](const QString& chosen) {
             project.MobileObjects.clear();
             project.MobileObjects.append({"", "", "objet"});
             return ValidateMediaObject(project, 0, "objet", chosen) &&
                    !project.MobileObjects[0].File.isEmpty();
         }},
        {"bande son",
         [&](const QString& chosen) {
             project.AudioFile.clear();
             project.AudioFileOrig.clear();
             AttachSoundtrack(project, chosen, {});
             return !project.AudioFile.isEmpty();
         }},
    };
    std::vector<Place> all = places;
    for (int mode = 1; mode <= 5; ++mode)
        all.push_back({"sélecteur de média", [this, mode](const QString& chosen) {
                           vellumo::media::AttachRequest request;
                           request.mode = mode;
                           request.chosen = chosen;
                           request.workFolder = work();
                           request.gate = &project.FileGate;
                           return vellumo::media::AttachMedia(request, {}).attached;
                       }});
    int round = 0;
    for (const Place& place : all) {
        SCOPED_TRACE(::testing::Message() << place.name << " " << ++round);
        QDir(work() + "/media").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(work() + "/media"));
        messages.messages.clear();
        EXPECT_FALSE(place.choose(broken));
        EXPECT_EQ(prompts(), QStringList{refusal});
        EXPECT_EQ(QDir(work() + "/media").entryList(QDir::Files), QStringList());
        messages.messages.clear();
        messages.answers = {shell::AnswerNo};
        EXPECT_TRUE(place.choose(sound)) << qPrintable(prompts().join("\n"));
        EXPECT_FALSE(prompts().join("\n").contains("lisible"));
    }
    shell::appState().ConversionRequest.clear();
}

// A received exercise whose folder is renamed away and replaced by a link
// to her own project's folder (a sync client) after the opening: the media
// object's "Valider" copies into the media folder the opening held, never
// into hers, and asks nothing about her files.
TEST_F(MovableObjects, MediaValiderAfterTheFolderBecameALinkWritesOnlyWhereTheOpeningHeldIt) {
    file(work() + "/recu.vpd", "projet reçu");
    project.FileGate.begin(work(), work() + "/recu.vpd");
    project.MobileObjects.append({"", "chien.png", "chien"});
    const QString cours = dir.filePath("cours");
    ASSERT_TRUE(QDir().mkpath(cours + "/media"));
    file(cours + "/media/journal.ogg", "OggS le sien");
    file(src("journal.mp3"), "ID3 son");
    file(src("journal.ogg"), "OggS son");
    ASSERT_TRUE(QDir().rename(work(), work() + ".avant"));
    ASSERT_TRUE(QFile::link(cours, work()));
    messages.answers = {shell::AnswerYes};
    EXPECT_TRUE(ValidateMediaObject(project, 0, "journal", src("journal.mp3")));
    EXPECT_EQ(QDir(cours + "/media").entryList(QDir::Files), QStringList{"journal.ogg"});
    EXPECT_EQ(vellumo::testing::fileBytes(cours + "/media/journal.ogg"), "OggS le sien");
    EXPECT_EQ(vellumo::testing::fileBytes(work() + ".avant/media/journal.mp3"), "ID3 son");
    EXPECT_EQ(vellumo::testing::fileBytes(work() + ".avant/media/journal.ogg"), "OggS son");
    EXPECT_EQ(prompts(), QStringList{});
    shell::appState().ConversionRequest.clear();
}
