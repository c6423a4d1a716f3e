/*
 * Checks how a picture chosen by the author is brought into a project: transparency becomes a
 * black key, a size within bounds is computed, and the reduced picture is written to the project's
 * img folder. AlphaToColorKey changes the picture in place and runs before ShrinkPicture, so that
 * scaling works on pixels already keyed. ShrinkPicture decides by the size of the opened file,
 * scales the picture handed in, and reports through the message service, which is scripted here so
 * the texts can be compared.
 */
#include "exercise/project/pictureimport.h"
#include "exercisesamples.h"

#include "shell/encoderlibrary.h"
#include "shell/messages.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vellumo::exercise;
using namespace vellumo::exercise::samples;
namespace shell = vellumo::shell;

namespace {

// A picture file of the given size for the measurement (its content does
// not matter: the picture reduced is the one handed in).
QString sizedFile(const QString& path, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.save(path);
    return path;
}

// The file at path, opened as a chooser hands it over.
std::unique_ptr<QFile> Opened(const QString& path) {
    // The check inside does not end the test: the file is returned even if it could not be opened,
    // and the failure is recorded with its path.
    auto file = std::make_unique<QFile>(path);
    EXPECT_TRUE(file->open(QIODevice::ReadOnly)) << path.toStdString();
    return file;
}

class PictureImport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service{&messages};

    // Runs once before the first test of the group, not before each; the folder is fixed when the
    // tests are built.
    static void SetUpTestSuite() { shell::InitializeEncoderLibrary(QStringLiteral(VELLUMO_BIN_DIR)); }

    void project(ExerciseProject& p) {
        fillSmallExercise(p, dir.filePath("work"));
        p.PageWidth = 700;
        QDir().mkpath(dir.filePath("work/img"));
    }
};

} // namespace

TEST_F(PictureImport, AlphaBecomesTheBlackKey) {
    // blue, green, red, alpha in; blue, green, red, alpha out.
    struct Case {
        // The limit lies between alpha 9 and 10: below it all four bytes become 0, from it on the
        // pixel is kept. Visible black gets red 1, {0, 0, 0, 255} giving {0, 0, 1, 255}, so that
        // it cannot be taken for the key.
        int in[4], out[4];
    } cases[] = {
        {{50, 60, 70, 0}, {0, 0, 0, 0}},
        {{50, 60, 70, 9}, {0, 0, 0, 0}},
        {{0, 0, 0, 5}, {0, 0, 0, 0}},
        {{50, 60, 70, 10}, {50, 60, 70, 10}},
        {{0, 0, 0, 255}, {0, 0, 1, 255}},
        {{0, 0, 0, 128}, {0, 0, 1, 128}},
        {{255, 255, 255, 255}, {255, 255, 255, 255}},
        {{0, 0, 1, 255}, {0, 0, 1, 255}},
    };
    const int n = static_cast<int>(std::size(cases));
    QImage picture(n, 1, QImage::Format_ARGB32);
    for (int i = 0; i < n; ++i) {
        uchar* bytes = picture.scanLine(0) + 4 * i; // memory order B, G, R, A
        for (int k = 0; k < 4; ++k)
            bytes[k] = static_cast<uchar>(cases[i].in[k]);
    }
    // The two images share their pixels until one is written to; Qt then separates them, so
    // original keeps the values from before the call.
    const QImage original = picture;

    for (const char* other : {"jpg", "gif", "bmp"}) {
        // For other formats the picture must stay as it is and no progress may be reported.
        QImage same = original;
        int calls = 0;
        DD_Declarations::AlphaToColorKey(same, other, [&](int) { ++calls; });
        EXPECT_EQ(same, original) << other;
        EXPECT_EQ(calls, 0) << other;
    }

    QList<int> shown;
    // The capitals matter: the extension is recognised in either letter case, as the last test
    // passes "png".
    DD_Declarations::AlphaToColorKey(picture, "PNG", [&](int percent) { shown << percent; });
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), 0);
    EXPECT_EQ(shown.last(), 100);
    for (int i = 0; i < n; ++i) {
        const QRgb px = picture.pixel(i, 0);
        const int got[4] = {qBlue(px), qGreen(px), qRed(px), qAlpha(px)};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(got[k], cases[i].out[k]) << "case " << i << " byte " << k;
    }
}

TEST_F(PictureImport, ShrunkSizes) {
    struct Case {
        QSize original;
        // A bound of 0 means the page width, 700 here, or a height of 1000. So 500 x 1500 is cut
        // to height 1000 and width 500 * 1000 / 1500 = 333, and 200 x 201 becomes 199 x 200.
        // Smaller pictures are not enlarged, and an empty size comes back unchanged.
        int maxWidth, maxHeight;
        QSize expected;
    } cases[] = {
        {{300, 150}, 200, 200, {200, 100}}, {{150, 400}, 200, 200, {75, 200}},
        {{150, 150}, 200, 200, {150, 150}}, {{1400, 900}, 0, 0, {700, 450}},
        {{500, 1500}, 0, 0, {333, 1000}},   {{700, 1000}, 0, 0, {700, 1000}},
        {{200, 201}, 200, 200, {199, 200}}, {{0, 0}, 200, 200, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShrunkSize(c.original, c.maxWidth, c.maxHeight, 700), c.expected)
            << c.original.width() << "x" << c.original.height();
}

TEST_F(PictureImport, ReducedPictureWrittenOnceAsALowerCasePng) {
    ExerciseProject p;
    project(p);
    const QString source = sizedFile(dir.filePath("Photo.JPG"), {300, 150});
    QImage picture(300, 150, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 100, 50, 255));

    // The file from Opened is a temporary that lives until the end of this statement, long enough
    // for the call to read it.
    const ShrinkResult result = ShrinkPicture(p, picture, *Opened(source), source, 200, 200);
    EXPECT_TRUE(result.reduced);
    EXPECT_EQ(result.importedName, "photo.png");
    EXPECT_EQ(result.path, dir.filePath("work/img/photo.png"));
    QImageReader reader(dir.filePath("work/img/photo.png"));
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(200, 100));
    // Exactly one file may be left, so no intermediate copy or second spelling of the name
    // remains.
    EXPECT_EQ(QDir(dir.filePath("work/img")).entryList(QDir::Files), QStringList{"photo.png"});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].prompt, "L'image sélectionnée est trop grande.\r\n"
                                           "( largeur : 300 x hauteur : 150 )\r\n"
                                           "Elle a été redimensionnée.");

    // Within the bounds: nothing written, nothing said.
    messages.messages.clear();
    const QString small = sizedFile(dir.filePath("Small.png"), {150, 150});
    // The picture handed in is still 300 x 150. Nothing is reduced because the opened file
    // measures 150 x 150, which shows that the file decides. The path returned is then the source
    // itself.
    const ShrinkResult kept = ShrinkPicture(p, picture, *Opened(small), small, 200, 200);
    EXPECT_FALSE(kept.reduced);
    EXPECT_EQ(kept.path, small);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(QFile::exists(dir.filePath("work/img/small.png")));

    // Writes that fail are told after the size message.
    QDir(dir.filePath("work/img")).removeRecursively();
    ASSERT_TRUE(writeBytes(dir.filePath("work/img"), "not a folder"));
    const ShrinkResult failed = ShrinkPicture(p, picture, *Opened(source), source, 200, 200);
    // reduced tells that the picture was too large, not that a file exists; a caller has to look
    // at written as well.
    EXPECT_TRUE(failed.reduced);
    EXPECT_FALSE(failed.written);
    EXPECT_TRUE(result.written);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(messages.messages[1].prompt.startsWith("L'image réduite n'a pas pu être enregistrée."));
    EXPECT_TRUE(messages.messages[1].prompt.contains(dir.filePath("work/img/photo.png")));
}

TEST_F(PictureImport, TransparentPixelsAfterAShrinkAreTheScaledKey) {
    ExerciseProject p;
    project(p);
    // 2 x 2 blocks, so that every nearest-neighbour halving picks the block.
    QImage picture(400, 200, QImage::Format_ARGB32);
    // Kinds 2 and 3 are both green. One step right or down changes the kind, for instance from 0
    // at (0, 0) to 3 at (1, 0), so sampling a neighbouring block would show up.
    auto blockKind = [](int bx, int by) { return (bx * 7 + by * 3) % 4; };
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            const int kind = blockKind(x / 2, y / 2);
            picture.setPixel(x, y,
                             kind == 0   ? qRgba(90, 90, 90, 0) // transparent
                             : kind == 1 ? qRgba(0, 0, 0, 255)  // black the author drew
                                         : qRgba(30, 160, 90, 255));
        }
    // Keying comes first: transparent blocks become all zero and the drawn black gets red 1, which
    // is what keeps the two apart after scaling.
    DD_Declarations::AlphaToColorKey(picture, "png");
    const QString source = sizedFile(dir.filePath("motif.png"), {400, 200});
    const ShrinkResult result = ShrinkPicture(p, picture, *Opened(source), source, 200, 200);
    ASSERT_TRUE(result.reduced);

    QImage written(result.path, "PNG");
    ASSERT_EQ(written.size(), QSize(200, 100));
    written = written.convertToFormat(QImage::Format_ARGB32);
    int mismatches = 0;
    // Halving leaves one pixel per block, so pixel (x, y) stands for block (x, y). Errors count
    // both ways: a transparent block that became visible, and drawn black that became transparent.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            mismatches += (qAlpha(written.pixel(x, y)) == 0) != (blockKind(x, y) == 0);
    EXPECT_EQ(mismatches, 0);
}
