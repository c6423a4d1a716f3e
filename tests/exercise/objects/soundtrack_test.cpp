#include "exercise/objects/soundtrack.h"
#include "objecttestutil.h"

#include "shell/appstate.h"
#include "testutil.h"

using namespace vellumo::exercise;
using namespace vellumo::exercise::testing;
namespace shell = vellumo::shell;

namespace {

class Soundtrack : public ObjectFixture {
protected:
    QStringList calls;
    QString checkOutcome;
    SoundtrackHooks hooks() {
        SoundtrackHooks h;
        h.closePlayer = [this] { calls << "close"; };
        h.stopPlayer = [this] { calls << "stop"; };
        h.formatCheck = [this](const QString& name, const QStringList& formats) {
            calls << "check " + name + " " + formats.join(',');
            shell::appState().ConversionRequest = checkOutcome;
        };
        h.converter = [this] { calls << "convert"; };
        return h;
    }
};

} // namespace

TEST_F(Soundtrack, AttachFlows) {
    project.AudioFileOrig = "/old/chant.mp3";
    project.AudioFile = "chant.mp3";
    file(work() + "/media/chant.mp3", "old");
    file(work() + "/media/chant.ogg", "old ogg");

    // The same name in another case and folder: nothing, no question.
    file(src("CHANT.MP3"));
    chosen = {src("CHANT.MP3")};
    BrowseSoundtrack(project, hooks());
    EXPECT_EQ(project.AudioFileOrig, "/old/chant.mp3");
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(dialogTitles.front(), "Sélectionnez un fichier audio ou vidéo...");

    // A file that cannot be copied: reported, the soundtrack stays.
    AttachSoundtrack(project, src("absent.mp3"), hooks());
    EXPECT_EQ(project.AudioFile, "chant.mp3");
    EXPECT_TRUE(QFile::exists(work() + "/media/chant.mp3"));
    ASSERT_EQ(messages.messages.size(), 1u);
    messages.messages.clear();

    // Another file: copied, the old one removed with the question ("Oui"
    // deletes only its main copy), then the format check and the converter.
    file(src("vent.mp4"), vellumo::testing::MediaHead("vent.mp4", "video"));
    messages.answers = {shell::AnswerYes};
    checkOutcome = "w/media/vent.mp4|webm,ogv";
    AttachSoundtrack(project, src("vent.mp4"), hooks());
    EXPECT_EQ(project.AudioFileOrig, src("vent.mp4"));
    EXPECT_EQ(project.AudioFile, "vent.mp4");
    EXPECT_EQ(vellumo::testing::fileBytes(work() + "/media/vent.mp4"),
              vellumo::testing::MediaHead("vent.mp4", "video"));
    EXPECT_FALSE(QFile::exists(work() + "/media/chant.mp3"));
    EXPECT_TRUE(QFile::exists(work() + "/media/chant.ogg"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(
        messages.messages[0].prompt.startsWith("Souhaitez-vous supprimer le fichier\r\nchant.mp3\r\n"));
    EXPECT_EQ(calls, (QStringList{"close", "check vent.mp4 mp4", "convert"}));
    EXPECT_FALSE(project.ReloadSoundtrack);

    // An mp3 is loaded into the player at the refresh; "Non" keeps the copy.
    calls.clear();
    checkOutcome.clear();
    file(src("pluie.mp3"));
    messages.answers = {shell::AnswerNo};
    AttachSoundtrack(project, src("pluie.mp3"), hooks());
    EXPECT_TRUE(project.ReloadSoundtrack);
    EXPECT_TRUE(QFile::exists(work() + "/media/vent.mp4"));
    EXPECT_EQ(calls, (QStringList{"close", "check pluie.mp3 mp3"}));
}

// A soundtrack whose name a file of media has already: the same bytes are
// kept and not said copied; another file is replaced only on "Oui", and
// "Non" leaves the soundtrack and media as they were, with no format check.
TEST_F(Soundtrack, AFileOfItsNameInMediaIsKeptOrAskedAbout) {
    file(work() + "/media/chant.ogg", "OggS chant");
    file(src("chant.mp3"), "ID3 chant");
    const struct {
        const char* inMedia;
        int answer; // 0: no question
        QStringList calls;
    } rows[] = {
        {"ID3 chant", 0, {"check chant.mp3 "}},
        {"ID3 autre", shell::AnswerNo, {}},
        {"ID3 autre", shell::AnswerYes, {"check chant.mp3 mp3"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.inMedia << " " << row.answer);
        project.AudioFile.clear();
        project.AudioFileOrig.clear();
        calls.clear();
        messages.messages.clear();
        messages.answers = {row.answer};
        file(work() + "/media/chant.mp3", row.inMedia);
        AttachSoundtrack(project, src("chant.mp3"), hooks());
        EXPECT_EQ(messages.messages.size(), row.answer ? 1u : 0u);
        EXPECT_EQ(calls, row.calls);
        EXPECT_EQ(project.AudioFile, row.calls.isEmpty() ? "" : "chant.mp3");
        EXPECT_EQ(vellumo::testing::fileBytes(work() + "/media/chant.mp3"),
                  row.answer == shell::AnswerNo ? "ID3 autre" : "ID3 chant");
        EXPECT_EQ(vellumo::testing::fileBytes(work() + "/media/chant.ogg"), "OggS chant");
    }
}

TEST_F(Soundtrack, RemoveAndPicker) {
    project.AudioFileOrig = "/s/pluie.mp3";
    project.AudioFile = "pluie.mp3";
    file(work() + "/media/pluie.mp3");
    messages.answers = {shell::AnswerNo};
    RemoveSoundtrack(project, hooks());
    EXPECT_TRUE(project.AudioFile.isEmpty());
    EXPECT_TRUE(project.AudioFileOrig.isEmpty());
    EXPECT_TRUE(QFile::exists(work() + "/media/pluie.mp3"));
    EXPECT_EQ(calls, QStringList{"close"});

    // A movable object plays the same file: kept, no question.
    messages.messages.clear();
    project.AudioFile = "pluie.mp3";
    project.MobileObjects.append({"/s/Pluie.mp3", "Pluie.mp3", "Pluie"});
    RemoveSoundtrack(project, hooks());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(project.AudioFile.isEmpty());

    // The picker: an mp3 in the player stops first; a request left opens the converter.
    project.AudioFile = "pluie.mp3";
    calls.clear();
    SoundtrackHooks h = hooks();
    h.mediaPicker = [&] {
        calls << "picker";
        shell::appState().ConversionRequest = "w/media/pluie.mp3|ogg";
    };
    SoundtrackPicker(project, h);
    EXPECT_EQ(calls, (QStringList{"stop", "picker", "convert"}));
    shell::appState().ConversionRequest.clear();
}

TEST_F(Soundtrack, ReplacingAsksAboutTheOldCopyBeforeTellingTheNewName) {
    project.AudioFileOrig = "/old/chant.mp3";
    project.AudioFile = "chant.mp3";
    file(work() + "/media/chant.mp3", "old");
    // A name the project file cannot hold is copied under another one.
    file(src("orage ☂.mp3"), "ID3storm");
    messages.answers = {shell::AnswerNo, shell::AnswerOk};
    AttachSoundtrack(project, src("orage ☂.mp3"), hooks());
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(
        messages.messages[0].prompt.startsWith("Souhaitez-vous supprimer le fichier\r\nchant.mp3\r\n"));
    EXPECT_TRUE(messages.messages[1].prompt.startsWith("Le nom du fichier\r\norage ☂.mp3\r\n"));
    EXPECT_NE(project.AudioFile, "chant.mp3");
}

TEST_F(Soundtrack, BrowseRefusesAKindTypedIntoTheDialog) {
    project.AudioFile = "chant.mp3";
    file(work() + "/media/chant.mp3", "old");
    for (const char* name : {"vent.wav", "vent.ogg", "vent"}) {
        messages.messages.clear();
        file(src(name), "sound");
        chosen = {src(name)};
        BrowseSoundtrack(project, hooks());
        EXPECT_EQ(project.AudioFile, "chant.mp3") << name;
        EXPECT_FALSE(QFile::exists(work() + "/media/" + name)) << name;
        ASSERT_EQ(messages.messages.size(), 1u) << name;
        EXPECT_EQ(messages.messages[0].prompt,
                  QString("Ce type de fichier n'est pas pris en charge\u00A0:\r\n") + name +
                      "\r\n\r\nChoisissez un fichier mp3, flv ou mp4.");
    }
    EXPECT_TRUE(calls.isEmpty());
}
