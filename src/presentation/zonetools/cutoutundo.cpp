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

void CutoutLevel::keep(CutoutPictures& pictures, CutoutPictures::Part part, qsizetype offset,
                       qsizetype length) {
    if (m_new[part] || length <= 0) return;
    // Each span in its own block: blocks of a row or less come back to the
    // allocator when a level goes and serve the next step's spans.
    std::unique_ptr<uchar[]> old(new uchar[size_t(length)]);
    std::memcpy(old.get(), pictures.bytes(part) + offset, size_t(length));
    m_entries.push_back({offset, qint32(length), Bytes, part, std::move(old)});
}

void CutoutLevel::keepPixels(CutoutPictures& pictures, CutoutPictures::Part part, int y, int x1, int x2) {
    const QImage& picture = part == CutoutPictures::Working ? pictures.working : pictures.display;
    keep(pictures, part, qsizetype(y) * picture.bytesPerLine() + qsizetype(x1) * 4,
         qsizetype(x2 - x1 + 1) * 4);
    m_area |= QRect(x1, y, x2 - x1 + 1, 1);
}

void CutoutLevel::keepMask(CutoutPictures& pictures, int y, int x1, int x2) {
    keep(pictures, CutoutPictures::Mask, qsizetype(y) * pictures.working.width() + x1, x2 - x1 + 1);
    m_area |= QRect(x1, y, x2 - x1 + 1, 1);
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

void CutoutLevel::undo(CutoutPictures& pictures) {
    for (auto e = m_entries.rbegin(); e != m_entries.rend(); ++e) {
        switch (e->kind) {
        case Bytes:
            std::memcpy(pictures.bytes(e->part) + e->offset, e->old.get(), size_t(e->length));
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
    for (const Entry& e : m_entries)
        total += e.length;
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
