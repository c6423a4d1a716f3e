#include "presentation/zonetools/cutoutundo.h"

#include "presentation/zonetools/cutoutpixels.h"

#include <QByteArray>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace vellumo::presentation::zonetools {

struct CutoutUndoStack::Level {
    mutable std::mutex mutex;
    mutable std::condition_variable packedSignal;
    QImage raw;        // until packed
    QByteArray packed; // zlib of the red, green and blue bytes of every pixel
    QSize size;
    bool done = false;

    void pack() {
        QImage image;
        {
            std::lock_guard lock(mutex);
            image = raw;
        }
        const int w = image.width(), h = image.height();
        QByteArray rgb(qsizetype(w) * h * 3, Qt::Uninitialized);
        char* out = rgb.data();
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                *out++ = char(qRed(line[x]));
                *out++ = char(qGreen(line[x]));
                *out++ = char(qBlue(line[x]));
            }
        }
        QByteArray z = qCompress(rgb, 1);
        std::lock_guard lock(mutex);
        packed = std::move(z);
        raw = QImage();
        done = true;
        packedSignal.notify_all();
    }

    QImage restore() const {
        std::unique_lock lock(mutex);
        if (!done) return raw;
        const QByteArray rgb = qUncompress(packed);
        lock.unlock();
        QImage image = NewPicture(size);
        const char* in = rgb.constData();
        if (rgb.size() != qsizetype(size.width()) * size.height() * 3) return {};
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x, in += 3)
                line[x] = qRgb(uchar(in[0]), uchar(in[1]), uchar(in[2]));
        }
        return image;
    }
};

CutoutUndoStack::~CutoutUndoStack() = default;

void CutoutUndoStack::push(const QImage& picture) {
    auto level = std::make_shared<Level>();
    level->raw =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    level->size = level->raw.size();
    if (level->raw.isNull()) level->done = true;
    m_levels.push_front(level);
    while (int(m_levels.size()) > kMaxLevels)
        m_levels.pop_back();
    // The task keeps its own reference: a level dropped meanwhile is packed
    // and then freed.
    if (!level->done) QThreadPool::globalInstance()->start([level] { level->pack(); });
}

QImage CutoutUndoStack::pop() {
    if (m_levels.empty()) return {};
    const std::shared_ptr<Level> level = m_levels.front();
    m_levels.pop_front();
    return level->restore();
}

void CutoutUndoStack::waitPacked() const {
    for (const auto& level : m_levels) {
        std::unique_lock lock(level->mutex);
        level->packedSignal.wait(lock, [&] { return level->done; });
    }
}

qint64 CutoutUndoStack::memoryBytes() const {
    qint64 total = 0;
    for (const auto& level : m_levels) {
        std::lock_guard lock(level->mutex);
        total += level->done ? level->packed.size() : level->raw.sizeInBytes();
    }
    return total;
}

} // namespace vellumo::presentation::zonetools
