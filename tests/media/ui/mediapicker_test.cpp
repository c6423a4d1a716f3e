// The media picker and the format check window, offscreen with a silent
// player: the drop gate, validation through the attach rules, "Supprimer",
// "Annuler", and "Convertir le fichier".

#include "media/presence.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "media/waitlist.h"
#include "modaldriver.h"
#include "shell/appstate.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/settingsfile.h"
#include "sounds.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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
    f.write(vellumo::testing::MediaHead(path));
}

class MediaPicker : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(ConversionWaitList().settingsPath());
        LoadWaitList();
        appState().ConversionRequest.clear();
        appState().ConverterBusy = false;
    }
    // realCheck: the picker shows its own format box.
    Pr_MediaFile* picker(int mode, const QString& earlier = {}, bool realCheck = false) {
        auto player = std::make_unique<NullMediaPlayer>();
        m_player = player.get();
        // The project file lies in its working folder: the earlier file is its own.
        gate.begin(work, work + "/cours.vpb");
        m_picker = std::make_unique<Pr_MediaFile>(AttachRequest{mode, {}, earlier, work, {}, {}, &gate},
                                                  std::move(player));
        if (!realCheck)
            m_picker->showFormatCheck = [this](const QString& n, const QStringList& c) {
                checked << n + ":" + c.join(',');
            };
        return m_picker.get();
    }
    void drop(const QList<QUrl>& urls) { m_picker->dropUrls(urls); }

    QTemporaryDir dir;
    QString work = dir.filePath("cours");
    shell::ProjectFileGate gate;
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
    // The player is given the file the picker opened, never its name.
    EXPECT_EQ(QFile::symLinkTarget(m_player->source()), dir.filePath("sons/b.ogg"));
    EXPECT_EQ(m_player->plays, 1);
}

TEST_F(MediaPicker, ModesDecideWhatOpensAndWhatValidationDoes) {
    Write(work + "/media/a.mp3");
    Write(dir.filePath("sons/b.mp3"));
    Write(dir.filePath("sons/b.ogg"));
    Write(work + "/media/v.webm");
    // Modes 1, 2 and 4 open with the earlier file when the picker plays it;
    // "Supprimer" belongs to mode 1 alone. Validating the file the picker
    // opened with attaches nothing.
    const struct {
        int mode;
        const char* earlier;
        bool loaded, deleteEntry;
    } cases[] = {{1, "a.mp3", true, true},      {2, "a.mp3", true, false},  {3, "a.mp3", false, false},
                 {4, "a.mp3", true, false},     {5, "a.mp3", false, false}, {1, "v.webm", false, true},
                 {1, "absent.mp3", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.earlier);
        picker(c.mode, c.earlier);
        // The player gets the file the gate opened, never its name.
        if (c.loaded)
            EXPECT_EQ(QFile::symLinkTarget(m_player->source()),
                      QFileInfo(work + "/media/" + c.earlier).canonicalFilePath());
        else
            EXPECT_EQ(m_player->source(), QString());
        EXPECT_EQ(m_picker->menuEntry(1)->isEnabled(), c.deleteEntry);
        m_picker->validate();
        EXPECT_FALSE(m_picker->result().attached);
    }
    EXPECT_TRUE(checked.isEmpty());
    // Mode 3 opens empty and has no "Supprimer"; a loaded file is attached
    // with its siblings and the format check follows.
    picker(3);
    EXPECT_TRUE(m_player->source().isEmpty());
    EXPECT_FALSE(m_picker->menuEntry(1)->isEnabled());
    ASSERT_TRUE(m_picker->loadFile(dir.filePath("sons/b.mp3")));
    m_picker->validate();
    EXPECT_TRUE(m_picker->result().attached);
    EXPECT_EQ(checked, QStringList{"b.mp3:mp3,ogg"});
    EXPECT_TRUE(QFileInfo(work + "/media/b.ogg").isFile());
}

// "Non" to replacing a different file of the same name keeps the picker
// open, so that the author can choose another file.
TEST_F(MediaPicker, DecliningTheReplacementKeepsThePickerOpen) {
    Write(dir.filePath("sons/b.mp3"));
    QDir().mkpath(work + "/media");
    {
        QFile other(work + "/media/b.mp3");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another sound");
    }
    picker(3);
    m_picker->show();
    ASSERT_TRUE(m_picker->loadFile(dir.filePath("sons/b.mp3")));
    messages.answers = {shell::AnswerNo};
    m_picker->validate();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.endsWith("Souhaitez-vous le remplacer\u00A0?"));
    EXPECT_FALSE(m_picker->result().attached);
    EXPECT_TRUE(m_picker->isVisible());
    EXPECT_TRUE(checked.isEmpty());
    messages.answers = {shell::AnswerYes};
    m_picker->validate();
    EXPECT_TRUE(m_picker->result().attached);
    EXPECT_FALSE(m_picker->isVisible());
    EXPECT_EQ(checked, QStringList{"b.mp3:mp3"});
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

// The format box after a validation tells what the media folder holds, read
// back from the disk: the formats copied now, those there already (the same
// sound chosen again for a second zone, a soundtrack whose file lies in
// media), those missing. What lies there is never asked for, so no
// conversion replaces it; a file there of the same bytes is not said copied,
// and nothing there is replaced or asked about.
TEST_F(MediaPicker, TheFormatBoxTellsWhatTheMediaFolderHolds) {
    const struct {
        const char* name;
        int mode;
        QStringList inMedia, beside; // the same bytes for the same name
        QStringList copied, present, missing;
        const char* request; // the formats asked for, "" for none
    } rows[] = {
        {"a second zone, the same sound",
         1,
         {"chant.mp3", "chant.ogg"},
         {"chant.mp3"},
         {},
         {"- chant.mp3", "- chant.ogg"},
         {"- chant.wav"},
         ""},
        {"a soundtrack whose file is in media",
         2,
         {"chant.mp3", "chant.ogg"},
         {"chant.mp3"},
         {},
         {"- chant.mp3", "- chant.ogg"},
         {"- chant.wav"},
         ""},
        {"a video with its ogv beside",
         3,
         {"film.webm", "film.mp4"},
         {"film.mp4", "film.ogv"},
         {"- film.ogv"},
         {"- film.webm", "- film.mp4"},
         {},
         ""},
        {"a video whose ogv was made before",
         5,
         {"film.ogv"},
         {"film.mp4"},
         {"- film.mp4"},
         {"- film.ogv"},
         {"- film.webm"},
         "webm"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(work).removeRecursively();
        QDir(dir.filePath("sons")).removeRecursively();
        for (const QString& name : row.inMedia)
            Write(work + "/media/" + name);
        for (const QString& name : row.beside)
            Write(dir.filePath("sons/" + name));
        const QStringList before = QDir(work + "/media").entryList(QDir::Files, QDir::Name);
        messages.messages.clear();
        picker(row.mode, {}, true);
        drop({QUrl::fromLocalFile(dir.filePath("sons/" + row.beside.first()))});
        FormatCheck told;
        bool offered = false;
        vellumo::testing::ModalDriver driver({[&](QWidget* w) {
            auto* info = qobject_cast<Pr_MediaInfo*>(w);
            ASSERT_NE(info, nullptr);
            told = info->check();
            offered = info->convertButton()->isVisibleTo(info);
            EXPECT_EQ(info->copiedFrame()->isVisibleTo(info), !row.copied.isEmpty());
            EXPECT_EQ(info->presentFrame()->isVisibleTo(info), !row.present.isEmpty());
            info->accept();
        }});
        m_picker->validate();
        EXPECT_TRUE(driver.done());
        EXPECT_EQ(told.copiedFiles, row.copied);
        EXPECT_EQ(told.presentFiles, row.present);
        EXPECT_EQ(told.missingFiles, row.missing);
        EXPECT_EQ(offered, *row.request != 0);
        EXPECT_EQ(told.request.section(u'|', 1), QString(row.request));
        // The media folder holds what the box says, and held it before but
        // for the copies.
        QStringList after = QDir(work + "/media").entryList(QDir::Files, QDir::Name);
        QStringList said;
        for (const QString& line : told.copiedFiles + told.presentFiles)
            said << line.mid(2);
        said.sort();
        EXPECT_EQ(after, said);
        for (const QString& line : told.copiedFiles)
            EXPECT_FALSE(before.contains(line.mid(2))) << line.toStdString();
        EXPECT_TRUE(messages.messages.empty());
    }
}

TEST_F(MediaPicker, FormatCheckConvertsAtOnceOrQueues) {
    Write(work + "/media/chant.mp3");
    Pr_MediaInfo full("chant.mp3", work, {"mp3", "ogg", "wav"});
    EXPECT_EQ(full.comment()->text(), "Tous les fichiers nécessaires sont disponibles.");
    EXPECT_TRUE(full.missingFrame()->isHidden());
    EXPECT_TRUE(full.convertButton()->isHidden());

    // Only wav is missing: the converter cannot make it, so no conversion
    // is offered and the window says why.
    Pr_MediaInfo wavOnly("chant.mp3", work, {"mp3", "ogg"});
    EXPECT_FALSE(wavOnly.missingFrame()->isHidden());
    EXPECT_TRUE(wavOnly.convertButton()->isHidden());
    EXPECT_FALSE(wavOnly.noConversionNote()->isHidden());
    EXPECT_EQ(wavOnly.noConversionNote()->text(),
              "Le format wav ne peut pas être obtenu par le convertisseur.\r\n"
              "Enregistrez ce fichier dans ce format avec un autre programme.");
    wavOnly.convert();
    EXPECT_TRUE(appState().ConversionRequest.isEmpty());
    EXPECT_TRUE(messages.messages.empty());

    Pr_MediaInfo info("chant.mp3", work, {"mp3"});
    EXPECT_FALSE(info.missingFrame()->isHidden());
    EXPECT_FALSE(info.convertButton()->isHidden());
    EXPECT_TRUE(info.noConversionNote()->isHidden());
    info.convert();
    EXPECT_EQ(appState().ConversionRequest, QDir(work).filePath("media/chant.mp3") + "|ogg,wav");

    // While a converter works the request is queued after "Oui" and dropped
    // after "Non"; either way the opener opens no converter window.
    const QString request = QDir(work).filePath("media/chant.mp3") + "|ogg,wav";
    QProcess mutaflux; // a program holding the converter program's presence lock
    mutaflux.start(vellumo::testing::binPath("convert_queue"), {"hold"});
    ASSERT_TRUE(mutaflux.waitForReadyRead(10000));
    const struct {
        bool programRunning; // else the converter window converts
        int answer;
        const char* reason;
        bool queued;
    } cases[] = {{true, shell::AnswerNo, "Le module de conversion est en cours de fonctionnement.", false},
                 {true, shell::AnswerYes, "Le module de conversion est en cours de fonctionnement.", true},
                 {false, shell::AnswerNo, "Un fichier est en cours de conversion.", false},
                 {false, shell::AnswerYes, "Un fichier est en cours de conversion.", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        if (!c.programRunning && mutaflux.state() != QProcess::NotRunning) {
            mutaflux.kill();
            mutaflux.waitForFinished();
        }
        appState().ConverterBusy = !c.programRunning;
        QFile::remove(ConversionWaitList().settingsPath());
        messages.messages.clear();
        messages.answers = {c.answer};
        Pr_MediaInfo busy("chant.mp3", work, {"mp3"});
        busy.convert();
        EXPECT_TRUE(appState().ConversionRequest.isEmpty());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.startsWith(QString(c.reason) + "\r\n\r\nSouhaitez"));
        LoadWaitList();
        EXPECT_EQ(MainWaitList().rows(), c.queued ? QStringList{request} : QStringList());
    }

    // A name that the settings file cannot hold: "Oui" tells the author why
    // the file was not queued, with its name.
    Write(work + "/media/Dvo\u0159\u00e1k.mp3");
    QFile::remove(ConversionWaitList().settingsPath());
    messages.messages.clear();
    messages.answers = {shell::AnswerYes};
    Pr_MediaInfo foreign("Dvo\u0159\u00e1k.mp3", work, {"mp3"});
    foreign.convert();
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(
        messages.messages[1].prompt.startsWith("Le fichier\r\nDvo\u0159\u00e1k.mp3\r\nne peut pas être "
                                               "ajouté à la file d'attente"));
    EXPECT_EQ(messages.messages[1].icon, shell::IconExclamation);
    EXPECT_TRUE(appState().ConversionRequest.isEmpty());
    LoadWaitList();
    EXPECT_TRUE(MainWaitList().rows().isEmpty());
}

TEST_F(MediaPicker, PanelsHideThemselvesTwoSecondsAfterTheirTimerStarts) {
    picker(1);
    m_picker->show();
    // The menu stays open until the mouse moves over a strip.
    m_picker->showFileMenu();
    EXPECT_TRUE(m_picker->menuPanel()->isVisible());
    EXPECT_FALSE(m_picker->menuTimer()->isActive());
    QElapsedTimer clock;
    clock.start();
    QTest::mouseMove(m_picker->titleStrip(), QPoint(200, 5));
    ASSERT_TRUE(m_picker->menuTimer()->isActive());
    QTest::mouseMove(m_picker->menuPanel(), QPoint(5, 5)); // back on the menu: it still closes
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_picker->menuPanel()->isHidden(); }, 4000));
    EXPECT_GE(clock.elapsed(), 1900);

    // The icon's about panel replaces the menu and goes the same way; a
    // click on an entry starts the menu's timer.
    m_picker->showFileMenu();
    m_picker->showAbout();
    EXPECT_TRUE(m_picker->menuPanel()->isHidden());
    EXPECT_TRUE(m_picker->aboutPanel()->isVisible());
    m_picker->showFileMenu();
    m_picker->menuEntry(2)->click(); // "Annuler"
    for (QTimer* timer : {m_picker->aboutTimer(), m_picker->menuTimer()}) {
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_EQ(timer->interval(), 2000);
    }
    EXPECT_EQ(m_picker->result().attached, false);
    EXPECT_EQ(m_picker->result().name, QString());
}

TEST_F(MediaPicker, LayoutKeepsTheLeastSizeAndAnMp3AtTheLeastHeight) {
    Write(dir.filePath("sons/a.mp3"));
    Write(dir.filePath("sons/b.mp4"));
    picker(3);
    m_picker->show();
    EXPECT_EQ(m_picker->size(), QSize(320, 296)); // no file: 260 between the two strips
    EXPECT_FALSE(m_picker->fullScreenButton()->isVisible());
    const QSize least = m_picker->minimumPlayerWindow();
    EXPECT_EQ(least.height(), 60);

    ASSERT_TRUE(m_picker->loadFile(dir.filePath("sons/b.mp4")));
    EXPECT_EQ(m_picker->size(), QSize(320, 276));
    EXPECT_TRUE(m_picker->fullScreenButton()->isVisible());
    m_picker->resize(40, 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_picker->size() == least; }, 1000)) << m_picker->size().width();
    // A double click on the title toggles the full screen and back.
    m_picker->resize(400, 300);
    QTest::mouseDClick(m_picker->titleStrip(), Qt::LeftButton, {}, QPoint(150, 5));
    EXPECT_TRUE(m_picker->restoreButton()->isVisible());
    QTest::mouseDClick(m_picker->titleStrip(), Qt::LeftButton, {}, QPoint(150, 5));
    EXPECT_TRUE(m_picker->fullScreenButton()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_picker->size() == QSize(400, 300); }, 1000));

    ASSERT_TRUE(m_picker->loadFile(dir.filePath("sons/a.mp3")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_picker->height() == least.height(); }, 1000));
    EXPECT_FALSE(m_picker->fullScreenButton()->isVisible());
    EXPECT_EQ(m_picker->width(), 320);
    // With an mp3 a double click on the title does nothing.
    QTest::mouseDClick(m_picker->titleStrip(), Qt::LeftButton, {}, QPoint(150, 5));
    EXPECT_FALSE(m_picker->isFullScreen());
}

TEST_F(MediaPicker, BrowseStartsFromTheRememberedFolderAndLoadsThePick) {
    Write(dir.filePath("sons/a.mp3"));
    Write(dir.filePath("sons/c.mp4"));
    shell::WriteIni("Module2", "MediaPath", dir.filePath("sons"));
    const struct {
        const char* filter;
        const char* selected;
    } cases[] = {
        {"flv", "Flash video file (*.flv)"}, {"ogg", "Fichiers mp3 (*.mp3)"}, {"", "Fichiers mp3 (*.mp3)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        shell::WriteIni("Module2", "MediaFilter", c.filter);
        picker(1);
        QString selected, folder, title;
        vellumo::testing::ModalDriver driver({[&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            selected = dialog->selectedNameFilter();
            folder = dialog->directory().absolutePath();
            dialog->reject();
        }});
        m_picker->browse();
        // Named for what is chosen, as the program's other file dialogs are.
        EXPECT_EQ(title, "Sélectionnez un fichier audio ou vidéo...");
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(folder, dir.filePath("sons"));
        EXPECT_TRUE(m_picker->chosenPath().isEmpty()); // a cancel loads nothing
    }
    vellumo::testing::ModalDriver driver({[&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        dialog->selectFile(dir.filePath("sons/c.mp4"));
        static_cast<QDialog*>(dialog)->accept();
    }});
    m_picker->menuEntry(0)->click();
    EXPECT_EQ(m_picker->chosenPath(), dir.filePath("sons/c.mp4"));
    // The player is given the file the picker opened, never its name.
    EXPECT_EQ(QFile::symLinkTarget(m_player->source()), dir.filePath("sons/c.mp4"));
    EXPECT_TRUE(m_picker->menuTimer()->isActive());

    // A kind the player does not take, typed into the dialog, is refused
    // aloud and the file loaded before stays.
    Write(dir.filePath("sons/b.wav"));
    vellumo::testing::ModalDriver typed({[&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        dialog->selectFile(dir.filePath("sons/b.wav"));
        static_cast<QDialog*>(dialog)->accept();
    }});
    m_picker->browse();
    EXPECT_EQ(m_picker->chosenPath(), dir.filePath("sons/c.mp4"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt,
              "Ce type de fichier n'est pas pris en charge\u00A0:\r\nb.wav\r\n\r\n"
              "Choisissez un fichier mp3, flv ou mp4.");
}
