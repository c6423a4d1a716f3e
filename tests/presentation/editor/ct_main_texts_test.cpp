// The presentation window's text commands: the text editor it opens on a
// zone or point text and "Exporter les textes en RTF".

#include "editorfixture.h"

#include "platform/ui/richtextbox.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/project/textsrtf.h"
#include "presentation/texteditor/ui/CT_ImgComment.h"
#include "shell/appstate.h"
#include "shell/messages.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::presentation;

namespace {

// Runs action on the next modal window the call opens.
void onNextModal(std::function<void(QWidget*)> action) {
    // The zero timer fires once an event loop runs, and the modal window's own loop is what runs
    // it. So this has to be called just before the blocking call that opens the window.
    QTimer::singleShot(0, qApp, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        // With no modal window up, action is skipped in silence; the caller's checks on the result
        // have to show that.
        if (modal) action(modal);
    });
}

} // namespace

// Both halves arm onNextModal first, then make the blocking call, then check what it left: the
// returned RTF, and the exported file.
TEST(CT_MainTexts, OpensTheTextEditorAndExportsAllTexts) {
    shell::appState() = shell::AppState{};
    QTemporaryDir dir;
    PresentationProject project;
    vellumo::testing::MakeFixtureProject(project, dir.filePath("visite"), 320, 240, 1, 2);
    shell::ScriptedMessages messages;
    // Serves the one message of the test, shown after the export.
    messages.answers = {shell::AnswerNo};
    shell::ScopedMessageService scope(&messages);
    CT_Main window(project);
    // The window lives on the stack, so Qt must not delete it when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);

    ASSERT_TRUE(window.editor().textEditor());
    onNextModal([](QWidget* w) {
        auto* editor = qobject_cast<CT_ImgComment*>(w);
        ASSERT_NE(editor, nullptr);
        editor->textBox()->insertPlainText(QStringLiteral("Fontaine"));
        editor->cmdValid_Click();
    });
    const std::optional<QString> text = window.editor().textEditor()(QStringLiteral("Zone 1"), QString());
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->startsWith(QLatin1String("{\\rtf1")));
    EXPECT_TRUE(text->contains(QLatin1String("Fontaine")));

    const QString path = dir.filePath(QStringLiteral("textes.rtf"));
    onNextModal([path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    window.editor().run(EditorCommand::ExportRtf);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte: the export adds nothing to what AllTextsRtf returns.
    EXPECT_EQ(file.readAll(), CT_Declarations::AllTextsRtf(project));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(
        messages.messages[0].prompt.startsWith(QStringLiteral("Le fichier textes.rtf a été enregistré.")));
}
