#include "presentation/zonetools/cutoutundo.h"

#include "presentation/zonetools/cutoutpixels.h"

#include <QByteArray>
#include <QThreadPool>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace vellumo::presentation::zonetools {

namespace {

// What a pixel of a packed level's rectangle is.
enum PixelKind : char { SameAsNewer = 0, Black = 1, SameAsBase = 2, OwnColour = 3 };

const QRgb kBlack = qRgb(0, 0, 0);

// The smallest rectangle outside which the two pictures of one size are equal.
QRect DifferenceRect(const QImage& a, const QImage& b) {
    const int w = a.width(), h = a.height();
    const size_t rowBytes = size_t(w) * sizeof(QRgb);
    int top = 0, bottom = h - 1;
    while (top < h && std::memcmp(Line(a, top), Line(b, top), rowBytes) == 0)
        ++top;
    if (top == h) return {};
    while (std::memcmp(Line(a, bottom), Line(b, bottom), rowBytes) == 0)
        --bottom;
    int left = w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const QRgb *p = Line(a, y), *q = Line(b, y);
        int x = 0;
        while (x < left && p[x] == q[x])
            ++x;
        left = std::min(left, x);
        if (x == w) continue; // the row is equal
        int r = w - 1;
        while (r > right && p[r] == q[r])
            --r;
        right = std::max(right, r);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

struct CutoutUndoStack::Level {
    mutable std::mutex mutex;
    mutable std::condition_variable packedSignal;
    QSize size;
    QImage raw; // the newest level's picture, and an older one's until it is packed
    // Packed: the picture as the changes from the next newer level.
    QRect rect;          // where it differs from that level; all of it when their sizes differ
    QByteArray kinds;    // zlib: the PixelKind of every pixel of rect, row after row
    QByteArray literals; // zlib: the pixels of kind OwnColour, in the same order
    QImage base;         // the base picture it was packed against (shared)
    bool packed = false;
    bool done = true; // false while a pool thread packs it

    // Packs the level against the next newer picture.
    void pack(const QImage& newer, const QImage& basePicture) {
        QImage image;
        {
            std::lock_guard lock(mutex);
            image = raw;
        }
        const bool sameSize = newer.size() == size;
        const QRect changed = sameSize ? DifferenceRect(image, newer) : image.rect();
        const bool useBase = basePicture.size() == size;
        QByteArray kindBytes(qsizetype(changed.width()) * changed.height(), Qt::Uninitialized);
        std::vector<QRgb> own;
        char* kind = kindBytes.data();
        for (int y = changed.top(); y <= changed.bottom(); ++y) {
            const QRgb* p = Line(image, y) + changed.left();
            const QRgb* n = sameSize ? Line(newer, y) + changed.left() : nullptr;
            const QRgb* b = useBase ? Line(basePicture, y) + changed.left() : nullptr;
            for (int x = 0; x < changed.width(); ++x) {
                if (n && p[x] == n[x])
                    *kind++ = SameAsNewer;
                else if (p[x] == kBlack)
                    *kind++ = Black;
                else if (b && p[x] == b[x])
                    *kind++ = SameAsBase;
                else {
                    *kind++ = OwnColour;
                    own.push_back(p[x]);
                }
            }
        }
        QByteArray packedKinds = qCompress(kindBytes, 1);
        QByteArray packedOwn = own.empty() ? QByteArray()
                                           : qCompress(reinterpret_cast<const uchar*>(own.data()),
                                                       qsizetype(own.size() * sizeof(QRgb)), 1);
        std::lock_guard lock(mutex);
        rect = changed;
        base = useBase ? basePicture : QImage();
        kinds = std::move(packedKinds);
        literals = std::move(packedOwn);
        raw = QImage();
        packed = true;
        done = true;
        packedSignal.notify_all();
    }

    // Rebuilds the picture from the next newer one; the level holds it again.
    void unpack(const QImage& newer) {
        std::unique_lock lock(mutex);
        packedSignal.wait(lock, [&] { return done; });
        if (!packed) return;
        raw = QImage();
        if (!size.isEmpty()) {
            const QByteArray kindBytes = qUncompress(kinds);
            const QByteArray own = literals.isEmpty() ? QByteArray() : qUncompress(literals);
            QImage image = newer.size() == size ? CopyPicture(newer) : NewPicture(size);
            const bool useBase = !base.isNull();
            const char* kind = kindBytes.constData();
            const auto* colour = reinterpret_cast<const QRgb*>(own.constData());
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                QRgb* p = Line(image, y) + rect.left();
                const QRgb* b = useBase ? Line(base, y) + rect.left() : nullptr;
                for (int x = 0; x < rect.width(); ++x) {
                    switch (*kind++) {
                    case Black:
                        p[x] = kBlack;
                        break;
                    case SameAsBase:
                        p[x] = b[x];
                        break;
                    case OwnColour:
                        p[x] = *colour++;
                        break;
                    default:
                        break;
                    }
                }
            }
            raw = image;
        }
        kinds.clear();
        literals.clear();
        base = QImage();
        packed = false;
    }
};

CutoutUndoStack::~CutoutUndoStack() = default;

void CutoutUndoStack::setBase(const QImage& base) {
    m_base = base.format() == QImage::Format_RGB32 ? base : base.convertToFormat(QImage::Format_RGB32);
}

void CutoutUndoStack::push(const QImage& picture) {
    auto level = std::make_shared<Level>();
    level->raw =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    level->size = level->raw.size();
    if (!m_levels.empty()) {
        // The former newest level keeps only what this step changes. The
        // task keeps its own references: a level dropped meanwhile is packed
        // and then freed.
        const std::shared_ptr<Level> older = m_levels.front();
        {
            std::lock_guard lock(older->mutex);
            older->done = false;
        }
        QThreadPool::globalInstance()->start(
            [older, newer = level->raw, base = m_base] { older->pack(newer, base); });
    }
    m_levels.push_front(level);
    while (int(m_levels.size()) > kMaxLevels)
        m_levels.pop_back();
}

QImage CutoutUndoStack::pop() {
    if (m_levels.empty()) return {};
    const std::shared_ptr<Level> newest = m_levels.front();
    m_levels.pop_front();
    const QImage picture = newest->raw;
    if (!m_levels.empty()) m_levels.front()->unpack(picture);
    return picture;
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
        total += level->raw.sizeInBytes() + level->kinds.size() + level->literals.size();
    }
    return total;
}

} // namespace vellumo::presentation::zonetools
