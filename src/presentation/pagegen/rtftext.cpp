#include "presentation/pagegen/rtftext.h"

#include "platform/ansi.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace vellumo::presentation::rtftext {

namespace {

// A colour value: the character at pos, then each of the next two that is a
// digit. RTF colour components run from 0 to 255; anything else is brought
// into that range so every table entry keeps its six hexadecimal digits.
QString colorComponent(QStringView group, qsizetype pos) {
    int value = 0;
    if (pos >= 0 && pos < group.size() && isDigit(group[pos])) {
        value = group[pos].unicode() - u'0';
        for (qsizetype i = pos + 1; i <= pos + 2 && i < group.size(); ++i) {
            if (isDigit(group[i])) value = value * 10 + (group[i].unicode() - u'0');
        }
    }
    return QStringLiteral("%1").arg(std::min(value, 255), 2, 16, QLatin1Char('0')).toUpper();
}

int hexDigit(QChar c) {
    if (isDigit(c)) return c.unicode() - u'0';
    const char16_t lower = c.unicode() | 0x20;
    if (lower >= u'a' && lower <= u'f') return lower - u'a' + 10;
    return -1;
}

// HTML 4 entity names of the ISO 8859-1 characters 0xA1 to 0xFF.
constexpr std::array<const char*, 95> kEntityNames = {
    "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",
    "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34",
    "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave",
    "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve",
    "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",
    "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",
    "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave", "uacute",
    "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// A font name goes between quotation marks in the face attribute.
QString attributeValue(QStringView text) {
    QString value;
    appendEscaped(value, text);
    return value.replace(u'"', QStringLiteral("&quot;"));
}

} // namespace

bool isBrace(QChar c) {
    return c == u'{' || c == u'}';
}
bool isTokenEnd(QChar c) {
    return c == u'\\' || c == u'{' || c == u'}';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

QStringView trimSpaces(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

QStringView TrimLineBreaks(QStringView text) {
    text = trimSpaces(text);
    auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBreak(text[begin]))
        ++begin;
    while (end > begin && isBreak(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString ExtractGroup(QString& text, qsizetype pos, qsizetype& wordPos) {
    // Without an opening brace before the word, the group starts at the text.
    qsizetype start = 0;
    qsizetype depth = 1;
    for (qsizetype i = pos - 1; i >= 0; --i) {
        if (text[i] == u'}') {
            ++depth;
        } else if (text[i] == u'{' && --depth == 0) {
            start = i;
            break;
        }
    }
    const qsizetype last = text.size() - 1;
    qsizetype end = last - 1;
    depth = 1;
    for (qsizetype i = pos; i < last; ++i) {
        if (text[i] == u'{') {
            ++depth;
        } else if (text[i] == u'}' && --depth == 0) {
            end = i;
            break;
        }
    }
    if (start == 0 && pos > 0) start = 1;
    QString group = text.sliced(start, end - start + 1);
    text.remove(start, end - start + 1);
    if (text.contains(u"\r\n\r\n")) text.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    wordPos = pos - start;
    return group;
}

std::optional<qint64> numberAfter(QStringView word, qsizetype letters) {
    QStringView rest = word.sliced(letters);
    qsizetype i = 0;
    bool negative = false;
    if (i < rest.size() && (rest[i] == u'-' || rest[i] == u'+')) negative = rest[i++] == u'-';
    double value = 0;
    int digits = 0;
    for (; i < rest.size() && isDigit(rest[i]); ++i, ++digits) {
        if (value < 1e15) value = value * 10 + (rest[i].unicode() - u'0');
    }
    if (i < rest.size() && rest[i] == u'.') {
        double scale = 0.1;
        for (++i; i < rest.size() && isDigit(rest[i]); ++i, ++digits, scale /= 10) {
            value += scale * (rest[i].unicode() - u'0');
        }
    }
    if (digits == 0 || i != rest.size()) return std::nullopt;
    double rounded = std::floor(value);
    const double fraction = value - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0)) rounded += 1;
    return qint64(negative ? -rounded : rounded);
}

// Hex digits are the same byte in either case. Codes 0x80 to 0x9F are the
// code page's own characters (the page is written in it), so the author's
// "œ", "€" or "’" reach the page; below 0x80 an escape writes nothing.
QString escapedCharacter(QStringView key) {
    if (key.size() != 2) return {};
    const int high = hexDigit(key[0]);
    const int low = hexDigit(key[1]);
    if (high < 0 || low < 0) return {};
    const int code = high * 16 + low;
    if (code == 0xA0) return QStringLiteral("&nbsp;");
    if (code > 0xA0) return u'&' + QLatin1StringView(kEntityNames[code - 0xA1]) + u';';
    if (code == 0x85) return QStringLiteral("...");
    if (code < 0x80) return {};
    const QChar c = platform::ansiChar(uchar(code));
    if (c.unicode() >= 0x80 && c.unicode() < 0xA0) return {}; // no character at this code
    return QString(c);
}

// The quotation mark after "font color=" goes, with the character eight
// places after it, the closing mark of "#RRGGBB"; the search goes on after
// that character. The same is done to any text, as stored pages expect.
QString UnquoteColors(const QString& html) {
    const QStringView marker = u"font color=\"";
    qsizetype found = html.indexOf(marker);
    if (found < 0) return html;
    QString result;
    result.reserve(html.size());
    qsizetype from = 0;
    while (found >= 0) {
        const qsizetype open = found + marker.size() - 1;
        const qsizetype close = std::min(open + 8, html.size());
        result += QStringView(html).sliced(from, open - from);
        result += QStringView(html).sliced(open + 1, close - open - 1);
        from = std::min(close + 1, html.size());
        found = html.indexOf(marker, from);
    }
    result += QStringView(html).sliced(from);
    return result;
}

void appendEscaped(QString& out, QStringView text) {
    for (QChar c : text) {
        if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else if (c == u'&') {
            out += QStringLiteral("&amp;");
        } else {
            out += c;
        }
    }
}

qsizetype pictureTagLength(QStringView text) {
    // The tag the text editor types for a picture inserted into a text:
    // "<img border=0 src=img/" + safe file name + " width=" + digits + " />".
    // The match looks at most one tag's length ahead (a file name is at most
    // 255 characters), so a text of many "<" converts in linear time.
    static constexpr QStringView kStart = u"<img border=0 src=img/";
    constexpr qsizetype kLongestTag = 22 + 255 + 7 + 4 + 3;
    if (!text.startsWith(kStart)) return 0;
    text = text.first(std::min(text.size(), kLongestTag));
    static const QRegularExpression tag(
        QStringLiteral("<img border=0 src=img/[A-Za-z0-9._~()+,;=@$%#\\[\\]-]+"
                       " width=[0-9]{1,4} />"));
    const auto match =
        tag.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch() ? match.capturedLength() : 0;
}

void appendTextEscaped(QString& out, QStringView text) {
    qsizetype done = 0;
    for (qsizetype lt = text.indexOf(u'<'); lt >= 0; lt = text.indexOf(u'<', lt + 1)) {
        const qsizetype length = pictureTagLength(text.sliced(lt));
        if (length == 0) continue;
        appendEscaped(out, text.sliced(done, lt - done));
        out += text.sliced(lt, length);
        done = lt + length;
        lt = done - 1;
    }
    appendEscaped(out, text.sliced(done));
}

bool needsEscaping(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c == u'<' || c == u'>' || c == u'&'; });
}

QStringList ReadColorTable(QStringView group, qsizetype wordPos) {
    QStringList table;
    // The first entry, the automatic colour, is skipped whatever it holds.
    const qsizetype first = group.indexOf(u';', wordPos);
    if (first < 0) return table;
    const qsizetype end = group.indexOf(u";}", first + 1);
    if (end < 0) return table;
    bool haveGreen = true;
    bool haveBlue = true;
    qsizetype from = first;
    for (;;) {
        const qsizetype red = group.indexOf(u"\\red", from);
        if (red < 0 || red >= end) break;
        // Once a search has failed no later one can succeed: not repeating
        // it keeps a table of many broken entries linear.
        qsizetype green = -1;
        qsizetype blue = -1;
        if (haveGreen) {
            green = group.indexOf(u"\\green", red);
            haveGreen = green >= 0;
        }
        if (haveGreen && haveBlue) {
            blue = group.indexOf(u"\\blue", green);
            haveBlue = blue >= 0;
        }
        table.append(colorComponent(group, red + 4) + colorComponent(group, green < 0 ? -1 : green + 6) +
                     colorComponent(group, blue < 0 ? -1 : blue + 5));
        from = std::max({red + 4, green, blue});
    }
    return table;
}

QStringList ReadFontTable(QStringView group, qsizetype wordPos) {
    QStringList fonts;
    const qsizetype end = group.indexOf(u";}}", wordPos);
    if (end < 0) return fonts;
    const QStringView table = group.first(end + 1);
    qsizetype pos = table.indexOf(u"\\f0", wordPos);
    for (int number = 1; pos >= 0; ++number) {
        // The name follows the first space outside a nested group; the brace
        // closing such a group counts as that space.
        qsizetype start = -1;
        qsizetype depth = 0;
        for (qsizetype i = pos; i < table.size() && start < 0; ++i) {
            const QChar c = table[i];
            if (c == u'{') {
                ++depth;
            } else if (c == u'}') {
                if (depth > 0 && --depth == 0) start = i + 1;
            } else if (c == u' ' && depth == 0) {
                start = i + 1;
            }
        }
        if (start < 0) break;
        const qsizetype semicolon = table.indexOf(u';', start);
        if (semicolon < 0) break;
        fonts.append(attributeValue(table.sliced(start, semicolon - start)));
        pos = table.indexOf(QStringLiteral("\\f") + QString::number(number), semicolon);
    }
    return fonts;
}

} // namespace vellumo::presentation::rtftext
