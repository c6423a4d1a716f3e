/*
 * Converts RTF into an HTML fragment: the colour and font tables are read first, then the rest is
 * walked line by line as a flat run of tokens. NextToken cuts a token and HandleToken passes it on
 * as text or as a control word. Control words act through m_tags, which holds tag changes back
 * until the next text is written. A "\'" escape or a tab goes through m_putBack and returns as the
 * start of the next text token. The tables, the default font size and SkipCount outlive a
 * conversion, so a result can depend on the text converted before.
 */
#include "presentation/pagegen/rtf2html.h"

#include "presentation/pagegen/rtftext.h"

#include <QMutex>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace vellumo::presentation {

using namespace rtftext;

namespace {

const QString kListItemOpening = QStringLiteral("<li>");

// The values name effects, not spellings: "\pntxta" and "\pntxtb" share ListTextAround, and
// GroupEnd stands for the token "}".
enum class ControlWord {
    GroupEnd,
    Bold,
    BoldOff,
    Bullet,
    ColorOff,
    Italic,
    ItalicOff,
    NoSuperSub,
    ParagraphEnd,
    ParagraphReset,
    Plain,
    BulletLevel,
    ListText,
    ListTextAround,
    Centre,
    Right,
    Strike,
    StrikeOff,
    Sub,
    Super,
    Tab,
    Underline,
    UnderlineOff,
};

// The control words known by their whole token; "\'", "\cf", "\fs" and
// "\f" with a number are recognised by their start.
const std::unordered_map<std::u16string_view, ControlWord>& controlWords() {
    // Keys are whole tokens with their number, so "\b" and "\b0" are separate entries and "\b1"
    // matches nothing. The views point to string literals, which live as long as the program.
    static const std::unordered_map<std::u16string_view, ControlWord> words = {
        {u"}", ControlWord::GroupEnd},
        {u"\\b", ControlWord::Bold},
        {u"\\b0", ControlWord::BoldOff},
        {u"\\bullet", ControlWord::Bullet},
        {u"\\cf0", ControlWord::ColorOff},
        {u"\\i", ControlWord::Italic},
        {u"\\i0", ControlWord::ItalicOff},
        {u"\\nosupersub", ControlWord::NoSuperSub},
        {u"\\par", ControlWord::ParagraphEnd},
        {u"\\pard", ControlWord::ParagraphReset},
        {u"\\plain", ControlWord::Plain},
        {u"\\pnlvlblt", ControlWord::BulletLevel},
        {u"\\pntext", ControlWord::ListText},
        {u"\\pntxta", ControlWord::ListTextAround},
        {u"\\pntxtb", ControlWord::ListTextAround},
        {u"\\qc", ControlWord::Centre},
        {u"\\qr", ControlWord::Right},
        {u"\\strike", ControlWord::Strike},
        {u"\\strike0", ControlWord::StrikeOff},
        {u"\\sub", ControlWord::Sub},
        {u"\\super", ControlWord::Super},
        {u"\\tab", ControlWord::Tab},
        {u"\\ul", ControlWord::Underline},
        {u"\\ulnone", ControlWord::UnderlineOff},
    };
    return words;
}

} // namespace

QString RtfToHtmlConverter::RtfToHtml(const QString& rtf, const QString& options) {
    // FinishOutput leaves the stack and the queue as they were, so entries of the previous text
    // must go before the first token.
    m_tags.ClearTags();
    m_tags.SpacesAsNbsp = true;
    // Until "\pard" or "\par" sets this, a queued alignment waits instead of opening.
    m_tags.ParagraphStart = false;
    readOptions(options);

    QStringView trimmed = TrimLineBreaks(rtf);
    if (trimmed.size() >= 2 && trimmed.startsWith(u'{') && trimmed.endsWith(u'}')) {
        trimmed = trimmed.sliced(1, trimmed.size() - 2);
    }
    QString text = trimmed.toString();
    // Tested on the whole text, before any group is extracted. It decides whether "\pard" also
    // drops a queued bullet.
    HasListTable = text.contains(u"\\list\\");

    qsizetype wordPos = 0;
    if (const qsizetype pos = text.indexOf(u"\\colortbl"); pos >= 0) {
        const QString group = ExtractGroup(text, pos, wordPos);
        ColorTable = ReadColorTable(group, wordPos);
    }
    if (const qsizetype pos = text.indexOf(u"\\fonttbl"); pos >= 0) {
        const QString group = ExtractGroup(text, pos, wordPos);
        FontTable = ReadFontTable(group, wordPos);
    }
    // These groups hold styles, document data and list definitions, not text to show, so the
    // returned group is ignored.
    for (QStringView word : {u"\\stylesheet", u"\\info", u"\\listtable", u"\\listoverridetable"}) {
        if (const qsizetype pos = text.indexOf(word); pos >= 0) ExtractGroup(text, pos, wordPos);
    }

    // A skipped group left unclosed in the previous text would otherwise swallow the start of this
    // one.
    SkipDepth = 0;
    QStringView rest = text;
    // A token ends with its line at the latest, but tag state, SkipDepth and SkipCount carry on,
    // so a skipped picture can span many lines.
    while (!rest.isEmpty()) {
        const qsizetype lineEnd = rest.indexOf(u"\r\n");
        QStringView line = lineEnd < 0 ? rest : rest.first(lineEnd);
        rest = lineEnd < 0 ? QStringView() : rest.sliced(lineEnd + 2);
        convertLine(TrimLineBreaks(line));
        rest = TrimLineBreaks(rest);
    }
    // m_line is a view into the local text and must not outlive this call.
    m_line = QStringView();
    m_pos = 0;
    return UnquoteColors(m_tags.FinishOutput());
}

// "+F=" without a digit after it, as in "+F=X", sets the default size to 0. changeSize never
// yields 0, so every size is then written.
void RtfToHtmlConverter::readOptions(const QString& options) {
    m_tags.LineEnd = options.contains(u"+CR") ? QStringLiteral("\r\n") : QString();
    if (const qsizetype f = options.indexOf(u"+F="); f >= 0) {
        int size = 0;
        for (qsizetype i = f + 3; i < options.size() && isDigit(options[i]); ++i) {
            // Capping at each digit keeps the product within int: it is at most 32767 * 10 + 9.
            size = std::min(32767, size * 10 + (options[i].unicode() - u'0'));
        }
        m_tags.DefaultFontSize = size;
    }
    FacesEnabled = !options.contains(u"-FF");
}

void RtfToHtmlConverter::convertLine(QStringView line) {
    m_line = line;
    m_pos = 0;
    // The second condition matters at the end of a line: after a final "\'e9" m_pos is at the end,
    // but the character still waits in m_putBack.
    while (m_pos < m_line.size() || !m_putBack.isEmpty()) {
        const Token token = NextToken();
        const QStringView t = token.text;
        // The depth starts at 1 for the group already open, so "{\pict{a}b}" runs through 1, 2, 1,
        // 0. The brace that brings it to 0 is swallowed as well and does not act as GroupEnd.
        if (SkipDepth > 0) {
            if (t == u"{") {
                ++SkipDepth;
            } else if (t == u"}") {
                --SkipDepth;
            }
            continue;
        }
        if (t == u"\\pict" || t == u"\\*") {
            SkipDepth = 1;
            continue;
        }
        // Unlike "\pict", this word is still handled, because listItem must queue the item. Only
        // the rest of its group, the bullet or number as text, is skipped.
        if (t == u"\\pntext") SkipDepth = 1;
        HandleToken(token);
    }
}

// The returned view points into m_line or m_tokenBuffer and is valid only until the next call.
// With m_putBack empty there must be a character left in the line, which the loop in convertLine
// ensures.
RtfToHtmlConverter::Token RtfToHtmlConverter::NextToken() {
    const QStringView rest = m_line.sliced(m_pos);
    if (!m_putBack.isEmpty()) {
        // What was put back is text (an entity or a tab, never a backslash
        // or a brace), so the token runs on into the line as text does. The
        // line's last character is never tested, as below.
        qsizetype end = rest.size();
        for (qsizetype j = 0; j + 1 < rest.size(); ++j) {
            if (isTokenEnd(rest[j])) {
                end = j;
                break;
            }
        }
        while (end > 0 && isBrace(rest[end - 1]))
            --end;
        m_tokenBuffer = m_putBack;
        m_tokenBuffer += rest.first(end);
        // handleText needs this length to leave the put-back part alone; the "&" of an entity
        // would otherwise be escaped a second time.
        const qsizetype own = m_putBack.size();
        m_putBack.clear();
        m_pos += end;
        return {m_tokenBuffer, own};
    }

    const qsizetype n = rest.size();
    const QChar first = rest[0];
    qsizetype length = n;
    qsizetype consumed = n;
    if (isBrace(first)) {
        length = consumed = 1;
    } else if (first == u'\\' && n >= 2 && rest[1] == u'\'') {
        // The escape is "\'" and two hex digits, so text may follow it directly and a space after
        // it is kept. The minimum covers a line that ends too early.
        length = consumed = std::min<qsizetype>(4, n);
    } else if (first == u'\\' && n >= 2 && isTokenEnd(rest[1])) {
        // An escaped symbol such as "\{" has to be caught before the general scan, which starts at
        // index 1 and would stop there with a lone backslash.
        length = consumed = 2;
    } else {
        // A text token keeps its spaces; a control token also ends before a
        // space, which it takes along. The last character is never tested:
        // without an end before it the token runs to the end of the line,
        // giving back any braces it ends with.
        const bool control = first == u'\\';
        bool found = false;
        // In "\b0 text" the space at index 3 gives length 3 and consumed 4. In "\b}" no end is
        // found, and giving back the brace leaves "\b".
        for (qsizetype i = 1; i + 1 < n; ++i) {
            const QChar c = rest[i];
            if (isTokenEnd(c)) {
                length = consumed = i;
                found = true;
                break;
            }
            if (control && c == u' ') {
                length = i;
                consumed = i + 1;
                found = true;
                break;
            }
        }
        if (!found) {
            while (length > 0 && isBrace(rest[length - 1]))
                --length;
            consumed = length;
        }
    }
    m_pos += consumed;
    return {rest.first(length), 0};
}

void RtfToHtmlConverter::HandleToken(const Token& token) {
    // Tokens of either kind are counted. After "\pntxtb" this drops, for example, a "\'b7" before
    // it can be put back as text.
    if (SkipCount > 0) {
        --SkipCount;
        return;
    }
    const QStringView t = token.text;
    // Such a token starts with a backslash like a control word but stands for its second
    // character, so it goes to handleText, which removes the backslash.
    const bool escapedSymbol = t.size() == 2 && t[0] == u'\\' && isTokenEnd(t[1]);
    if (token.ownLength == 0 && !escapedSymbol && (t[0] == u'\\' || isBrace(t[0]))) {
        handleControl(trimSpaces(t));
        return;
    }
    handleText(token);
}

void RtfToHtmlConverter::handleText(const Token& token) {
    QStringView text = token.text;
    if (token.ownLength == 0 && text.size() == 2 && text[0] == u'\\') text = text.sliced(1);

    const QStringView source = text.sliced(token.ownLength);
    // Only a token with a put-back part or with characters to escape is copied to m_textBuffer;
    // any other goes on as a view of the line.
    if (token.ownLength > 0 || needsEscaping(source)) {
        m_textBuffer.clear();
        m_textBuffer += text.first(token.ownLength);
        appendTextEscaped(m_textBuffer, source);
        text = m_textBuffer;
    }
    // Blanks take their own way because they open no tags. A tab is not a space here, so it counts
    // as text.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; })) {
        m_tags.WriteBlank(text);
    } else {
        m_tags.WriteText(text);
    }
}

void RtfToHtmlConverter::handleControl(QStringView word) {
    // The character is not written at once but put in front of the line, so that it forms one
    // token with the text that follows.
    if (word.startsWith(u"\\'")) {
        m_putBack = escapedCharacter(word.sliced(2)) + m_putBack;
        return;
    }
    const auto& words = controlWords();
    const auto found = words.find(std::u16string_view(word.utf16(), size_t(word.size())));
    // "\fs" must be tested before "\f", or a size would be taken for a face number. "\cf0" is in
    // the table and does not come here.
    if (found == words.end()) {
        if (word.startsWith(u"\\cf")) {
            if (const auto n = numberAfter(word, 3)) changeColor(*n);
        } else if (word.startsWith(u"\\fs")) {
            if (const auto n = numberAfter(word, 3)) changeSize(*n);
        } else if (word.startsWith(u"\\f")) {
            if (const auto n = numberAfter(word, 2)) changeFace(*n);
        }
        return; // any other control word, "{" among them, is ignored
    }
    switch (found->second) {
    // No format is saved per group: in "{\b a{\i b}c}" the inner "}" ends bold as well as italic.
    // A list item or alignment that is already open stays open, and a queued bullet stays queued.
    case ControlWord::GroupEnd:
        m_tags.MarkAllButOpenParagraphs();
        m_tags.TrimQueue(RtfTag::ListItem);
        m_tags.ResetFormat();
        break;
    case ControlWord::Bold:
        switchOn(RtfTag::Bold, QStringLiteral("<b>"));
        break;
    case ControlWord::BoldOff:
        switchOff(RtfTag::Bold);
        break;
    case ControlWord::Bullet:
        m_tags.Queue(RtfTag::ListItem, kListItemOpening);
        break;
    case ControlWord::ColorOff:
        m_tags.FontColor.clear();
        m_tags.FontTag = m_tags.BuildFontTag();
        break;
    case ControlWord::Italic:
        switchOn(RtfTag::Italic, QStringLiteral("<i>"));
        break;
    case ControlWord::ItalicOff:
        switchOff(RtfTag::Italic);
        break;
    case ControlWord::NoSuperSub:
        switchOff(RtfTag::Sub);
        switchOff(RtfTag::Super);
        break;
    case ControlWord::ParagraphEnd:
        paragraphEnd();
        break;
    case ControlWord::ParagraphReset:
        paragraphReset();
        break;
    case ControlWord::Plain:
        m_tags.MarkAllButOpenParagraphs();
        m_tags.ResetFormat();
        break;
    // "\pntext" may have queued the item of this paragraph already; a second opening would add an
    // empty item.
    case ControlWord::BulletLevel:
        if (!m_tags.IsQueued(RtfTag::ListItem)) m_tags.Queue(RtfTag::ListItem, kListItemOpening);
        break;
    case ControlWord::ListText:
        listItem();
        break;
    case ControlWord::ListTextAround:
        SkipCount = 1;
        break;
    case ControlWord::Centre:
        alignment(QLatin1StringView("center"));
        break;
    case ControlWord::Right:
        alignment(QLatin1StringView("right"));
        break;
    case ControlWord::Strike:
        switchOnUnlessOutermost(RtfTag::Strike, QStringLiteral("<s>"));
        break;
    case ControlWord::StrikeOff:
        switchOff(RtfTag::Strike);
        break;
    case ControlWord::Sub:
        switchOnUnlessOutermost(RtfTag::Sub, QStringLiteral("<sub>"));
        break;
    case ControlWord::Super:
        switchOnUnlessOutermost(RtfTag::Super, QStringLiteral("<sup>"));
        break;
    case ControlWord::Tab:
        // Put back, the tab joins the text after it and is written unescaped.
        m_putBack.prepend(u'\t');
        break;
    case ControlWord::Underline:
        switchOn(RtfTag::Underline, QStringLiteral("<u>"));
        break;
    case ControlWord::UnderlineOff:
        switchOff(RtfTag::Underline);
        break;
    }
}

// An entry marked for closing does not count as open, so "\b0\b" queues a new bold.
void RtfToHtmlConverter::switchOn(RtfTag tag, const QString& opening) {
    if (!m_tags.IsOnStack(tag, true)) m_tags.Queue(tag, opening);
}

// HTML tags must nest, so the tags inside this one close with it and open again after it. "\b a\i
// b\b0 c" queues italic again, marks bold and gives "<b>a<i>b</i></b><i>c".
void RtfToHtmlConverter::switchOff(RtfTag tag) {
    if (m_tags.IsOnStack(tag, false)) {
        m_tags.RequeueInside(tag);
        m_tags.MarkForClose(tag);
    }
    // Without this, "\b\b0" before any text would still open bold.
    if (m_tags.IsQueued(tag)) m_tags.Unqueue(tag);
}

void RtfToHtmlConverter::switchOnUnlessOutermost(RtfTag tag, const QString& opening) {
    if (!m_tags.IsOutermost(tag)) m_tags.Queue(tag, opening);
}

// Numbers count from 1: "\cf1" takes ColorTable[0], and a number outside the table keeps the
// current colour. One font tag carries face, colour and size together, so a font on the stack is
// closed and replaced, not changed.
void RtfToHtmlConverter::changeColor(qint64 number) {
    if (number >= 1 && number <= ColorTable.size()) m_tags.FontColor = u'#' + ColorTable[number - 1];
    m_tags.FontTag = m_tags.BuildFontTag();
    if (m_tags.IsQueued(RtfTag::Font)) {
        m_tags.SetQueuedOpening(RtfTag::Font, m_tags.FontTag);
    } else if (m_tags.IsOnStack(RtfTag::Font, false)) {
        m_tags.Queue(RtfTag::Font, m_tags.FontTag);
        m_tags.MarkForClose(RtfTag::Font);
    } else {
        m_tags.Queue(RtfTag::Font, m_tags.FontTag);
    }
}

// Nothing is queued here: CloseMarked compares FontTag with the stack's font at the next text.
// "\fs20\fs24" before a text therefore opens one font tag, not two.
void RtfToHtmlConverter::changeSize(qint64 halfPoints) {
    // Half points to the HTML sizes 1 to 8: 20 gives 2, 24 gives 3.
    const qint64 number = std::clamp<qint64>(halfPoints < 0 ? 0 : halfPoints / 7, 1, 8);
    m_tags.FontSizeNumber = int(number);
    m_tags.FontSize = number == m_tags.DefaultFontSize ? QString() : QString::number(number);
    m_tags.FontTag = m_tags.BuildFontTag();
}

// Unlike colours, faces count from 0: "\f0" takes FontTable[0].
void RtfToHtmlConverter::changeFace(qint64 number) {
    if (!FacesEnabled) return;
    // A number the font table does not hold keeps the current face.
    if (number >= 0 && number < FontTable.size()) m_tags.FontFace = FontTable[number];
    m_tags.FontTag = m_tags.BuildFontTag();
}

void RtfToHtmlConverter::paragraphEnd() {
    // A bulleted paragraph without text keeps its bullet on its own line:
    // its item opens here, or the next paragraph's text would take it.
    if (m_tags.IsQueued(RtfTag::ListItem) && !m_tags.IsOnStack(RtfTag::ListItem, false))
        m_tags.WriteText(QStringView());
    // In a list item the end of the item stands for the line break.
    if (m_tags.IsOnStack(RtfTag::ListItem, false)) {
        // The item stays on the stack, marked, until the next text; CloseMarked writes its "</li>"
        // then.
        m_tags.MarkForClose(RtfTag::ListItem);
        m_tags.Unqueue(RtfTag::ListItem);
    } else {
        // The break is held back so that closing tags come before it, and so that FinishOutput can
        // drop breaks at the end of the text.
        m_tags.BreakBuffer += QStringLiteral("<br>") + m_tags.LineEnd;
    }
    // HTML collapses leading spaces, so WriteBlank writes them as "&nbsp;" until the paragraph has
    // text.
    m_tags.SpacesAsNbsp = true;
    m_tags.ParagraphStart = true;
}

void RtfToHtmlConverter::paragraphReset() {
    m_tags.MarkParagraphLevelForClose();
    if (!HasListTable && m_tags.IsOnStack(RtfTag::ListItem, false)) {
        m_tags.MarkForClose(RtfTag::ListItem);
        m_tags.Unqueue(RtfTag::ListItem);
    }
    m_tags.ParagraphStart = true;
}

// Formatting must reopen inside the new item. With bold open the queue becomes bold, item;
// MergeQueue moves the item to the front, and the next text gets "</b><li><b>" before it.
void RtfToHtmlConverter::listItem() {
    if (m_tags.IsQueued(RtfTag::ListItem)) return;
    m_tags.Queue(RtfTag::ListItem, kListItemOpening);
    m_tags.RequeueAllAndClose();
}

// The three elements opened here are closed together by closingTag, so both strings must change
// together. The tag waits for a paragraph start to open.
void RtfToHtmlConverter::alignment(QLatin1StringView value) {
    m_tags.AlignTag = QStringLiteral("<table width=100%><tr><td align=\"") + value + QStringLiteral("\">");
    // The last alignment given before the text wins.
    if (m_tags.IsQueued(RtfTag::Align)) {
        m_tags.SetQueuedOpening(RtfTag::Align, m_tags.AlignTag);
    } else {
        m_tags.Queue(RtfTag::Align, m_tags.AlignTag);
    }
}

QString RtfToHtml(const QString& rtf, const QString& options) {
    static QMutex mutex;
    static RtfToHtmlConverter converter;
    // The lock covers the whole conversion because tags, buffers and tables are members of the one
    // converter.
    QMutexLocker lock(&mutex);
    return converter.RtfToHtml(rtf, options);
}

} // namespace vellumo::presentation
