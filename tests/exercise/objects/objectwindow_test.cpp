#include "exercise/editor/ui/DD_Main.h"
#include "exercise/objects/movableobjects.h"
#include "exercise/objects/ui/CT_ObjText.h"
#include "exercise/objects/ui/DD_ObjMedia.h"
#include "exercise/objects/ui/objectseams.h"
#include "exercise/objects/ui/referencepanel.h"
#include "exercise/objects/ui/soundtrackpanel.h"
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"
#include "media/mediaattach.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "shell/appstate.h"
#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "sounds.h"
#include "testutil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace vellumo;
using namespace vellumo::exercise;

namespace {

// Runs act on each modal window as it comes up, in order, until every act
// has had its window.
class ModalScript {
public:
    explicit ModalScript(std::vector<std::function<void(QWidget*)>> acts) : m_acts(std::move(acts)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last || m_next >= m_acts.size()) return;
            m_last = modal;
            m_acts[m_next++](modal);
        });
        m_timer.start(20);
    }
    bool done() const { return m_next == m_acts.size(); }

private:
    std::vector<std::function<void(QWidget*)>> m_acts;
    std::size_t m_next = 0;
    QWidget* m_last = nullptr;
    QTimer m_timer;
};

void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vellumo::testing::MediaHead(path, "sound"));
}

} // namespace

TEST(ObjectWindow, CommandsReachTheirWindows) {
    shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR));
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    const ExerciseWindowSeams before = DD_Main::seams();
    InstallObjectSeams(DD_Main::seams());
    QTemporaryDir dir;
    auto* window = new DD_Main();
    ExerciseProject& p = window->project();
    p.strFolderName = dir.filePath("work");
    p.PageWidth = 300;
    QDir().mkpath(p.strFolderName + "/img");
    QDir().mkpath(p.strFolderName + "/media");

    // The maker sits in the window: a gradient picture of the page width.
    auto* maker = window->findChild<ReferencePanel*>();
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(window->findChild<QPushButton*>("INT_cmdCreateImage")->toolTip(),
              "<c>Créez une image de fond unie comme\r\nimage de référence.\r\n"
              "Vous pourrez y placer des objets\r\ntel des images ou des fichiers média.");
    ASSERT_NE(window->findChild<SoundtrackPanel*>(), nullptr);
    maker->setSettings({"40", true, std::nullopt, 0x0000FF, 0x00FF00, 0});
    maker->makePicture();
    const QImage made = QImageReader(p.strFolderName + "/img/imgref.bmp").read();
    EXPECT_EQ(made.size(), QSize(300, 40));
    EXPECT_EQ(QColor(made.pixel(0, 20)), QColor(255, 0, 0));
    EXPECT_EQ(p.ValHauteur, "40");

    // The two tabs with the panels, for review.
    window->resize(1000, 700);
    window->show();
    for (int tab : {0, 4}) {
        window->settingsTabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QString path =
            vellumo::testing::outputDir("exercise") + QStringLiteral("/window_tab_%1.png").arg(tab);
        ASSERT_TRUE(window->settingsTabs()->grab().save(path));
        EXPECT_FALSE(QImageReader(path).read().isNull());
    }

    // "Ajouter un objet texte": the text dialog, validated.
    {
        ModalScript script({[](QWidget* w) {
            auto* dialog = qobject_cast<CT_ObjText*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->nameBox()->setPlainText("Titre");
            dialog->textBox()->setPlainText("Bonjour");
            dialog->validate();
        }});
        window->runCommand(ExerciseCommand::AddText);
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(p.MobileObjects.size(), 1);
    EXPECT_EQ(p.MobileObjects[0].Name, "Titre");

    // "Ajouter un objet image" with a PNG: the window shows the colour key's
    // progress and takes commands again afterwards.
    QImage png(30, 20, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    ASSERT_TRUE(png.save(dir.filePath("etoile.png")));
    exerciseServices().openDialog = [&](const QString&, const QString&, const QString&, const QString&,
                                        const QString&) { return dir.filePath("etoile.png"); };
    window->runCommand(ExerciseCommand::AddPicture);
    ASSERT_EQ(p.MobileObjects.size(), 2);
    EXPECT_EQ(p.MobileObjects[1].File, "etoile.png");
    EXPECT_TRUE(window->isEnabled());
    p.MobileObjects.removeAt(1);

    // A media object whose file is replaced by an mp3 with an ogg beside it:
    // the format check of that row follows the dialog and lists both.
    p.MobileObjects.append({"/a/chat.png", "chat.png", "Chat"});
    Touch(dir.filePath("oiseau.mp3"));
    Touch(dir.filePath("oiseau.ogg"));
    QStringList checked;
    {
        ModalScript script({[&](QWidget* w) {
                                auto* dialog = qobject_cast<DD_ObjMedia*>(w);
                                ASSERT_NE(dialog, nullptr);
                                dialog->setNewPath(dir.filePath("oiseau.mp3"));
                                dialog->validate();
                            },
                            [&](QWidget* w) {
                                auto* info = qobject_cast<media::Pr_MediaInfo*>(w);
                                ASSERT_NE(info, nullptr);
                                checked = info->check().copiedFiles + info->check().missingFiles;
                                info->accept();
                            }});
        DD_Main::seams().editMobileObject(*window, 1);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(p.MobileObjects[1].File, "oiseau.mp3");
    EXPECT_EQ(checked, (QStringList{"- oiseau.mp3", "- oiseau.ogg", "- oiseau.wav"}));
    EXPECT_TRUE(shell::appState().ConversionRequest.isEmpty());

    // "Parcourir" with a picture file: the swatch goes back to "no colour"
    // and the height box shows the picture's height.
    QImage photo(120, 90, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(dir.filePath("photo.jpg")));
    exerciseServices().openDialog = [&](const QString&, const QString&, const QString&, const QString&,
                                        const QString&) { return dir.filePath("photo.jpg"); };
    maker->setSettings({"40", false, 0x00FF00});
    window->findChild<QPushButton*>("INT_cmdOrigImageFile")->click();
    EXPECT_EQ(p.ValHauteur, "90");
    EXPECT_EQ(maker->settings().heightText, "90");
    EXPECT_EQ(maker->settings().plainColour, std::nullopt);

    // A reset empties the maker's height and brings back "no colour".
    maker->setSettings({"40", false, 0x00FF00});
    DD_Declarations::ResetProject(p);
    EXPECT_TRUE(maker->settings().heightText.isEmpty());
    EXPECT_EQ(maker->settings().plainColour, std::nullopt);

    delete window;
    DD_Main::seams() = before;
    PictureProgress() = {};
    ResetExerciseServices();
}

// "Ajouter un objet média", then a file of random bytes named
// casse.mp3: refused in the picker with a message naming it; nothing is
// copied, no object is added and no format window claims it copied.
TEST(ObjectWindow, ABrokenMediaFileIsRefusedInThePicker) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    const ExerciseWindowSeams before = DD_Main::seams();
    InstallObjectSeams(DD_Main::seams());
    QTemporaryDir dir;
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    const QString broken = dir.filePath("Musique/casse.mp3");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("Musique")));
    ASSERT_TRUE(vellumo::testing::writeBytes(broken, noise));
    auto* window = new DD_Main();
    ExerciseProject& p = window->project();
    p.strFolderName = dir.filePath("work");
    QDir().mkpath(p.strFolderName + "/media");
    window->show();

    QString chosenAfter = QStringLiteral("?");
    {
        ModalScript script({[&](QWidget* w) {
            auto* picker = qobject_cast<media::Pr_MediaFile*>(w);
            ASSERT_NE(picker, nullptr) << w->metaObject()->className();
            // The file "Parcourir" or a drop gives it.
            EXPECT_FALSE(picker->loadFile(broken));
            chosenAfter = picker->chosenPath();
            EXPECT_TRUE(
                picker->grab().save(vellumo::testing::outputDir("exercise") + "/picker_broken_media.png"));
            picker->menuEntry(3)->click(); // "Valider"
        }});
        window->runCommand(ExerciseCommand::AddMedia);
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(chosenAfter.isEmpty()) << qPrintable(chosenAfter);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, media::MediaChoiceError(shell::HeldChoice::Take(broken)));
    EXPECT_TRUE(messages.messages[0].prompt.contains("casse.mp3"));
    EXPECT_TRUE(p.MobileObjects.isEmpty());
    EXPECT_FALSE(QFile::exists(p.strFolderName + "/media/casse.mp3"));
    delete window;
    DD_Main::seams() = before;
}
