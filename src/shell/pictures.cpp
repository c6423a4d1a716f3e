#include "shell/pictures.h"

#include "shell/appstate.h"
#include "shell/filecontent.h"
#include "shell/filegate.h"
#include "shell/messages.h"
#include "shell/offthread.h"
#include "shell/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

#include <jpeglib.h>

namespace vellumo::shell {

namespace {

// A picture file that tells how much of it the decoder has read.
class ShareReadFile : public QFile {
public:
    // Reads the file source has open, from its start.
    ShareReadFile(const QFile& source, const std::function<void(int)>& share) : m_share(share) {
        open(source.handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
        seek(0);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 read = QFile::readData(data, maxSize);
        const qint64 total = size();
        if (read > 0 && total > 0) {
            m_read += read;
            const int percent = int(std::min<qint64>(100, m_read * 100 / total));
            if (percent != m_shown) m_share(m_shown = percent);
        }
        return read;
    }

private:
    std::function<void(int)> m_share;
    qint64 m_read = 0;
    int m_shown = -1;
};

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the decode, which then gives up.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void LeaveJpegDecode(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1);
}

// Decodes a colour or grey JPEG straight into the rows of an ARGB32
// picture, each pixel opaque, as Qt's own reader decodes it (accurate
// integer transform, smooth upsampling) but without its 24-bit buffer and
// its conversion to 32 bits afterwards. rowsDone is told the share of rows
// decoded. False when libjpeg refused the data; the picture is then left as
// far as it got.
bool DecodeJpegRows(const uchar* data, size_t size, QImage& picture,
                    const std::function<void(int percent)>& rowsDone) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = LeaveJpegDecode;
    error.manager.output_message = [](j_common_ptr) {};
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    jpeg_start_decompress(&info);
    if (int(info.output_width) != picture.width() || int(info.output_height) != picture.height() ||
        info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const int height = picture.height();
    int shown = -1;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
        if (rowsDone) {
            const int percent = int(qint64(info.output_scanline) * 100 / height);
            if (percent != shown) rowsDone(shown = percent);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// A colour (YCbCr) or grey JPEG that no orientation tag turns, decoded
// straight into an ARGB32 picture; nullopt for any other file, which the
// ordinary reader then takes.
std::optional<QImage> ReadPlainJpeg(QFile& file, const std::function<void(int percent)>& rowsDone) {
    if (!file.seek(0)) return std::nullopt;
    QImageReader reader(&file);
    if (reader.format() != "jpeg" || reader.transformation() != QImageIOHandler::TransformationNone)
        return std::nullopt;
    const qint64 size = file.size();
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (!data) return std::nullopt;
    // The header first: only the kinds libjpeg turns into blue, green, red
    // and opaque alpha as the ordinary reader would.
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = LeaveJpegDecode;
    error.manager.output_message = [](j_common_ptr) {};
    QSize pictureSize;
    if (!setjmp(error.back)) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        jpeg_read_header(&info, TRUE);
        const bool colour = info.jpeg_color_space == JCS_YCbCr && info.num_components == 3;
        const bool grey = info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1;
        if (colour || grey) pictureSize = QSize(int(info.image_width), int(info.image_height));
    }
    jpeg_destroy_decompress(&info);
    if (pictureSize.isEmpty()) return std::nullopt;
    QImage picture(pictureSize, QImage::Format_ARGB32);
    if (picture.isNull() || !DecodeJpegRows(data, size_t(size), picture, rowsDone)) return std::nullopt;
    return picture;
}

} // namespace

std::optional<QImage> LoadImageGdiPlus(const QString& path, bool whiteBackground,
                                       const std::function<void(int percent)>& readShare) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return LoadImageGdiPlus(file, whiteBackground, readShare);
}

std::optional<QImage> LoadImageGdiPlus(QFile& file, bool whiteBackground,
                                       const std::function<void(int percent)>& readShare) {
    // The reader fills what a damaged file lacks: such a file is refused
    // before it is decoded.
    if (!CheckPictureFile(file).good()) return std::nullopt;
    // Opaque: what a transparent background would change is not there.
    if (std::optional<QImage> jpeg = ReadPlainJpeg(file, readShare)) return jpeg;
    QImage image;
    if (readShare) {
        ShareReadFile shared(file, readShare);
        QImageReader reader(&shared);
        reader.setAutoTransform(true);
        image = reader.read();
    } else if (file.seek(0)) {
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        image = reader.read();
    }
    if (image.isNull()) return std::nullopt;
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (whiteBackground) {
        QImage flat(image.size(), QImage::Format_ARGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        return flat;
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) == 0) line[x] = 0;
    }
    return image;
}

std::optional<QImage> LoadProjectPicture(const ProjectFileGate& gate, const QString& path,
                                         bool whiteBackground) {
    const OpenedFile file = gate.open(path);
    return file ? LoadImageGdiPlus(*file, whiteBackground) : std::nullopt;
}

QSize GetBitmapSize(const QImage& picture) {
    return picture.isNull() ? QSize(0, 0) : picture.size();
}

QSize MeasurePictureFile(const QString& path, const QString& exerciseOrigImageFile) {
    QFile file(path);
    if (QFileInfo(path).isFile()) file.open(QIODevice::ReadOnly);
    return MeasurePictureFile(file, path, exerciseOrigImageFile);
}

QSize MeasurePictureFile(QFile& file, const QString& path, const QString& exerciseOrigImageFile) {
    // Measured from the file's header, as the loader would load it: the check
    // refuses a file whose data is cut short or too large (decoding the
    // picture only when its format gives no size before), and a camera
    // photo's orientation tag turns the size as the loader turns the pixels.
    // The check reads a phone's photo to its end: off the window's thread,
    // which stays drawn.
    QSize size(0, 0);
    // A file that could not be opened is told as missing or unreadable by
    // what its name shows, never opened again.
    PictureCheck check{QFileInfo(path).exists() ? PictureVerdict::Damaged : PictureVerdict::Missing, {}};
    RunOffThread([&](const WorkProgress&) {
        if (!file.isOpen()) return;
        check = CheckPictureFile(file);
        if (!check.good() || check.size.width() <= 0 || check.size.height() <= 0 || !file.seek(0)) return;
        size = check.size;
        if (QImageReader(&file).transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    });
    appState().MeasuredWidth = size.width();
    appState().MeasuredHeight = size.height();
    if (!size.isEmpty()) return size;
    const QString title = kProgramTitle + (path == exerciseOrigImageFile ? QStringLiteral(" [Info]")
                                                                         : QStringLiteral(" [Info.]"));
    ShowMessage(PictureCheckText(path, check), ButtonsOk, IconCritical, title);
    return size;
}

namespace {

// What is told of a picture the gate did not open: missing, when it is
// missing from a folder of the project's own, which the author may look
// into as well as the project; otherwise nothing of it, not even whether it
// is there. A project made here is all its author's.
QString unopenedPictureText(const ProjectFileGate& gate, const QString& path, Unopened why) {
    const bool madeHere = gate.isOpen() && gate.projectFolder().isEmpty();
    if (why == Unopened::Missing && (madeHere || gate.listedFolder(GetParentFolder(path)).valid()))
        return PictureCheckText(path, PictureCheck{PictureVerdict::Missing, {}});
    return PictureNotReadText(path);
}

} // namespace

QSize MeasureProjectPicture(const ProjectFileGate& gate, const QString& path,
                            const QString& exerciseOrigImageFile) {
    Unopened why = Unopened::Refused;
    if (const OpenedFile file = gate.open(path, &why))
        return MeasurePictureFile(*file, path, exerciseOrigImageFile);
    appState().MeasuredWidth = appState().MeasuredHeight = 0;
    ShowMessage(unopenedPictureText(gate, path, why), ButtonsOk, IconCritical,
                kProgramTitle +
                    (path == exerciseOrigImageFile ? QStringLiteral(" [Info]") : QStringLiteral(" [Info.]")));
    return {0, 0};
}

QString PictureProblemText(const ProjectFileGate& gate, const QString& path) {
    Unopened why = Unopened::Refused;
    const OpenedFile file = gate.open(path, &why);
    return file ? PictureCheckText(path, CheckPictureFile(*file)) : unopenedPictureText(gate, path, why);
}

QString PictureNotReadText(const QString& path) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Fichier image") + crlf + path + crlf +
           QStringLiteral(" non lu\u00A0: il manque, ou il n'appartient pas au projet\u00A0!");
}

QImage FillGradient(QSize size, QColor start, QColor end, bool leftToRight) {
    QImage out(size, QImage::Format_RGB32);
    if (size.isEmpty()) return out;
    const int n = leftToRight ? size.width() : size.height();
    double r = start.red(), g = start.green(), b = start.blue();
    const double dr = double(end.red() - start.red()) / n, dg = double(end.green() - start.green()) / n,
                 db = double(end.blue() - start.blue()) / n;
    std::vector<QRgb> colours(n);
    for (int k = 0; k < n; ++k) {
        r += dr, g += dg, b += db;
        // nearbyint rounds halves to even, as the gradients were always drawn.
        colours[k] = qRgb(int(std::nearbyint(r)), int(std::nearbyint(g)), int(std::nearbyint(b)));
    }
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (leftToRight)
            std::copy(colours.begin(), colours.end(), line);
        else
            std::fill(line, line + size.width(), colours[y]);
    }
    return out;
}

QRegion RegionFromPicture(const QImage& picture) {
    if (picture.isNull()) return {};
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = image.pixel(0, 0);
    std::vector<QRect> rects;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int runStart = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != key) {
                if (runStart < 0) runStart = x;
            } else if (runStart >= 0) {
                rects.emplace_back(runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
        if (runStart >= 0) rects.emplace_back(runStart, y, image.width() - runStart, 1);
    }
    // Runs are sorted by row then column and never touch: setRects takes
    // them at once, where joining them one by one would be quadratic.
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), int(rects.size()));
    return region;
}

} // namespace vellumo::shell
