/*
 * Puts picture files into a project's texts and checks each trace this leaves: the file in the img
 * folder, the tag, the project's picture list, the remembered folder and extension, and the
 * messages. InsertTextPicture does the file work and returns the name, the tag or the reason for a
 * failure; CT_ImgComment puts the tag in place of the selection. The tests use two temporary
 * folders, one as the project's working folder and one as the place the author picks from. The img
 * folder has to exist as a real folder before a picture can go in.
 */
#include "presentation/texteditor/textfiles.h"
#include "presentation/texteditor/ui/CT_ImgComment.h"

#include "platform/ui/richtextbox.h"
#include "presentation/pagegen/rtf2html.h"
#include "shell/encoderlibrary.h"
#include "shell/heldfolder.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/settingsfile.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

using namespace vellumo::presentation;
using vellumo::shell::ScopedMessageService;
using vellumo::shell::ScriptedMessages;

namespace {

// An unreadable file gives an empty array, so two missing files would compare as equal. The tests
// that compare bytes also check by other means that the files were written.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture of the given size written by Qt's own writer.
QString picture(const QString& folder, const QString& name, QSize size, const char* format) {
    // A new QImage has undefined pixels, so it is filled before it is written.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    const QString path = folder + u'/' + name;
    QImageWriter writer(path, format);
    EXPECT_TRUE(writer.write(image)) << name.toStdString();
    return path;
}

// Gives each test a working folder with an empty img folder, a separate folder of source pictures
// and a scripted message service.
class TextPictures : public ::testing::Test {
protected:
    // Runs once before the tests of this suite, since some of them convert JPEG pictures and so
    // rely on the encoder library.
    static void SetUpTestSuite() {
        vellumo::shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR));
    }

    void SetUp() override {
        project.FileGate.beginNew(); // a project made here
        // Made here because an insertion does not create it: without an img folder the insertion
        // fails, as a test below shows.
        ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("img")));
        project.strFolderName = work.path();
    }
    QString img(const QString& name) const { return work.path() + QStringLiteral("/img/") + name; }

    QTemporaryDir work, sources;
    PresentationProject project;
    ScriptedMessages messages;
    // Declared after messages, whose address it holds. Members are destroyed in reverse order, so
    // the service is gone before the object it points to.
    ScopedMessageService scoped{&messages};
};

} // namespace

// A PNG is copied and a JPEG is converted to PNG, in both cases under a lower-case name with
// spaces turned into underscores. The cap applies to the width written in the tag, not to the
// picture file.
TEST_F(TextPictures, CopiesOrConvertsUnderTheSafeNameAndCapsTheWidth) {
    const struct {
        QString file;
        QSize size;
        const char* format;
        QString name;
        // The width in the tag. The picture of 640 by 100 is stored at full size but shown at 180;
        // the one 120 wide is below the cap and keeps its width.
        int width;
    } cases[] = {
        {QStringLiteral("Ma Photo.PNG"), {50, 30}, "png", QStringLiteral("ma_photo.png"), 50},
        {QStringLiteral("Grande.jpg"), {640, 100}, "jpeg", QStringLiteral("grande.png"), 180},
        {QStringLiteral("petite.jpg"), {120, 40}, "jpeg", QStringLiteral("petite.png"), 120},
    };
    QStringList rows;
    for (const auto& c : cases) {
        const QString source = picture(sources.path(), c.file, c.size, c.format);
        const TextPictureResult result = InsertTextPicture(project, source);
        ASSERT_TRUE(result.inserted) << c.file.toStdString();
        EXPECT_EQ(result.fileName, c.name);
        EXPECT_EQ(result.tag,
                  QStringLiteral("<img border=0 src=img/%1 width=%2 />").arg(c.name).arg(c.width));
        QImageReader written(img(c.name));
        EXPECT_EQ(written.format(), "png");
        // Still the size of the source, even where the tag gives a smaller width.
        EXPECT_EQ(written.size(), c.size);
        // A PNG source must arrive byte for byte, which a decode and a new write would not ensure.
        if (QString(c.format) == QLatin1String("png")) {
            EXPECT_EQ(bytesOf(img(c.name)), bytesOf(source));
        }
        rows << c.name;
    }
    EXPECT_EQ(project.ListImg, rows);
    EXPECT_EQ(project.ImgPath, sources.path());
    // The folder and extension of the last picture, a .jpg, are remembered in the project and in
    // the settings file, and serve as the starting point for the next choice.
    EXPECT_EQ(project.ImgFilter, QStringLiteral("jpg"));
    EXPECT_EQ(vellumo::shell::ReadIni(QStringLiteral("Module1"), QStringLiteral("ImgPath")), sources.path());
    EXPECT_EQ(vellumo::shell::ReadIni(QStringLiteral("Module1"), QStringLiteral("ImgFilter")),
              QStringLiteral("jpg"));
    EXPECT_EQ(TextPictureStartFolder(project), sources.path());
    EXPECT_EQ(TextPictureDefaultExtension(project), QStringLiteral("jpg"));
    EXPECT_TRUE(messages.messages.empty());
}

// A name already taken by another picture leads to a numbered name, and a failed insertion leaves
// neither a file nor a list entry behind.
TEST_F(TextPictures, NeverReplacesAnotherFileAndAddsNothingOnFailure) {
    // Another picture already holds the safe name (the reference picture).
    const QString other =
        picture(work.path() + QStringLiteral("/img"), QStringLiteral("plan.png"), {10, 10}, "png");
    const QByteArray otherBytes = bytesOf(other);
    const QString source = picture(sources.path(), QStringLiteral("Plan.jpg"), {30, 20}, "jpeg");
    // The first pass finds plan.png taken by other content and writes plan_2.png. The second finds
    // the same picture under plan_2.png and uses it again, so there is no plan_3.png.
    for (int k = 0; k < 2; ++k) {
        const TextPictureResult result = InsertTextPicture(project, source);
        ASSERT_TRUE(result.inserted);
        EXPECT_EQ(result.fileName, QStringLiteral("plan_2.png")) << "the same picture again reuses its file";
    }
    EXPECT_EQ(bytesOf(other), otherBytes);
    // The file is shared, but the list gains an entry for each insertion.
    EXPECT_EQ(project.ListImg, QStringList({QStringLiteral("plan_2.png"), QStringLiteral("plan_2.png")}));

    // An unreadable picture, then a working folder without its img folder.
    QFile broken(sources.path() + QStringLiteral("/abime.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // Listed after the two good insertions, so any file left by the failures below would show up
    // as a difference.
    const QStringList before = QDir(work.path() + QStringLiteral("/img")).entryList(QDir::Files);
    EXPECT_FALSE(InsertTextPicture(project, broken.fileName()).inserted);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].prompt.contains(QLatin1String("invalide ou corrompu")));
    // The source is the picture that went in twice above, so the failure can come only from the
    // missing folder.
    project.strFolderName = sources.path() + QStringLiteral("/nowhere");
    const TextPictureResult failed = InsertTextPicture(project, source);
    EXPECT_FALSE(failed.inserted);
    EXPECT_FALSE(failed.message.isEmpty());
    EXPECT_EQ(project.ListImg.size(), 2);
    EXPECT_EQ(QDir(work.path() + QStringLiteral("/img")).entryList(QDir::Files), before);
}

// The tag replaces the selected text, becomes a picture on the page, and the editor is saved as an
// image with a richly formatted text in it.
TEST_F(TextPictures, TheEditorTypesTheTagAtTheCaretAndShowsFormattedText) {
    // Mixes a centred title, two fonts, a superscript, colours and bullets. "XXX" marks the place
    // the tag will take.
    const QString text = QStringLiteral(
        R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman Times New Roman;}})"
        R"({\colortbl ;\red200\green0\blue0;\red0\green90\blue160;})"
        R"(\pard\qc\f0\fs32\b Le ch\'e2teau\b0\par)"
        R"(\pard\f1\fs22 Construit au \i XII\super e\nosupersub\i0  si\'e8cle, \cf1\ul restaur\'e9\ulnone\cf0  en 1870.\par)"
        R"({\pntext\f0 \'b7\tab}{\*\pn\pnlvlblt\pnf0\pnindent0{\pntxtb\'b7}}\fi-200\li200\cf2 Donjon XXX\par)"
        R"({\pntext\f0 \'b7\tab}\cf2 Chapelle\cf0\par})");
    CT_ImgComment editor(project, QStringLiteral("Château"), text);
    vellumo::platform::RichTextBox* box = editor.textBox();
    // Searched in the box's own plain text, because the bullets and accents make a position
    // counted in the RTF useless.
    const int at = box->toPlainText().indexOf(QLatin1String("XXX"));
    box->setSelStart(at);
    box->setSelLength(3);
    const QString source = picture(sources.path(), QStringLiteral("Donjon.jpg"), {400, 300}, "jpeg");
    ASSERT_TRUE(editor.insertPicture(source));
    EXPECT_TRUE(
        box->toPlainText().contains(QLatin1String("Donjon <img border=0 src=img/donjon.png width=180 />")));
    EXPECT_FALSE(box->toPlainText().contains(QLatin1String("XXX")));
    EXPECT_EQ(project.ListImg, QStringList{QStringLiteral("donjon.png")});
    // The page shows the tag as the picture.
    RtfToHtmlConverter page;
    // The converter must let the tag through as markup. If it escaped the angle brackets, the page
    // would show the tag's text instead of the picture.
    EXPECT_TRUE(page.RtfToHtml(box->TextRTF(), {})
                    .contains(QLatin1String("Donjon <img border=0 src=img/donjon.png width=180 />")));

    editor.resize(720, 360);
    editor.show();
    box->setSelStart(0);
    box->setSelLength(3);
    // The image goes to the tests' output folder, not a temporary one, so it can be looked at
    // after the run.
    const QString shot =
        vellumo::testing::outputDir(QStringLiteral("editor")) + QStringLiteral("/text-editor.png");
    ASSERT_TRUE(editor.grab().save(shot));
    EXPECT_EQ(QImageReader(shot).size(), editor.size());
}

// A received project's img folder may be a link to a folder elsewhere: a
// picture put into a text, PNG copied or another type converted, is never
// written through it, and the author is told why.
TEST_F(TextPictures, NeverWritesThroughALinkedImgFolder) {
    const QString elsewhere = sources.path() + QStringLiteral("/ailleurs");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The real folder made by SetUp has to go first, since QFile::link does not replace an
    // existing entry.
    ASSERT_TRUE(QDir(work.path() + QStringLiteral("/img")).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, work.path() + QStringLiteral("/img")));
    // Built by the same function the shell offers for this refusal, so the check follows its
    // wording.
    const QString problem = vellumo::shell::NotARealFolderText(work.path() + QStringLiteral("/img"));
    // One file for each route into the folder: the PNG would be copied, the JPEG converted.
    for (const auto& [file, format] :
         {std::pair{QStringLiteral("plan.png"), "png"}, std::pair{QStringLiteral("photo.jpg"), "jpeg"}}) {
        const QString source = picture(sources.path(), file, {30, 20}, format);
        const TextPictureResult result = InsertTextPicture(project, source);
        EXPECT_FALSE(result.inserted) << file.toStdString();
        EXPECT_TRUE(result.message.contains(problem)) << result.message.toStdString();
    }
    // Hidden and system entries are listed too, so that even a temporary file left in the linked
    // folder would fail the test.
    EXPECT_EQ(
        QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        QStringList());
    EXPECT_TRUE(project.ListImg.isEmpty());
}

// A picture whose name the project file cannot hold is renamed as every
// other copy is, and the author is told the same way.
TEST_F(TextPictures, ARenamedPictureIsTold) {
    // "Żółw.png" loses its accents and capital and becomes "zolw.png". The author is told of this,
    // unlike the change from "Ma Photo.PNG" to "ma_photo.png" in the first test, which raised no
    // message.
    const QString source = picture(sources.path(), QString::fromUtf8("Żółw.png"), {20, 10}, "png");
    const TextPictureResult result = InsertTextPicture(project, source);
    ASSERT_TRUE(result.inserted);
    EXPECT_EQ(result.fileName, QStringLiteral("zolw.png"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt,
              QString::fromUtf8("Le nom du fichier\r\nŻółw.png\r\nne peut pas être enregistré tel quel dans "
                                "le projet.\r\nLe fichier est copié sous le nom\r\nzolw.png"));
}
