#include "platform/ansi.h"

#include <algorithm>
#include <array>

namespace vellumo::platform {

namespace {

// Unicode of the bytes 0x80..0x9F; the undefined ones keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Letters that keep no plain letter once their marks are taken off.
struct Spelling {
    char16_t letter;
    const char* ascii;
};
constexpr std::array<Spelling, 22> kSpellings = {{
    {u'Ł', "L"},  {u'ł', "l"},  {u'Ø', "O"},  {u'ø', "o"},  {u'Đ', "D"},  {u'đ', "d"},
    {u'Ð', "D"},  {u'ð', "d"},  {u'ß', "ss"}, {u'Œ', "OE"}, {u'œ', "oe"}, {u'Æ', "AE"},
    {u'æ', "ae"}, {u'Þ', "Th"}, {u'þ', "th"}, {u'ı', "i"},  {u'Ħ', "H"},  {u'ħ', "h"},
    {u'Ŧ', "T"},  {u'ŧ', "t"},  {u'Ŋ', "N"},  {u'ŋ', "n"},
}};

} // namespace

bool isAnsiText(const QString& text) {
    for (QChar c : text)
        if (ansiCode(c) < 0) return false;
    return true;
}

QString asciiTransliterated(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // a character beyond the first plane has no plain form
            out += u'_';
            continue;
        }
        const auto spelling = std::find_if(kSpellings.begin(), kSpellings.end(),
                                           [c](const Spelling& s) { return s.letter == c.unicode(); });
        if (spelling != kSpellings.end()) {
            out += QLatin1String(spelling->ascii);
            continue;
        }
        QString plain;
        // A compatibility form that is a folder separator, a drive colon or
        // a control character (a full-width slash, say) is no plain letter.
        for (QChar part : QString(c).normalized(QString::NormalizationForm_KD))
            if (part.unicode() >= 0x20 && part.unicode() < 0x7f && part != u'/' && part != u'\\' &&
                part != u':')
                plain += part;
            else if (part.unicode() < 0x80) {
                plain.clear();
                break;
            } else if (!part.isMark()) {
                plain.clear();
                break;
            }
        out += plain.isEmpty() ? QStringLiteral("_") : plain;
    }
    return out;
}

int ansiCode(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

QChar ansiChar(unsigned char code) {
    if (code >= 0x80 && code < 0xA0) return QChar(kHigh[code - 0x80]);
    return QChar(code);
}

QByteArray toAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.isLowSurrogate()) continue; // the high half already gave its '?'
        const int code = ansiCode(c);
        out.append(code < 0 ? '?' : char(code));
    }
    return out;
}

QString fromAnsi(const QByteArray& bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (char b : bytes)
        *d++ = ansiChar(static_cast<unsigned char>(b));
    return out;
}

} // namespace vellumo::platform
