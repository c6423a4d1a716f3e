/*
 * Makes tags nest although RTF switches formats on and off in any order. New tags wait in
 * TagQueue; WriteText moves them to TagStack, whose front is the outermost tag. An entry waits as
 * P or PG and is open as A or G, where PG and G belong to alignments and list items; K means it is
 * to close. Marking changes only the status: WriteText then closes, merges, opens and drops, in
 * that order. Callers may change FontTag at will, since CloseMarked compares it with the font on
 * the stack.
 */
#include "presentation/pagegen/rtftagstack.h"

#include <algorithm>

namespace vellumo::presentation {

namespace {

// These tags get PG and G, so once open they survive a "}" and end at "\pard".
bool isParagraphLevel(RtfTag tag) {
    return tag == RtfTag::Align || tag == RtfTag::ListItem;
}

} // namespace

// Each text must fit the opening that the converter queues for the same tag.
QString RtfTagStack::closingTag(RtfTag tag) {
    switch (tag) {
    case RtfTag::Bold:
        return QStringLiteral("</b>");
    case RtfTag::Italic:
        return QStringLiteral("</i>");
    case RtfTag::Underline:
        return QStringLiteral("</u>");
    case RtfTag::Strike:
        return QStringLiteral("</s>");
    case RtfTag::Sub:
        return QStringLiteral("</sub>");
    case RtfTag::Super:
        return QStringLiteral("</sup>");
    case RtfTag::Font:
        return QStringLiteral("</font>");
    case RtfTag::ListItem:
        return QStringLiteral("</li>");
    case RtfTag::Align:
        return QStringLiteral("</td></tr></table>");
    }
    return {};
}

void RtfTagStack::ClearTags() {
    TagStack.clear();
    TagQueue.clear();
}

bool RtfTagStack::IsQueued(RtfTag tag) const {
    return std::any_of(TagQueue.begin(), TagQueue.end(), [tag](const Pair& p) { return p.tag == tag; });
}

// With openOnly, entries still waiting or already marked K do not count.
bool RtfTagStack::IsOnStack(RtfTag tag, bool openOnly) const {
    return std::any_of(TagStack.begin(), TagStack.end(), [&](const Entry& e) {
        return e.tag == tag && (!openOnly || e.status == Status::A || e.status == Status::G);
    });
}

// K entries are left out because the next DropClosed removes them. At the limit Queue and
// QueueFirst drop the new tag without telling the caller.
bool RtfTagStack::hasRoom() const {
    const auto open =
        std::count_if(TagStack.begin(), TagStack.end(), [](const Entry& e) { return e.status != Status::K; });
    return qsizetype(TagQueue.size()) + open < kMaxLiveTags;
}

void RtfTagStack::Queue(RtfTag tag, const QString& opening) {
    if (hasRoom()) TagQueue.push_back({tag, opening});
}

void RtfTagStack::QueueFirst(RtfTag tag, const QString& opening) {
    if (hasRoom()) TagQueue.insert(TagQueue.begin(), {tag, opening});
}

void RtfTagStack::Unqueue(RtfTag tag) {
    auto it = std::find_if(TagQueue.begin(), TagQueue.end(), [tag](const Pair& p) { return p.tag == tag; });
    if (it != TagQueue.end()) TagQueue.erase(it);
}

// The count lets CloseMarked see that no entry was changed and that it has to queue one.
int RtfTagStack::SetQueuedOpening(RtfTag tag, const QString& opening) {
    int count = 0;
    for (Pair& p : TagQueue) {
        if (p.tag == tag) {
            p.opening = opening;
            ++count;
        }
    }
    return count;
}

// Without an entry of this tag the whole queue goes.
void RtfTagStack::TrimQueue(RtfTag tag) {
    auto it = std::find_if(TagQueue.begin(), TagQueue.end(), [tag](const Pair& p) { return p.tag == tag; });
    TagQueue.erase(TagQueue.begin(), it);
}

void RtfTagStack::MarkForClose(RtfTag tag) {
    for (Entry& e : TagStack) {
        if (e.tag == tag) e.status = Status::K;
    }
}

void RtfTagStack::MarkAllButOpenParagraphs() {
    for (Entry& e : TagStack) {
        if (e.status != Status::G) e.status = Status::K;
    }
}

void RtfTagStack::MarkOpen(RtfTag tag) {
    for (Entry& e : TagStack) {
        if (e.tag == tag) e.status = Status::A;
    }
}

// The tag must be on the stack, or every entry not marked K would be copied. Going from the
// innermost outward and inserting in front keeps the order: with b, i, u on the stack, ending b
// queues i, u.
void RtfTagStack::RequeueInside(RtfTag tag) {
    // In "\b0\b\b0" the first "\b0" has queued the inner tags already; a second copy would open
    // them twice.
    if (IsQueued(tag)) return;
    for (auto it = TagStack.rbegin(); it != TagStack.rend() && it->tag != tag; ++it) {
        if (it->status != Status::K) QueueFirst(it->tag, it->opening);
    }
}

bool RtfTagStack::IsOutermost(RtfTag tag) const {
    return !TagStack.empty() && TagStack.front().tag == tag && !TagStack.front().opening.isEmpty();
}

void RtfTagStack::MarkParagraphLevelForClose() {
    for (Entry& e : TagStack) {
        if (e.status == Status::PG || e.status == Status::G) e.status = Status::K;
    }
}

void RtfTagStack::RequeueAllAndClose() {
    // From position 1 outward, each to the front: the outermost ends up first.
    for (auto it = TagStack.rbegin(); it != TagStack.rend(); ++it) {
        if (it->status == Status::K) continue;
        it->status = Status::K; // closed first, so the copy fits under the limit
        QueueFirst(it->tag, it->opening);
    }
}

// CloseMarked compares this text to tell whether the font changed, so equal formats must give the
// same attributes in the same order.
QString RtfTagStack::BuildFontTag() const {
    if (FontColor.isEmpty() && FontSize.isEmpty() && FontFace.isEmpty()) return {};
    QString tag = QStringLiteral("<font");
    if (!FontFace.isEmpty()) tag += QStringLiteral(" face=\"") + FontFace + u'"';
    if (!FontColor.isEmpty()) tag += QStringLiteral(" color=\"") + FontColor + u'"';
    if (!FontSize.isEmpty() && FontSize.toInt() != DefaultFontSize)
        tag += QStringLiteral(" size=") + FontSize;
    tag += u'>';
    return tag;
}

// The stack is not touched: a font still on it is found to differ from the empty FontTag at the
// next text and closes then.
void RtfTagStack::ResetFormat() {
    FontTag.clear();
    AlignTag.clear();
    FontFace.clear();
    FontColor.clear();
    FontSize.clear();
    FontSizeNumber = 0;
}

QString RtfTagStack::CloseMarked() {
    // Font check: the stack's font is the outermost font entry's opening.
    QString stackFont;
    for (const Entry& e : TagStack) {
        if (e.tag == RtfTag::Font) {
            stackFont = e.opening;
            break;
        }
    }
    if (stackFont != FontTag) {
        MarkForClose(RtfTag::Font);
        // A font already queued takes the new opening, so that no second font tag is added.
        if (!FontTag.isEmpty() && SetQueuedOpening(RtfTag::Font, FontTag) == 0) Queue(RtfTag::Font, FontTag);
    } else if (!IsQueued(RtfTag::ListItem)) {
        // A font marked by "}" is revived if the same one is wanted again: "{\fs20 a}{\fs20 b}"
        // gives one font tag around "ab". With a list item queued it must close, to reopen inside
        // the item.
        MarkOpen(RtfTag::Font);
    }

    auto outer =
        std::find_if(TagStack.begin(), TagStack.end(), [](const Entry& e) { return e.status == Status::K; });
    if (outer == TagStack.end()) return {};

    // Everything inside the outermost entry to close closes with it; what was
    // not meant to close is queued again, to reopen inside the pairs queued.
    QString result;
    for (auto it = TagStack.end(); it != outer;) {
        --it;
        result += closingTag(it->tag);
        if (it->tag == RtfTag::ListItem) result += LineEnd;
    }
    // With b inside a font, "\fs24" marks only the font. Both close, the new font is queued
    // already, and b is queued behind it, so it reopens inside.
    for (auto it = outer; it != TagStack.end(); ++it) {
        if (it->status == Status::K) continue;
        // Its closing tag is in the result already, so DropClosed must remove the entry. Marking
        // it first also makes room for the copy.
        it->status = Status::K;
        if (!IsQueued(it->tag)) Queue(it->tag, it->opening);
    }
    return result;
}

void RtfTagStack::MergeQueue() {
    if (TagQueue.empty()) return;
    if (IsQueued(RtfTag::ListItem)) {
        // The item has to enclose the formatting, so it moves to the front step by step: b, i, li
        // becomes b, li, i and then li, b, i.
        for (size_t q = TagQueue.size() - 1; q >= 1; --q) {
            if (TagQueue[q].tag == RtfTag::ListItem) std::swap(TagQueue[q], TagQueue[q - 1]);
        }
    }
    // The front of the queue becomes the outermost of the new entries.
    for (Pair& p : TagQueue) {
        TagStack.push_back({p.tag, std::move(p.opening), isParagraphLevel(p.tag) ? Status::PG : Status::P});
    }
    TagQueue.clear();
}

QString RtfTagStack::openFrom(size_t first) {
    // Outermost first, so the tags nest as the stack does.
    QString result;
    for (size_t i = first; i < TagStack.size(); ++i) {
        Entry& e = TagStack[i];
        if (e.status == Status::P || e.status == Status::PG) {
            result += e.opening;
            e.status = e.status == Status::P ? Status::A : Status::G;
        }
    }
    return result;
}

QString RtfTagStack::OpenAtParagraphStart() {
    return openFrom(0);
}

QString RtfTagStack::OpenInParagraph() {
    // An alignment opens only at a paragraph start: it and what lies outside
    // it keep waiting.
    size_t first = TagStack.size();
    // This ends just inside the innermost alignment, or at 0 if there is none.
    while (first > 0 && TagStack[first - 1].tag != RtfTag::Align)
        --first;
    return openFrom(first);
}

void RtfTagStack::DropClosed() {
    std::erase_if(TagStack, [](const Entry& e) { return e.status == Status::K; });
}

// CloseMarked runs before MergeQueue, or the new entries would count as inside the closing one and
// close with it. Breaks go between closing and opening tags: "\b a\b0\par b" gives
// "<b>a</b><br>b". An empty text is allowed and just brings the tags up to date.
void RtfTagStack::WriteText(QStringView text) {
    CloseBuffer += CloseMarked();
    MergeQueue();
    if (ParagraphStart) {
        OpenBuffer = OpenAtParagraphStart();
        ParagraphStart = false;
    } else {
        OpenBuffer = OpenInParagraph();
    }
    DropClosed();
    HtmlText += CloseBuffer;
    HtmlText += BreakBuffer;
    HtmlText += OpenBuffer;
    HtmlText += text;
    CloseBuffer.clear();
    BreakBuffer.clear();
    OpenBuffer.clear();
    SpacesAsNbsp = false;
}

// Queue and stack stay untouched, so a format that covers only spaces opens no tag here.
void RtfTagStack::WriteBlank(QStringView text) {
    if (!SpacesAsNbsp) {
        HtmlText += text;
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        HtmlText += QStringLiteral("&nbsp;");
}

// The stack and the queue are not emptied here; ClearTags does that before the next text.
QString RtfTagStack::FinishOutput() {
    QString breaks = BreakBuffer;
    // The buffer holds only "<br>" and line ends, so nothing of it remains and the fragment does
    // not end in empty lines.
    breaks.remove(QStringLiteral("<br>"));
    breaks.remove(QStringLiteral("\r\n"));
    QString result = std::move(HtmlText);
    result += CloseBuffer;
    result += breaks;
    // Entries marked K since the last text are still here, as their closing tags have not been
    // written yet.
    for (auto it = TagStack.rbegin(); it != TagStack.rend(); ++it)
        result += closingTag(it->tag);
    HtmlText.clear();
    CloseBuffer.clear();
    BreakBuffer.clear();
    OpenBuffer.clear();
    ResetFormat();
    return result;
}

} // namespace vellumo::presentation
