/*
 * Records what an editing step overwrites in the cut-out pictures and puts it back on request. The
 * keep functions turn rows into byte offsets, copy the old contents into a block outside the lock
 * and append entries pointing into that block; replacements, swaps and flag changes join the same
 * list. Undo reads the list from its end, so an entry's part and offset mean again what they meant
 * when it was made. Runs of kept bytes go to writeBack, which groups them by row before threads
 * share them out. The stack holds the levels and drops the oldest at its limit.
 */
#include "presentation/zonetools/cutoutundo.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace vellumo::presentation::zonetools {

// The non-const bits() and data() detach a shared picture or mask, which can copy it and move its
// bytes. Fetch the pointer once, before threads start, as writeBack does.
uchar* CutoutPictures::bytes(Part part) {
    switch (part) {
    case Working:
        return working.bits();
    case Display:
        return display.bits();
    case Mask:
        return reinterpret_cast<uchar*>(keepMask.data());
    }
    return nullptr;
}

const uchar* CutoutPictures::constBytes(Part part) const {
    switch (part) {
    case Working:
        return working.constBits();
    case Display:
        return display.constBits();
    case Mask:
        return reinterpret_cast<const uchar*>(keepMask.constData());
    }
    return nullptr;
}

namespace {

// What a level holds for length bytes of a part, kept whole or as a bit a pixel.
qsizetype KeptBytes(bool marked, qsizetype length) {
    // Four bytes make a pixel and the bits are rounded up to whole bytes: a marked span of 40
    // bytes is 10 pixels and takes (10 + 7) / 8 = 2 bytes.
    return marked ? (length / 4 + 7) / 8 : length;
}

} // namespace

void CutoutLevel::keep(CutoutPictures& pictures, CutoutPictures::Part part, const Span* spans, int count,
                       QRect area) {
    // Read without the lock, so a part must not be replaced or swapped while threads of the step
    // are still keeping rows.
    if (m_new[part]) return;
    // Pixels that are the reference's or black are kept as a bit each.
    const bool marked = part != CutoutPictures::Mask && pictures.fromReference;
    qsizetype total = 0;
    for (int i = 0; i < count; ++i)
        total += spans[i].length > 0 ? KeptBytes(marked, spans[i].length) : 0;
    // A call whose spans are all empty leaves no entry and does not extend the area.
    if (total <= 0) return;
    // One block for the spans of the call: blocks of a few rows come back
    // to the allocator when a level goes and serve the next step's spans.
    std::unique_ptr<uchar[]> block(new uchar[size_t(total)]);
    Entry entries[kSpansAtOnce];
    int kept = 0;
    uchar* at = block.get();
    for (int i = 0; i < count; ++i) {
        if (spans[i].length <= 0) continue;
        // The const pointer matters: several threads may be reading here, and a detach would move
        // the bytes under them.
        const uchar* from = pictures.constBytes(part) + spans[i].offset;
        if (marked)
            MarkReferencePixels(reinterpret_cast<const QRgb*>(from), int(spans[i].length / 4), at);
        else
            std::memcpy(at, from, size_t(spans[i].length));
        // The length stays that of the picture's bytes even when only bits are kept; undo and
        // bytes() work out the size of the bits from it.
        entries[kept++] = {spans[i].offset, qint32(spans[i].length), marked ? Marked : Bytes, part, at};
        at += KeptBytes(marked, spans[i].length);
    }
    take(entries, kept, std::move(block), area);
}

void CutoutLevel::take(const Entry* entries, int count, std::unique_ptr<uchar[]> block, QRect area) {
    // Held just for the appends; the allocation and copying are already done, so threads seldom
    // wait for each other.
    const std::lock_guard<std::mutex> lock(m_guard.mutex);
    m_entries.insert(m_entries.end(), entries, entries + count);
    // Moving the pointer leaves the block where it is on the heap, so the entries' old pointers
    // stay valid when this vector grows or the level is moved.
    m_blocks.push_back(std::move(block));
    m_area |= area;
}

// The row is already overwritten when this runs, so the old pixels can come from the bits alone.
// The caller answers for the part being the reference's or black: unlike keep, this does not look
// at fromReference.
void CutoutLevel::keepRowBits(CutoutPictures& pictures, CutoutPictures::Part part, const RowSpan* spans,
                              const quint64* bits, int rowWords, int count) {
    if (m_new[part]) return;
    const QImage& picture = part == CutoutPictures::Working ? pictures.working : pictures.display;
    // Taken in groups that fit the fixed entry array: 150 spans go as 64, 64 and 22, each group
    // with its own block and one turn at the lock.
    for (int first = 0; first < count; first += kSpansAtOnce) {
        const int n = std::min(kSpansAtOnce, count - first);
        qsizetype total = 0;
        for (int i = 0; i < n; ++i)
            total += KeptBytes(true, qsizetype(spans[first + i].x2 - spans[first + i].x1 + 1) * 4);
        std::unique_ptr<uchar[]> block(new uchar[size_t(total)]);
        Entry entries[kSpansAtOnce];
        QRect area;
        uchar* at = block.get();
        for (int i = 0; i < n; ++i) {
            const RowSpan& s = spans[first + i];
            const int pixels = s.x2 - s.x1 + 1;
            // The words are found by the span's place in the call, first + i, not by its row
            // number y.
            SpanBits(bits + size_t(first + i) * size_t(rowWords), s.x1, pixels, at);
            entries[i] = {qsizetype(s.y) * picture.bytesPerLine() + qsizetype(s.x1) * 4, qint32(pixels * 4),
                          Marked, part, at};
            at += KeptBytes(true, qsizetype(pixels) * 4);
            area |= QRect(s.x1, s.y, pixels, 1);
        }
        take(entries, n, std::move(block), area);
    }
}

void CutoutLevel::keepPixels(CutoutPictures& pictures, CutoutPictures::Part part, int y, int x1, int x2) {
    const RowSpan span{y, x1, x2};
    keepRows(pictures, part, &span, 1);
}

void CutoutLevel::keepRows(CutoutPictures& pictures, CutoutPictures::Part part, const RowSpan* spans,
                           int count) {
    const QImage& picture = part == CutoutPictures::Working ? pictures.working : pictures.display;
    Span kept[kSpansAtOnce];
    for (int first = 0; first < count; first += kSpansAtOnce) {
        const int n = std::min(kSpansAtOnce, count - first);
        QRect area;
        for (int i = 0; i < n; ++i) {
            const RowSpan& s = spans[first + i];
            // With 400 bytes a line, pixels 5..9 of row 2 start at 2 * 400 + 5 * 4 = 820 and take
            // 5 * 4 = 20 bytes; x2 is included.
            kept[i] = {qsizetype(s.y) * picture.bytesPerLine() + qsizetype(s.x1) * 4,
                       qsizetype(s.x2 - s.x1 + 1) * 4};
            area |= QRect(s.x1, s.y, s.x2 - s.x1 + 1, 1);
        }
        keep(pictures, part, kept, n, area);
    }
}

void CutoutLevel::keepMask(CutoutPictures& pictures, int y, int x1, int x2) {
    // Mask rows have no padding, so the picture's width is the row length: at width 100, x1 = 5 in
    // row 2 is byte 205. The mask must therefore have the working picture's size.
    const Span span{qsizetype(y) * pictures.working.width() + x1, x2 - x1 + 1};
    keep(pictures, CutoutPictures::Mask, &span, 1, QRect(x1, y, x2 - x1 + 1, 1));
}

QRect CutoutLevel::area() const {
    // Takes no lock, so ask only once the step's threads have finished keeping rows.
    return m_area;
}

void CutoutLevel::replace(CutoutPictures& pictures, CutoutPictures::Part part, QImage picture) {
    QImage& target = part == CutoutPictures::Working ? pictures.working : pictures.display;
    // Its old bytes come back with the old picture: those of the new one need no keeping.
    m_new[part] = true;
    // After the swap the argument holds the old picture, which the level then stores. Entries kept
    // earlier in the step still apply to it: undo puts it back first and writes them into it
    // afterwards.
    std::swap(target, picture);
    m_entries.push_back({0, 0, Replaced, part, nullptr});
    m_pictures.push_back(std::move(picture));
}

void CutoutLevel::replaceMask(CutoutPictures& pictures, QByteArray mask) {
    // The old mask may be empty, and is stored all the same, so that undo finds one mask for each
    // mask replacement.
    m_new[CutoutPictures::Mask] = true;
    std::swap(pictures.keepMask, mask);
    m_entries.push_back({0, 0, Replaced, CutoutPictures::Mask, nullptr});
    m_masks.push_back(std::move(mask));
}

void CutoutLevel::swapWorkingAndDisplay(CutoutPictures& pictures) {
    std::swap(pictures.working, pictures.display);
    // The flags travel with the pictures: if the display was replaced before the swap, the new
    // picture is now the working one, and it is the working picture's bytes that need no keeping.
    std::swap(m_new[CutoutPictures::Working], m_new[CutoutPictures::Display]);
    m_entries.push_back({0, 0, Swapped, CutoutPictures::Working, nullptr});
}

void CutoutLevel::setFromReference(CutoutPictures& pictures, bool value) {
    // The old value goes into offset as 0 or 1 and must be read before the assignment below.
    // Entries carry their own kind, so bits and whole bytes can stand on either side of a flag
    // change in one level.
    m_entries.push_back({pictures.fromReference, 0, Flag, CutoutPictures::Working, nullptr});
    pictures.fromReference = value;
}

bool CutoutLevel::changedBytesOnly() const {
    // A flag change counts as bytes only, and an empty level gives true.
    return std::all_of(m_entries.begin(), m_entries.end(),
                       [](const Entry& e) { return e.kind == Bytes || e.kind == Marked || e.kind == Flag; });
}

void CutoutLevel::writeBack(CutoutPictures& pictures, const Entry* first, const Entry* last,
                            const GaveBack& gaveBack) const {
    // Each entry lies in one row of its part, so that the rows can be
    // written back in bands, apart: a row's entries stay with one thread,
    // newest first, so that bytes kept twice get their oldest value last.
    const auto rowOf = [&](const Entry& e) {
        const qsizetype line = e.part == CutoutPictures::Mask      ? pictures.working.width()
                               : e.part == CutoutPictures::Working ? pictures.working.bytesPerLine()
                                                                   : pictures.display.bytesPerLine();
        return line > 0 ? int(e.offset / line) : 0;
    };
    const int count = int(last - first);
    int rows = 0;
    qint64 pixels = 0;
    bool used[3] = {false, false, false};
    std::vector<int> row(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        row[size_t(i)] = rowOf(first[i]);
        // One past the highest row touched, not the number of rows touched; rows without entries
        // get empty ranges below.
        rows = std::max(rows, row[size_t(i)] + 1);
        pixels += first[i].part == CutoutPictures::Mask ? first[i].length : first[i].length / 4;
        used[first[i].part] = true;
    }
    // The entries by row (a counting sort), each row's newest first.
    std::vector<int> start(size_t(rows) + 1, 0);
    // Entries in rows 0, 2, 2 give start = 0, 1, 1, 3: row 2 owns places 1 and 2 of order, and row
    // 1 owns none.
    for (int r : row)
        ++start[size_t(r) + 1];
    for (int y = 0; y < rows; ++y)
        start[size_t(y) + 1] += start[size_t(y)];
    std::vector<int> order(static_cast<size_t>(count));
    {
        // A copy is advanced while filling, because the bands below still need start unchanged.
        std::vector<int> next(start.begin(), start.end() - 1);
        for (int i = count - 1; i >= 0; --i)
            order[size_t(next[size_t(row[size_t(i)])]++)] = i;
    }
    // The bytes of the parts written to only: asking a picture for them
    // makes it its own.
    uchar* parts[3] = {nullptr, nullptr, nullptr};
    for (int part = 0; part < 3; ++part)
        if (used[part]) parts[part] = pictures.bytes(CutoutPictures::Part(part));
    // An entry's offset is used in the reference too, so for marked entries the reference must
    // have the same row length as the part.
    const QRgb* reference = reinterpret_cast<const QRgb*>(pictures.reference.constBits());
    const qsizetype lines[2] = {pictures.working.bytesPerLine(), pictures.display.bytesPerLine()};
    // As many threads as the pixels written back call for, whatever the rows they lie in.
    const int rowPixels =
        int(std::min<qint64>(pixels / std::max(rows, 1) + 1, std::numeric_limits<int>::max()));
    // The pixels are averaged over all rows up to the last: 1000 pixels with rows = 100 give 1000
    // / 100 + 1 = 11 a row. The 1 added keeps the figure above zero.
    InRowBands(0, rows - 1, rowPixels, [&](int top, int bottom) {
        // The band includes bottom, so it ends where row bottom + 1 begins; the extra last element
        // of start serves the final row.
        for (int k = start[size_t(top)]; k < start[size_t(bottom) + 1]; ++k) {
            const Entry& e = first[order[size_t(k)]];
            uchar* to = parts[e.part] + e.offset;
            if (e.kind == Bytes)
                std::memcpy(to, e.old, size_t(e.length));
            else
                ReferenceOrBlack(
                    reinterpret_cast<const QRgb*>(reinterpret_cast<const uchar*>(reference) + e.offset),
                    e.old, e.length / 4, reinterpret_cast<QRgb*>(to));
            if (gaveBack && e.part != CutoutPictures::Mask) {
                const qsizetype bpl = lines[e.part];
                // Reverses the offset made when keeping: 820 with 400 bytes a line is row 2, and
                // the remaining 20 bytes are x = 5.
                const int x1 = int(e.offset % bpl / 4);
                gaveBack(e.part, int(e.offset / bpl), x1, x1 + e.length / 4 - 1,
                         e.kind == Marked ? e.old : nullptr);
            }
        }
    });
}

void CutoutLevel::undo(CutoutPictures& pictures, const GaveBack& gaveBack, ReplacedShown* replacedShown) {
    for (auto e = m_entries.rbegin(); e != m_entries.rend(); ++e) {
        switch (e->kind) {
        case Bytes:
        case Marked: {
            // The kept bytes up to the next picture replaced, swapped or flag, at once.
            auto end = e;
            while (end != m_entries.rend() && (end->kind == Bytes || end->kind == Marked))
                ++end;
            // In reverse iterators end - 1 is the oldest entry of the run and e the newest, so the
            // two pointers span the run in forward order within the vector.
            writeBack(pictures, &*(end - 1), &*e + 1, gaveBack);
            // Steps back by one because the loop's own increment then moves on to end.
            e = end - 1;
            break;
        }
        case Replaced:
            if (e->part == CutoutPictures::Mask) {
                // An empty mask is not handed over, so it cannot displace one already given from a
                // newer entry.
                if (replacedShown && !pictures.keepMask.isEmpty())
                    replacedShown->keepMask = std::move(pictures.keepMask);
                // Entries are walked newest first, so the last stored mask is the one belonging to
                // this entry; the pictures below pair up the same way.
                pictures.keepMask = std::move(m_masks.back());
                m_masks.pop_back();
            } else {
                QImage& part = e->part == CutoutPictures::Working ? pictures.working : pictures.display;
                if (replacedShown && e->part == CutoutPictures::Display && !part.isNull())
                    replacedShown->display = std::move(part);
                part = std::move(m_pictures.back());
                m_pictures.pop_back();
            }
            break;
        case Swapped:
            std::swap(pictures.working, pictures.display);
            break;
        case Flag:
            pictures.fromReference = e->offset != 0;
            break;
        }
    }
    *this = CutoutLevel();
}

qint64 CutoutLevel::bytes() const {
    qint64 total = qint64(m_entries.size() * sizeof(Entry));
    // Entries for replacements, swaps and flags have length 0 and add nothing here; the old
    // pictures and masks are counted below.
    for (const Entry& e : m_entries)
        total += KeptBytes(e.kind == Marked, e.length);
    for (const QImage& picture : m_pictures)
        total += picture.sizeInBytes();
    for (const QByteArray& mask : m_masks)
        total += mask.size();
    return total;
}

void CutoutUndoStack::makeRoom() {
    // Dropping one is enough, since push is the only way to add a level and calls this first. When
    // a step has already made room, the call in push drops nothing more.
    if (m_levels.size() >= size_t(kMaxLevels)) m_levels.pop_front();
}

void CutoutUndoStack::push(CutoutLevel level) {
    makeRoom();
    m_levels.push_back(std::move(level));
}

CutoutLevel CutoutUndoStack::pop() {
    // An empty stack gives an empty level, whose undo changes no picture.
    if (m_levels.empty()) return {};
    CutoutLevel level = std::move(m_levels.back());
    m_levels.pop_back();
    return level;
}

qint64 CutoutUndoStack::bytes() const {
    qint64 total = 0;
    for (const CutoutLevel& level : m_levels)
        total += level.bytes();
    return total;
}

} // namespace vellumo::presentation::zonetools
