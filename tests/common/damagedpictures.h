#pragma once
// Picture files as authors receive them: whole ones, and the damaged kinds a
// broken download or a wrong name gives (a BMP cut short, a JPEG without its
// end marker, a PNG without its end chunk, a text named as a picture). Made
// with Qt's own writers, then cut.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <vector>

namespace vellumo::testing {

enum class PictureDamage { None, CutBmp, JpegWithoutEnd, PngWithoutEnd, GifCut, TextAsJpeg };

struct DamagedPicture {
    PictureDamage damage;
    const char* name; // file name, with the extension of the format
};

inline const std::vector<DamagedPicture>& DamagedPictures() {
    static const std::vector<DamagedPicture> cases{{PictureDamage::CutBmp, "coupee.bmp"},
                                                   {PictureDamage::JpegWithoutEnd, "sans_fin.jpg"},
                                                   {PictureDamage::PngWithoutEnd, "sans_fin.png"},
                                                   {PictureDamage::GifCut, "coupee.gif"},
                                                   {PictureDamage::TextAsJpeg, "texte.jpg"}};
    return cases;
}

// A whole 1 x 1 GIF (Qt writes no GIF).
inline const QByteArray kOnePixelGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                     "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                                     "\x02\x02"
                                     "D\x01\x00;",
                                     43);

// A 640 x 480 picture with some detail, so that its data is not tiny.
inline QImage SamplePicture(QSize size = QSize(640, 480)) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255);
    }
    return picture;
}

// Writes the picture (or its damaged form) at path; false when it could not.
inline bool WritePicture(const QString& path, PictureDamage damage, QSize size = QSize(640, 480)) {
    const QImage picture = SamplePicture(size);
    const char* format = damage == PictureDamage::CutBmp           ? "BMP"
                         : damage == PictureDamage::JpegWithoutEnd ? "JPG"
                                                                   : "PNG";
    if (damage == PictureDamage::GifCut) {
        // Qt writes no GIF: the whole 1 x 1 GIF, cut inside its picture block.
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(kOnePixelGif.left(36)) == 36;
    }
    if (damage == PictureDamage::TextAsJpeg) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("Ceci n'est pas une image.\n") > 0;
    }
    if (damage == PictureDamage::None) return picture.save(path);
    if (!picture.save(path, format)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    const qint64 size0 = file.size();
    switch (damage) {
    case PictureDamage::CutBmp:
        return file.resize(2000);
    case PictureDamage::JpegWithoutEnd:
        return file.resize(size0 - 2); // the end marker FF D9
    case PictureDamage::PngWithoutEnd:
        return file.resize(size0 - 12); // the IEND chunk
    default:
        return true;
    }
}

} // namespace vellumo::testing
