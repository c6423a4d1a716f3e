/*
 * Checks the picture helpers: regions cut out by a key colour, gradients, loading into ARGB32 and
 * measuring. Pictures are built in memory or written to a temporary folder, then read back through
 * LoadImageGdiPlus and MeasurePictureFile. A measurement shows in three places that must agree:
 * the returned size, the size left in appState() and the messages caught by ScriptedMessages. The
 * message service is therefore replaced before the first measurement of a test.
 */
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace vellumo::shell;

namespace {

// Builds a picture from rows of '.' (key colour) and '#' (anything else).
QImage pictureOf(std::initializer_list<const char*> rows) {
    // The first row sets the width, so the list must not be empty and the rows must be equally
    // long.
    const int w = int(strlen(*rows.begin())), h = int(rows.size());
    QImage image(w, h, QImage::Format_ARGB32);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, row[x] == '.' ? qRgb(255, 0, 255) : qRgb(10, 20, 30));
        ++y;
    }
    return image;
}

} // namespace

TEST(Pictures, RegionFromPictureRuns) {
    // Row 0 gives two runs, x 1 to 2 and x 4; row 2 is key colour throughout and adds nothing.
    // Rows 0, 1 and 3 end in a run that touches the right edge, which the end of the row must
    // close as no key pixel follows it.
    const QRegion r = RegionFromPicture(pictureOf({".##.#", "....#", ".....", ".####"}));
    EXPECT_EQ(r, QRegion(1, 0, 2, 1) + QRegion(4, 0, 1, 1) + QRegion(4, 1, 1, 1) + QRegion(1, 3, 4, 1));
    EXPECT_TRUE(RegionFromPicture(pictureOf({"...", "..."})).isEmpty());
    EXPECT_TRUE(RegionFromPicture(QImage()).isEmpty());
}

TEST(Pictures, GradientSteps) {
    // The step is (180 - 250) / 10 = -7 per row, and the first row already has one step applied:
    // 250 - 7 = 243. The last row thus lands exactly on the end colour, while the start colour
    // itself is not drawn.
    const QImage g = FillGradient(QSize(3, 10), QColor(250, 250, 250), QColor(180, 180, 180), false);
    EXPECT_EQ(g.pixel(2, 0), qRgb(243, 243, 243));
    EXPECT_EQ(g.pixel(0, 9), qRgb(180, 180, 180));
    const QImage h = FillGradient(QSize(4, 2), QColor(0, 0, 0), QColor(2, 6, 10), true);
    // Steps of 0.5, 1.5 and 2.5: halves round to even.
    EXPECT_EQ(h.pixel(0, 1), qRgb(0, 2, 2));
    // Two steps from the start colour give 1, 3 and 5. Adding a step to the rounded first column
    // would give 0, 4 and 4 instead, so rounding must not accumulate.
    EXPECT_EQ(h.pixel(1, 1), qRgb(1, 3, 5));
    EXPECT_EQ(h.pixel(3, 0), qRgb(2, 6, 10));
}

TEST(Pictures, LoadKeepsOrFlattensAlpha) {
    QTemporaryDir dir;
    QImage src(2, 1, QImage::Format_ARGB32);
    src.setPixel(0, 0, qRgba(0, 0, 255, 0));
    src.setPixel(1, 0, qRgba(255, 0, 0, 255));
    ASSERT_TRUE(src.save(dir.filePath("a.png")));
    const auto kept = LoadImageGdiPlus(dir.filePath("a.png"), false);
    ASSERT_TRUE(kept.has_value());
    // Full transparency wipes the colour too: the blue saved as 0x000000FF comes back as 0.
    EXPECT_EQ(kept->pixel(0, 0), 0u);
    EXPECT_EQ(kept->pixel(1, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(LoadImageGdiPlus(dir.filePath("a.png"), true)->pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_FALSE(LoadImageGdiPlus(dir.filePath("none.png"), false).has_value());
}

TEST(Pictures, MeasureReportsMissingAndDamagedFiles) {
    // Declared before the service that points at it, so it is destroyed after it.
    ScriptedMessages script;
    ScopedMessageService use(&script);
    QTemporaryDir dir;
    ASSERT_TRUE(QImage(7, 5, QImage::Format_RGB32).save(dir.filePath("ok.jpg")));
    QFile bad(dir.filePath("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();

    EXPECT_EQ(MeasurePictureFile(dir.filePath("ok.jpg")), QSize(7, 5));
    EXPECT_EQ(appState().MeasuredWidth, 7);
    EXPECT_TRUE(script.messages.empty());

    EXPECT_EQ(MeasurePictureFile(dir.filePath("missing.png")), QSize(0, 0));
    // The good file left a height of 5 here, so a failed measurement has to overwrite the old
    // size.
    EXPECT_EQ(appState().MeasuredHeight, 0);
    MeasurePictureFile(dir.filePath("bad.png"), dir.filePath("bad.png"));
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_TRUE(script.messages[0].prompt.endsWith(" introuvable !"));
    EXPECT_EQ(script.messages[0].title, "Vellumo [Info.]");
    EXPECT_EQ(script.messages[0].icon, IconCritical);
    EXPECT_EQ(script.messages[1].prompt,
              "Fichier image\r\n" + dir.filePath("bad.png") + "\r\n invalide ou corrompu !");
    EXPECT_EQ(script.messages[1].title, "Vellumo [Info]");
}

namespace {

// A JPEG of width x height whose EXIF orientation tag says "turn a quarter
// clockwise to show": a camera held upright.
QByteArray jpegTurnedByTag(int width, int height) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImage(width, height, QImage::Format_RGB32).save(&buffer, "JPG");
    // APP1 "Exif": little-endian TIFF header, one IFD entry 0x0112 (SHORT) = 6.
    const QByteArray tiff = QByteArray("II*\0\x08\0\0\0", 8) + QByteArray("\x01\0", 2) +
                            QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12) + QByteArray(4, '\0');
    // The explicit sizes keep the zero bytes, at which a plain C string would end.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34. It is
    // written high byte first, although the TIFF part inside is little-endian.
    const int length = int(payload.size()) + 2;
    const QByteArray app1 = QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    // The segment goes directly behind the two-byte start-of-image marker.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

} // namespace

TEST(Pictures, MeasureDecodesAsTheLoaderLoads) {
    ScriptedMessages script;
    ScopedMessageService use(&script);
    QTemporaryDir dir;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(30, 20, QImage::Format_RGB32).save(&buffer, "PNG");
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size; // 0 x 0: reported as damaged
    };
    // The turned photo is stored as 40 x 20 but must measure as shown, 20 x 40. The header left in
    // cut.png still states 30 x 20, so expecting 0 x 0 there means that measuring has to decode
    // pixels, not just read the header.
    const Case cases[] = {
        {"photo.jpg", jpegTurnedByTag(40, 20), QSize(20, 40)},
        {"cut.png", png.left(33), QSize(0, 0)}, // signature and header, no pixels
        {"half.png", png.left(png.size() / 2), QSize(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.messages.clear();
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const auto loaded = LoadImageGdiPlus(path, false);
        EXPECT_EQ(MeasurePictureFile(path), c.size);
        EXPECT_EQ(QSize(appState().MeasuredWidth, appState().MeasuredHeight), c.size);
        if (c.size.isEmpty()) {
            EXPECT_FALSE(loaded.has_value());
            // Both the loader and the measurement have run by now, so a single message means the
            // loader fails silently and only measuring reports.
            ASSERT_EQ(script.messages.size(), 1u);
            EXPECT_TRUE(script.messages[0].prompt.endsWith(" invalide ou corrompu !"));
        } else {
            ASSERT_TRUE(loaded.has_value());
            EXPECT_EQ(loaded->size(), c.size);
            EXPECT_TRUE(script.messages.empty());
        }
    }
}

// JPEGs are decoded straight into the picture's rows: every pixel as Qt's
// own reader gives it, for the kinds cameras and editors write.
TEST(Pictures, JpegDecodesAsQtReads) {
    QTemporaryDir dir;
    // Neither side is a multiple of 8 or 16, so the JPEG blocks at the right and bottom edges are
    // only partly used.
    QImage colour(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x * y) % 256));
    struct Case {
        const char* name;
        QImage picture;
        int quality;
        bool progressive;
    };
    const Case cases[] = {
        {"colour.jpg", colour, 90, false},
        {"fine.jpg", colour, 100, false}, // no chroma subsampling
        {"progressive.jpg", colour, 75, true},
        {"grey.jpg", colour.convertToFormat(QImage::Format_Grayscale8), 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QImageWriter writer(path, "jpeg");
        writer.setQuality(c.quality);
        writer.setProgressiveScanWrite(c.progressive);
        ASSERT_TRUE(writer.write(c.picture));
        int last = -1;
        const auto loaded = LoadImageGdiPlus(path, false, [&](int percent) { last = percent; });
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->format(), QImage::Format_ARGB32);
        // JPEG loses detail, so the reference is Qt's decoding of the same file, not the picture
        // that was written.
        EXPECT_EQ(*loaded, QImageReader(path).read().convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(last, 100);
    }
}
