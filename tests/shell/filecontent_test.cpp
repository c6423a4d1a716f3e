// Files checked by their content: damaged pictures refused wherever they
// come in, large photos taken, media files matched to their kind.

#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/heldfolder.h"
#include "shell/messages.h"
#include "shell/pictures.h"

#include "damagedpictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vellumo::shell;
using namespace vellumo::testing;

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A PNG whose header announces size but whose data is one empty block: the
// header alone is what a picture too large is refused on.
QByteArray pngHeaderOnly(quint32 width, quint32 height) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::white);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        one.save(&buffer, "PNG");
    }
    // IHDR data starts at 16: width and height, big-endian, then the
    // chunk's CRC over its type and data.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    quint32 crc = 0xffffffffu;
    for (int k = 12; k < 12 + 4 + 13; ++k) {
        crc ^= quint8(png[k]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    crc ^= 0xffffffffu;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

} // namespace

TEST(FileContent, DamagedPicturesAreRefusedEverywhereTheyComeIn) {
    QTemporaryDir dir;
    ScriptedMessages messages;
    ScopedMessageService service(&messages);
    for (const DamagedPicture& c : DamagedPictures()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(WritePicture(path, c.damage));
        EXPECT_EQ(CheckPictureFile(path).verdict, PictureVerdict::Damaged);
        EXPECT_FALSE(LoadImageGdiPlus(path, false).has_value());
        messages.messages.clear();
        EXPECT_EQ(MeasurePictureFile(path), QSize(0, 0));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].prompt.endsWith(" invalide ou corrompu !"));
        EXPECT_FALSE(FileContentMatchesName(path, QString::fromLatin1(c.name)));
    }
    // The same pictures whole are good.
    for (const char* name : {"entiere.bmp", "entiere.jpg", "entiere.png"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(WritePicture(path, PictureDamage::None));
        EXPECT_TRUE(CheckPictureFile(path).good());
        EXPECT_EQ(MeasurePictureFile(path), QSize(640, 480));
    }
    // A BMP stored top row first (negative height), as the encoder writes it.
    const QString topDown = dir.filePath("haut_en_bas.bmp");
    ASSERT_TRUE(WritePicture(topDown, PictureDamage::None));
    {
        QFile file(topDown);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(22);
        const qint32 height = -480;
        file.write(reinterpret_cast<const char*>(&height), 4);
    }
    EXPECT_TRUE(CheckPictureFile(topDown).good());
    EXPECT_EQ(MeasurePictureFile(topDown), QSize(640, 480));
    ASSERT_TRUE(writeBytes(dir.filePath("un.gif"), kOnePixelGif));
    EXPECT_TRUE(CheckPictureFile(dir.filePath("un.gif")).good());
    EXPECT_EQ(CheckPictureFile(dir.filePath("absente.png")).verdict, PictureVerdict::Missing);
}

TEST(FileContent, PicturesPastTheLimitAreToldTooLargeWithTheirSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("immense.png");
    ASSERT_TRUE(writeBytes(path, pngHeaderOnly(20000, 15000)));
    const PictureCheck check = CheckPictureFile(path);
    EXPECT_EQ(check.verdict, PictureVerdict::TooLarge);
    EXPECT_EQ(check.size, QSize(20000, 15000));
    const QString text = PictureCheckText(path, check);
    EXPECT_TRUE(text.contains("trop grand (20000 x 15000 pixels")) << qPrintable(text);
    EXPECT_FALSE(text.contains("corrompu"));
}

// A 12000 x 9000 photo (108 megapixels) loads and measures: the readers'
// default memory limit refused it.
TEST(FileContent, LargePhotoLoads) {
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    {
        QImage photo(12000, 9000, QImage::Format_RGB888);
        photo.fill(QColor(90, 140, 200));
        ASSERT_TRUE(photo.save(path, "JPG", 50));
    }
    ScriptedMessages messages;
    ScopedMessageService service(&messages);
    EXPECT_EQ(MeasurePictureFile(path), QSize(12000, 9000));
    EXPECT_TRUE(messages.messages.empty());
}

TEST(FileContent, MediaFilesMatchTheirKind) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        bool media;
    } cases[] = {
        {"son.mp3", QByteArray("ID3\x04\x00\x00\x00\x00\x00\x00", 10), true},
        {"brut.mp3", QByteArray("\xff\xfb\x90\x44\x00\x00", 6), true},
        {"son.ogg", QByteArray("OggS\x00\x02rest", 10), true},
        {"son.wav", QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16), true},
        {"film.webm", QByteArray("\x1a\x45\xdf\xa3\x9f\x42", 6), true},
        {"film.mp4",
         QByteArray("\x00\x00\x00\x20"
                    "ftypisom",
                    12),
         true},
        {"film.flv", QByteArray("FLV\x01\x05", 5), true},
        {"texte.mp3", "Ceci n'est pas un son.", false},
        {"image.mp4", "\x89PNG\r\n\x1a\n", false},
        {"son.txt", "ID3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeBytes(path, c.bytes));
        EXPECT_EQ(MediaContentMatches(path), c.media);
        EXPECT_EQ(CopyCheckedFile(path, dir.filePath(QStringLiteral("copie_") + c.name)), c.media);
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("copie_") + c.name)), c.media);
    }
    // The kind is the target's: an mp3 copied under an ogg name is refused.
    EXPECT_FALSE(CopyCheckedFile(dir.filePath("son.mp3"), dir.filePath("autre.ogg")));
}

// img holds pictures: a sound or a video, named as what it is, goes into
// media and never into img, however it is copied into a working folder.
TEST(FileContent, ImgTakesNoFileNamedAsASoundOrAVideo) {
    QTemporaryDir dir;
    const QString work = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(work + "/img") && QDir().mkpath(work + "/media"));
    const HeldFolder img = HeldFolder::Open(work + "/img"), media = HeldFolder::Open(work + "/media");
    ASSERT_TRUE(img.valid() && media.valid());
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cloche.mp3", QByteArray("ID3\x04\x00\x00\x00\x00\x00\x00", 10)},
        {"cloche.ogg", QByteArray("OggS\x00\x02rest", 10)},
        {"cloche.wav", QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16)},
        {"film.webm", QByteArray("\x1a\x45\xdf\xa3\x9f\x42", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name), path = work + "/" + name;
        ASSERT_TRUE(writeBytes(path, c.bytes));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(CopyIntoHeldFolder(file, img, "img", name));
        EXPECT_FALSE(CopyIntoWorkFolder(path, work, "img", name));
        EXPECT_TRUE(CopyIntoHeldFolder(file, media, "media", name));
    }
    EXPECT_EQ(QDir(work + "/img").entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(work + "/media").entryList(QDir::Files).size(), 4);
}
