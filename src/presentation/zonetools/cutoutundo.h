#pragma once
// The cut-out editor's undo: each editing step changes the pictures in
// place and, just before it writes, hands the bytes it is about to
// overwrite to its level; a step that replaces a whole picture (a loaded
// file, the kept regions becoming the working picture) hands the level the
// old one instead. A level is thus what its step changed, and taking it
// back writes those bytes back, newest first, and puts the old pictures
// back. The same call gives back a step that was stopped half-way. Nothing
// here runs in the background: a step that runs on a worker owns its
// pictures and its level until it ends.

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <climits>
#include <deque>
#include <vector>

namespace vellumo::presentation::zonetools {

// What a step may change.
struct CutoutPictures {
    QImage working;      // the picture the tools read and change (RGB32)
    QImage display;      // what the author sees, when it differs from working (kept regions); else null
    QByteArray keepMask; // regions kept by keep-mode fills, a byte per pixel; empty when none

    enum Part : quint8 { Working, Display, Mask };
    // The part's bytes, for writing: the caller holds it alone.
    uchar* bytes(Part part);
    qsizetype byteCount(Part part) const;
    const QImage& shown() const { return display.isNull() ? working : display; }
};

class CutoutLevel {
public:
    // Keeps bytes [offset, offset + length) of the part before the step
    // overwrites them.
    void keep(CutoutPictures& pictures, CutoutPictures::Part part, qsizetype offset, qsizetype length);
    // Keeps pixels x1..x2 of row y of the working picture or the display;
    // area is where the author may see a change.
    void keepPixels(CutoutPictures& pictures, CutoutPictures::Part part, int y, int x1, int x2);
    // Keeps bytes x1..x2 of row y of the keep mask.
    void keepMask(CutoutPictures& pictures, int y, int x1, int x2);
    // The step gives the part a new value; the level takes the old one.
    void replace(CutoutPictures& pictures, CutoutPictures::Part part, QImage picture);
    void replaceMask(CutoutPictures& pictures, QByteArray mask);
    // The working picture and the display change places.
    void swapWorkingAndDisplay(CutoutPictures& pictures);
    // Where the author may see a change the parts replaced make.
    void addArea(QRect area) { m_area |= area; }

    // Puts the pictures back as they were before the step and empties the level.
    void undo(CutoutPictures& pictures);

    bool isEmpty() const { return m_entries.empty(); }
    // The part of the picture the step may have changed.
    QRect area() const;
    // What the level holds: the old bytes, their entries and the old pictures.
    qint64 bytes() const;

private:
    enum Kind : quint8 { Bytes, Replaced, Swapped };
    // What the entry kept is found by its order: the old bytes of a part's
    // entries lie one after the other in m_old, the old pictures in
    // m_pictures and m_masks, and undo walks them back from the end.
    struct Entry {
        qint64 offset; // Bytes: where in the part
        qint32 length;
        Kind kind;
        CutoutPictures::Part part;
    };
    void wholeChanged();
    void touch(int y, int x1, int x2);

    std::vector<Entry> m_entries;
    std::vector<uchar> m_old[3]; // the old bytes of each part, entry after entry
    std::vector<QImage> m_pictures;
    std::vector<QByteArray> m_masks;
    // The last entry of bytes of each part, which the next one of the same
    // part continues when it starts within a few bytes of its end: a fill
    // of many short runs keeps whole rows rather than one entry per run.
    qsizetype m_last[3] = {-1, -1, -1};
    // Parts this step replaced: their old bytes need no keeping.
    bool m_new[3] = {false, false, false};
    QRect m_area;                                                                 // given by addArea
    int m_left = INT_MAX, m_right = INT_MIN, m_top = INT_MAX, m_bottom = INT_MIN; // of the runs kept
};

// The last eleven levels, newest last.
class CutoutUndoStack {
public:
    static constexpr int kMaxLevels = 11;

    // Drops the oldest when all eleven are taken, so that a step about to
    // start has its place (and keeps that place if it is stopped).
    void makeRoom();
    void push(CutoutLevel level);
    CutoutLevel pop();
    // The newest level: a change that has no level of its own goes into it.
    CutoutLevel* newest() { return m_levels.empty() ? nullptr : &m_levels.back(); }
    int levels() const { return int(m_levels.size()); }
    qint64 bytes() const;

private:
    std::deque<CutoutLevel> m_levels;
};

} // namespace vellumo::presentation::zonetools
