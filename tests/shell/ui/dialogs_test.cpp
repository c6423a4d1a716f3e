#include "modaldriver.h"

#include "shell/messages.h"
#include "shell/ui/dialogs.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::shell;
using vellumo::testing::ModalDriver;

namespace {

const QString kImages = QStringLiteral("Fichiers png (*.png)|*.png|Fichiers gif (*.gif)|*.gif");

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

ModalDriver::Action cancel() {
    return [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
}
ModalDriver::Action choose(const QString& name) {
    return [name](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(name);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its own accept()
    };
}

} // namespace

TEST(FileDialogsUi, OpenDialogPreselectsTheDefaultExtensionAndCancelGivesZero) {
    QTemporaryDir dir;
    touch(dir.filePath("a.gif"));
    const struct {
        const char* ext;
        const char* selected;
    } cases[] = {{"gif", "Fichiers gif (*.gif)"}, {"GIF", "Fichiers png (*.png)"}};
    for (const auto& c : cases) {
        QString selected, title, folder;
        ModalDriver driver({[&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            selected = dialog->selectedNameFilter();
            title = dialog->windowTitle();
            folder = dialog->directory().absolutePath();
            dialog->reject();
        }});
        EXPECT_EQ(
            ShowOpenDialog(dir.path(), c.ext, kImages, QStringLiteral("Sélectionnez une image"), "a.gif"),
            QStringLiteral("0"));
        EXPECT_EQ(selected, QString(c.selected)) << c.ext;
        EXPECT_EQ(title, QStringLiteral("Sélectionnez une image"));
        EXPECT_EQ(folder, dir.path());
    }
    ModalDriver driver({choose(dir.filePath("a.gif"))});
    EXPECT_EQ(ShowOpenDialog(dir.path(), "gif", kImages, "t", QString()), dir.filePath("a.gif"));
}

TEST(FileDialogsUi, SaveDialogAddsTheExtensionAndAsksBeforeReplacingAnExport) {
    QTemporaryDir dir;
    const QString filter = QStringLiteral("Fichiers de zone (*.vpz)|*.vpz|Tous (*.*)|*.*");
    const QString existing = dir.filePath("zone.vpz");
    touch(existing);
    ScriptedMessages script;
    ScopedMessageService use(&script);

    { // A new name: no question; the default extension is added.
        ModalDriver driver({choose("neuve")});
        EXPECT_EQ(ShowSaveDialog(dir.path(), "vpz", filter, "t", QString(), " [CT_Main_mnuExport_Click]"),
                  dir.filePath("neuve.vpz"));
        EXPECT_TRUE(script.messages.empty());
    }
    { // An existing export: "Non" goes back to the dialog, "Oui" replaces.
        script.answers = {AnswerNo, AnswerYes};
        ModalDriver driver({choose("zone.vpz"), choose("zone.vpz")});
        EXPECT_EQ(ShowSaveDialog(dir.path(), "vpz", filter, "t", "zone", " [CT_Main_mnuExport_Click]"),
                  existing);
        ASSERT_EQ(script.messages.size(), 2u);
        EXPECT_EQ(script.messages[0].prompt,
                  QStringLiteral("Le fichier \"zone.vpz\" existe déjà.\r\nSouhaitez-vous le remplacer ?"));
        EXPECT_EQ(script.messages[0].buttons, ButtonsYesNo);
        EXPECT_EQ(script.messages[0].icon, IconExclamation);
        EXPECT_TRUE(driver.done());
    }
    { // "Non", then cancel: "0".
        script.messages.clear();
        script.answers = {AnswerNo};
        ModalDriver driver({choose("zone.vpz"), cancel()});
        EXPECT_EQ(ShowSaveDialog(dir.path(), "vpz", filter, "t", "zone", " [CT_Main_mnuExportRTF_Click]"),
                  QStringLiteral("0"));
        EXPECT_EQ(script.messages.size(), 1u);
    }
    { // The project save keeps a dated copy of what it replaces: no question.
        script.messages.clear();
        ModalDriver driver({choose("zone.vpz")});
        EXPECT_EQ(ShowSaveDialog(dir.path(), "vpz", filter, "t", "", " [CT_Declarations_SaveProject]"),
                  existing);
        EXPECT_TRUE(script.messages.empty());
    }
    { // Cancelled with a proposed name: "0".
        ModalDriver driver({cancel()});
        EXPECT_EQ(ShowSaveDialog(dir.path(), "vpz", filter, "t", "zone", ""), QStringLiteral("0"));
    }
}

TEST(ColourDialogs, PickColorGivesTheChoiceOrTheStartColour) {
    QColor shown;
    {
        ModalDriver driver({[&](QWidget* w) {
            shown = qobject_cast<QColorDialog*>(w)->currentColor();
            static_cast<QDialog*>(w)->reject();
        }});
        EXPECT_EQ(PickColor("ff0000"), QStringLiteral("FF0000"));
        EXPECT_EQ(shown, QColor(255, 0, 0));
    }
    {
        ModalDriver driver({[](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
            dialog->accept();
        }});
        EXPECT_EQ(PickColor("000000"), QStringLiteral("123456"));
    }
    {
        ModalDriver driver({cancel()});
        EXPECT_EQ(ChooseColor(std::nullopt), std::nullopt);
    }
}

TEST(FolderDialog, CancelGivesEmptyText) {
    QString title;
    ModalDriver driver({[&](QWidget* w) {
        title = w->windowTitle();
        static_cast<QDialog*>(w)->reject();
    }});
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Dans quel dossier voulez-vous créer votre page Web?")),
              QString());
    EXPECT_EQ(title, QStringLiteral("Dans quel dossier voulez-vous créer votre page Web?"));
}
