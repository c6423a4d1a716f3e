// Every text the program shows is plain text unless the program marks the
// widget as showing its own formatted text, by one rule over the whole
// program: a text of a received project that reads as markup naming a
// picture of this computer shows as written, and the picture is never read.
// The kernel tells whether the picture was opened (OpenWatch), whatever
// opened it.
#include "openwatch.h"
#include "secretfiles.h"
#include "sounds.h"

#include "exercise/editor/ui/DD_Main.h"
#include "exercise/project/exercisemedia.h"
#include "exercise/project/exerciseproject.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "media/ui/mediaplayer.h"
#include "presentation/project/presentationproject.h"
#include "presentation/zonetools/outlineedit.h"
#include "presentation/zonetools/ui/CT_Tracage.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/ui/plaintext.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vellumo;
using vellumo::testing::OpenWatch;
using vellumo::testing::ShowsSecretColour;

namespace {

// A zone title, a folder name: the private picture, large, named relative to
// the folder the program was started from.
const QString kText = QStringLiteral(R"(<img src="Images/prive.png" height=90> Zone A)");
// A file name cannot hold "/": the same picture named as a URL.
const QString kFileName = QStringLiteral(R"(<img src="file:Images%2Fprive.png" height=90> Zone A.mp3)");

class FixedCanvas : public presentation::zonetools::OutlineCanvas {
public:
    void setOutlineOverlay(Overlay) override {}
    QSize outlinePictureSize() const override { return {200, 150}; }
    void bringIntoView(const QRect&) override {}
};

class PlainText : public ::testing::Test {
protected:
    void SetUp() override {
        shell::appState() = shell::AppState{};
        shell::appState().StartupInProgress = false;
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Images")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("media")));
        ASSERT_TRUE(vellumo::testing::WriteSecretPicture(dir.filePath(QStringLiteral("Images/prive.png"))));
        QFile sound(dir.filePath(QStringLiteral("media/") + kFileName));
        ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
        ASSERT_GT(sound.write(vellumo::testing::MediaHead(kFileName)), 0);
    }
    void TearDown() override { shell::appState() = shell::AppState{}; }

    std::unique_ptr<OpenWatch> watchSecret() {
        auto watch = std::make_unique<OpenWatch>(dir.filePath(QStringLiteral("Images/prive.png")));
        EXPECT_TRUE(watch->watching());
        return watch;
    }

    // Every label of window whose text holds text: plain, as wide as the
    // text written out, and drawn without the picture.
    static void expectShownAsWritten(QWidget* window, const QString& text) {
        window->show();
        QApplication::processEvents();
        int shown = 0;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->text().contains(text)) continue;
            ++shown;
            SCOPED_TRACE(label->objectName().toStdString());
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_FALSE(ShowsSecretColour(label->grab().toImage()));
        }
        EXPECT_GT(shown, 0) << "no label shows the text";
        EXPECT_FALSE(ShowsSecretColour(window->grab().toImage()));
    }

    QTemporaryDir dir;
    // Started from the received folder, as a file manager starts it.
    vellumo::testing::ScopedCurrentFolder current{dir.path()};
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service{&messages};
};

// A widget the program (or Qt) makes after start-up, that no window set up:
// a label given the text before or after it shows, Qt's own message box, a
// tooltip. Each shows the text written out and reads no file; a label the
// program marks as its own formatted text keeps its formatting.
TEST_F(PlainText, EveryLabelMadeAfterStartShowsMarkupAsWrittenAndReadsNoFile) {
    const auto watch = watchSecret();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLabel(kText, &window);
    layout->addWidget(before);
    auto* after = new QLabel(&window);
    layout->addWidget(after);
    auto* own = new QLabel(&window);
    shell::MarkOwnFormattedText(own);
    own->setText(QStringLiteral("<b>Zone</b> A"));
    layout->addWidget(own);
    window.show();
    QApplication::processEvents();
    after->setText(kText);
    window.adjustSize();

    // Qt makes its tooltip's label when it shows the tip, and hides it at
    // the next change of focus: looked at while it shows.
    QToolTip::showText(window.mapToGlobal(QPoint(4, 4)), kText, &window);
    QLabel* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) tip = qobject_cast<QLabel*>(top);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), kText);
    EXPECT_EQ(tip->textFormat(), Qt::PlainText);
    EXPECT_FALSE(ShowsSecretColour(tip->grab().toImage()));
    QToolTip::hideText();

    QMessageBox box(QMessageBox::Information, kText, kText, QMessageBox::Ok, &window);
    box.setInformativeText(kText);
    box.show();
    QApplication::processEvents();

    QList<QLabel*> labels = {before, after};
    labels += box.findChildren<QLabel*>();
    int shown = 0;
    for (QLabel* label : labels) {
        if (label->text() != kText) continue;
        ++shown;
        SCOPED_TRACE(label->metaObject()->className());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // The tag's own characters are laid out, not a picture in their place.
        if (!label->wordWrap()) {
            EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(kText));
        }
        EXPECT_FALSE(ShowsSecretColour(label->grab().toImage()));
    }
    EXPECT_EQ(shown, 4); // two labels, the box's text and its informative text
    EXPECT_EQ(own->textFormat(), Qt::RichText);
    EXPECT_LT(own->sizeHint().width(), own->fontMetrics().horizontalAdvance(own->text()));
    EXPECT_FALSE(ShowsSecretColour(window.grab().toImage()));
    EXPECT_FALSE(watch->opened());
}

// A text document shown anywhere loads no resource a text names: not a text
// box given its text with setText (which reads markup whatever the box
// accepts from the keyboard), not a text browser, not a "what's this"
// (shown as written), not a label made rich after it showed, out of the
// rule's sight. Each names the
// private picture, relatively and as an absolute path, in the ways a text
// can: a picture, a style sheet, a background.
TEST_F(PlainText, NoTextDocumentLoadsAFileItsTextNames) {
    const QString secret = dir.filePath(QStringLiteral("Images/prive.png"));
    const QString text = kText + QStringLiteral("<img src=\"%1\"><img src=\"file://%1\">"
                                                "<link rel=\"stylesheet\" href=\"%1\">"
                                                "<table background=\"%1\"><tr><td>B</td></tr></table>")
                                     .arg(secret);
    struct Case {
        const char* widget;
        std::function<void(QWidget& window)> show;
    };
    const std::vector<Case> cases = {
        {"text box given its text with setText",
         [&](QWidget& window) {
             auto* box = new QTextEdit(&window);
             window.layout()->addWidget(box);
             window.show();
             box->setText(text);
         }},
        {"text browser",
         [&](QWidget& window) {
             auto* browser = new QTextBrowser(&window);
             browser->setSearchPaths({dir.path()});
             window.layout()->addWidget(browser);
             browser->setHtml(text);
             window.show();
         }},
        {"what's this, asked for as the author asks (Maj+F1)",
         [&](QWidget& window) {
             window.setWhatsThis(text);
             window.show();
             QHelpEvent asked(QEvent::WhatsThis, QPoint(4, 4), window.mapToGlobal(QPoint(4, 4)));
             QApplication::sendEvent(&window, &asked);
         }},
        {"label made rich after it showed",
         [&](QWidget& window) {
             auto* label = new QLabel(text, &window);
             window.layout()->addWidget(label);
             window.show();
             QApplication::processEvents();
             label->setTextFormat(Qt::RichText);
             label->adjustSize();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        const auto watch = watchSecret();
        {
            QWidget window;
            new QVBoxLayout(&window);
            window.resize(300, 200);
            c.show(window);
            QApplication::processEvents();
            // The window and what it shows on its own (the "what's this").
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible()) continue;
                EXPECT_FALSE(ShowsSecretColour(top->grab().toImage())) << top->metaObject()->className();
            }
            QWhatsThis::hideText();
        }
        EXPECT_FALSE(watch->opened());
    }
}

// The windows that show a zone title, a media file's name or a working
// folder's name, each with a received project's text.
TEST_F(PlainText, ProjectTextsShowAsWrittenInEveryWindowThatShowsThem) {
    struct Case {
        const char* window;
        QString text;
        std::function<void(const QString& text)> open;
    };
    presentation::PresentationProject presentation;
    presentation.strFolderName = dir.path();
    presentation.FileGate.begin(dir.path(), dir.filePath(QStringLiteral("cours.vpb")));
    presentation.Zones.append({kText, QStringLiteral("10,20,130,20,130,100,10,20"),
                               QStringLiteral("zone.png"), QString(), QString()});
    presentation::zonetools::LoadOutlineIntoTrace(presentation, 0);
    exercise::ExerciseProject exercise;
    exercise.strFolderName = dir.path();
    exercise.FileGate.begin(dir.path(), dir.filePath(QStringLiteral("exercice.vpd")));
    exercise.AudioFile = kFileName;

    const std::vector<Case> cases = {
        {"outline editor, its title", kText,
         [&](const QString& text) {
             FixedCanvas canvas;
             presentation::zonetools::CT_Tracage editor(presentation, 0, &canvas);
             expectShownAsWritten(&editor, text);
         }},
        {"outline editor, its trace panel", kText,
         [&](const QString& text) {
             QDir(dir.path()).mkpath(QStringLiteral("img"));
             QImage zone(200, 150, QImage::Format_ARGB32);
             zone.fill(Qt::transparent);
             QPainter(&zone).fillRect(QRect(40, 30, 100, 70), QColor(90, 160, 200));
             ASSERT_TRUE(zone.save(dir.filePath(QStringLiteral("img/zone.png"))));
             FixedCanvas canvas;
             presentation::zonetools::CT_Tracage editor(presentation, 0, &canvas);
             editor.startAutoTrace();
             expectShownAsWritten(&editor, text);
             if (editor.traceRunning()) {
                 QEventLoop loop;
                 QObject::connect(&editor, &presentation::zonetools::CT_Tracage::traceFinished, &loop,
                                  &QEventLoop::quit);
                 editor.interruptTrace();
                 if (editor.traceRunning()) loop.exec();
             }
         }},
        {"media file window", kFileName,
         [&](const QString& text) {
             media::Pr_MediaFile picker(media::AttachRequest{1, {}, {}, dir.path(), {}, {}, nullptr},
                                        std::make_unique<media::NullMediaPlayer>());
             ASSERT_TRUE(picker.loadFile(dir.filePath(QStringLiteral("media/") + kFileName)));
             expectShownAsWritten(&picker, text);
         }},
        {"soundtrack player", kFileName,
         [&](const QString& text) {
             media::Pr_MediaFile player(exercise::ExerciseMediaTarget(exercise, exercise::kSoundtrackMedia),
                                        std::make_unique<media::NullMediaPlayer>());
             expectShownAsWritten(&player, text);
         }},
        {"exercise window, its soundtrack", kFileName,
         [&](const QString& text) {
             auto* window = new exercise::DD_Main();
             QPointer<QWidget> guard(window);
             window->project().strFolderName = dir.path();
             window->project().AudioFile = kFileName;
             window->refreshEditor();
             expectShownAsWritten(window, text);
             delete guard;
         }},
        {"media information", kText,
         [&](const QString& text) {
             media::Pr_MediaInfo info(QStringLiteral("chant.mp3"), dir.filePath(kText), {});
             expectShownAsWritten(&info, text);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const auto watch = watchSecret();
        c.open(c.text);
        EXPECT_FALSE(watch->opened());
    }
}

} // namespace
