#include "presentation/zonetools/cutoutundo.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vellumo::presentation::zonetools {

namespace {

// Bytes between two kept runs of a part that are kept with them rather than
// starting a new entry: unchanged bytes cost less than an entry.
constexpr qsizetype kJoinGap = 64;

} // namespace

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

qsizetype CutoutPictures::byteCount(Part part) const {
    return part == Working   ? working.sizeInBytes()
           : part == Display ? display.sizeInBytes()
                             : keepMask.size();
}

void CutoutLevel::keep(CutoutPictures& pictures, CutoutPictures::Part part, qsizetype offset,
                       qsizetype length) {
    if (m_new[part] || length <= 0) return;
    const uchar* from = pictures.bytes(part);
    std::vector<uchar>& old = m_old[part];
    if (m_last[part] >= 0) {
        Entry& last = m_entries[size_t(m_last[part])];
        const qsizetype end = last.offset + last.length;
        if (offset >= last.offset && offset <= end + kJoinGap) {
            const qsizetype newEnd = std::max(end, offset + length);
            old.insert(old.end(), from + end, from + newEnd);
            last.length = qint32(newEnd - last.offset);
            return;
        }
    }
    // Room for as many bytes as the part holds is only address space until
    // written: the record then grows without being copied.
    if (old.capacity() == 0) old.reserve(size_t(pictures.byteCount(part)));
    m_last[part] = qsizetype(m_entries.size());
    m_entries.push_back({offset, qint32(length), Bytes, part});
    old.insert(old.end(), from + offset, from + offset + length);
}

void CutoutLevel::keepPixels(CutoutPictures& pictures, CutoutPictures::Part part, int y, int x1, int x2) {
    const QImage& picture = part == CutoutPictures::Working ? pictures.working : pictures.display;
    keep(pictures, part, qsizetype(y) * picture.bytesPerLine() + qsizetype(x1) * 4,
         qsizetype(x2 - x1 + 1) * 4);
    m_area |= QRect(x1, y, x2 - x1 + 1, 1);
}

void CutoutLevel::keepMask(CutoutPictures& pictures, int y, int x1, int x2) {
    keep(pictures, CutoutPictures::Mask, qsizetype(y) * pictures.working.width() + x1, x2 - x1 + 1);
    touch(y, x1, x2);
}

void CutoutLevel::touch(int y, int x1, int x2) {
    m_left = std::min(m_left, x1);
    m_right = std::max(m_right, x2);
    m_top = std::min(m_top, y);
    m_bottom = std::max(m_bottom, y);
}

QRect CutoutLevel::area() const {
    const QRect runs = m_left <= m_right ? QRect(QPoint(m_left, m_top), QPoint(m_right, m_bottom)) : QRect();
    return runs | m_area;
}

void CutoutLevel::wholeChanged() {
    // Bytes kept from now on belong to the new pictures.
    std::fill(std::begin(m_last), std::end(m_last), -1);
}

void CutoutLevel::replace(CutoutPictures& pictures, CutoutPictures::Part part, QImage picture) {
    QImage& target = part == CutoutPictures::Working ? pictures.working : pictures.display;
    // Its old bytes come back with the old picture: those of the new one need no keeping.
    m_new[part] = true;
    std::swap(target, picture);
    wholeChanged();
    m_entries.push_back({0, 0, Replaced, part});
    m_pictures.push_back(std::move(picture));
}

void CutoutLevel::replaceMask(CutoutPictures& pictures, QByteArray mask) {
    m_new[CutoutPictures::Mask] = true;
    std::swap(pictures.keepMask, mask);
    wholeChanged();
    m_entries.push_back({0, 0, Replaced, CutoutPictures::Mask});
    m_masks.push_back(std::move(mask));
}

void CutoutLevel::swapWorkingAndDisplay(CutoutPictures& pictures) {
    std::swap(pictures.working, pictures.display);
    std::swap(m_new[CutoutPictures::Working], m_new[CutoutPictures::Display]);
    wholeChanged();
    m_entries.push_back({0, 0, Swapped, CutoutPictures::Working});
}

void CutoutLevel::undo(CutoutPictures& pictures) {
    qsizetype end[3] = {qsizetype(m_old[0].size()), qsizetype(m_old[1].size()), qsizetype(m_old[2].size())};
    for (auto e = m_entries.rbegin(); e != m_entries.rend(); ++e) {
        switch (e->kind) {
        case Bytes:
            end[e->part] -= e->length;
            std::memcpy(pictures.bytes(e->part) + e->offset, m_old[e->part].data() + end[e->part],
                        size_t(e->length));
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
        }
    }
    *this = CutoutLevel();
}

qint64 CutoutLevel::bytes() const {
    qint64 total = qint64(m_entries.size() * sizeof(Entry));
    for (const std::vector<uchar>& old : m_old)
        total += qint64(old.size());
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
