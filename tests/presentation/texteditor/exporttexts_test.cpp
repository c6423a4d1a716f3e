/*
 * Checks the export of a project's texts as RTF, from the bytes built in memory to the menu
 * command that writes them to a chosen file. The content test reads the bytes back into a
 * QTextDocument and compares a description of its paragraphs, so it doesn't depend on the exact
 * RTF markup. The command test then only has to compare the written file with what AllTextsRtf
 * returns for the same project. Both start from the same small project, so a change to it also
 * changes the expected description.
 */
#include "presentation/project/textsrtf.h"
#include "presentation/texteditor/ui/exporttexts.h"

#include "modaldriver.h"
#include "platform/rtf.h"
#include "rtfdescribe.h"
#include "shell/messages.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace vellumo::presentation;
namespace rtf = vellumo::platform;

namespace {

// The body can use \f0 for Times New Roman and \cf1 for the green. The lone semicolon opening the
// colour table makes entry 0 the default colour, so \cf0 ends the green.
QString rtfText(const char* body) {
    return QStringLiteral(
               R"({\rtf1\ansi\deff0{\fonttbl{\f0 Times New Roman;}}{\colortbl ;\red0\green128\blue0;})") +
           QString::fromLatin1(body) + u'}';
}

void fill(PresentationProject& project) {
    project.Points.append({QStringLiteral("Entrée"), QStringLiteral("1"), QStringLiteral("2"),
                           rtfText(R"(\pard\f0\fs24 Porte \cf1 verte\cf0\par)")});
    // A point without text: its title must still come out, with no paragraph after it.
    project.Points.append({QStringLiteral("Tour"), QStringLiteral("3"), QStringLiteral("4"), QString()});
    project.Zones.append({QStringLiteral("Jardin"),
                          QStringLiteral("0,0,5,5,0,0"),
                          {},
                          rtfText(R"(\pard\qc\f0\fs24\i Roses\i0\par)"),
                          {}});
}

} // namespace

TEST(TextsRtf, PointsThenZonesEachTitleInBoldArial10) {
    PresentationProject project;
    fill(project);
    // A known clipboard content shows whether building the RTF disturbs what the user had copied.
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    const QByteArray bytes = CT_Declarations::AllTextsRtf(project);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));

    QTextDocument read;
    ASSERT_TRUE(rtf::ReadRtf(bytes, &read));
    // RTF sizes are in half-points, so \fs24 reads back as 12.
    EXPECT_EQ(vellumo::testing::describe(read),
              QStringLiteral("L {Arial 10 b #000000}Entrée\n"
                             "L {Times New Roman 12}Porte {Times New Roman 12 #008000}verte\n"
                             "L {Arial 10 b #000000}Tour\n"
                             "L {Arial 10 b #000000}Jardin\n"
                             "C {Times New Roman 12 i}Roses"));

    // An empty presentation still gives an RTF document, with no text.
    PresentationProject empty;
    QTextDocument none;
    ASSERT_TRUE(rtf::ReadRtf(CT_Declarations::AllTextsRtf(empty), &none));
    EXPECT_TRUE(none.toPlainText().isEmpty());
}

TEST(TextsRtf, ProposedNameAndWriteFailure) {
    // Only the last extension goes: the dot in the folder site.v2 stays.
    const struct {
        const char* page;
        const char* name;
    } cases[] = {{R"(C:\Demo\page.htm)", R"(C:\Demo\page)"},
                 {"/home/ana/site.v2/index.html", "/home/ana/site.v2/index"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CT_Declarations::TextsRtfProposedName(QString::fromUtf8(c.page)),
                  QString::fromUtf8(c.name));

    QTemporaryDir dir;
    const auto failed = CT_Declarations::WriteRtfFile(dir.path(), "{\\rtf1 x}"); // a folder, not a file
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("Le fichier")))
        << failed.error.toStdString();
}

TEST(TextsRtf, TheCommandWritesTheFileThenOffersToOpenIt) {
    QTemporaryDir dir;
    PresentationProject project;
    fill(project);
    project.PageWeb = dir.filePath(QStringLiteral("page.htm"));
    const QString path = dir.filePath(QStringLiteral("textes.rtf"));
    QString proposed;
    // Set up before the command, whose modal dialog holds up the test until this action accepts
    // it.
    vellumo::testing::ModalDriver driver({[&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Read before selectFile replaces the proposed name.
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    }});
    vellumo::shell::ScriptedMessages messages;
    // Declining keeps the test from starting an outside program.
    messages.answers = {vellumo::shell::AnswerNo};
    vellumo::shell::ScopedMessageService scoped(&messages);
    EXPECT_TRUE(mnuExportRTF_Click(nullptr, project));
    EXPECT_EQ(proposed, QStringLiteral("page.rtf")); // the dialog adds the default extension
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(
        messages.messages[0].prompt,
        QStringLiteral(
            "Le fichier textes.rtf a été enregistré.\rVoulez-vous l'ouvrir avec le programme associé ?"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), CT_Declarations::AllTextsRtf(project));
}
