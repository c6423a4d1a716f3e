/*
 * Turns RTF bytes into formatted paragraphs of a QTextDocument in one forward pass, and RTF held
 * as text back into bytes. run() sends braces to a group stack, backslashes to control() and other
 * characters to textByte(); what becomes of them depends on the top group's destination. Visible
 * text waits first as undecoded bytes, then as characters, and flushText() has to write it before
 * the font, format or paragraph changes, because the state at that moment gives it its meaning. A
 * paragraph end is likewise held back until more content follows. ReadRtf fills the document
 * directly, while InsertRtf reads into a temporary one and pastes that.
 */
#include "platform/rtf.h"

#include "platform/ansi.h"
#include "platform/rtfcodepage.h"
#include "platform/rtfparagraph.h"

#include <QHash>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace vellumo::platform {

namespace {

// Nesting beyond this is read as if it were flat: real documents stay far
// below it, and a hostile file cannot make the group stack grow without end.
constexpr int kMaxDepth = 256;
constexpr int kMaxHalfPoints = 3276; // 1638 points, the most a word processor offers

// Where a group's content goes. Text feeds the document, Skip drops what comes until the group
// closes, and the others collect table data or bullet properties. A nested group starts with the
// destination of the group around it.
enum class Dest { Text, Skip, FontTable, ColorTable, ListTable, ListOverride, Pn };

// \plain puts these defaults back, 24 half points (12 points) and hidden off among them.
struct CharState {
    int font = -1; // -1: the default font (\deff)
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int vertical = 0;
    int color = 0;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int list = 0; // 0 none, -1 a \pn bullet, else the \ls number
};

struct Group {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

struct FontEntry {
    QString name;
    int charset = 0;
};

// The meanings the reader acts on. Several spellings may share one, and whether a meaning has any
// effect depends on the current destination.
enum class Word {
    Par,
    Cell,
    Pard,
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    FontSize,
    Font,
    Color,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Down,
    Hidden,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    Tab,
    Line,
    Unicode,
    UnicodeSkip,
    CodePage,
    DefaultFont,
    Charset,
    Red,
    Green,
    Blue,
    PnBullet,
    ListNumber,
    List,
    ListLevel,
    LevelNfc,
    ListId,
    Bin,
    FontTable,
    ColorTable,
    ListTable,
    ListOverrideTable,
    Pn,
    ListText,
    SkipDest,
    Emdash,
    Endash,
    BulletChar,
    LQuote,
    RQuote,
    LDblQuote,
    RDblQuote,
    Space,
};

// Built once, on the first call. Page, section and table row ends are read as paragraph ends, so
// the text on either side of them does not run together. A word missing here is ignored, or makes
// its group skipped when \* came before it.
const QHash<QByteArray, Word>& words() {
    static const QHash<QByteArray, Word> table = [] {
        QHash<QByteArray, Word> t{
            {"par", Word::Par},
            {"page", Word::Par},
            {"sect", Word::Par},
            {"row", Word::Par},
            {"nestrow", Word::Par},
            {"cell", Word::Cell},
            {"nestcell", Word::Cell},
            {"pard", Word::Pard},
            {"plain", Word::Plain},
            {"b", Word::Bold},
            {"i", Word::Italic},
            {"ul", Word::Underline},
            {"ulnone", Word::UnderlineNone},
            {"strike", Word::Strike},
            {"striked", Word::Strike},
            {"fs", Word::FontSize},
            {"f", Word::Font},
            {"cf", Word::Color},
            {"super", Word::Super},
            {"sub", Word::Sub},
            {"nosupersub", Word::NoSuperSub},
            {"up", Word::Up},
            {"dn", Word::Down},
            {"v", Word::Hidden},
            {"ql", Word::AlignLeft},
            {"qr", Word::AlignRight},
            {"qc", Word::AlignCenter},
            {"qj", Word::AlignJustify},
            {"qd", Word::AlignJustify},
            {"tab", Word::Tab},
            {"line", Word::Line},
            {"u", Word::Unicode},
            {"uc", Word::UnicodeSkip},
            {"ansicpg", Word::CodePage},
            {"deff", Word::DefaultFont},
            {"fcharset", Word::Charset},
            {"red", Word::Red},
            {"green", Word::Green},
            {"blue", Word::Blue},
            {"pnlvlblt", Word::PnBullet},
            {"pnlvlbody", Word::PnBullet},
            {"pnlvl", Word::PnBullet},
            {"ls", Word::ListNumber},
            {"list", Word::List},
            {"listlevel", Word::ListLevel},
            {"levelnfc", Word::LevelNfc},
            {"levelnfcn", Word::LevelNfc},
            {"listid", Word::ListId},
            {"bin", Word::Bin},
            {"fonttbl", Word::FontTable},
            {"colortbl", Word::ColorTable},
            {"listtable", Word::ListTable},
            {"listoverridetable", Word::ListOverrideTable},
            {"pn", Word::Pn},
            {"pntext", Word::ListText},
            {"listtext", Word::ListText},
            {"emdash", Word::Emdash},
            {"endash", Word::Endash},
            {"bullet", Word::BulletChar},
            {"lquote", Word::LQuote},
            {"rquote", Word::RQuote},
            {"ldblquote", Word::LDblQuote},
            {"rdblquote", Word::RDblQuote},
            {"emspace", Word::Space},
            {"enspace", Word::Space},
            {"qmspace", Word::Space},
        };
        // Destinations whose content is never text of the document, also
        // when a writer leaves out the \* that marks them as optional.
        for (const char* d :
             {"stylesheet",   "info",       "pict",       "object",      "header",    "headerl",
              "headerr",      "headerf",    "footer",     "footerl",     "footerr",   "footerf",
              "footnote",     "annotation", "revtbl",     "filetbl",     "fldinst",   "pntxta",
              "pntxtb",       "pnseclvl",   "xe",         "tc",          "txe",       "rxe",
              "shp",          "shpinst",    "nonshppict", "do",          "template",  "atnid",
              "atnauthor",    "bkmkstart",  "bkmkend",    "rsidtbl",     "themedata", "colorschememapping",
              "latentstyles", "datastore",  "xmlnstbl",   "listpicture", "generator", "userprops",
              "pgdsctbl"})
            t.insert(d, Word::SkipDest);
        return t;
    }();
    return table;
}

class Reader {
public:
    // Keeps a reference to the bytes, so they must outlive the reader.
    Reader(const QByteArray& in, QTextDocument* document) : m_in(in), m_cursor(document) {}

    // The old content goes in the same edit as the new one comes in, so a
    // box showing the document reports one change (and one undo step).
    void replaceContent() {
        // run() opens its own edit block inside this one, and nested blocks count as a single
        // step. The formats are reset because the one empty paragraph left after the removal may
        // still carry its old ones.
        m_cursor.beginEditBlock();
        m_cursor.select(QTextCursor::Document);
        m_cursor.removeSelectedText();
        m_cursor.setBlockFormat(QTextBlockFormat());
        m_cursor.setBlockCharFormat(QTextCharFormat());
        run();
        m_cursor.endEditBlock();
    }

    // Stops when the root group closes or the input ends. Input cut short just ends the loop
    // sooner, and the text buffered so far is still written.
    void run() {
        m_pos = m_in.indexOf('{'); // only blanks come before it (IsRtf)
        m_cursor.beginEditBlock();
        while (m_pos < m_in.size() && !m_done) {
            const char c = m_in[m_pos++];
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                control();
                break;
            case '\r':
            case '\n':
            case '\0':
                break;
            default:
                textByte(static_cast<unsigned char>(c));
            }
        }
        flushText();
        // Without a final \par the last paragraph has not been given its format yet. Once the root
        // group has closed, top() returns the state saved from it. After a final \par the
        // paragraph is already formatted, and later settings must not change it.
        if (!m_pendingBreak) closeBlock(top().para, top().chr);
        m_cursor.endEditBlock();
    }

    // Whether the last paragraph was closed by \par (pasting brings its end along).
    bool endedWithPar() const { return m_pendingBreak; }

private:
    // Falls back to m_final so that callers get a group even when the stack is empty.
    Group& top() { return m_stack.empty() ? m_final : m_stack.back(); }

    // The text so far belongs to the outer group and is written first. The new group begins as a
    // copy of the outer one, which comes back when it is popped. A pending fallback skip does not
    // reach across a brace.
    void openGroup() {
        flushText();
        m_skip = 0;
        m_starPending = false;
        // Past the limit, braces are only counted. With 256 groups open, another '{' raises
        // m_overflow to 1 and its '}' lowers it to 0, so the outer groups still close at their own
        // braces.
        if (m_stack.size() >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_stack.empty() ? Group{} : m_stack.back());
    }

    void closeGroup() {
        flushText();
        m_skip = 0;
        m_starPending = false;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.empty()) return;
        // A font entry may end at its brace without a ';'. If the ';' did come, the entry is
        // already stored and this adds nothing.
        if (m_stack.back().dest == Dest::FontTable) commitFont();
        m_final = m_stack.back();
        m_stack.pop_back();
        if (m_stack.empty()) m_done = true; // the document's closing brace: the rest is not RTF
    }

    // m_pos stands just after the backslash. What follows is either a word of letters with an
    // optional number, or a single symbol; a backslash that ends the input is dropped.
    void control() {
        if (m_pos >= m_in.size()) return;
        const char c = m_in[m_pos];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            const qsizetype start = m_pos;
            while (m_pos < m_in.size() && std::isalpha(static_cast<unsigned char>(m_in[m_pos])))
                ++m_pos;
            // The letters are consumed whole but cut to 32 for the lookup. That is longer than any
            // name in the table, so a cut word matches nothing.
            const QByteArray word = m_in.mid(start, std::min<qsizetype>(m_pos - start, 32));
            bool hasParam = false;
            long long param = 0;
            bool negative = false;
            // The sign counts only with a digit behind it: in "\b-x" the minus stays text.
            if (m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && std::isdigit(uchar(m_in[m_pos + 1]))) {
                negative = true;
                ++m_pos;
            }
            while (m_pos < m_in.size() && std::isdigit(static_cast<unsigned char>(m_in[m_pos]))) {
                hasParam = true;
                if (param < 1000000000) param = param * 10 + (m_in[m_pos] - '0');
                ++m_pos;
            }
            // One space belongs to the word as its end mark. A second one is text, so "\b  x"
            // gives a space and an x.
            if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;
            controlWord(word, hasParam, int(negative ? -param : param));
            return;
        }
        ++m_pos;
        m_starPending = false;
        switch (c) {
        case '\'': {
            // \'e9 gives 14 * 16 + 9 = 233. The byte is buffered rather than decoded at once, so a
            // two-byte character written as two escapes is converted whole.
            const int hi = m_pos < m_in.size() ? hexValue(m_in[m_pos]) : -1;
            const int lo = m_pos + 1 < m_in.size() ? hexValue(m_in[m_pos + 1]) : -1;
            if (hi < 0 || lo < 0) return; // a broken escape is dropped, what follows stays text
            m_pos += 2;
            textByte(static_cast<unsigned char>(hi * 16 + lo));
            return;
        }
        case '\\':
        case '{':
        case '}':
            textByte(static_cast<unsigned char>(c));
            return;
        case '*':
            // Remembered for the next control word, which decides whether the group is skipped.
            m_starPending = true;
            return;
        case '~':
            appendSymbol(QChar(0x00A0));
            return;
        case '_':
            appendSymbol(QChar(0x2011));
            return;
        case '-':
            appendSymbol(QChar(0x00AD));
            return;
        case '\r':
        case '\n':
            // A backslash before a line end acts as \par. With CR LF the LF is left over, and
            // run() drops it.
            if (consumeSkip()) return;
            if (top().dest == Dest::Text) endParagraph();
            return;
        default: // \: \| and the like mark nothing kept here
            return;
        }
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Characters a \uN stands in for are dropped; returns whether this one was.
    bool consumeSkip() {
        if (m_skip <= 0) return false;
        --m_skip;
        return true;
    }

    // The skip is checked before the destination, so fallback characters are used up even where
    // the content is thrown away.
    void textByte(unsigned char b) {
        if (consumeSkip()) return;
        Group& g = top();
        switch (g.dest) {
        case Dest::Text:
            if (!g.chr.hidden) m_bytes.append(char(b));
            break;
        case Dest::FontTable:
            if (b == ';')
                commitFont();
            else
                m_bytes.append(char(b));
            break;
        case Dest::ColorTable:
            // A ';' ends one colour entry. In ";\red255\green0\blue0;" entry 0 becomes an invalid
            // QColor, the automatic colour, and entry 1 is red. m_colorSeen tells a black written
            // as three zeros from an empty entry.
            if (b == ';') {
                m_colors.push_back(m_colorSeen ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorSeen = false;
            }
            break;
        default:
            break;
        }
    }

    void appendSymbol(QChar ch) {
        if (consumeSkip()) return;
        appendText(QString(ch));
    }

    // Text goes through a buffer so that the halves of a surrogate pair,
    // written as two \uN, reach the document together.
    void appendText(const QString& text) {
        Group& g = top();
        if (g.dest == Dest::FontTable) {
            flushBytes();
            m_fontName += text;
        } else if (g.dest == Dest::Text && !g.chr.hidden) {
            // Bytes read earlier come before this text, so they are decoded into m_text first.
            flushBytes();
            m_text += text;
        }
    }

    // In a font table the charset of the font being defined counts, in text that of the current
    // font. A font missing from the table, or a charset without a page of its own, falls back to
    // \ansicpg; charset 238 gives 1250 whatever \ansicpg says.
    int codePage() {
        Group& g = top();
        if (g.dest == Dest::FontTable) return CodePageOfCharset(m_fontCharset, m_codePage);
        const auto it = m_fonts.find(g.chr.font < 0 ? m_defFont : g.chr.font);
        return it == m_fonts.end() ? m_codePage : CodePageOfCharset(it->second.charset, m_codePage);
    }

    QString decode(const QByteArray& bytes) { return m_decoder.decode(codePage(), bytes); }

    // Uses the code page in force now, so it has to run before the font or charset changes. The
    // result goes to the font name or to m_text, not yet to the document.
    void flushBytes() {
        if (m_bytes.isEmpty()) return;
        const QByteArray bytes = std::exchange(m_bytes, {});
        const QString text = decode(bytes);
        if (top().dest == Dest::FontTable)
            m_fontName += text;
        else
            m_text += text;
    }

    // Before anything that changes the format or the paragraph.
    void flushText() {
        flushBytes();
        if (m_text.isEmpty()) return;
        // The held break becomes a real one only now that text needs it. In "a\par b\par" the
        // block for b is inserted here, and the last \par inserts none.
        if (m_pendingBreak) {
            m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            m_pendingBreak = false;
        }
        m_cursor.insertText(std::exchange(m_text, {}), charFormat(top().chr));
    }

    // Built from nothing each time. A font or colour number without a usable entry leaves that
    // property unset, and \fs21 gives 10.5 points.
    QTextCharFormat charFormat(const CharState& s) const {
        QTextCharFormat f;
        const auto font = m_fonts.find(s.font < 0 ? m_defFont : s.font);
        if (font != m_fonts.end() && !font->second.name.isEmpty())
            f.setFontFamilies(QStringList{font->second.name});
        f.setFontPointSize(s.halfPoints / 2.0);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        if (s.vertical != 0)
            f.setVerticalAlignment(s.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                  : QTextCharFormat::AlignSubScript);
        if (s.color >= 0 && s.color < int(m_colors.size()) && m_colors[s.color].isValid())
            f.setForeground(m_colors[s.color]);
        return f;
    }

    // Goes from the \ls number to the list id, then to the number format. A list that cannot be
    // found still gets bullets, and so does a numbered one. With \ls2 leading to id 7 and format
    // 255 stored for 7, the paragraph gets none.
    bool isList(int list) const {
        if (list == 0) return false;
        if (list < 0) return true;
        const auto ls = m_overrides.find(list);
        if (ls == m_overrides.end()) return true;
        const auto nfc = m_listNfc.find(ls->second);
        return nfc == m_listNfc.end() || nfc->second != 255; // 255: a list level without a number
    }

    void closeBlock(const ParaState& para, const CharState& chr) {
        SetParagraph(m_cursor, para.align, isList(para.list));
        // An empty block has length 1, its separator alone. It has no text to carry the font and
        // size, so they are set on the block to keep the blank line's format.
        if (m_cursor.block().length() <= 1) m_cursor.setBlockCharFormat(charFormat(chr));
    }

    void endParagraph() {
        flushText();
        // With two \par in a row, the second finds a break still held. It inserts that block and
        // formats it as an empty paragraph, then holds its own break in turn.
        if (m_pendingBreak) m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        closeBlock(top().para, top().chr);
        m_pendingBreak = true;
    }

    // The paragraph state that a \pn or \pntext group describes: that of the
    // text around the group.
    ParaState& textPara() {
        // A bullet set on the \pn group's own copy would be lost at its closing brace, so the
        // search goes outward to the nearest text group.
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
            if (it->dest == Dest::Text) return it->para;
        return top().para;
    }

    void commitFont() {
        flushBytes();
        // A name without \fN is stored as font 0. With neither number nor name nothing is stored,
        // which lets both ';' and '}' call this for the same entry.
        if (m_fontNumber >= 0 || !m_fontName.trimmed().isEmpty()) {
            FontEntry& e = m_fonts[std::max(m_fontNumber, 0)];
            e.name = m_fontName.trimmed();
            e.charset = m_fontCharset;
        }
        m_fontName.clear();
        m_fontNumber = -1;
        m_fontCharset = 0;
    }

    void controlWord(const QByteArray& word, bool hasParam, int param) {
        const bool star = std::exchange(m_starPending, false);
        const auto found = words().constFind(word);
        if (found == words().constEnd()) {
            // Without \* only the word itself is ignored and the group's text is kept. The word
            // still uses up one fallback character if some are due.
            if (star)
                top().dest = Dest::Skip; // an optional destination we do not know
            else
                consumeSkip();
            return;
        }
        const Word w = *found;
        // Binary data may contain braces and backslashes, so it is jumped over in any destination.
        // The length is held between 0 and the bytes that remain.
        if (w == Word::Bin) {
            flushBytes();
            m_pos += std::min<qsizetype>(std::max(param, 0), m_in.size() - m_pos);
            return;
        }
        if (w == Word::Unicode) {
            if (!hasParam || consumeSkip()) return;
            appendText(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
            m_skip = top().uc;
            return;
        }
        if (consumeSkip()) return;
        // The word may change the format, destination or paragraph, so earlier text is written
        // with the old state first.
        flushText();
        Group& g = top();
        switch (g.dest) {
        case Dest::Text:
            textWord(g, w, hasParam, param);
            return;
        case Dest::FontTable:
            // Here \fN names the entry being defined instead of choosing a font.
            if (w == Word::Font)
                m_fontNumber = std::max(param, 0);
            else if (w == Word::Charset)
                m_fontCharset = param;
            else if (w == Word::UnicodeSkip)
                g.uc = std::clamp(param, 0, 16);
            else if (w == Word::SkipDest || w == Word::Pn || w == Word::ListText)
                g.dest = Dest::Skip;
            return;
        case Dest::ColorTable:
            if (w == Word::Red)
                m_red = std::clamp(param, 0, 255);
            else if (w == Word::Green)
                m_green = std::clamp(param, 0, 255);
            else if (w == Word::Blue)
                m_blue = std::clamp(param, 0, 255);
            else
                return;
            m_colorSeen = true;
            return;
        case Dest::ListTable:
            if (w == Word::List) {
                m_level = -1;
                m_nfc = 0;
                m_listId = -1;
            } else if (w == Word::ListLevel) {
                // The first level takes the count from -1 to 0; the number formats of deeper
                // levels are ignored.
                ++m_level;
            } else if (w == Word::LevelNfc && m_level == 0) {
                m_nfc = param;
                // The id may come before or after the levels. If it came first, its entry is
                // updated here; if it comes last, \listid stores the format kept in m_nfc.
                if (m_listId >= 0) m_listNfc[m_listId] = m_nfc;
            } else if (w == Word::ListId) {
                m_listId = param;
                m_listNfc[m_listId] = m_nfc;
            }
            return;
        case Dest::ListOverride:
            if (w == Word::ListId)
                m_overrideId = param;
            else if (w == Word::ListNumber)
                m_overrides[param] = m_overrideId;
            return;
        case Dest::Pn:
            if (w == Word::PnBullet)
                textPara().list = -1;
            else if (w == Word::SkipDest)
                g.dest = Dest::Skip;
            return;
        case Dest::Skip:
            return;
        }
    }

    void textWord(Group& g, Word w, bool hasParam, int param) {
        CharState& c = g.chr;
        // A bare word or a number other than 0 switches on: \b and \b1 set bold, \b0 clears it.
        const bool on = !hasParam || param != 0;
        switch (w) {
        case Word::Par:
            endParagraph();
            break;
        case Word::Cell:
            // The row "a\cell b\cell\row" becomes one paragraph with a tab after each cell's text.
            appendText(QStringLiteral("\t"));
            break;
        case Word::Pard:
            g.para = ParaState{};
            break;
        case Word::Plain:
            c = CharState{};
            break;
        case Word::Bold:
            c.bold = on;
            break;
        case Word::Italic:
            c.italic = on;
            break;
        case Word::Underline:
            c.underline = on;
            break;
        case Word::UnderlineNone:
            c.underline = false;
            break;
        case Word::Strike:
            c.strike = on;
            break;
        case Word::FontSize:
            // A missing or zero size keeps the current one, and \fs9000 is cut to 3276.
            if (hasParam && param > 0) c.halfPoints = std::min(param, kMaxHalfPoints);
            break;
        case Word::Font:
            if (hasParam) c.font = param;
            break;
        case Word::Color:
            c.color = hasParam ? param : 0;
            break;
        case Word::Super:
            c.vertical = 1;
            break;
        case Word::Sub:
            c.vertical = -1;
            break;
        case Word::NoSuperSub:
            c.vertical = 0;
            break;
        case Word::Up:
            c.vertical = on ? 1 : 0;
            break;
        case Word::Down:
            c.vertical = on ? -1 : 0;
            break;
        case Word::Hidden:
            c.hidden = on;
            break;
        case Word::AlignLeft:
            g.para.align = Qt::AlignLeft;
            break;
        case Word::AlignRight:
            g.para.align = Qt::AlignRight;
            break;
        case Word::AlignCenter:
            g.para.align = Qt::AlignHCenter;
            break;
        case Word::AlignJustify:
            g.para.align = Qt::AlignJustify;
            break;
        case Word::Tab:
            appendText(QStringLiteral("\t"));
            break;
        case Word::Line:
            appendText(QString(QChar::LineSeparator));
            break;
        case Word::Emdash:
            appendText(QString(QChar(0x2014)));
            break;
        case Word::Endash:
            appendText(QString(QChar(0x2013)));
            break;
        case Word::BulletChar:
            appendText(QString(QChar(0x2022)));
            break;
        case Word::LQuote:
            appendText(QString(QChar(0x2018)));
            break;
        case Word::RQuote:
            appendText(QString(QChar(0x2019)));
            break;
        case Word::LDblQuote:
            appendText(QString(QChar(0x201C)));
            break;
        case Word::RDblQuote:
            appendText(QString(QChar(0x201D)));
            break;
        case Word::Space:
            appendText(QStringLiteral(" "));
            break;
        case Word::UnicodeSkip:
            g.uc = std::clamp(param, 0, 16);
            break;
        case Word::CodePage:
            if (hasParam && param > 0) m_codePage = param;
            break;
        case Word::DefaultFont:
            m_defFont = param;
            break;
        case Word::PnBullet:
            g.para.list = -1;
            break;
        case Word::ListNumber:
            g.para.list = std::max(param, 0);
            break;
        case Word::FontTable:
            g.dest = Dest::FontTable;
            m_fontNumber = -1;
            break;
        case Word::ColorTable:
            g.dest = Dest::ColorTable;
            // \cfN finds a colour by its position, so a new table has to start again at entry 0.
            m_colors.clear();
            break;
        case Word::ListTable:
            g.dest = Dest::ListTable;
            break;
        case Word::ListOverrideTable:
            g.dest = Dest::ListOverride;
            break;
        case Word::Pn:
            g.dest = Dest::Pn;
            break;
        case Word::ListText:
            // The bullet a reader without list support would show: the \pn
            // definition or \ls says what the paragraph is, its text is ours to draw.
            if (m_stack.size() >= 2) {
                // The bullet belongs to the enclosing group's paragraph, one below the top of the
                // stack. It is set only when that paragraph has no list and no \ls numbers are
                // defined; with such numbers, a paragraph without \ls stays without a bullet.
                ParaState& around = m_stack[m_stack.size() - 2].para;
                if (around.list == 0 && m_overrides.empty()) around.list = -1;
            }
            g.dest = Dest::Skip;
            break;
        case Word::SkipDest:
            g.dest = Dest::Skip;
            break;
        // Words that matter only inside a table, such as \red or \fcharset, do nothing in text.
        default:
            break;
        }
    }

    const QByteArray& m_in;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    std::vector<Group> m_stack;
    // State of the group closed last; after the root's brace it formats an unfinished last
    // paragraph.
    Group m_final;
    int m_overflow = 0;
    bool m_done = false;
    bool m_starPending = false;
    int m_skip = 0;
    // A paragraph has ended, but the block after it has not been inserted.
    bool m_pendingBreak = false;
    // Undecoded bytes, which always come after what m_text already holds.
    QByteArray m_bytes;
    QString m_text;

    int m_codePage = 1252;
    int m_defFont = 0;
    std::map<int, FontEntry> m_fonts;
    int m_fontNumber = -1;
    int m_fontCharset = 0;
    QString m_fontName;
    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSeen = false;
    int m_level = -1;
    int m_nfc = 0;
    int m_listId = -1;
    std::map<int, int> m_listNfc;   // list id -> number format of its first level
    std::map<int, int> m_overrides; // \ls number -> list id
    int m_overrideId = 0;
    CodePageDecoder m_decoder;
};

} // namespace

bool IsRtf(const QByteArray& rtf) {
    qsizetype i = 0;
    while (i < rtf.size() && (rtf[i] == ' ' || rtf[i] == '\t' || rtf[i] == '\r' || rtf[i] == '\n'))
        ++i;
    // Near the end of the input the slice is shorter than five characters, so empty or blank bytes
    // give false.
    return rtf.mid(i, 5) == "{\\rtf";
}

bool ReadRtf(const QByteArray& rtf, QTextDocument* document) {
    if (!document || !IsRtf(rtf)) return false;
    Reader(rtf, document).replaceContent();
    return true;
}

// False does not mean that nothing happened: plain text has been inserted by then, and only a null
// cursor leaves everything as it was.
bool InsertRtf(QTextCursor& cursor, const QByteArray& rtf) {
    if (cursor.isNull()) return false;
    if (!IsRtf(rtf)) {
        QString text = fromAnsi(rtf);
        // Pairs go first, so CR LF gives one line end and not two; the CRs still left then become
        // line ends too.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        cursor.insertText(text);
        return false;
    }
    QTextDocument source;
    source.setDefaultFont(cursor.document()->defaultFont());
    // The temporary document is thrown away after the paste and needs no undo history.
    source.setUndoRedoEnabled(false);
    Reader reader(rtf, &source);
    reader.run();
    // endedWithPar() is meaningful only once run() has finished.
    InsertParagraphs(cursor, source, reader.endedWithPar());
    return true;
}

QByteArray RtfBytes(const QString& rtf) {
    QByteArray out;
    out.reserve(rtf.size());
    for (QChar c : rtf) {
        const int code = ansiCode(c);
        if (code >= 0)
            out.append(char(code));
        else
            out.append("\\u" + QByteArray::number(qint16(c.unicode())) + '?');
    }
    return out;
}

} // namespace vellumo::platform
