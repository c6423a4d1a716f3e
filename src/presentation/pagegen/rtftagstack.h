#pragma once
// The deferred tag machinery of the RTF converter. A control word never writes
// a tag: it queues a tag pair, marks tags for closing or changes the current
// font or alignment. Tags are closed and opened only in front of the next
// piece of non-blank text, all at once, which keeps the HTML nested however
// the RTF switches its formatting on and off.

#include <QString>
#include <QStringView>

#include <vector>

namespace vellumo::presentation {

// The tag pairs the converter writes; the opening of Font and Align is the
// current font or alignment tag at the time the pair is queued.
enum class RtfTag { Bold, Italic, Underline, Strike, Sub, Super, Font, ListItem, Align };

class RtfTagStack {
public:
    // P / PG: on the stack, not opened yet (PG for alignments and list
    // items); A / G: opened; K: closed in front of the next text.
    enum class Status { P, PG, A, G, K };

    // Pairs waiting in the queue and entries open on the stack together never
    // pass this number: the requests of any real text stay far below it, and
    // it keeps every step of a conversion bounded whatever the RTF repeats.
    static constexpr int kMaxLiveTags = 40;

    static QString closingTag(RtfTag tag);

    // Empties the stack and the queue.
    void ClearTags();

    bool IsQueued(RtfTag tag) const;
    bool IsOnStack(RtfTag tag, bool openOnly) const;
    void Queue(RtfTag tag, const QString& opening);
    void QueueFirst(RtfTag tag, const QString& opening);
    void Unqueue(RtfTag tag);
    int SetQueuedOpening(RtfTag tag, const QString& opening);
    // Drops queued pairs in front of the first one with this tag; without
    // one, empties the queue.
    void TrimQueue(RtfTag tag);
    void MarkForClose(RtfTag tag);
    // Marks every entry, opened alignments and list items excepted.
    void MarkAllButOpenParagraphs();
    void MarkOpen(RtfTag tag);
    void RequeueInside(RtfTag tag);
    // True when the outermost entry has this tag (and an opening tag).
    bool IsOutermost(RtfTag tag) const;
    // A paragraph reset: alignments and list items close at the next text.
    void MarkParagraphLevelForClose();
    // A new list item: everything still open is queued again and closed, so
    // that it reopens inside the item.
    void RequeueAllAndClose();

    QString BuildFontTag() const;
    void ResetFormat();
    void WriteText(QStringView text);
    void WriteBlank(QStringView text);
    QString FinishOutput();

    // Current format and output flags, set by the converter's control words.
    QString FontColor;
    QString FontSize;
    int FontSizeNumber = 0;
    QString FontFace;
    QString FontTag;
    QString AlignTag;
    QString LineEnd;
    int DefaultFontSize = 0;
    QString BreakBuffer;
    bool ParagraphStart = false;
    bool SpacesAsNbsp = true;

private:
    struct Entry {
        RtfTag tag;
        QString opening;
        Status status;
    };
    struct Pair {
        RtfTag tag;
        QString opening;
    };

    bool hasRoom() const;
    QString CloseMarked();
    void MergeQueue();
    QString openFrom(size_t first);
    QString OpenAtParagraphStart();
    QString OpenInParagraph();
    void DropClosed();

    // Position 1 (the innermost entry) is the back of the vector.
    std::vector<Entry> TagStack;
    // Position 1 (the front of the queue) is the front of the vector.
    std::vector<Pair> TagQueue;
    QString HtmlText;
    QString CloseBuffer;
    QString OpenBuffer;
};

} // namespace vellumo::presentation
