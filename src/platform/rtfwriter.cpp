/*
 * Turns a QTextDocument into RTF bytes. WriteRtf first walks the document, reducing its formats to
 * RunFormat through ResolveRunFormat and gathering fonts and colours in order of first use. Only
 * then does it write, because the font and colour tables stand before the text that refers to them
 * by number. Out takes care of escaping and spacing, and run formatting is written as differences
 * from the state the preceding text left.
 */
#include "platform/rtf.h"

#include "platform/ansi.h"
#include "platform/rtfparagraph.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <vector>

namespace vellumo::platform {

// Settles what a run looks like once the default font has filled the gaps. hasProperty tells an
// explicit "not bold", which must beat a bold default, from a weight that was simply not set.
RunFormat ResolveRunFormat(const QTextCharFormat& f, const QFont& defaultFont) {
    RunFormat r;
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    r.family = !families.isEmpty() && !families.first().isEmpty() ? families.first() : defaultFont.family();

    // Sizes are tried in turn: the run's points, its pixels, the default font's points, its
    // pixels, then 12. pointSizeF is -1 for a font sized in pixels, hence the tests for <= 0. A
    // run of 16 pixels gives 16 * 0.75 = 12 points.
    double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0;
    if (points <= 0 && f.intProperty(QTextFormat::FontPixelSize) > 0)
        points = f.intProperty(QTextFormat::FontPixelSize) * 0.75; // 96 pixels to the inch
    if (points <= 0) points = defaultFont.pointSizeF();
    if (points <= 0 && defaultFont.pixelSize() > 0) points = defaultFont.pixelSize() * 0.75;
    if (points <= 0) points = 12;
    // 8.25 points is 16.5 half points and rounds to 17, which reads back as 8.5. The clamp keeps
    // sizes between 1 and 1638 points.
    r.halfPoints = std::clamp(qRound(points * 2), 2, 3276);

    const int weight = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : defaultFont.weight();
    r.bold = weight >= QFont::DemiBold;
    r.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : defaultFont.italic();
    const bool hasUnderline =
        f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline);
    r.underline = hasUnderline ? f.fontUnderline() : defaultFont.underline();
    r.strike = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : defaultFont.strikeOut();
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
        r.vertical = 1;
        break;
    case QTextCharFormat::AlignSubScript:
        r.vertical = -1;
        break;
    default:
        break;
    }
    // Without a brush the colour stays unset and is written as colour 0. qRgb drops the alpha, so
    // colours that differ only in transparency share one table entry.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush) {
        const QColor c = f.foreground().color();
        r.color = qRgb(c.red(), c.green(), c.blue());
    }
    return r;
}

namespace {

struct Run {
    RunFormat format;
    QString text;
};

struct Paragraph {
    int alignment = 0; // AlignmentCode
    bool bullet = false;
    std::vector<Run> runs;
    RunFormat mark; // the paragraph end's format: what an empty paragraph is typed in
};

// Output with RTF's one rule about spacing: a control word that text follows
// directly needs a space to end it.
class Out {
public:
    void word(const char* w) {
        m_bytes += '\\';
        m_bytes += w;
        m_delimit = true;
    }
    // m_delimit stays set after the number, because a digit in the text would lengthen it: size 17
    // before the text "5" must come out as \fs17 5.
    void word(const char* w, int n) {
        word(w);
        m_bytes += QByteArray::number(n);
    }
    // Cancels the pending space, so after a control word the bytes must begin with something that
    // ends it: a brace, a backslash, a semicolon or a space.
    void raw(const QByteArray& bytes) {
        m_bytes += bytes;
        m_delimit = false;
    }
    void text(char c) {
        if (m_delimit) m_bytes += ' ';
        m_delimit = false;
        m_bytes += c;
    }
    void text(const QString& s) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            const char16_t u = c.unicode();
            if (c == u'\\' || c == u'{' || c == u'}')
                raw(QByteArray("\\") + char(u));
            else if (c == u'\t')
                word("tab");
            else if (c == QChar::LineSeparator)
                word("line");
            else if (u < 0x20 || c == QChar::ObjectReplacementCharacter || u == 0xFDD0 || u == 0xFDD1)
                continue; // pictures and frames are not part of these texts
            else if (u < 0x80)
                text(char(u));
            else if (const int code = ansiCode(c); code >= 0)
                raw("\\'" + QByteArray::number(code, 16).rightJustified(2, '0'));
            else // the replacement is an escape, so a reader that drops \uN keeps the next word
                raw("\\u" + QByteArray::number(qint16(u)) + "\\'3f");
        }
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    bool m_delimit = false;
};

// The order of the lists matters: "MS Sans Serif" holds both "sans" and "serif", and must meet the
// "sans" list first to come out as fswiss rather than froman.
const char* familyClass(const QString& name) {
    const QString n = name.toLower();
    if (n == QLatin1String("symbol") || n.startsWith(QLatin1String("wingdings"))) return "ftech";
    for (const char* s : {"sans", "arial", "helvetica", "verdana", "tahoma"})
        if (n.contains(QLatin1String(s))) return "fswiss";
    for (const char* s : {"courier", "mono", "consolas"})
        if (n.contains(QLatin1String(s))) return "fmodern";
    for (const char* s : {"times", "serif", "georgia", "garamond"})
        if (n.contains(QLatin1String(s))) return "froman";
    return "fnil";
}

// Finds the value or appends it, so an index is the order of first use. Anything looked up while
// the text is written must be in the table already: a value added then would get a number the
// header does not define.
template <typename T> int indexOf(std::vector<T>& table, const T& value) {
    const auto it = std::find(table.begin(), table.end(), value);
    if (it != table.end()) return int(it - table.begin());
    table.push_back(value);
    return int(table.size()) - 1;
}

} // namespace

QByteArray WriteRtf(const QTextDocument& document) {
    const QFont defaultFont = document.defaultFont();
    std::vector<Paragraph> paragraphs;
    std::vector<QString> fonts;
    std::vector<QRgb> colors;
    auto note = [&](const RunFormat& f) {
        indexOf(fonts, f.family);
        if (f.color) indexOf(colors, *f.color);
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Paragraph p;
        p.alignment = AlignmentCode(block.blockFormat().alignment());
        p.bullet = block.textList() != nullptr;
        p.mark = ResolveRunFormat(block.charFormat(), defaultFont);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            Run run{ResolveRunFormat(fragment.charFormat(), defaultFont), fragment.text()};
            // Done before the test for emptiness, so a fragment that held only a picture leaves no
            // run and the text on either side of it can merge.
            run.text.remove(QChar::ObjectReplacementCharacter);
            if (run.text.isEmpty()) continue;
            // Qt also splits fragments on properties RunFormat does not carry, so neighbours can
            // resolve to the same format.
            if (!p.runs.empty() && p.runs.back().format == run.format)
                p.runs.back().text += run.text;
            else
                p.runs.push_back(std::move(run));
        }
        // The noted formats must be the ones written below: the mark for an empty paragraph,
        // otherwise the runs alone.
        if (p.runs.empty()) note(p.mark);
        for (const Run& r : p.runs)
            note(r.format);
        paragraphs.push_back(std::move(p));
    }
    const bool bullets = std::any_of(paragraphs.begin(), paragraphs.end(), [](auto& p) { return p.bullet; });
    // Looked up after the text's own fonts, so that font 0, the one \deff names, is the first the
    // text uses. Without bullets, -1 matches no index in the loop below.
    const int symbol = bullets ? indexOf(fonts, QStringLiteral("Symbol")) : -1;

    Out out;
    out.raw("{");
    out.word("rtf1");
    out.word("ansi");
    out.word("ansicpg", 1252);
    out.word("deff", 0);
    out.word("deflang", 1036);
    out.raw("{");
    out.word("fonttbl");
    for (int i = 0; i < int(fonts.size()); ++i) {
        out.raw("{");
        out.word("f", i);
        out.word(familyClass(fonts[i]));
        out.word("fcharset", i == symbol ? 2 : 0);
        // This space ends \fcharset. Going through raw, it also stops Out::text from adding a
        // second one, which would become part of the name.
        out.raw(" ");
        // A semicolon closes a font entry, so one inside the name would cut it short.
        out.text(QString(fonts[i]).remove(u';'));
        out.raw(";}");
    }
    out.raw("}");
    if (!colors.empty()) {
        out.raw("{");
        out.word("colortbl");
        // The empty first entry is the automatic colour, number 0. That is why colorNumber adds 1:
        // the second colour in the vector is \cf2.
        out.raw(" ;");
        for (QRgb c : colors) {
            out.word("red", qRed(c));
            out.word("green", qGreen(c));
            out.word("blue", qBlue(c));
            out.raw(";");
        }
        out.raw("}");
    }
    out.word("viewkind", 4);
    out.word("uc", 1);

    std::optional<RunFormat> current; // what the RTF state holds; none before the first run
    // \par and \pard leave character formatting alone, so current carries over from one paragraph
    // to the next. Font and size are written for the first run whatever they are, as there is
    // nothing yet to compare them with.
    auto format = [&](const RunFormat& f) {
        const RunFormat was = current.value_or(RunFormat{});
        auto colorNumber = [&](const RunFormat& r) { return r.color ? indexOf(colors, *r.color) + 1 : 0; };
        if (colorNumber(f) != colorNumber(was)) out.word("cf", colorNumber(f));
        if (f.bold != was.bold) out.word(f.bold ? "b" : "b0");
        if (f.italic != was.italic) out.word(f.italic ? "i" : "i0");
        if (f.underline != was.underline) out.word(f.underline ? "ul" : "ulnone");
        if (f.strike != was.strike) out.word(f.strike ? "strike" : "strike0");
        if (f.vertical != was.vertical)
            out.word(f.vertical > 0 ? "super" : f.vertical < 0 ? "sub" : "nosupersub");
        if (!current || f.family != was.family) out.word("f", indexOf(fonts, f.family));
        if (!current || f.halfPoints != was.halfPoints) out.word("fs", f.halfPoints);
        current = f;
    };

    const Paragraph* previous = nullptr;
    for (const Paragraph& p : paragraphs) {
        // A paragraph like the one before inherits its alignment, indents and bullet; any other
        // starts again from \pard.
        const bool changed = !previous || p.alignment != previous->alignment || p.bullet != previous->bullet;
        if (changed) out.word("pard");
        if (p.bullet) {
            // The bullet as ordinary text, for readers that do not know \pn. The braces keep the
            // Symbol font from reaching the run that follows, since current does not record it.
            out.raw("{");
            out.word("pntext");
            out.word("f", symbol);
            out.raw("\\'b7");
            out.word("tab");
            out.raw("}");
            if (changed) {
                out.raw("{");
                out.word("*");
                out.word("pn");
                out.word("pnlvlblt");
                out.word("pnf", symbol);
                out.word("pnindent", 0);
                out.raw("{");
                out.word("pntxtb");
                out.raw("\\'b7}}");
                // A hanging indent in twips: the first line starts at 360 - 360 = 0, the lines
                // below it at 360, a quarter of an inch.
                out.word("fi", -360);
                out.word("li", 360);
            }
        }
        // \pard already means left, so code 0 needs no word.
        if (changed && p.alignment != 0) out.word(p.alignment == 1 ? "qr" : p.alignment == 2 ? "qc" : "qj");
        for (const Run& r : p.runs) {
            format(r.format);
            out.text(r.text);
        }
        if (p.runs.empty()) format(p.mark);
        out.word("par");
        previous = &p;
    }
    out.raw("}");
    return out.bytes();
}

} // namespace vellumo::platform
