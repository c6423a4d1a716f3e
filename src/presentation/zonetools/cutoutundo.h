#pragma once
// The cut-out editor's undo: each editing step changes the pictures in
// place and, just before it writes a row, hands the level the span of that
// row it is about to overwrite, whose bytes the level copies (a cut-out's
// threads hand a few rows at a time, together). While every pixel is the
// reference picture's or black, as the tools leave them, the level keeps a
// bit a pixel saying which in place of its bytes. A step that replaces a
// whole picture (a loaded file, the kept regions becoming the working
// picture) hands the level the old one instead. A level is thus what its
// step changed, and taking it back writes each kept span back, newest
// first, and puts the old pictures back. The same call gives back a step
// that was stopped half-way. Nothing here runs in the background: a step
// that runs on a worker owns its pictures and its level until it ends; the
// threads of its pass hand the level what they keep under its lock, a few
// rows at a time. Taking a level back
// writes its kept spans back in bands of rows on the threads the steps'
// passes use (InRowBands), each row's spans on one of them, newest first.

#include "presentation/zonetools/cutoutpixels.h"

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vellumo::presentation::zonetools {

// What a step may change.
struct CutoutPictures {
    QImage working;      // the picture the tools read and change (RGB32)
    QImage display;      // what the author sees, when it differs from working (kept regions); else null
    QByteArray keepMask; // regions kept by keep-mode fills, a byte per pixel; empty when none
    QImage reference;    // the picture the editor opened on, never written (RGB32)
    // True while every pixel of the working picture and of the display is
    // the reference's or qRgb(0, 0, 0) (OnlyReferenceOrBlack), as the tools
    // that blacken pixels and the outline's cut leave them.
    bool fromReference = false;

    enum Part : quint8 { Working, Display, Mask };
    // The part's bytes, for writing: the caller holds it alone.
    uchar* bytes(Part part);
    // The part's bytes, for reading, from any thread.
    const uchar* constBytes(Part part) const;
    const QImage& shown() const { return display.isNull() ? working : display; }
};

class CutoutLevel {
public:
    // Keeps pixels x1..x2 of row y of the working picture or the display
    // before the step overwrites them. The threads of one step may keep
    // rows apart at the same time.
    void keepPixels(CutoutPictures& pictures, CutoutPictures::Part part, int y, int x1, int x2);
    // The same for the spans of several rows at once, kept in one block.
    void keepRows(CutoutPictures& pictures, CutoutPictures::Part part, const RowSpan* spans, int count);
    // For a step that has just written rows of a part whose pixels are all
    // the reference's or black (fromReference) in place, having read their
    // old pixels on its way: keeps the spans it changed from each row's old
    // pixels as bits (SpanBits; row k's words at bits + k * rowWords).
    void keepRowBits(CutoutPictures& pictures, CutoutPictures::Part part, const RowSpan* spans,
                     const quint64* bits, int rowWords, int count);
    // Keeps bytes x1..x2 of row y of the keep mask.
    void keepMask(CutoutPictures& pictures, int y, int x1, int x2);
    // The step gives the part a new value; the level takes the old one.
    void replace(CutoutPictures& pictures, CutoutPictures::Part part, QImage picture);
    void replaceMask(CutoutPictures& pictures, QByteArray mask);
    // The working picture and the display change places.
    void swapWorkingAndDisplay(CutoutPictures& pictures);
    // The step makes fromReference true or false.
    void setFromReference(CutoutPictures& pictures, bool value);
    // Where the author may see a change the parts replaced make.
    void addArea(QRect area) { m_area |= area; }

    // Puts the pictures back as they were before the step and empties the
    // level. gaveBack, when given, is told of each span of the working
    // picture or the display just after it is written back, while its bytes
    // are still at hand, with its bits when the level kept them so (else
    // null); from the threads that write rows back, each row's spans by one
    // thread, in order.
    // The display and the mask a replaced part held are handed to
    // replacedShown, when given, rather than freed: those a keep fill made,
    // for the next one to use again.
    using GaveBack = std::function<void(CutoutPictures::Part part, int y, int x1, int x2, const uchar* bits)>;
    struct ReplacedShown {
        QImage display;
        QByteArray keepMask;
    };
    void undo(CutoutPictures& pictures, const GaveBack& gaveBack = {},
              ReplacedShown* replacedShown = nullptr);
    // True when the step only changed bytes: no picture replaced or swapped.
    bool changedBytesOnly() const;

    bool isEmpty() const { return m_entries.empty(); }
    // The part of the picture the step may have changed.
    QRect area() const;
    // What the level holds: the old bytes, their entries and the old pictures.
    qint64 bytes() const;

private:
    // Bytes: the old bytes; Marked: the old pixels as bits (MarkReferencePixels).
    enum Kind : quint8 { Bytes, Marked, Replaced, Swapped, Flag };
    // Undo walks the entries back from the newest, so that bytes kept twice
    // get their oldest value last. The tools keep a row's changed span in
    // one piece (one entry, one copy each way) however many runs they
    // write in it.
    struct Entry {
        qint64 offset; // Bytes, Marked: where in the part; Flag: fromReference before the step
        qint32 length; // Bytes, Marked: how many bytes of the part
        Kind kind;
        CutoutPictures::Part part;
        const uchar* old; // Bytes, Marked: what they held before the step, in one of the blocks
    };
    struct Span {
        qsizetype offset, length;
    };
    // Keeps the spans of the part (at most kSpansAtOnce) in a block of their own.
    static constexpr int kSpansAtOnce = 64;
    void keep(CutoutPictures& pictures, CutoutPictures::Part part, const Span* spans, int count, QRect area);
    // Writes back the kept bytes of entries first..last - 1 (all Bytes or
    // Marked), in bands of rows.
    void writeBack(CutoutPictures& pictures, const Entry* first, const Entry* last,
                   const GaveBack& gaveBack) const;
    // Takes the entries of a call and the block that holds their bytes,
    // from any thread of the step.
    void take(const Entry* entries, int count, std::unique_ptr<uchar[]> block, QRect area);

    // Guards the entries, the blocks and the area while the threads of a
    // step keep rows; a level moves with a lock of its own.
    struct Guard {
        std::mutex mutex;
        Guard() = default;
        Guard(Guard&&) noexcept {}
        Guard& operator=(Guard&&) noexcept { return *this; }
    };
    Guard m_guard;
    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<uchar[]>> m_blocks;
    std::vector<QImage> m_pictures; // Replaced pictures, in their entries' order
    std::vector<QByteArray> m_masks;
    // Parts this step replaced: their old bytes need no keeping.
    bool m_new[3] = {false, false, false};
    QRect m_area; // given by addArea, and of the bytes kept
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
    const CutoutLevel* newest() const { return m_levels.empty() ? nullptr : &m_levels.back(); }
    int levels() const { return int(m_levels.size()); }
    qint64 bytes() const;

private:
    std::deque<CutoutLevel> m_levels;
};

} // namespace vellumo::presentation::zonetools
