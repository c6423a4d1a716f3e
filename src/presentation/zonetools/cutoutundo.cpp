#include "presentation/zonetools/cutoutundo.h"

#include "presentation/zonetools/cutoutpixels.h"
#include "shell/pictures.h"

#include <QByteArray>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>
#include <zlib.h>

#include <sys/mman.h>

namespace vellumo::presentation::zonetools {

namespace {

// What a pixel of a packed level's rectangle is.
enum PixelKind : char { SameAsNewer = 0, Black = 1, SameAsBase = 2, OwnColour = 3 };

const QRgb kBlack = qRgb(0, 0, 0);

// The smallest rectangle outside which the two pictures of one size are
// equal. When stop is given and set meanwhile, *stopped says so and the
// rectangle means nothing.
QRect DifferenceRect(const QImage& a, const QImage& b, const std::atomic<bool>* stop = nullptr,
                     bool* stopped = nullptr) {
    const int w = a.width(), h = a.height();
    const size_t rowBytes = size_t(w) * sizeof(QRgb);
    const auto stopping = [&](int y) {
        if (!stop || (y & 63) != 0 || !stop->load(std::memory_order_relaxed)) return false;
        *stopped = true;
        return true;
    };
    int top = 0, bottom = h - 1;
    while (top < h && std::memcmp(Line(a, top), Line(b, top), rowBytes) == 0)
        if (stopping(++top)) return {};
    if (top == h) return {};
    while (std::memcmp(Line(a, bottom), Line(b, bottom), rowBytes) == 0)
        if (stopping(--bottom)) return {};
    int left = w, right = -1;
    for (int y = top; y <= bottom; ++y) {
        if (stopping(y)) return {};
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

// Writes the pixels of from inside rect into into, a picture of the same
// size that nobody else holds.
void CopyRect(QImage& into, const QImage& from, QRect rect) {
    uchar* bits = into.bits(); // held alone: no copy
    const qsizetype bpl = into.bytesPerLine();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memcpy(bits + y * bpl + qsizetype(rect.left()) * 4, Line(from, y) + rect.left(),
                    size_t(rect.width()) * sizeof(QRgb));
}

// The working memory of a packing's zlib streams, mapped for the stream and
// given back to the system when it ends. Taken from the allocator, it would
// stay with the pool thread's arena once freed, resident beside the stack
// between packings.
voidpf MapStreamMemory(voidpf, uInt items, uInt size) {
    const size_t bytes = size_t(items) * size + 16; // the length first, keeping zlib's alignment
    void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return Z_NULL;
    *static_cast<size_t*>(mapping) = bytes;
    return static_cast<char*>(mapping) + 16;
}

void UnmapStreamMemory(voidpf, voidpf address) {
    char* mapping = static_cast<char*>(address) - 16;
    munmap(mapping, *reinterpret_cast<size_t*>(mapping));
}

// How a stream is compressed. zlib's working memory is 4 << windowBits plus
// 512 << memLevel bytes, held while the level is packed, when the three
// pictures of a step are held too.
struct DeflateSettings {
    int level;
    int windowBits;
    int memLevel;
};
// The runs of kinds repeat from one row to the next, a few bytes to a few
// thousand apart: an 8 KB window and a smaller hash, searched a little
// further than zlib's fastest level, pack them no larger than the default
// state does, in 64 KB of working memory instead of 256.
constexpr DeflateSettings kRunSettings{2, 13, 6};
// Colours repeat a row apart, four bytes a pixel: the default state.
constexpr DeflateSettings kColourSettings{1, 15, 8};

// A zlib stream written a row at a time, so that a level is packed without
// a copy of its kinds or colours at full size. It starts with its first
// bytes: a level without colours of its own never takes the colours'
// working memory.
class RowDeflater {
public:
    // atMost: how many bytes the stream may be given. Its output is given
    // room for their packing at worst, which costs address space only: the
    // pages it does not fill are never touched, and finish gives them back.
    // Grown instead, the output would leave the blocks it outgrew behind
    // as holes under the levels packed later, which the allocator keeps
    // resident and the stack's memory would then grow by, level after
    // level.
    RowDeflater(qint64 atMost, DeflateSettings settings) : m_atMost(atMost), m_settings(settings) {}
    ~RowDeflater() {
        if (m_started) deflateEnd(&m_stream);
    }
    RowDeflater(const RowDeflater&) = delete;
    RowDeflater& operator=(const RowDeflater&) = delete;

    // Starts the stream now (once started, it cannot fail); false when zlib
    // refused.
    bool start() {
        if (m_started || !m_ok) return m_ok;
        m_stream.zalloc = MapStreamMemory;
        m_stream.zfree = UnmapStreamMemory;
        m_started = m_ok = deflateInit2(&m_stream, m_settings.level, Z_DEFLATED, m_settings.windowBits,
                                        m_settings.memLevel, Z_DEFAULT_STRATEGY) == Z_OK;
        if (!m_ok || m_atMost <= 0) return m_ok;
        try {
            m_out.reserve(qsizetype(deflateBound(&m_stream, uLong(m_atMost))));
        } catch (const std::bad_alloc&) {
            // Then it grows as it goes.
        }
        return true;
    }
    void add(const void* data, size_t bytes) {
        if (start()) run(data, bytes, Z_NO_FLUSH);
    }
    // The whole stream; empty when zlib failed, which unpacks as "same as
    // the newer level" everywhere, and when it was given nothing.
    bool ok() const { return m_ok; }
    QByteArray finish() {
        if (!m_started) return {};
        run(nullptr, 0, Z_FINISH);
        if (!m_ok) return {};
        m_out.squeeze();
        return std::move(m_out);
    }

private:
    void run(const void* data, size_t bytes, int flush) {
        if (!m_ok) return;
        m_stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        m_stream.avail_in = uInt(bytes);
        Bytef chunk[16384];
        do {
            m_stream.next_out = chunk;
            m_stream.avail_out = sizeof chunk;
            const int code = deflate(&m_stream, flush);
            if (code == Z_STREAM_ERROR) {
                m_ok = false;
                return;
            }
            m_out.append(reinterpret_cast<const char*>(chunk), qsizetype(sizeof chunk - m_stream.avail_out));
        } while (m_stream.avail_out == 0);
    }

    qint64 m_atMost;
    DeflateSettings m_settings;
    bool m_started = false;
    bool m_ok = true;
    z_stream m_stream{};
    QByteArray m_out;
};

// The reading side, either in blocks (the colours: each read fills its
// buffer whole) or a byte at a time (the runs of kinds, inflated a chunk at
// a time); past the end of a damaged stream it gives zeros.
class Inflater {
public:
    explicit Inflater(const QByteArray& packed) {
        // As the packing's: the window thread's heap would keep it, once freed.
        m_stream.zalloc = MapStreamMemory;
        m_stream.zfree = UnmapStreamMemory;
        m_ok = !packed.isEmpty() && inflateInit(&m_stream) == Z_OK;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        m_stream.avail_in = uInt(packed.size());
    }
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    void read(void* data, size_t bytes) {
        m_stream.next_out = static_cast<Bytef*>(data);
        m_stream.avail_out = uInt(bytes);
        while (m_ok && m_stream.avail_out > 0) {
            const int code = inflate(&m_stream, Z_NO_FLUSH);
            if (code != Z_OK) m_ok = false;
        }
        if (m_stream.avail_out > 0) std::memset(m_stream.next_out, 0, m_stream.avail_out);
    }

    uint8_t next() {
        if (m_at == m_end) {
            read(m_buffer, sizeof m_buffer);
            m_at = 0;
            m_end = sizeof m_buffer;
        }
        return m_buffer[m_at++];
    }
    // A little-endian base-128 number.
    quint64 number() {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t byte = next();
            value |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80)) break;
        }
        return value;
    }

private:
    z_stream m_stream{};
    bool m_ok = false;
    Bytef m_buffer[4096];
    size_t m_at = 0, m_end = 0;
};

// A row's kinds as runs of one kind, each a base-128 number: its length
// times four plus its kind. A cut-out's rows are long runs of the newer
// level's pixels, of black and of the base picture's: an undo then writes
// each run at once, and leaves the runs equal to the newer level untouched.
void AppendRuns(const char* kinds, int n, std::vector<uint8_t>& out) {
    out.clear();
    int x = 0;
    while (x < n) {
        const char kind = kinds[x];
        int end = x + 1;
        while (end < n && kinds[end] == kind)
            ++end;
        quint64 value = quint64(end - x) << 2 | quint64(kind);
        while (value >= 0x80) {
            out.push_back(uint8_t(value) | 0x80);
            value >>= 7;
        }
        out.push_back(uint8_t(value));
        x = end;
    }
}

// The kind of each pixel of a row against the newer level's row and the
// base picture's (either null when their size differs), in the order of
// PixelKind, and the pixels of their own colour gathered into own; returns
// how many. Without branches, so that the compiler vectorises the kinds.
template <bool kWithNewer, bool kWithBase>
size_t ClassifyRowOf(const QRgb* p, const QRgb* newer, const QRgb* base, char* kinds, QRgb* own, int n) {
    for (int x = 0; x < n; ++x) {
        const QRgb c = p[x];
        const char ownOrBase = kWithBase && c == base[x] ? char(SameAsBase) : char(OwnColour);
        const char notNewer = c == kBlack ? char(Black) : ownOrBase;
        kinds[x] = kWithNewer && c == newer[x] ? char(SameAsNewer) : notNewer;
    }
    size_t count = 0;
    for (int x = 0; x < n; ++x) {
        own[count] = p[x];
        count += kinds[x] == OwnColour;
    }
    return count;
}

size_t ClassifyRow(const QRgb* p, const QRgb* newer, const QRgb* base, char* kinds, QRgb* own, int n) {
    if (newer && base) return ClassifyRowOf<true, true>(p, newer, base, kinds, own, n);
    if (newer) return ClassifyRowOf<true, false>(p, newer, base, kinds, own, n);
    if (base) return ClassifyRowOf<false, true>(p, newer, base, kinds, own, n);
    return ClassifyRowOf<false, false>(p, newer, base, kinds, own, n);
}

} // namespace

// A copy of one picture (by its cacheKey) that a pool thread makes.
struct CutoutUndoStack::Copy {
    std::mutex mutex;
    std::condition_variable doneSignal;
    qint64 key = 0;
    bool done = false;
    bool dropped = false; // no longer wanted: its memory goes back at once
    // Dropped by dropCopy: nobody will take it, and the packing that makes
    // it (which reads this without the lock) gives the level's rows back
    // instead. A copy dropped because its picture is about to change
    // (releaseForChange) is only thrown away once made: its memory then
    // stays for the next picture.
    std::atomic<bool> unwanted{false};
    QImage picture; // null when none could be made
    // A blank instead of a copy: a black picture and a cleared keep mask.
    bool blank = false;
    QSize size;
    QByteArray mask;
    // Raised when its picture is about to change: the task stops reading
    // it and makes nothing.
    std::atomic<bool> stop{false};

    void finish(QImage made, QByteArray madeMask = {}) {
        std::lock_guard lock(mutex);
        if (!dropped) {
            picture = std::move(made);
            mask = std::move(madeMask);
        }
        done = true;
        doneSignal.notify_all();
    }
    void drop() {
        QImage gone;
        QByteArray goneMask;
        std::lock_guard lock(mutex);
        dropped = true;
        unwanted = true;
        gone = std::move(picture);
        goneMask = std::move(mask);
    }
};

struct CutoutUndoStack::Level {
    mutable std::mutex mutex;
    mutable std::condition_variable packedSignal;
    QSize size;
    QImage raw; // the newest level's picture, and an older one's until it is packed
    // Packed: the picture as the changes from the next newer level.
    QRect rect;          // where it differs from that level; all of it when their sizes differ
    QByteArray kinds;    // zlib: the runs of PixelKind of each row of rect (AppendRuns)
    QByteArray literals; // zlib: the pixels of kind OwnColour, in the same order
    QImage base;         // the base picture it was packed against (shared)
    QByteArray keepMask; // given back with the picture
    // Changed in place: the newer picture with these old pixels written
    // back (rect and the streams unused).
    CutoutPatch patch;
    bool patched = false;
    CutoutPatch used; // the patch's memory once written back, for the next change
    bool packed = false;
    // Packed in part: raw holds the level's rows from this one on, the rows
    // before it being packed in rect and given back to the system.
    int ownRowsFrom = -1;
    bool done = true; // false while a pool thread packs it
    // The memory it holds (its mutex held); a picture it shares with
    // others (the working picture, the reference) only when asked.
    qint64 bytes(bool shared = true) const {
        return (shared || raw.isDetached() ? raw.sizeInBytes() : 0) + kinds.size() + literals.size() +
               keepMask.size() + patch.bytes();
    }

    // Set by an undo that takes the level while it is packed: packing stops
    // and leaves the picture as it was, when it has not given rows back.
    std::atomic<bool> cancelled{false};

    // Packs the level against the next newer picture. While the level is
    // packed (done false) nothing else reads or replaces raw, so it is read
    // in place; when the level holds it alone, its rows are given back to the
    // system as they are packed, and the old picture shrinks while the tool
    // that follows fills its new one.
    // When copy is given and the level holds its picture alone, the picture
    // then becomes a copy of newer, written only where they differ, and
    // goes to copy instead of its rows going back to the system; unless the
    // copy becomes unwanted meanwhile (the next step makes a picture of its
    // own, or a copy of another picture is wanted): the rows read then go
    // back at once and the rest as they are read, even while picture memory
    // is kept for reuse, since the next step's picture is made before this
    // one's memory is free. Otherwise the editor would hold three whole
    // pictures at once: this one, the one the step reads and the one it
    // writes.
    // An undo that takes the level while it is packed stops the packing:
    // the level keeps its picture as it was when no row has gone back yet,
    // else the rows packed so far and its own from there on (ownRowsFrom).
    // newer is let go of before the level or the copy says it is done: the
    // window thread, woken by either, may at once reuse newer's memory when
    // it holds it alone (an undo right after the step).
    void pack(QImage newerHeld, const QImage& basePicture, Copy* copy) {
        // Const access only: a non-const line access would copy the whole
        // picture when it is shared.
        const QImage& image = raw;
        const QImage& newer = newerHeld;
        const bool sameSize = newer.size() == size;
        // An undo may take the level at once: the comparison, which reads
        // both pictures whole, stops too.
        bool stopped = false;
        const QRect changed = sameSize ? DifferenceRect(image, newer, &cancelled, &stopped) : image.rect();
        const bool useBase = basePicture.size() == size;
        bool makeCopy = copy && sameSize && image.isDetached() && newer.format() == QImage::Format_RGB32 &&
                        image.format() == QImage::Format_RGB32;
        // At most a byte of runs per pixel (a run of one pixel takes one),
        // and four of colours.
        const qint64 pixels = qint64(std::max(changed.width(), 0)) * std::max(changed.height(), 0);
        RowDeflater packedKinds(pixels, kRunSettings),
            packedOwn(pixels * qint64(sizeof(QRgb)), kColourSettings);
        // Once both streams have started, packing cannot fail, so the rows
        // read may go: both start first.
        const auto canRelease = [&] {
            return image.isDetached() && packedKinds.start() && packedOwn.start();
        };
        bool release = !stopped && !makeCopy && canRelease();
        bool evenWhileKept = false;
        constexpr int kReleaseBytes = 2 << 20;
        const int releaseRows = std::max(1, kReleaseBytes / std::max(1, int(image.bytesPerLine())));
        int released = changed.top();
        // Outside the rectangle the level equals the newer picture: the rows
        // above it go now. Those below wait until the rectangle is read,
        // since the page holding the first of them also holds the
        // rectangle's last rows (released early, an eraser stroke would come
        // back as zeros, that is black).
        if (release) shell::ReleasePictureRows(image, 0, changed.top());
        std::vector<char> kindRow(size_t(std::max(changed.width(), 0)));
        std::vector<QRgb> ownRow(kindRow.size());
        std::vector<uint8_t> runs;
        int packedEnd = changed.bottom() + 1; // the rows packed end before it
        for (int y = changed.top(); !stopped && y <= changed.bottom(); ++y) {
            if (cancelled.load(std::memory_order_relaxed)) {
                if (release)
                    packedEnd = y;
                else
                    stopped = true;
                break;
            }
            // An undo drops the copy only after it has raised cancelled:
            // seen dropped, a level taken by an undo is seen taken too.
            if (makeCopy && copy->unwanted.load() && !cancelled.load()) {
                makeCopy = false;
                if (canRelease()) {
                    release = evenWhileKept = true;
                    shell::ReleasePictureRows(image, 0, y, true);
                    released = y;
                }
            }
            if (release && y - released >= releaseRows) {
                shell::ReleasePictureRows(image, released, y, evenWhileKept);
                released = y;
            }
            const QRgb* p = Line(image, y) + changed.left();
            const QRgb* n = sameSize ? Line(newer, y) + changed.left() : nullptr;
            const QRgb* b = useBase ? Line(basePicture, y) + changed.left() : nullptr;
            const size_t own = ClassifyRow(p, n, b, kindRow.data(), ownRow.data(), changed.width());
            AppendRuns(kindRow.data(), changed.width(), runs);
            packedKinds.add(runs.data(), runs.size());
            if (own > 0) packedOwn.add(ownRow.data(), own * sizeof(QRgb));
        }
        const bool inPart = packedEnd <= changed.bottom();
        if (release && !inPart) shell::ReleasePictureRows(image, released, image.height(), evenWhileKept);
        QByteArray packedKindBytes = packedKinds.finish();
        QByteArray packedOwnBytes = packedOwn.finish();
        const bool ok = !stopped && packedKinds.ok() && packedOwn.ok();
        QImage copied;
        if (ok && makeCopy) {
            // Outside the rectangle the two are equal already.
            {
                std::lock_guard lock(mutex); // memoryBytes reads it meanwhile
                copied = std::move(raw);
            }
            CopyRect(copied, newer, changed);
        }
        newerHeld = QImage();
        if (copy) copy->finish(std::move(copied));
        // A mask of regions kept handed over whole, so that the step did not
        // wait for its packing, is packed here: an eighth of its size.
        QByteArray wholeMask;
        if (ok) {
            std::lock_guard lock(mutex);
            if (keepMask.size() == qsizetype(size.width()) * size.height() && keepMask.size() >= 8)
                wholeMask = keepMask;
        }
        const QByteArray packedMask = PackKeepMask(wholeMask);
        std::lock_guard lock(mutex);
        done = true;
        // Packing that failed or was stopped keeps the level's picture as it
        // is.
        if (!ok) {
            packedSignal.notify_all();
            return;
        }
        if (!wholeMask.isEmpty() && keepMask.isSharedWith(wholeMask)) keepMask = packedMask;
        rect = inPart ? QRect(changed.left(), changed.top(), changed.width(), packedEnd - changed.top())
                      : changed;
        base = useBase ? basePicture : QImage();
        kinds = std::move(packedKindBytes);
        literals = std::move(packedOwnBytes);
        if (inPart)
            ownRowsFrom = packedEnd;
        else
            raw = QImage();
        packed = true;
        packedSignal.notify_all();
    }

    // The picture, written row by row from the newer one where they are
    // equal and from the packed kinds and colours in the rectangle. In
    // place, when given a copy of newer that nobody else holds: only the
    // rectangle is written. A level packed in part is given its own rows
    // (the picture it kept), and only the rows before them are written.
    QImage rebuild(const QImage& newer, QImage copyOfNewer, QImage ownRows = {}) const {
        const int w = size.width();
        const bool fromNewer = newer.size() == size;
        const QImage source = !fromNewer || newer.format() == QImage::Format_RGB32
                                  ? newer
                                  : newer.convertToFormat(QImage::Format_RGB32);
        const QImage& basePicture = base; // const: reading it must not copy it
        // Stands in for a picture a level of another size lacks (its kinds
        // never point there).
        const std::vector<QRgb> blackRow(size_t(w), kBlack);
        Inflater runStream(kinds), ownStream(literals);
        const bool inPart = !ownRows.isNull();
        const bool inPlace = !inPart && fromNewer && copyOfNewer.size() == size &&
                             copyOfNewer.format() == QImage::Format_RGB32 && copyOfNewer.isDetached();
        QImage image = inPart ? std::move(ownRows) : inPlace ? std::move(copyOfNewer) : NewPicture(size);
        uchar* bits = image.bits(); // held alone: no copy
        const qsizetype bpl = image.bytesPerLine();
        const int width = rect.width();
        const int end = inPart ? ownRowsFrom : size.height();
        for (int y = inPlace ? std::max(rect.top(), 0) : 0; y < end; ++y) {
            auto* p = reinterpret_cast<QRgb*>(bits + y * bpl);
            const QRgb* n = inPlace ? p : fromNewer ? Line(source, y) : blackRow.data();
            if (y < rect.top() || y > rect.bottom()) {
                if (inPlace) break;
                std::memcpy(p, n, size_t(w) * sizeof(QRgb));
                continue;
            }
            if (!inPlace) {
                std::memcpy(p, n, size_t(rect.left()) * sizeof(QRgb));
                std::memcpy(p + rect.right() + 1, n + rect.right() + 1,
                            size_t(w - rect.right() - 1) * sizeof(QRgb));
            }
            const QRgb* b = basePicture.isNull() ? blackRow.data() : Line(basePicture, y) + rect.left();
            QRgb* out = p + rect.left();
            n += rect.left();
            for (int x = 0; x < width;) {
                const quint64 run = runStream.number();
                // A damaged stream (none is made here) ends the row as the
                // newer picture.
                const int kind = int(run & 3);
                const quint64 wanted = run >> 2;
                const int length = wanted == 0 || wanted > quint64(width - x) ? width - x : int(wanted);
                switch (kind) {
                case SameAsNewer:
                    if (!inPlace) std::memcpy(out + x, n + x, size_t(length) * sizeof(QRgb));
                    break;
                case Black:
                    std::fill(out + x, out + x + length, kBlack);
                    break;
                case SameAsBase:
                    std::memcpy(out + x, b + x, size_t(length) * sizeof(QRgb));
                    break;
                default:
                    ownStream.read(out + x, size_t(length) * sizeof(QRgb));
                    break;
                }
                x += length;
            }
        }
        return image;
    }

    // Rebuilds the picture from the next newer one (in copyOfNewer when
    // given); the level holds it again.
    void unpack(const QImage& newer, QImage copyOfNewer = {}) {
        std::unique_lock lock(mutex);
        packedSignal.wait(lock, [&] { return done; });
        if (!packed) return;
        QImage ownRows = std::move(raw);
        if (patched) {
            const bool inPlace = copyOfNewer.size() == newer.size() &&
                                 copyOfNewer.format() == QImage::Format_RGB32 && copyOfNewer.isDetached();
            raw = inPlace ? std::move(copyOfNewer) : CopyPicture(newer);
            RestorePatch(raw, patch);
            patch.runs.clear();
            patch.pixels.clear();
            used = std::move(patch);
            patch = CutoutPatch();
            patched = false;
            packed = false;
            return;
        }
        // A level equal to the newer picture (before a keep-mode fill, which
        // changes only what the author sees) shares it: nothing to rebuild.
        if (ownRowsFrom >= 0)
            raw = rebuild(newer, {}, std::move(ownRows));
        else if (rect.isEmpty() && newer.size() == size && newer.format() == QImage::Format_RGB32)
            raw = newer;
        else if (!size.isEmpty())
            raw = rebuild(newer, std::move(copyOfNewer));
        ownRowsFrom = -1;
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

void CutoutUndoStack::packFront(const QImage& newer) {
    const std::shared_ptr<Level> level = m_levels.front();
    // The task keeps its own references: a level dropped meanwhile is packed
    // and then freed.
    {
        std::lock_guard lock(level->mutex);
        level->done = false;
    }
    auto copy = std::make_shared<Copy>();
    copy->key = newer.cacheKey();
    dropCopy();
    m_copy = copy;
    // The task hands its picture on to pack, which lets go of it before it
    // says it is done: the task itself, destroyed only later, holds nothing.
    QThreadPool::globalInstance()->start([level, held = newer, base = m_base, copy]() mutable {
        level->pack(std::move(held), base, copy.get());
    });
}

void CutoutUndoStack::dropCopy() {
    if (m_copy) m_copy->drop();
    m_copy.reset();
}

QImage CutoutUndoStack::takeCopyOf(const QImage& picture) {
    return takeCopy(picture, false);
}

QImage CutoutUndoStack::takeOrMakeCopy(const QImage& picture) {
    QImage copy = takeCopyOf(picture);
    if (!copy.isNull()) return copy;
    dropCopy();
    return CopyPicture(picture);
}

QImage CutoutUndoStack::takeCopy(const QImage& picture, bool wait) {
    if (!m_copy || picture.isNull() || m_copy->key != picture.cacheKey()) return {};
    QImage copy;
    {
        std::unique_lock lock(m_copy->mutex);
        if (wait) m_copy->doneSignal.wait(lock, [&] { return m_copy->done; });
        if (!m_copy->done) return {};
        copy = std::move(m_copy->picture);
    }
    m_copy.reset();
    return copy;
}

void CutoutUndoStack::prepareCopyOf(const QImage& picture, QImage memory) {
    if (picture.isNull() || picture.format() != QImage::Format_RGB32) return;
    if (m_copy && m_copy->key == picture.cacheKey()) return;
    auto copy = std::make_shared<Copy>();
    copy->key = picture.cacheKey();
    dropCopy();
    m_copy = copy;
    const bool reuse = memory.size() == picture.size() && memory.format() == QImage::Format_RGB32 &&
                       memory.isDetached() && memory.cacheKey() != picture.cacheKey();
    if (!reuse) memory = QImage();
    // As in packFront, the task lets go of the picture before it says it is
    // done: the next undo may then reuse that picture's memory at once.
    forgetFinishedCopies();
    m_copying.push_back(copy);
    QThreadPool::globalInstance()->start([held = picture, copy, memory = std::move(memory)]() mutable {
        const QImage& source = held; // const: reading it must not copy it
        QImage made = std::move(memory);
        bool stopped = false;
        QRect rect = source.rect();
        if (made.isNull())
            made = NewPicture(source.size());
        else
            rect = DifferenceRect(made, source, &copy->stop, &stopped);
        // In bands, so that a change of the picture waits little for it.
        constexpr int kBand = 64;
        for (int y = rect.top(); !stopped && y <= rect.bottom(); y += kBand) {
            if (copy->stop.load(std::memory_order_relaxed))
                stopped = true;
            else
                CopyRect(made, source,
                         QRect(rect.left(), y, rect.width(), std::min(kBand, rect.bottom() + 1 - y)));
        }
        if (stopped) made = QImage();
        held = QImage();
        copy->finish(std::move(made));
    });
}

void CutoutUndoStack::prepareBlank(QSize size) {
    if (size.isEmpty()) return;
    if (m_copy && m_copy->blank && m_copy->size == size) return;
    auto copy = std::make_shared<Copy>();
    copy->blank = true;
    copy->size = size;
    dropCopy();
    m_copy = copy;
    QThreadPool::globalInstance()->start([copy, size] {
        QImage made = NewPicture(size);
        for (int y = 0; y < size.height(); ++y)
            std::fill_n(Line(made, y), size.width(), kBlack);
        QByteArray mask(qsizetype(size.width()) * size.height(), '\0');
        copy->finish(std::move(made), std::move(mask));
    });
}

bool CutoutUndoStack::takeBlank(QSize size, QImage& picture, QByteArray& mask) {
    if (!m_copy || !m_copy->blank || m_copy->size != size) return false;
    {
        std::lock_guard lock(m_copy->mutex);
        if (!m_copy->done || m_copy->picture.isNull()) return false;
        picture = std::move(m_copy->picture);
        mask = std::move(m_copy->mask);
    }
    m_copy.reset();
    return true;
}

void CutoutUndoStack::forgetFinishedCopies() {
    m_copying.erase(std::remove_if(m_copying.begin(), m_copying.end(),
                                   [](const std::shared_ptr<Copy>& c) {
                                       std::lock_guard lock(c->mutex);
                                       return c->done;
                                   }),
                    m_copying.end());
}

bool CutoutUndoStack::releaseForChange(QImage& picture) {
    if (picture.isNull()) return false;
    const qint64 key = picture.cacheKey();
    // The copies of it still being made stop; a copy made is memory of its
    // own and stays.
    for (const auto& copy : m_copying) {
        std::unique_lock lock(copy->mutex);
        if (copy->key != key || copy->done) continue;
        copy->stop = true;
        copy->doneSignal.wait(lock, [&] { return copy->done; });
    }
    forgetFinishedCopies();
    if (m_copy && m_copy->key == key) {
        std::lock_guard lock(m_copy->mutex);
        if (!m_copy->done || m_copy->picture.isNull()) m_copy->dropped = true;
    }
    // Packing reads the level's picture and the newer one.
    for (const auto& level : m_levels) {
        std::unique_lock lock(level->mutex);
        level->packedSignal.wait(lock, [&] { return level->done; });
    }
    if (m_undone.cacheKey() == key) return false; // the newest level is rebuilt from it
    if (m_levels.empty() || m_levels.front()->raw.cacheKey() != key) return picture.isDetached();
    Level& newest = *m_levels.front();
    std::lock_guard lock(newest.mutex);
    newest.raw = QImage();
    if (!picture.isDetached()) {
        newest.raw = picture;
        return false;
    }
    newest.packed = true;
    newest.patched = true;
    return true;
}

void CutoutUndoStack::finishChange(CutoutPatch patch, const QImage& changed, QImage before) {
    if (m_levels.empty()) return;
    Level& newest = *m_levels.front();
    {
        std::lock_guard lock(newest.mutex);
        if (!newest.patched || !newest.raw.isNull()) return;
        if (!before.isNull()) {
            // An ordinary level again: packed against the next picture
            // pushed or expected.
            newest.raw = std::move(before);
            newest.patched = false;
            newest.packed = false;
            newest.patch = CutoutPatch();
            m_undone = QImage();
            m_frontPacked = false;
            return;
        }
        newest.patch = std::move(patch);
        // The room the patch was written in, made ready for the largest
        // fills, goes back while the author looks: the level keeps what
        // the fill overwrote and no more.
        const CutoutPatch& kept = newest.patch;
        if (kept.bytes() >
            2 * qint64(kept.runs.size() * sizeof(CutoutPatch::Run) + kept.pixels.size() * sizeof(QRgb))) {
            newest.done = false;
            QThreadPool::globalInstance()->start([level = m_levels.front()] {
                // While done is false nothing changes the patch: it is
                // read without the lock, and only the swap takes it.
                const CutoutPatch& room = level->patch;
                std::vector<CutoutPatch::Run> runs(room.runs.begin(), room.runs.end());
                std::vector<QRgb> pixels(room.pixels.begin(), room.pixels.end());
                std::lock_guard lock(level->mutex);
                level->patch.runs.swap(runs);
                level->patch.pixels.swap(pixels);
                level->done = true;
                level->packedSignal.notify_all();
            });
        }
    }
    m_undone = changed;
    m_frontPacked = true;
}

void CutoutUndoStack::push(const QImage& picture, const QByteArray& keepMask) {
    auto level = std::make_shared<Level>();
    level->keepMask = keepMask;
    level->raw =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    level->size = level->raw.size();
    if (!m_levels.empty()) {
        // After an undo, or once packed ahead, the former newest level is
        // packed against m_undone: pushed that same picture (shared), it is
        // already packed as it should be.
        const bool packedAgainstIt =
            m_frontPacked && !level->raw.isNull() && m_undone.cacheKey() == level->raw.cacheKey();
        if (!packedAgainstIt) {
            if (m_frontPacked) unpackFront();
            // The former newest level keeps only what this step changes.
            packFront(level->raw);
        }
    }
    m_undone = QImage();
    m_frontPacked = false;
    m_levels.push_front(level);
    while (int(m_levels.size()) > kMaxLevels)
        m_levels.pop_back();
}

struct CutoutUndoStack::PatchMemory {
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    CutoutPatch patch;
};

void CutoutUndoStack::preparePatchMemory(QSize size) {
    if (size.isEmpty()) return;
    auto memory = std::make_shared<PatchMemory>();
    m_patchMemory = memory;
    // As much as a fill of a million pixels in sixty thousand runs takes,
    // or as much of it as a patch of the picture may hold.
    size_t pixels = size_t(1) << 20, runs = size_t(1) << 16;
    const qint64 wanted = qint64(pixels * sizeof(QRgb) + runs * sizeof(CutoutPatch::Run));
    if (const qint64 budget = PatchBudget(size); budget < wanted) {
        pixels = size_t(qint64(pixels) * budget / wanted);
        runs = size_t(qint64(runs) * budget / wanted);
    }
    QThreadPool::globalInstance()->start([memory, pixels, runs] {
        CutoutPatch patch;
        patch.pixels.resize(pixels);
        patch.runs.resize(runs);
        patch.pixels.clear();
        patch.runs.clear();
        std::lock_guard lock(memory->mutex);
        memory->patch = std::move(patch);
        memory->done = true;
        memory->doneSignal.notify_all();
    });
}

// The memory of a patch a level wrote back goes to the next change in place
// when it is more than the memory made ready; it never stays with the level,
// which holds its picture again.
void CutoutUndoStack::reclaimUsedPatch(Level& level) {
    CutoutPatch used;
    {
        std::lock_guard lock(level.mutex);
        used = std::move(level.used);
        level.used = CutoutPatch();
    }
    if (used.pixels.capacity() == 0) return;
    PatchMemory& memory = patchMemory();
    std::lock_guard lock(memory.mutex);
    if (memory.done && memory.patch.pixels.capacity() < used.pixels.capacity())
        memory.patch = std::move(used);
}

void CutoutUndoStack::givePatchMemory(CutoutPatch memory) {
    memory.runs.clear();
    memory.pixels.clear();
    PatchMemory& ready = patchMemory();
    std::lock_guard lock(ready.mutex);
    // Memory on its way, or ready, stays.
    if (!ready.done || ready.patch.bytes() > 0) return;
    ready.patch = std::move(memory);
}

// The patch memory made ready or given back, an empty one when there is none
// yet.
CutoutUndoStack::PatchMemory& CutoutUndoStack::patchMemory() {
    if (!m_patchMemory) {
        m_patchMemory = std::make_shared<PatchMemory>();
        m_patchMemory->done = true;
    }
    return *m_patchMemory;
}

// The newest level, packed against m_undone, is rebuilt from it (in the copy
// of it, when one is ready): another picture follows it.
void CutoutUndoStack::unpackFront() {
    m_levels.front()->unpack(m_undone, takeCopyOf(m_undone));
    reclaimUsedPatch(*m_levels.front());
}

bool CutoutUndoStack::awaitsChange() const {
    if (m_levels.empty()) return false;
    const Level& newest = *m_levels.front();
    std::lock_guard lock(newest.mutex);
    return newest.patched && newest.raw.isNull();
}

CutoutPatch CutoutUndoStack::takePatchMemory() {
    CutoutPatch patch;
    if (!m_patchMemory) return patch;
    std::lock_guard lock(m_patchMemory->mutex);
    if (!m_patchMemory->done) return patch;
    patch = std::move(m_patchMemory->patch);
    m_patchMemory->patch = CutoutPatch();
    return patch;
}

void CutoutUndoStack::setNewestKeepMask(const QByteArray& keepMask) {
    if (m_levels.empty()) return;
    std::lock_guard lock(m_levels.front()->mutex);
    m_levels.front()->keepMask = keepMask;
}

QByteArray CutoutUndoStack::newestKeepMask() const {
    if (m_levels.empty()) return {};
    std::lock_guard lock(m_levels.front()->mutex);
    return m_levels.front()->keepMask;
}

void CutoutUndoStack::packAgainst(const QImage& next) {
    if (m_levels.empty() || next.format() != QImage::Format_RGB32) return;
    if (m_frontPacked) {
        if (m_undone.cacheKey() == next.cacheKey()) return;
        unpackFront();
    }
    packFront(next);
    m_undone = next;
    m_frontPacked = true;
}

QImage CutoutUndoStack::pop(QByteArray* keepMask) {
    if (keepMask) keepMask->clear();
    if (m_levels.empty()) return {};
    const std::shared_ptr<Level> newest = m_levels.front();
    m_levels.pop_front();
    // A level is rebuilt only when it is taken: the one now newest stays
    // packed against the picture given back here, which the stack shares
    // with the caller instead of copying it.
    // A level still being packed (an undo pressed right after its step)
    // stops there and keeps its picture whole: nothing to rebuild, and no
    // wait for the packing nor for the copy it makes. One whose rows were
    // going back rebuilds only those.
    newest->cancelled = true;
    // The copy on its way is waited for: memory of its own could cost the
    // undo far more, when the system must first clear it.
    if (m_frontPacked) newest->unpack(m_undone, takeCopy(m_undone, true));
    // Taken out of the level: the task that packed it may hold the level a
    // moment longer, and the picture given back must be the caller's alone
    // with the stack, so that the next undo can reuse it.
    QImage picture;
    {
        std::lock_guard lock(newest->mutex);
        picture = std::move(newest->raw);
    }
    if (keepMask) *keepMask = newest->keepMask;
    reclaimUsedPatch(*newest);
    m_frontPacked = !m_levels.empty();
    m_undone = m_frontPacked ? picture : QImage();
    return picture;
}

void CutoutUndoStack::waitPacked() const {
    for (const auto& level : m_levels) {
        std::unique_lock lock(level->mutex);
        level->packedSignal.wait(lock, [&] { return level->done; });
    }
    if (m_copy) {
        std::unique_lock lock(m_copy->mutex);
        m_copy->doneSignal.wait(lock, [&] { return m_copy->done; });
    }
    if (m_patchMemory) {
        std::unique_lock lock(m_patchMemory->mutex);
        m_patchMemory->doneSignal.wait(lock, [&] { return m_patchMemory->done; });
    }
}

qint64 CutoutUndoStack::newestLevelBytes() const {
    if (m_levels.empty()) return 0;
    const Level& level = *m_levels.front();
    std::lock_guard lock(level.mutex);
    return level.bytes(false);
}

qint64 CutoutUndoStack::memoryBytes() const {
    qint64 total = 0;
    for (const auto& level : m_levels) {
        std::lock_guard lock(level->mutex);
        total += level->bytes();
    }
    return total + m_undone.sizeInBytes();
}

} // namespace vellumo::presentation::zonetools
