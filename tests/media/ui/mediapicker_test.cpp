// The media picker and the format check window, offscreen with a silent
// player: the drop gate, validation through the attach rules, "Supprimer",
// "Annuler", and "Convertir le fichier".

#include "media/presence.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "media/waitlist.h"
#include "shell/appstate.h"
#include "shell/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::media;
using shell::appState;

namespace {

void Write(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

class MediaPicker : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(ConversionWaitList().settingsPath());
        LoadWaitList();
        appState().ConversionRequest.clear();
        appState().ConverterBusy = false;
    }
    Pr_MediaFile* picker(int mode, const QString& earlier = {}) {
        auto player = std::make_unique<NullMediaPlayer>();
        m_player = player.get();
        m_picker =
            std::make_unique<Pr_MediaFile>(AttachRequest{mode, {}, earlier, work, {}, {}}, std::move(player));
        m_picker->showFormatCheck = [this](const QString& n, const QStringList& c) {
            checked << n + ":" + c.join(',');
        };
        return m_picker.get();
    }
    void drop(const QList<QUrl>& urls) { m_picker->dropUrls(urls); }

    QTemporaryDir dir;
    QString work = dir.filePath("cours");
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    std::unique_ptr<Pr_MediaFile> m_picker;
    NullMediaPlayer* m_player = nullptr;
    QStringList checked;
};

} // namespace

TEST_F(MediaPicker, DropsPassTheGateAndOnlyTheFirstLocalFileCounts) {
    Write(dir.filePath("sons/a.mp3"));
    Write(dir.filePath("sons/b.ogg"));
    Write(dir.filePath("sons/clip.avi"));
    picker(3);
    drop({QUrl("https://example.org/x.mp3"), QUrl::fromLocalFile(dir.filePath("sons/a.mp3"))});
    EXPECT_TRUE(m_picker->chosenPath().isEmpty());
    drop({QUrl::fromLocalFile(dir.filePath("sons/clip.avi"))});
    EXPECT_TRUE(m_picker->chosenPath().isEmpty());
    EXPECT_EQ(messages.messages.size(), 1u); // the refusal
    drop({QUrl::fromLocalFile(dir.filePath("sons/b.ogg")), QUrl::fromLocalFile(dir.filePath("sons/a.mp3"))});
    EXPECT_EQ(m_picker->chosenPath(), dir.filePath("sons/b.ogg"));
    EXPECT_EQ(m_player->source(), dir.filePath("sons/b.ogg"));
    EXPECT_EQ(m_player->plays, 1);
}

TEST_F(MediaPicker, ModesDecideWhatOpensAndWhatValidationDoes) {
    Write(work + "/media/a.mp3");
    Write(dir.filePath("sons/b.mp3"));
    Write(dir.filePath("sons/b.ogg"));
    // Mode 1 opens with the zone's media; validating it unchanged attaches nothing.
    picker(1, "a.mp3");
    EXPECT_EQ(m_player->source(), work + "/media/a.mp3");
    EXPECT_TRUE(m_picker->fileMenu()->actions()[1]->isEnabled());
    m_picker->validate();
    EXPECT_FALSE(m_picker->result().attached);
    EXPECT_TRUE(checked.isEmpty());
    // Mode 3 opens empty and has no "Supprimer"; a loaded file is attached
    // with its siblings and the format check follows.
    picker(3);
    EXPECT_TRUE(m_player->source().isEmpty());
    EXPECT_FALSE(m_picker->fileMenu()->actions()[1]->isEnabled());
    ASSERT_TRUE(m_picker->loadFile(dir.filePath("sons/b.mp3")));
    m_picker->validate();
    EXPECT_TRUE(m_picker->result().attached);
    EXPECT_EQ(checked, QStringList{"b.mp3:mp3,ogg"});
    EXPECT_TRUE(QFileInfo(work + "/media/b.ogg").isFile());
}

TEST_F(MediaPicker, RemoveAndCancel) {
    Write(work + "/media/a.mp3");
    Write(work + "/media/a.ogg");
    appState().ConversionRequest = "x.mp3|ogg";
    picker(1, "a.mp3");
    messages.answers = {shell::AnswerYes};
    m_picker->removeMedia();
    EXPECT_TRUE(m_picker->mediaRemoved());
    EXPECT_FALSE(QFile::exists(work + "/media/a.mp3"));
    EXPECT_TRUE(QFile::exists(work + "/media/a.ogg")); // "Supprimer" leaves the siblings
    EXPECT_TRUE(appState().ConversionRequest.isEmpty());
    appState().ConversionRequest = "x.mp3|ogg";
    picker(1, "a.ogg");
    m_picker->cancel();
    EXPECT_FALSE(m_picker->mediaRemoved());
    EXPECT_TRUE(appState().ConversionRequest.isEmpty());
}

TEST_F(MediaPicker, FormatCheckConvertsAtOnceOrQueues) {
    Write(work + "/media/chant.mp3");
    Pr_MediaInfo full("chant.mp3", work, {"mp3", "ogg", "wav"});
    EXPECT_EQ(full.comment()->text(), "Tous les fichiers nécessaires sont disponibles.");
    EXPECT_TRUE(full.missingFrame()->isHidden());
    EXPECT_TRUE(full.convertButton()->isHidden());

    Pr_MediaInfo info("chant.mp3", work, {"mp3"});
    EXPECT_FALSE(info.missingFrame()->isHidden());
    info.convert();
    EXPECT_EQ(appState().ConversionRequest, QDir(work).filePath("media/chant.mp3") + "|ogg,wav");

    // While the converter window works: "Oui" queues, "Non" drops it.
    appState().ConverterBusy = true;
    for (int answer : {shell::AnswerNo, shell::AnswerYes}) {
        messages.answers = {answer};
        Pr_MediaInfo busy("chant.mp3", work, {"mp3"});
        busy.convert();
        EXPECT_TRUE(appState().ConversionRequest.isEmpty());
    }
    LoadWaitList();
    EXPECT_EQ(MainWaitList().rows(), QStringList{QDir(work).filePath("media/chant.mp3") + "|ogg,wav"});
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(
        messages.messages[0].prompt.startsWith("Un fichier est en cours de conversion.\r\n\r\nSouhaitez"));
}
