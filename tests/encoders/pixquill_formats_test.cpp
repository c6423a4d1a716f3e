// The encoders' exact bytes, checked against the layouts they follow, and
// the library's dispatch, capture and failure rules. Uses the library's
// inside directly (static copy); pixquill_library_test goes through the
// loaded libpixquill.so.
#include "encoders/encoderclasses.h"
#include "encoders/pixquill.h"
#include "encoders/savepicture.h"
#include "encoders/streamwriter.h"
#include "picturetestutil.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace pixquill;
using vellumo::testing::ReadFileBytes;

namespace {

// Literals split over several source lines join into one string before they reach here, so the
// splits in the expected bytes only mark the fields of a layout.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Holds one encoders object from its creation to Release, so a test that returns early at a failed
// ASSERT still gives it back.
class Library {
public:
    // Passing false leaves out Initialize, which is how the last test reaches the answers given
    // before it.
    Library(bool initialize = true) : m_encoders(pixquill_create_encoders()) {
        if (initialize) m_encoders->Initialize();
    }
    ~Library() { m_encoders->Release(); }
    void SetTemporaryHooks(const TemporaryHooks& hooks) { m_encoders->SetTemporaryHooks(hooks); }
    // Converts to 32-bit pixels whatever the picture's own format, so a Format_RGB32 picture from
    // Filled arrives with alpha 255.
    Status Encode(const QImage& picture, const QString& path) {
        // The converted copy is a member because the description below only points at its pixels;
        // they have to stay alive while Encode reads them.
        m_pixels = picture.convertToFormat(QImage::Format_ARGB32);
        Picture description;
        // A null picture leaves the description as it is default-made, which the failure test
        // expects back as EmptyPicture.
        if (!picture.isNull())
            description = {m_pixels.width(), m_pixels.height(), int32_t(m_pixels.bytesPerLine()),
                           m_pixels.constBits()};
        return m_encoders->Encode(description, QFile::encodeName(path).constData());
    }

private:
    Encoders* m_encoders;
    QImage m_pixels;
};

QImage Filled(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// GoogleTest makes a new fixture for each test, so every test starts with an empty folder and
// encoders of its own.
class FormatsTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Uses EXPECT because an ASSERT cannot return from a function with a value. After a failure
    // the caller still gets whatever the file holds, or no bytes if it cannot be opened, and its
    // own checks fail in turn.
    QByteArray encode(const QImage& picture, const QString& name) {
        const Status status = m_library.Encode(picture, path(name));
        EXPECT_TRUE(status.ok()) << name.toStdString() << ": " << status.message;
        return ReadFileBytes(path(name));
    }
    // Declared before the library, so it is destroyed after it: the folder outlives the encoders
    // that write into it.
    QTemporaryDir m_dir;
    Library m_library;
};

} // namespace

// The expected bytes read 00000001 for the int, fffe for the short -2, 3f800000 for 1.0f, nothing
// for the empty string, then 0002 and 6162 for "ab" with its length in front.
TEST(StreamWriterTest, BigEndianWritesAndCrc) {
    StreamWriter stream;
    stream.OpenStream(0);
    stream.writeInt(1);
    stream.writeShort(-2);
    stream.writeFloat(1.0f);
    stream.writeString("");
    EXPECT_TRUE(stream.writeLString("ab"));
    // 32768 is one more than a signed 16-bit length can hold. The refusal must also leave the
    // stream as it was, since the bytes compared below end with "ab".
    EXPECT_FALSE(stream.writeLString(std::string(32768, 'x')));
    const auto bytes = stream.ToByteArray();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
              Hex("00000001fffe3f8000000002"
                  "6162"));

    // The CRC of no bytes is 0, the second is the one that closes every PNG file, and the third is
    // the usual check value of CRC-32.
    const struct {
        const char* text;
        uint32_t crc;
    } crcs[] = {{"", 0}, {"IEND", 0xAE426082}, {"123456789", 0xCBF43926}};
    for (const auto& c : crcs) {
        // The same stream is opened again for each text, so Size and CRC32 must cover this text
        // alone, with nothing left from the round before.
        stream.OpenStream(10);
        stream.writeString(c.text);
        EXPECT_EQ(stream.Size(), int32_t(strlen(c.text)));
        EXPECT_EQ(stream.CRC32(), c.crc) << c.text;
    }
}

// Matching ignores case and looks at the end of the name only: "photo.png.bak" finds nothing
// although it contains ".png", and a dot in a folder's name gives "name" no extension.
TEST(FindEncoderTest, LastExtensionOfTheWholeNameChoosesInListOrder) {
    ColorTableBuffer table;
    const EncoderList list = MakeEncoderList(table);
    const struct {
        const char* name;
        const char* servedBy; // first extension of the chosen encoder, "" for none
    } cases[] = {
        {"photo.PNG", "PNG"},    {"photo.png", "PNG"},  {"photo.Png", "PNG"},   {"photo.jpe", "JPE"},
        {"photo.jpg", "JPE"},    {"photo.jpeg", "JPE"}, {"picture.rle", "BMP"}, {"picture.dib", "BMP"},
        {"a.bmp", "BMP"},        {"scan.tif", "TIF"},   {"scan.tiff", "TIF"},   {"x.pcx", "PCX"},
        {"x.tga", "TGA"},        {"x.ico", "ICO"},      {"x.cur", "CUR"},       {"x.gif", "GIF"},
        {"/a.b/c.gif", "GIF"},   {"name.", ""},         {"name", ""},           {"C:\\old.files\\name", ""},
        {"/old.files/name", ""}, {"image.webp", ""},    {"photo.png.bak", ""},
    };
    for (const auto& c : cases) {
        const ISavePicture* encoder = FindEncoder(list, c.name);
        // No encoder becomes an empty string, so both outcomes compare with servedBy in the same
        // way.
        EXPECT_EQ(encoder ? encoder->Extension().front() : std::string(), c.servedBy) << c.name;
    }
    // The list order and the capture each encoder asks for.
    const char* order[] = {"BMP", "PNG", "JPE", "PCX", "TGA", "ICO", "CUR", "GIF", "TIF"};
    // A capital first letter stands for alpha and a capital second for the bottom row first, so
    // "aUp" means no alpha, bottom up. The palette answer is compared with the position in the
    // list instead: index 7, the GIF encoder.
    const char* answers[] = {"AuP", "AuP", "aup", "AuP", "AUp", "aUp", "aUp", "AuP", "AuP"};
    // Stops the test on a wrong count, because the loop below reads positions 0 to 8.
    ASSERT_EQ(list.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(list[i]->Extension().front(), order[i]);
        const std::string expected = answers[i];
        EXPECT_EQ(list[i]->HasAlpha(), expected[0] == 'A') << order[i];
        EXPECT_EQ(list[i]->UpSideDown(), expected[1] == 'U') << order[i];
        EXPECT_EQ(list[i]->Paletized(), i == 7) << order[i];
    }
}

namespace {
// Gives CapturePicture any mix of the three answers, including mixes that no encoder in the real
// list asks for. Its SavePicture does nothing, as the test looks only at the captured rows.
struct FakeEncoder : ISavePicture {
    bool alpha = false, upSideDown = false, paletized = false;
    std::vector<std::string> extensions{"X"};
    bool HasAlpha() const override { return alpha; }
    bool UpSideDown() const override { return upSideDown; }
    bool Paletized() const override { return paletized; }
    const std::vector<std::string>& Extension() const override { return extensions; }
    Status SavePicture(int32_t, int32_t, int32_t, std::vector<uint8_t>&, const std::string&) override {
        return {};
    }
};
} // namespace

TEST(CaptureTest, RowsFollowTheLayoutEachEncoderAsksFor) {
    // Two rows, top red-ish, bottom blue-ish, each pixel distinct.
    const auto pictureOf = [](int width) {
        // Green is 10 + x in the top row and 40 + x in the bottom one, so swapped rows or shifted
        // pixels show up. The alphas 0x80 and 0x90 differ by row as well.
        QImage picture(width, 2, QImage::Format_ARGB32);
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, 0, qRgba(200, 10 + x, 20, 0x80));
            picture.setPixel(x, 1, qRgba(30, 40 + x, 250, 0x90));
        }
        return picture;
    };
    // Row lengths are rounded up to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and
    // give 16, 5 of 8 bits give 8. The case with both alpha and palette expects 8 bits, so the
    // palette wins.
    const struct {
        bool alpha, upSideDown, paletized;
        int width, rowLength;
        int bitsPerPixel;
    } cases[] = {
        {true, false, false, 3, 12, 32}, {true, true, false, 3, 12, 32}, {false, false, false, 1, 4, 24},
        {false, true, false, 5, 16, 24}, {true, false, true, 5, 8, 8},   {false, true, true, 4, 4, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bitsPerPixel << " bits, width " << c.width << ", up " << c.upSideDown);
        FakeEncoder encoder;
        encoder.alpha = c.alpha;
        encoder.upSideDown = c.upSideDown;
        encoder.paletized = c.paletized;
        const QImage picture = pictureOf(c.width);
        const Picture description{picture.width(), 2, int32_t(picture.bytesPerLine()), picture.constBits()};
        std::vector<uint8_t> bits;
        ColorTableBuffer table;
        // Fills the table with junk first, so the checks below prove that the capture writes the
        // header itself and clears the colour entries when it makes no palette.
        table.bytes.fill(0xEE);
        ASSERT_TRUE(CapturePicture(description, encoder, bits, table).ok());
        ASSERT_EQ(bits.size(), size_t(c.rowLength) * 2);

        const uint8_t* header = table.bytes.data();
        // The header follows the Windows BITMAPINFOHEADER, where a positive height means the
        // bottom row comes first and a negative one the top row. Bit count and image size lie at
        // offsets 14 and 20.
        EXPECT_EQ(qFromLittleEndian<int32_t>(header + 8), c.upSideDown ? 2 : -2);
        EXPECT_EQ(qFromLittleEndian<uint16_t>(header + 14), c.bitsPerPixel);
        EXPECT_EQ(qFromLittleEndian<uint32_t>(header + 20), bits.size());

        for (int row = 0; row < 2; ++row) {
            // With the bottom row first, captured row 0 is picture row 1.
            const int y = c.upSideDown ? 1 - row : row;
            const uint8_t* line = bits.data() + row * c.rowLength;
            for (int x = 0; x < c.width; ++x) {
                const QRgb p = picture.pixel(x, y);
                if (c.bitsPerPixel == 8) {
                    // The pixel is an index into entries of 4 bytes, stored as blue, green, red
                    // and a fourth byte.
                    const uint8_t* entry = table.colorEntries() + line[x] * 4;
                    // qRgb always sets alpha to 255, so the same is forced on the picture's pixel
                    // and only the colours are compared.
                    EXPECT_EQ(qRgb(entry[2], entry[1], entry[0]), p | 0xFF000000);
                } else {
                    const uint8_t* px = line + x * c.bitsPerPixel / 8;
                    EXPECT_EQ(qRgb(px[2], px[1], px[0]), p | 0xFF000000);
                    if (c.bitsPerPixel == 32) {
                        // Alpha passes through unchanged and the colours are not multiplied by it.
                        EXPECT_EQ(px[3], qAlpha(p));
                    }
                }
            }
            // Bytes past the last pixel must be 0: with 5 pixels of 24 bits, 15 bytes are used and
            // byte 15 is filler.
            const int used = c.width * c.bitsPerPixel / 8;
            for (int filler = used; filler < c.rowLength; ++filler)
                EXPECT_EQ(line[filler], 0);
        }
        // Only the 8-bit capture fills the colour entries.
        const bool anyEntry =
            std::any_of(table.colorEntries(), table.colorEntries() + 1024, [](uint8_t b) { return b; });
        EXPECT_EQ(anyEntry, c.paletized);
    }
}

// 799 bytes are 13 of header, 768 of colour table, 10 of image descriptor, 7 of image data and the
// closing 3b.
TEST_F(FormatsTest, GifSmallPicturesGiveTheirExactImageData) {
    // One pixel, colour index 0: codes 256, 0, 257 at 9 bits.
    QByteArray file = encode(Filled(1, 1, qRgb(12, 34, 56)), "one.gif");
    ASSERT_EQ(file.size(), 799);
    EXPECT_EQ(file.left(13), Hex("474946383961"
                                 "0100"
                                 "0100"
                                 "f70000"));
    EXPECT_EQ(file.mid(13, 6), Hex("0c2238"
                                   "000000")); // entry 0, then unused entries
    // Offset 781 is 13 + 256 * 3, just after the full colour table, which is written whole even
    // for one colour.
    EXPECT_EQ(file.mid(781, 10), Hex("2c"
                                     "00000000"
                                     "0100"
                                     "0100"
                                     "00"));
    // Codes are packed from the lowest bit up: 256 + (0 << 9) + (257 << 18) is 0x04040100, stored
    // as 00 01 04 04. Around it stand the code size 08, the block length 04 and the ending 00.
    EXPECT_EQ(file.mid(791), Hex("08040001040400"
                                 "3b"));

    // Two pixels of index 5, handed to the encoder as a capture would.
    ColorTableBuffer table;
    // The table keeps 4 bytes per entry with red third, the file 3 bytes with red first, so this
    // byte must come out at 13 + 5 * 3.
    table.bytes[ColorTableBuffer::kHeaderSize + 5 * 4 + 2] = 0xAB; // red of entry 5
    GIFEncoder encoder(table);
    // Two colour indexes and two filler bytes, which bring the row to the 4 bytes passed below.
    std::vector<uint8_t> bits = {5, 5, 0, 0};
    ASSERT_TRUE(encoder.SavePicture(2, 1, 4, bits, path("two.gif").toStdString()).ok());
    file = ReadFileBytes(path("two.gif"));
    EXPECT_EQ(file.mid(13 + 15, 3), Hex("ab0000"));
    // Codes 256, 5, 5, 257 at 9 bits make 36 bits, hence 5 data bytes: 00 0b 14 08 08.
    EXPECT_EQ(file.mid(791), Hex("0805000b14080800"
                                 "3b"));
}

TEST_F(FormatsTest, TiffOnePixelFileIsExact) {
    // The directory starts at 0x0b, after 8 bytes of header and 3 of pixel. Its 14 entries end at
    // 11 + 2 + 14 * 12 + 4 = 185 (0xb9), where the first values too long for an entry lie; the
    // next ones follow every 6 bytes, at 0xbf, 0xc5 and 0xcb. Adding an entry moves all four
    // offsets.
    const QByteArray file = encode(Filled(1, 1, qRgb(0x11, 0x22, 0x33)), "one.tif");
    EXPECT_EQ(file, Hex("4d4d002a0000000b"
                        "112233"
                        "000e"
                        "010000030000000100010000"
                        "010100030000000100010000"
                        "0102000300000003000000b9"
                        "010300030000000100010000"
                        "010600030000000100020000"
                        "011100040000000100000008"
                        "011200030000000100010000"
                        "011500030000000100030000"
                        "011600030000000100010000"
                        "011700040000000100000003"
                        "0118000300000003000000bf"
                        "0119000300000003000000c5"
                        "011c00030000000100010000"
                        "0153000300000003000000cb"
                        "00000000"
                        "000800080008"
                        "000000000000"
                        "00ff00ff00ff"
                        "000100010001"));
    EXPECT_EQ(file.size(), 209);
}

TEST_F(FormatsTest, IconAndCursorLayouts) {
    // A file is 62 bytes of headers, then colour rows and one-bit mask rows, both rounded up to 4
    // bytes. For 33 x 2, 99 bytes become 100 and 33 bits become 8 bytes: 62 + 200 + 16 = 278.
    const struct {
        const char* name;
        int width, height, fileSize; // the directory's byte count is fileSize - 22: 872, 48, 256
    } cases[] = {{"a.ico", 16, 16, 894},
                 {"b.ico", 1, 1, 70},
                 {"c.ico", 33, 2, 278},
                 {"d.cur", 16, 16, 894},
                 {"e.ico", 255, 255, 62 + 768 * 255 + 32 * 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = encode(Filled(c.width, c.height, qRgb(1, 2, 3)), c.name);
        const bool cursor = QByteArray(c.name).endsWith("cur");
        const auto* b = reinterpret_cast<const uchar*>(file.constData());
        ASSERT_EQ(file.size(), c.fileSize);
        EXPECT_EQ(qFromLittleEndian<uint16_t>(b + 2), cursor ? 2 : 1);
        // These two fields are planes and bit count in an icon but the hot spot in a cursor, which
        // is expected at 0, 0.
        EXPECT_EQ(qFromLittleEndian<uint16_t>(b + 10), cursor ? 0 : 1);
        EXPECT_EQ(qFromLittleEndian<uint16_t>(b + 12), cursor ? 0 : 24);
        EXPECT_EQ(qFromLittleEndian<uint32_t>(b + 14), uint32_t(c.fileSize - 22));
        // The bitmap header inside counts the colour rows and the mask rows together, so its
        // height is doubled.
        EXPECT_EQ(qFromLittleEndian<int32_t>(b + 30), 2 * c.height);
        EXPECT_EQ(qFromLittleEndian<uint16_t>(b + 36), 24);
    }
}

TEST_F(FormatsTest, PcxAndTgaRuns) {
    const QByteArray pcxHeader = Hex("0a050108"
                                     "00000000"
                                     "00000000"
                                     "60006000");
    // The header gives the last column and row, not the size, so one pixel has 0 for both. The
    // data holds red, green and blue one after the other, each below 0xC0 and so written without a
    // count.
    QByteArray file = encode(Filled(1, 1, qRgb(10, 20, 30)), "one.pcx");
    ASSERT_EQ(file.size(), 131);
    EXPECT_EQ(file.left(16), pcxHeader);
    EXPECT_EQ(file.mid(65, 3), Hex("030100"));
    EXPECT_EQ(file.mid(128), Hex("0a141e"));

    // A PCX count byte is 0xC0 plus the run, so ff is 63. A TGA packet byte is 0x80 plus the run
    // less one, at most 128 pixels: 130 become ff for 128 and 81 for 2, each followed by blue,
    // green, red.
    const struct {
        const char* name;
        QImage picture;
        QByteArray data; // after the header
    } cases[] = {
        // 64 equal bytes: a run of 63, then the last byte alone.
        {"run.pcx", Filled(64, 1, qRgb(5, 5, 5)),
         Hex("ff0505"
             "ff0505"
             "ff0505")},
        // Bytes of 0xC0 or more always take a count byte: 6 bytes for one pixel.
        {"bright.pcx", Filled(1, 1, qRgb(200, 210, 220)),
         Hex("c1c8"
             "c1d2"
             "c1dc")},
        {"one.tga", Filled(1, 1, qRgb(10, 20, 30)), Hex("801e140a")},
        {"long.tga", Filled(130, 1, qRgb(10, 20, 30)),
         Hex("ff1e140a"
             "811e140a")},
    };
    for (const auto& c : cases) {
        const int headerSize = QByteArray(c.name).endsWith("pcx") ? 128 : 18;
        EXPECT_EQ(encode(c.picture, c.name).mid(headerSize), c.data) << c.name;
    }

    // Two rows: the bottom row's packet first; an odd width stays odd in PCX.
    QImage rows = Filled(3, 2, qRgb(1, 2, 3));
    for (int x = 0; x < 3; ++x)
        rows.setPixel(x, 1, qRgb(7, 8, 9));
    file = encode(rows, "rows.tga");
    // Type 0a is run-length true colour, and the closing 00 puts the origin at the bottom left,
    // which is why the bottom row must lead the data.
    EXPECT_EQ(file.left(18), Hex("00000a"
                                 "0000"
                                 "0000"
                                 "00"
                                 "0000"
                                 "0000"
                                 "0300"
                                 "0200"
                                 "18"
                                 "00"));
    EXPECT_EQ(file.mid(18), Hex("82090807"
                                "82030201"));
    file = encode(rows, "rows.pcx");
    // Last column 2 and last row 1, in little-endian order, for a picture of 3 x 2.
    EXPECT_EQ(file.mid(8, 4), Hex("02000100"));
    EXPECT_EQ(file.mid(66, 2), Hex("0300"));
    // PCX keeps the top row first and writes a whole row of each colour in turn: c301 is three
    // reds of 1, then green 2 and blue 3.
    EXPECT_EQ(file.mid(128), Hex("c301c302c303"
                                 "c307c308c309"));
}

TEST_F(FormatsTest, BmpTwoByOneIsSixtyTwoBytesForEveryName) {
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(1, 2, 3, 4));
    picture.setPixel(1, 0, qRgba(5, 6, 7, 8));
    const QByteArray file = encode(picture, "a.bmp");
    // 0x3e is 62, that is 14 + 40 + 8, and the pixels start at 0x36. Height ffffffff is -1, the
    // top row first. Pixels are blue, green, red, alpha, with the alpha kept.
    EXPECT_EQ(file, Hex("424d"
                        "3e000000"
                        "00000000"
                        "36000000"
                        "28000000"
                        "02000000"
                        "ffffffff"
                        "0100"
                        "2000"
                        "00000000"
                        "08000000"
                        "00000000"
                        "00000000"
                        "00000000"
                        "00000000"
                        "03020104"
                        "07060508"));
    EXPECT_EQ(encode(picture, "a.dib"), file);
    // The RLE name changes nothing in the content: the compression field stays 0.
    EXPECT_EQ(encode(picture, "a.RLE"), file);
}

// A bitmap of many megabytes is written from the picture's rows as they lie,
// packed or not, and tells the share written as it goes.
TEST_F(FormatsTest, LargeBmpTellsTheShareWrittenAndKeepsEveryRow) {
    constexpr int32_t width = 3000, height = 1100; // 13 MB of pixels
    // With 16 bytes of padding the rows no longer touch in memory, so the writer has to leave the
    // gaps out of the file.
    for (const int32_t padding : {0, 16}) {
        SCOPED_TRACE(padding);
        const int32_t stride = width * 4 + padding;
        std::vector<uint8_t> pixels(size_t(stride) * height);
        // Every fourth byte is an opaque alpha; the others follow a slow pattern that differs
        // between places, so a row misplaced or cut shows in the comparison.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = i % 4 == 3 ? 255 : uint8_t(i * 7 / 5);
        Picture description{width, height, stride, pixels.data()};
        std::vector<int> shares;
        // The callback captures nothing and finds the list through progressContext, which must
        // therefore stay valid until Encode returns.
        description.progress = [](void* context, int32_t percent) {
            static_cast<std::vector<int>*>(context)->push_back(percent);
        };
        description.progressContext = &shares;
        // Goes past the Library helper, which makes its own copy of the pixels and sets no
        // progress callback.
        Encoders* encoders = pixquill_create_encoders();
        encoders->Initialize();
        const Status status = encoders->Encode(description, QFile::encodeName(path("large.bmp")).constData());
        encoders->Release();
        ASSERT_TRUE(status.ok()) << status.message;
        EXPECT_GT(shares.size(), 1u);
        ASSERT_FALSE(shares.empty());
        EXPECT_EQ(shares.back(), 100);
        // Shares may repeat but not go back.
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
        // This image wraps the pixel buffer without copying it and is given the stride, so the
        // padding is skipped here too.
        const QImage expected(pixels.data(), width, height, stride, QImage::Format_RGB32);
        EXPECT_EQ(QImageReader(path("large.bmp")).read(), expected);
    }
}

// The two pixels next to the black one differ from it by a single step in red or blue and must
// stay opaque, so only exact black turns transparent.
TEST_F(FormatsTest, PngHasOneImageChunkAndPureBlackIsTransparent) {
    QImage picture = Filled(640, 480, qRgb(255, 255, 255));
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(1, 0, qRgb(1, 0, 0));
    picture.setPixel(2, 0, qRgb(0, 0, 1));
    const QByteArray file = encode(picture, "p.png");
    // Compares the signature and IHDR up to its CRC: length 13, 0x280 by 0x1e0 for 640 x 480, then
    // 8 bits per channel and colour type 6, red, green, blue and alpha.
    EXPECT_EQ(file.left(33).left(29), Hex("89504e470d0a1a0a"
                                          "0000000d"
                                          "49484452"
                                          "00000280"
                                          "000001e0"
                                          "0806000000"));

    // Exactly IHDR, one IDAT, IEND, each with a valid CRC; the file is 57 + L.
    QStringList chunks;
    qsizetype at = 8;
    uint32_t idatLength = 0;
    // A chunk takes at least 12 bytes, for its length, type and CRC, so fewer bytes left over
    // cannot be one.
    while (at + 12 <= file.size()) {
        const auto* b = reinterpret_cast<const uchar*>(file.constData()) + at;
        const uint32_t length = qFromBigEndian<uint32_t>(b);
        chunks << QString::fromLatin1(file.mid(at + 4, 4));
        if (chunks.last() == "IDAT") idatLength = length;
        // A PNG chunk's CRC covers its type and data but not its length field, hence the start at
        // b + 4 and the size length + 4.
        EXPECT_EQ(qFromBigEndian<uint32_t>(b + 8 + length), uint32_t(crc32(0, b + 4, length + 4)))
            << chunks.last().toStdString();
        at += 12 + length;
    }
    EXPECT_EQ(chunks, QStringList({"IHDR", "IDAT", "IEND"}));
    // 57 is 8 for the signature, 25 for IHDR with its 13 data bytes, and 12 each for the frames of
    // IDAT and IEND.
    EXPECT_EQ(file.size(), 57 + qsizetype(idatLength));

    const QImage decoded(path("p.png"));
    ASSERT_EQ(decoded.size(), picture.size());
    EXPECT_EQ(decoded.pixel(0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(decoded.pixel(1, 0), qRgba(1, 0, 0, 255));
    EXPECT_EQ(decoded.pixel(2, 0), qRgba(0, 0, 1, 255));
    EXPECT_EQ(decoded.pixel(639, 479), qRgba(255, 255, 255, 255));
}

TEST_F(FormatsTest, PngOfIncompressibleNoiseDecodesWhole) {
    QImage noise(1000, 1000, QImage::Format_ARGB32);
    // A fixed start gives the same noise on every run, so a failure can be repeated.
    uint32_t state = 7;
    for (int y = 0; y < noise.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            row[x] = (state = state * 1664525u + 1013904223u);
    }
    encode(noise, "noise.png");
    const QImage decoded = QImage(path("noise.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(decoded.size(), noise.size());
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            // The noise has random alpha, which the file does not keep: a pixel comes back opaque,
            // or as 0 in all four channels if its colour is pure black, so 0x12000000 is expected
            // as 0.
            const QRgb p = noise.pixel(x, y) | 0xFF000000;
            // ASSERT stops at the first wrong pixel instead of reporting up to a million.
            ASSERT_EQ(decoded.pixel(x, y), p == 0xFF000000 ? 0u : p) << x << "," << y;
        }
}

TEST_F(FormatsTest, AFileIsWrittenWholeOverALongerOne) {
    const QImage picture = Filled(2, 2, qRgb(9, 8, 7));
    for (const char* name :
         {"x.png", "x.bmp", "x.jpg", "x.ico", "x.cur", "x.gif", "x.tif", "x.pcx", "x.tga"}) {
        // The bytes written under a new name are the reference for the same picture written over
        // an older file.
        const QByteArray fresh = encode(picture, QStringLiteral("fresh-") + name);
        QFile old(path(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Far longer than a 2 x 2 picture in any of these formats, so writing over it without
        // replacing it would leave a tail of z.
        old.write(QByteArray(100000, 'z'));
        old.close();
        EXPECT_EQ(encode(picture, name), fresh) << name;
    }
    // Temporaries start with a dot, so the listing needs QDir::Hidden to see one left behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".pixquill-"), QStringList());
}

// What the caller is told of each temporary, as it happens: its folder and
// name before it exists, the very file once made, and its end once renamed
// (a picture written) or removed (a write that failed half-way).
struct ToldTemporary {
    QString name;
    // The starting values are the failing ones, so a hook that is never called cannot pass for one
    // that reported well.
    bool existedWhenIntended = true;
    bool madeIsIt = false;
    bool gone = false;
};

TEST_F(FormatsTest, TheCallerIsToldOfEachTemporaryBeforeItIsMade) {
    std::vector<ToldTemporary> told;
    TemporaryHooks hooks;
    hooks.context = &told;
    // The name is relative to the folder's descriptor. With AT_SYMLINK_NOFOLLOW even a dangling
    // link under that name counts as existing.
    hooks.intend = [](void* context, int folder, const char* name) -> uint64_t {
        auto& list = *static_cast<std::vector<ToldTemporary>*>(context);
        struct stat info {};
        list.push_back({QFile::decodeName(name), ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0});
        // The token is the entry's position plus one, so the first is 1; the two other hooks
        // subtract one to find the entry again.
        return list.size();
    };
    hooks.made = [](void* context, uint64_t token, int fd) {
        auto& list = *static_cast<std::vector<ToldTemporary>*>(context);
        struct stat info {};
        // Size 0 shows that the hook runs before the first byte is written.
        list[token - 1].madeIsIt = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
    };
    hooks.gone = [](void* context, uint64_t token) {
        (*static_cast<std::vector<ToldTemporary>*>(context))[token - 1].gone = true;
    };
    m_library.SetTemporaryHooks(hooks);
    const QImage picture = Filled(3, 3, qRgb(1, 2, 3));
    for (const char* name : {"x.png", "x.bmp", "x.jpg", "x.gif", "x.tif"}) {
        SCOPED_TRACE(name);
        told.clear();
        encode(picture, name);
        // Exactly one temporary per picture; the checks below read its entry, so a wrong count
        // must stop the test.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].name.startsWith(QStringLiteral(".") + name + QStringLiteral(".pixquill-")))
            << told[0].name.toStdString();
        EXPECT_FALSE(told[0].existedWhenIntended);
        EXPECT_TRUE(told[0].madeIsIt);
        EXPECT_TRUE(told[0].gone);
    }
    // A write that fails half-way: its temporary is removed and said gone.
    told.clear();
    const struct rlimit former = [] {
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        return limit;
    }();
    // Limits files to 64 bytes, which the bitmap's 54 header bytes fit and its pixels do not.
    // SIGXFSZ has to be ignored, as it would otherwise end the process instead of letting the
    // write fail. The hard limit is kept, since an ordinary process could not raise it again.
    const struct rlimit small { 64, former.rlim_max };
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // Only the result is taken under the limit; limit and signal are put back before the checks,
    // so a failing one cannot leave later tests unable to write.
    const Status status = m_library.Encode(Filled(300, 300, qRgb(1, 2, 3)), path("big.bmp"));
    ::setrlimit(RLIMIT_FSIZE, &former);
    ::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(status.ok());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].madeIsIt);
    EXPECT_TRUE(told[0].gone);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).filter(".pixquill-"), QStringList());
}

TEST_F(FormatsTest, FailuresComeBackWithATextAndLeaveNoFile) {
    const QImage picture = Filled(4, 4, qRgb(9, 8, 7));
    // Missing folder.
    Status status = m_library.Encode(picture, path("missing/x.png"));
    EXPECT_EQ(status.code, StatusCode::FileError);
    EXPECT_NE(std::string(status.message).find("missing/x.png"), std::string::npos);
    // Sizes a format cannot hold: refused before the older file is touched.
    QFile old(path("big.ico"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep");
    old.close();
    // 256 is one more than the largest side an icon takes here; the layout test writes 255.
    status = m_library.Encode(Filled(256, 256, qRgb(1, 1, 1)), path("big.ico"));
    EXPECT_EQ(status.code, StatusCode::TooLarge);
    EXPECT_EQ(ReadFileBytes(path("big.ico")), "keep");
    for (const char* name : {"wide.gif", "wide.tga", "wide.pcx"}) {
        // 32768 is just past a signed 16-bit number, the bound for these three formats. TIFF is
        // tried at 65536, just past an unsigned one.
        status = m_library.Encode(Filled(32768, 1, qRgb(1, 1, 1)), path(name));
        EXPECT_EQ(status.code, StatusCode::TooLarge) << name;
        EXPECT_FALSE(QFile::exists(path(name))) << name;
    }
    status = m_library.Encode(Filled(65536, 1, qRgb(1, 1, 1)), path("wide.tif"));
    EXPECT_EQ(status.code, StatusCode::TooLarge);
    // Nothing to write is said, not passed over.
    status = m_library.Encode(QImage(), path("empty.png"));
    EXPECT_EQ(status.code, StatusCode::EmptyPicture);
    EXPECT_STRNE(status.message, "");
    // A name no encoder claims is handed back to the caller.
    EXPECT_EQ(m_library.Encode(picture, path("x.webp")).code, StatusCode::NoEncoder);
    // Looks at the whole folder, hidden files included: only the older icon may remain after all
    // the refusals above.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"big.ico"});

    // Before Initialize: a name with "." fails, one without goes back to the caller.
    Library uninitialized(false);
    // The two names show the order of the checks: "early" has no extension to look for and gets
    // NoEncoder even before Initialize, while "early.png" is told that the library is not ready.
    EXPECT_EQ(uninitialized.Encode(picture, path("early.png")).code, StatusCode::NotInitialized);
    EXPECT_EQ(uninitialized.Encode(picture, path("early")).code, StatusCode::NoEncoder);
    EXPECT_FALSE(QFile::exists(path("early.png")));
}
