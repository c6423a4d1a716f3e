// Screenshots of every window of the shared dialogs, for a reviewer to look
// at: build/test-output/gallery/*.png. Offscreen windows have no title bar,
// so each picture gets a plain caption strip with the window's title.
#include "modaldriver.h"
#include "testutil.h"

#include "shell/frenchlanguage.h"
#include "shell/messages.h"
#include "shell/ui/CT_Preferences.h"
#include "shell/ui/Util_MessageBox.h"
#include "shell/ui/Util_PromptBox.h"
#include "shell/ui/balloontips.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/messageboxes.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::shell;
using vellumo::testing::ModalDriver;

namespace {

// Adds one pixel of frame at the left, right and bottom and 24 rows on top: a window of 400 by 100
// gives a picture of 402 by 125. A window without a title is returned as grabbed, with no strip or
// frame.
QImage withCaption(QWidget* window) {
    const QPixmap inside = window->grab();
    if (window->windowTitle().isEmpty()) return inside.toImage();
    constexpr int strip = 24;
    QImage picture(inside.width() + 2, inside.height() + strip + 1, QImage::Format_RGB32);
    picture.fill(QColor(0x4a, 0x55, 0x63));
    QPainter painter(&picture);
    painter.drawPixmap(1, strip, inside);
    painter.setPen(Qt::white);
    // The title's area starts at 8 and is 30 narrower than the picture, so it ends at width - 22,
    // exactly where the cross begins. A long title is clipped there instead of running under it.
    painter.drawText(QRect(8, 0, picture.width() - 30, strip), Qt::AlignVCenter | Qt::AlignLeft,
                     window->windowTitle());
    painter.drawText(QRect(picture.width() - 22, 0, 16, strip), Qt::AlignCenter, QStringLiteral("×"));
    return picture;
}

// Saves the picture and checks it reads back, through Qt's PNG reader, with
// the window's size and something drawn on it.
void save(QWidget* window, const QString& name) {
    // The ASSERTs below leave this function only, so after a failed picture the calling test still
    // goes on to the next one.
    const QString path = vellumo::testing::outputDir("gallery") + u'/' + name + QStringLiteral(".png");
    ASSERT_TRUE(withCaption(window).save(path));
    QImageReader reader(path);
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << name.toStdString();
    // At least, not exactly, the window's width: a titled window gains the two frame pixels.
    EXPECT_GE(back.width(), window->width());
    QSet<QRgb> colours;
    // Every second pixel in both directions is enough to tell a drawn window from a blank one, at
    // a quarter of the reads. More than 8 different colours are required, which a plain fill can't
    // reach.
    for (int y = 0; y < back.height(); y += 2)
        for (int x = 0; x < back.width(); x += 2)
            colours.insert(back.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name.toStdString();
}

// A fixed rectangle handed to the message and prompt boxes, so that no real calling window is
// needed.
const QRect kCaller(0, 0, 800, 600);

} // namespace

TEST(Gallery, MessageAndInputBoxes) {
    const struct {
        const char* name;
        QString prompt;
        int buttons;
        int icon;
    } boxes[] = {
        {"message-information-ok", QStringLiteral("Le projet a été enregistré."), ButtonsOk, IconInformation},
        {"message-question-yesno", QStringLiteral("Souhaitez-vous enregistrer le projet ?"), ButtonsYesNo,
         IconQuestion},
        {"message-exclamation-okcancel",
         QStringLiteral("Le fichier \"zone.vpz\" existe déjà.\r\nSouhaitez-vous le remplacer\u00A0?"),
         ButtonsOkCancel, IconExclamation},
        {"message-critical-ok", QStringLiteral("Le dossier de travail n'est pas défini."), ButtonsOk,
         IconCritical},
        {"message-long-yesno",
         QStringLiteral("Votre projet va être enregistré.\r\n\r\nSouhaitez-vous conserver une sauvegarde "
                        "complète de l'état actuel du projet ?"),
         ButtonsYesNo, IconQuestion},
    };
    // The boxes are opened with show(), which returns at once, so the picture can be taken without
    // a ModalDriver. Each box is destroyed at the end of its turn, before the next one opens.
    for (const auto& b : boxes) {
        Util_MessageBox box(b.prompt, b.buttons, b.icon, QStringLiteral("Vellumo"), kCaller);
        box.show();
        save(&box, QLatin1String(b.name));
    }
    Util_PromptBox prompt(QStringLiteral("Quel est le nom de cette zone ?"), QStringLiteral("Vellumo - Zone"),
                          QStringLiteral("Zone 1"), kCaller, false);
    prompt.show();
    save(&prompt, QStringLiteral("prompt"));
    // The three-line prompt passes true as its last argument, the one-line prompt above passes
    // false.
    Util_PromptBox tall(QStringLiteral("Largeur de la page en pixels\r\n(entre 300 et 2000)\r\n"
                                       "La hauteur suit la proportion de l'image."),
                        QStringLiteral("Vellumo - Page"), QStringLiteral("700"), kCaller, true);
    tall.show();
    save(&tall, QStringLiteral("prompt-several-lines"));
}

TEST(Gallery, PreferencesWindow) {
    // The window is given the addresses of these strings, so the array is declared first and
    // outlives it.
    QString colours[4] = {"FF0000", "00FF00", "000000", "00FF00"};
    CT_Preferences window({&colours[0], &colours[1], &colours[2], &colours[3]});
    window.show();
    save(&window, QStringLiteral("preferences"));
}

TEST(Gallery, BalloonTooltips) {
    QWidget window;
    window.resize(700, 500);
    auto* target = new QLabel("x", &window);
    window.show();
    // Refused when another installation is still in place, so this test relies on earlier ones
    // having removed theirs.
    ASSERT_TRUE(InstallBubbleHook(&window));
    SetBubbleMaxWidth(500);
    const struct {
        const char* name;
        QString tip;
    } tips[] = {
        {"balloon-left",
         QStringLiteral("Créer une zone réactive\r\nCliquez sur l'image pour placer chaque sommet.")},
        {"balloon-centred", QStringLiteral("<c>Modifier les paramètres\r\nde la page Web")},
        {"balloon-right", QStringLiteral("<R>Exporter cette zone\r\nvers un fichier .vpz")},
        {"balloon-wrapped",
         QStringLiteral("Le texte de la bulle est coupé aux limites des mots dès qu'il dépasse la largeur "
                        "maximale de cinq cents pixels, ce qui évite les bulles démesurées au-dessus de "
                        "l'image de travail.")},
    };
    // One label serves all four balloons: its tip is replaced, then a help event is sent directly,
    // with no wait for the tooltip delay. CurrentBalloon() is asked again after each event, so no
    // pointer is carried over from the previous balloon.
    for (const auto& t : tips) {
        target->setToolTip(t.tip);
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(350, 200));
        QApplication::sendEvent(target, &help);
        QWidget* balloon = CurrentBalloon();
        ASSERT_NE(balloon, nullptr);
        save(balloon, QLatin1String(t.name));
    }
    // If an ASSERT above ends the test early, this line is skipped, but the installation still
    // goes with its window.
    RemoveBubbleHook(&window);
}

TEST(Gallery, FileFolderAndColourDialogs) {
    InstallMessageBoxes();
    InstallFrenchLanguage(); // Qt's dialogs in French
    QTemporaryDir dir;
    // Builds the action for one dialog: give it a common size, save its picture while it is open,
    // then reject it so that the blocked call returns. The inner lambda keeps only the name
    // pointer, which is valid throughout because the names are string literals.
    auto shoot = [](const char* name) -> ModalDriver::Action {
        return [name](QWidget* w) {
            w->resize(760, 480);
            save(w, QLatin1String(name));
            static_cast<QDialog*>(w)->reject();
        };
    };
    {
        ModalDriver driver({shoot("dialog-open")});
        ShowOpenDialog(
            dir.path(), "jpg",
            QStringLiteral("Fichiers jpeg (*.jpg)|*.jpg|Fichiers gif (*.gif)|*.gif|Tous (*.*)|*.*"),
            QStringLiteral("Sélectionnez une image pour l'arrière-plan de votre page Web (facultatif)"),
            QString());
    }
    {
        ModalDriver driver({shoot("dialog-save")});
        // This caller text would ask before replacing a file, but the dialog is rejected, so no
        // question interrupts the picture.
        ShowSaveDialog(dir.path(), "vpz", QStringLiteral("Fichiers de zone (*.vpz)|*.vpz|Tous (*.*)|*.*"),
                       QStringLiteral("Vellumo 1 - Fichier de paramètres de zone"), QStringLiteral("zone"),
                       QStringLiteral(" [CT_Main_mnuExport_Click]"));
    }
    {
        // Written out instead of using shoot(), because the colour dialog is to keep its own size.
        ModalDriver driver({[](QWidget* w) {
            save(w, QStringLiteral("dialog-colour"));
            static_cast<QDialog*>(w)->reject();
        }});
        PickColor("FF0000");
    }
    {
        // The results of all four calls are ignored: only the pictures matter here, and the
        // dialogs' answers are checked in their own tests.
        ModalDriver driver({shoot("dialog-folder")});
        BrowseForFolder(QStringLiteral("Dans quel dossier voulez-vous créer votre page Web?"));
    }
}
