// Pixquill as the program uses it: libpixquill.so loaded by the program-side
// loader, every format read back by a decoder that is not ours (Qt's image
// readers, ffmpeg for PCX and run-length TGA), the program's picture save
// routing, and the pixquill_encode driver.
#include "picturetestutil.h"
#include "shell/encoderlibrary.h"
#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::shell;
using namespace vellumo::testing;

namespace {

QString BinFolder() {
    return QFileInfo(binPath("libpixquill.so")).absolutePath();
}

// Reads a written picture back with an independent decoder.
QImage ReadBack(const QString& path, QSize size) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "pcx" || suffix == "tga") return DecodeWithFfmpeg(path, size.width(), size.height());
    QImageReader reader(path);
    if (suffix == "dib" || suffix == "rle") reader.setFormat("bmp");
    return reader.read();
}

// A picture of at most 256 colours, noisy so LZW codes grow to 12 bits and
// the dictionary is cleared several times.
QImage ManyIndexedColours(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    uint32_t state = 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int i = (x / 7 + y / 5 + int(state >> 30)) % 256;
            picture.setPixel(x, y, qRgb(i, 255 - i, (i * 7) % 256));
        }
    return picture;
}

int MeanColourDifference(const QImage& a, const QImage& b) {
    long long total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            total +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return int(total / (3LL * a.width() * a.height()));
}

} // namespace

TEST(EncoderLibraryTest, LoadsByPathAndRoutesTheProgramsSaves) {
    QTemporaryDir dir;
    const QImage picture = MakePhotoLike(20, 10);

    // Not found: a clear status; saves are the program's own BMP meanwhile.
    const EncoderLibraryStatus& missing = InitializeEncoderLibrary(dir.path());
    EXPECT_FALSE(missing.loaded);
    EXPECT_EQ(missing.fileName, dir.filePath("libpixquill.so"));
    EXPECT_TRUE(missing.error.contains(missing.fileName));
    QString error;
    EXPECT_FALSE(EncodePicture(picture, dir.filePath("early.png"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("early.png")));
    ASSERT_TRUE(SavePicture(picture, dir.filePath("before.png")));
    EXPECT_EQ(QImageReader(dir.filePath("before.png")).format(), "bmp");

    const EncoderLibraryStatus& status = InitializeEncoderLibrary(BinFolder());
    ASSERT_TRUE(status.loaded) << status.error.toStdString();
    EXPECT_TRUE(status.error.isEmpty());
    EXPECT_TRUE(InitializeEncoderLibrary(dir.path()).loaded); // already loaded: nothing changes

    // Once initialised, saves go through the library by extension ...
    ASSERT_TRUE(SavePicture(picture, dir.filePath("after.png")));
    QImageReader png(dir.filePath("after.png"));
    EXPECT_EQ(png.format(), "png");
    const QImage decoded = png.read();
    EXPECT_EQ(decoded.pixel(20 / 4, 10 / 3), qRgba(0, 0, 0, 0)); // pure black area
    EXPECT_EQ(qAlpha(decoded.pixel(0, 0)), 255);
    ASSERT_TRUE(SavePicture(picture, dir.filePath("after.gif")));
    EXPECT_EQ(QImageReader(dir.filePath("after.gif")).format(), "gif");
    // ... and names no encoder claims are the program's own BMP save.
    ASSERT_TRUE(SavePicture(picture, dir.filePath("after.webp")));
    EXPECT_EQ(QImageReader(dir.filePath("after.webp")).format(), "bmp");
    ASSERT_TRUE(EncodePicture(picture, dir.filePath("noextension")));
    EXPECT_EQ(QImageReader(dir.filePath("noextension")).format(), "bmp");

    // Failures come back with the library's text and leave nothing.
    EXPECT_FALSE(EncodePicture(picture, dir.filePath("missing/x.png"), &error));
    EXPECT_TRUE(error.contains("missing/x.png")) << error.toStdString();
    EXPECT_FALSE(SavePicture(MakePhotoLike(300, 20), dir.filePath("wide.ico"), &error));
    EXPECT_TRUE(error.contains("ICO")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("wide.ico")));
}

TEST(EncoderLibraryTest, EveryFormatReadsBackWithAnIndependentDecoder) {
    ASSERT_TRUE(InitializeEncoderLibrary(BinFolder()).loaded);
    QTemporaryDir dir;
    const QImage photo = MakePhotoLike(67, 45); // width not a multiple of 4, with pure black
    const QImage indexed = ManyIndexedColours(301, 203);

    const struct {
        const char* name;
        const QImage& picture;
        int maxDifference, meanDifference; // colour tolerance of lossy formats
    } cases[] = {
        {"a.png", photo, 0, 0},  {"a.bmp", photo, 0, 0},   {"a.rle", photo, 0, 0},
        {"a.dib", photo, 0, 0},  {"a.pcx", photo, 0, 0},   {"a.tga", photo, 0, 0},
        {"a.ico", photo, 0, 0},  {"a.cur", photo, 0, 0},   {"a.tif", photo, 0, 0},
        {"a.tiff", photo, 0, 0}, {"b.gif", indexed, 0, 0}, {"b.png", indexed, 0, 0},
        {"a.jpg", photo, 40, 3}, {"a.jpe", photo, 40, 3},  {"a.JPEG", photo, 40, 3},
        {"a.gif", photo, 40, 5}, // more than 256 colours: the median-cut palette
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QString error;
        ASSERT_TRUE(EncodePicture(c.picture, path, &error)) << error.toStdString();
        const QImage decoded = ReadBack(path, c.picture.size());
        ASSERT_EQ(decoded.size(), c.picture.size());
        if (QByteArray(c.name).endsWith(".png")) {
            // Pure black is transparent, every other pixel opaque and unchanged.
            for (int y = 0; y < decoded.height(); ++y)
                for (int x = 0; x < decoded.width(); ++x) {
                    const QRgb p = c.picture.pixel(x, y);
                    ASSERT_EQ(decoded.pixel(x, y), p == qRgb(0, 0, 0) ? 0u : p) << x << "," << y;
                }
            continue;
        }
        EXPECT_LE(MaxColourDifference(decoded, c.picture), c.maxDifference);
        EXPECT_LE(MeanColourDifference(decoded, c.picture), c.meanDifference);
    }
    // The palette of a picture of many colours is the same every time.
    ASSERT_TRUE(EncodePicture(photo, dir.filePath("again.gif")));
    EXPECT_EQ(ReadFileBytes(dir.filePath("again.gif")), ReadFileBytes(dir.filePath("a.gif")));
}

TEST(PixquillEncodeDriverTest, WritesEveryExtensionAndReportsFailures) {
    QTemporaryDir dir;
    const QString input = dir.filePath("input.png");
    ASSERT_TRUE(MakePhotoLike(33, 21).save(input));
    const QString driver = binPath("pixquill_encode");
    for (const char* extension : {"png", "bmp", "rle", "dib", "jpe", "jpg", "jpeg", "pcx", "tga", "ico",
                                  "cur", "gif", "tif", "tiff"}) {
        const QString output = dir.filePath(QStringLiteral("out.") + extension);
        QProcess run;
        run.start(driver, {input, output});
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitCode(), 0) << extension << ": " << run.readAllStandardError().toStdString();
        EXPECT_EQ(ReadBack(output, QSize(33, 21)).size(), QSize(33, 21)) << extension;
    }
    QProcess failing;
    failing.start(driver, {input, dir.filePath("missing/out.png")});
    ASSERT_TRUE(failing.waitForFinished(30000));
    EXPECT_NE(failing.exitCode(), 0);
    const QByteArray message = failing.readAllStandardError();
    EXPECT_EQ(message.count('\n'), 1) << message.toStdString();
    EXPECT_TRUE(message.contains("missing/out.png")) << message.toStdString();
}
