#include "presentation/zonetools/cutoutundo.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vellumo::presentation::zonetools {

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
    return marked ? (length / 4 + 7) / 8 : length;
}

} // namespace

void CutoutLevel::keep(CutoutPictures& pictures, CutoutPictures::Part part, const Span* spans, int count,
                       QRect area, const uchar* old) {
    if (m_new[part]) return;
    // Pixels that are the reference's or black are kept as a bit each.
    const bool marked = part != CutoutPictures::Mask && pictures.fromReference;
    qsizetype total = 0;
    for (int i = 0; i < count; ++i)
        total += spans[i].length > 0 ? KeptBytes(marked, spans[i].length) : 0;
    if (total <= 0) return;
    // One block for the spans of the call: blocks of a few rows come back
    // to the allocator when a level goes and serve the next step's spans.
    std::unique_ptr<uchar[]> block(new uchar[size_t(total)]);
    Entry entries[kSpansAtOnce];
    int kept = 0;
    uchar* at = block.get();
    for (int i = 0; i < count; ++i) {
        if (spans[i].length <= 0) continue;
        const uchar* from = old ? old : pictures.constBytes(part) + spans[i].offset;
        if (old) old += spans[i].length;
        if (marked)
            MarkReferencePixels(reinterpret_cast<const QRgb*>(from), int(spans[i].length / 4), at);
        else
            std::memcpy(at, from, size_t(spans[i].length));
        entries[kept++] = {spans[i].offset, qint32(spans[i].length), marked ? Marked : Bytes, part, at};
        at += KeptBytes(marked, spans[i].length);
    }
    take(entries, kept, std::move(block), area);
}

void CutoutLevel::take(const Entry* entries, int count, std::unique_ptr<uchar[]> block, QRect area) {
    m_entries.insert(m_entries.end(), entries, entries + count);
    m_blocks.push_back(std::move(block));
    m_area |= area;
}

void CutoutLevel::keepRowBits(CutoutPictures& pictures, CutoutPictures::Part part, const RowSpan* spans,
                              const quint64* bits, int rowWords, int count) {
    if (m_new[part]) return;
    const QImage& picture = part == CutoutPictures::Working ? pictures.working : pictures.display;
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
            kept[i] = {qsizetype(s.y) * picture.bytesPerLine() + qsizetype(s.x1) * 4, qsizetype(s.x2 - s.x1 + 1) * 4};
            area |= QRect(s.x1, s.y, s.x2 - s.x1 + 1, 1);
        }
        keep(pictures, part, kept, n, area);
    }
}

void CutoutLevel::keepRowBytes(CutoutPictures& pictures, CutoutPictures::Part part, const RowSpan* spans,
                               const uchar* old, int count) {
    const QImage& picture = part == CutoutPictures::Working ? pictures.working : pictures.display;
    Span kept[kSpansAtOnce];
    for (int first = 0; first < count; first += kSpansAtOnce) {
        const int n = std::min(kSpansAtOnce, count - first);
        QRect area;
        qsizetype bytes = 0;
        for (int i = 0; i < n; ++i) {
            const RowSpan& s = spans[first + i];
            kept[i] = {qsizetype(s.y) * picture.bytesPerLine() + qsizetype(s.x1) * 4, qsizetype(s.x2 - s.x1 + 1) * 4};
            bytes += kept[i].length;
            area |= QRect(s.x1, s.y, s.x2 - s.x1 + 1, 1);
        }
        keep(pictures, part, kept, n, area, old);
        old += bytes;
    }
}

void CutoutLevel::keepMask(CutoutPictures& pictures, int y, int x1, int x2) {
    const Span span{qsizetype(y) * pictures.working.width() + x1, x2 - x1 + 1};
    keep(pictures, CutoutPictures::Mask, &span, 1, QRect(x1, y, x2 - x1 + 1, 1));
}

QRect CutoutLevel::area() const {
    return m_area;
}

void CutoutLevel::replace(CutoutPictures& pictures, CutoutPictures::Part part, QImage picture) {
    QImage& target = part == CutoutPictures::Working ? pictures.working : pictures.display;
    // Its old bytes come back with the old picture: those of the new one need no keeping.
    m_new[part] = true;
    std::swap(target, picture);
    m_entries.push_back({0, 0, Replaced, part, nullptr});
    m_pictures.push_back(std::move(picture));
}

void CutoutLevel::replaceMask(CutoutPictures& pictures, QByteArray mask) {
    m_new[CutoutPictures::Mask] = true;
    std::swap(pictures.keepMask, mask);
    m_entries.push_back({0, 0, Replaced, CutoutPictures::Mask, nullptr});
    m_masks.push_back(std::move(mask));
}

void CutoutLevel::swapWorkingAndDisplay(CutoutPictures& pictures) {
    std::swap(pictures.working, pictures.display);
    std::swap(m_new[CutoutPictures::Working], m_new[CutoutPictures::Display]);
    m_entries.push_back({0, 0, Swapped, CutoutPictures::Working, nullptr});
}

void CutoutLevel::setFromReference(CutoutPictures& pictures, bool value) {
    m_entries.push_back({pictures.fromReference, 0, Flag, CutoutPictures::Working, nullptr});
    pictures.fromReference = value;
}

bool CutoutLevel::changedBytesOnly() const {
    return std::all_of(m_entries.begin(), m_entries.end(),
                       [](const Entry& e) { return e.kind == Bytes || e.kind == Marked || e.kind == Flag; });
}

void CutoutLevel::undo(CutoutPictures& pictures, const GaveBack& gaveBack) {
    for (auto e = m_entries.rbegin(); e != m_entries.rend(); ++e) {
        switch (e->kind) {
        case Bytes:
        case Marked:
            if (e->kind == Bytes)
                std::memcpy(pictures.bytes(e->part) + e->offset, e->old, size_t(e->length));
            else
                ReferenceOrBlack(reinterpret_cast<const QRgb*>(pictures.reference.constBits() + e->offset),
                                 e->old, e->length / 4,
                                 reinterpret_cast<QRgb*>(pictures.bytes(e->part) + e->offset));
            if (gaveBack && e->part != CutoutPictures::Mask) {
                const qsizetype bpl =
                    (e->part == CutoutPictures::Working ? pictures.working : pictures.display).bytesPerLine();
                const int x1 = int(e->offset % bpl / 4);
                gaveBack(e->part, int(e->offset / bpl), x1, x1 + e->length / 4 - 1,
                         e->kind == Marked ? e->old : nullptr);
            }
            break;
        case Replaced:
            if (e->part == CutoutPictures::Mask) {
                pictures.keepMask = std::move(m_masks.back());
                m_masks.pop_back();
            } else {
                (e->part == CutoutPictures::Working ? pictures.working : pictures.display) =
                    std::move(m_pictures.back());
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
    for (const Entry& e : m_entries)
        total += KeptBytes(e.kind == Marked, e.length);
    for (const QImage& picture : m_pictures)
        total += picture.sizeInBytes();
    for (const QByteArray& mask : m_masks)
        total += mask.size();
    return total;
}

void CutoutUndoStack::makeRoom() {
    if (m_levels.size() >= size_t(kMaxLevels)) m_levels.pop_front();
}

void CutoutUndoStack::push(CutoutLevel level) {
    makeRoom();
    m_levels.push_back(std::move(level));
}

CutoutLevel CutoutUndoStack::pop() {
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
