/*
 * Opens the file, folder and colour dialogs for real and answers them from code. The calls under
 * test return only once their dialog is closed, so each test first builds a ModalDriver with the
 * actions for the dialogs to come. An action receives the open dialog, notes what it shows in
 * captured variables or makes a choice, and closes it; most results are checked after the call has
 * returned. The save test also puts scripted answers in place of the message boxes, because
 * replacing a file may raise a question.
 */
#include "modaldriver.h"

#include "shell/frenchlanguage.h"
#include "shell/messages.h"
#include "shell/ui/dialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace vellumo::shell;
using vellumo::testing::ModalDriver;

namespace {

// Labels and patterns alternate, separated by "|". The dialog's own filters carry the label only,
// such as "Fichiers gif (*.gif)".
const QString kImages = QStringLiteral("Fichiers png (*.png)|*.png|Fichiers gif (*.gif)|*.gif");

// A failed ASSERT returns from this helper only; the calling test carries on. The file is flushed
// and closed when f goes out of scope.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

ModalDriver::Action cancel() {
    return [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
}
// The name is captured by value because the action runs long after this function has returned. It
// may be a full path or a bare name, which the dialog takes relative to its folder. accept() is
// virtual, so the call through QDialog still runs the file dialog's own handling.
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
    // The extension is matched with its case: "gif" selects the second filter, while "GIF" matches
    // none and leaves the first one, png, selected.
    for (const auto& c : cases) {
        QString selected, title, folder;
        // Capturing by reference works because the action runs inside the ShowOpenDialog call
        // below, while these variables are alive.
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
    // Declared after script, so it is destroyed first and the service never outlives the answers
    // it reads.
    ScopedMessageService use(&script);

    { // A new name: no question; the default extension is added.
        ModalDriver driver({choose("neuve")});
        EXPECT_EQ(ShowSaveDialog(dir.path(), "vpz", filter, "t", QString(), " [CT_Main_mnuExport_Click]"),
                  dir.filePath("neuve.vpz"));
        EXPECT_TRUE(script.messages.empty());
    }
    { // An existing export: "Non" goes back to the dialog, "Oui" replaces.
        // One answer for each question and one action for each opening: "Non" uses up the first
        // choose() and reopens the dialog, "Oui" ends the second. Two messages and a finished
        // driver prove both rounds took place.
        script.answers = {AnswerNo, AnswerYes};
        ModalDriver driver({choose("zone.vpz"), choose("zone.vpz")});
        EXPECT_EQ(ShowSaveDialog(dir.path(), "vpz", filter, "t", "zone", " [CT_Main_mnuExport_Click]"),
                  existing);
        ASSERT_EQ(script.messages.size(), 2u);
        EXPECT_EQ(
            script.messages[0].prompt,
            QStringLiteral("Le fichier \"zone.vpz\" existe déjà.\r\nSouhaitez-vous le remplacer\u00A0?"));
        EXPECT_EQ(script.messages[0].buttons, ButtonsYesNo);
        EXPECT_EQ(script.messages[0].icon, IconExclamation);
        EXPECT_TRUE(driver.done());
    }
    { // "Non", then cancel: "0".
        // The script is shared by all the blocks, so the old messages must go before they are
        // counted again.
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
        // The last argument decides whether the question is asked: with the same existing file,
        // the two export callers above ask and this one does not.
        EXPECT_EQ(ShowSaveDialog(dir.path(), "vpz", filter, "t", "", " [CT_Declarations_SaveProject]"),
                  existing);
        EXPECT_TRUE(script.messages.empty());
    }
    { // Cancelled with a proposed name: "0".
        ModalDriver driver({cancel()});
        // The proposed name must not leak into the result of a cancelled dialog.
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
        // Cancelling gives the start colour back, but rewritten in capitals: "ff0000" comes out as
        // "FF0000". Callers therefore can't compare the texts to detect a cancel.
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
        // Unlike PickColor, this call can report a cancel, as an empty optional.
        EXPECT_EQ(ChooseColor(std::nullopt), std::nullopt);
    }
}

TEST(FolderDialog, CancelGivesEmptyText) {
    QString title;
    ModalDriver driver({[&](QWidget* w) {
        title = w->windowTitle();
        static_cast<QDialog*>(w)->reject();
    }});
    // A cancel gives an empty text here, where the file dialogs give "0".
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Dans quel dossier voulez-vous créer votre page Web?")),
              QString());
    EXPECT_EQ(title, QStringLiteral("Dans quel dossier voulez-vous créer votre page Web?"));
}

// The program speaks French whatever the machine's language (ctest runs
// this test also under LANG=C and en_US): the file list's types, sizes,
// dates and headings, each heading and each text whole in its column.
TEST(FileDialogsUi, TheFileListSpeaksFrenchWhateverTheMachine) {
    InstallFrenchLanguage();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("photos"));
    QFile jpeg(dir.filePath("vue.jpg"));
    ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
    // 1,500,000 bytes in all; divided by 1,048,576 that is 1.4305, shown as "1,43 Mo" below.
    jpeg.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(1'500'000 - 4, '\0'));
    jpeg.close();
    QFile unknown(dir.filePath("notes"));
    ASSERT_TRUE(unknown.open(QIODevice::WriteOnly));
    QByteArray noise(5000, '\0');
    // The values run from 3 to 253 (16, then 183 for the first two), so the file holds no zero
    // byte. With no extension in the name either, its type is expected to be "inconnu".
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 167 + 13) % 251 + 3);
    unknown.write(noise);
    unknown.close();
    QFile project(dir.filePath("Visite.vpb"));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    // 1,034,423 bytes are about 1010 Ko, yet below one full Mo. The expected "0,99 Mo" (0.9865
    // rounded) pins down that sizes change unit before 1024 Ko.
    project.write(QByteArray(1'034'423, 'v'));
    project.close();

    QMap<QString, QStringList> rows;
    QStringList headings;
    QList<int> cut;
    ModalDriver driver({[&](QWidget* w) {
        auto* list = w->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        const QAbstractItemModel* model = list->model();
        // The folder is read on a thread of the model's own.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // Ready means that the four entries made above are listed and each has its type text.
            // The root index is fetched anew on every try, since the model changes while it loads.
            const QModelIndex root = list->rootIndex();
            if (model->rowCount(root) != 4) return false;
            for (int row = 0; row < 4; ++row)
                if (model->index(row, 2, root).data().toString().isEmpty()) return false;
            return true;
        }));
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            QStringList texts;
            for (int column = 1; column < 4; ++column)
                texts << model->index(row, column, root).data().toString();
            rows[model->index(row, 0, root).data().toString()] = texts;
        }
        QHeaderView* header = list->header();
        // A column is cut when it is narrower than its heading or than one
        // of its texts.
        const auto cutColumns = [&] {
            // The name column is held to its heading only; the other three must also fit their
            // texts. The cast is needed because QTreeView makes sizeHintForColumn() protected,
            // while its base class has it public.
            QList<int> columns;
            for (int column = 0; column < 4; ++column)
                if (header->sectionSize(column) <
                    std::max(header->sectionSizeHint(column),
                             column > 0 ? static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column)
                                        : 0))
                    columns << column;
            return columns;
        };
        // The columns follow the texts of the folder once it is read.
        static_cast<void>(QTest::qWaitFor([&] { return cutColumns().isEmpty(); }));
        // The wait's result is dropped on purpose: the columns still cut are kept here and
        // compared after the dialog closes, so a failure names them.
        cut = cutColumns();
        EXPECT_TRUE(QTest::qWaitFor([&] { return header->length() <= list->viewport()->width(); }))
            << "the last columns are off the list";
        for (int column = 0; column < 4; ++column)
            headings << model->headerData(column, Qt::Horizontal).toString();
        static_cast<QDialog*>(w)->reject();
    }});
    ShowOpenDialog(dir.path(), "jpg", QStringLiteral("Tous (*.*)|*.*"), QStringLiteral("Image"), QString());
    EXPECT_EQ(headings, QStringList({"Nom", "Taille", "Type", "Dernière modification"}));
    EXPECT_EQ(cut, QList<int>());
    // Must stop the test on a mismatch, as rows[...] on a missing name would quietly insert an
    // empty entry.
    ASSERT_EQ(rows.size(), 4);
    // mid(0, 2) keeps size and type; the date depends on the moment of the run, so only its form
    // is checked further down. A folder has no size.
    EXPECT_EQ(rows["photos"].mid(0, 2), QStringList({"", "Dossier"}));
    EXPECT_EQ(rows["vue.jpg"].mid(0, 2), QStringList({"1,43\u00A0Mo", "image JPEG"}));
    EXPECT_EQ(rows["notes"].mid(0, 2), QStringList({"4,88\u00A0ko", "inconnu"}));
    EXPECT_EQ(rows["Visite.vpb"].mid(0, 2), QStringList({"0,99\u00A0Mo", "projet Vellumo Présentation"}));
    static const QRegularExpression frenchDate(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"));
    for (const QString& name : rows.keys())
        EXPECT_TRUE(frenchDate.match(rows[name][2]).hasMatch()) << qPrintable(name + ": " + rows[name][2]);
}

// A window that asks for a file gets the dialog over itself, also when no
// window of the program is the active one (a window manager places a dialog
// without an owner in the screen's corner).
TEST(FileDialogsUi, TheOpenDialogOpensOverTheWindowThatAsks) {
    QWidget window;
    window.setGeometry(300, 200, 600, 400);
    window.show();
    // Without an active window, the owner can only come from the window passed to the call.
    QApplication::setActiveWindow(nullptr);
    QWidget* owner = nullptr;
    QRect place;
    ModalDriver driver({[&](QWidget* w) {
        owner = w->parentWidget();
        place = w->geometry();
        static_cast<QDialog*>(w)->reject();
    }});
    ShowOpenDialogOver(&window, QDir::tempPath(), "htm", QStringLiteral("Tous (*.*)|*.*"),
                       QStringLiteral("Sélectionnez un fichier d'aide ou un document de référence..."),
                       QString());
    // Shows that the dialog really opened; otherwise owner and place would just hold their
    // starting values.
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(owner, &window);
    // Only the centre has to lie within the window, x 300 to 899 and y 200 to 599, so a dialog
    // larger than its owner passes too.
    EXPECT_TRUE(window.geometry().contains(place.center()))
        << place.x() << "," << place.y() << " against the window at 300,200";
}
