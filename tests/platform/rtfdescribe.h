#pragma once
// What a test compares of a rich-text document, read straight from Qt's
// formats: per paragraph its alignment and bullet, then its runs as
// "{family size b i u s #colour}text". An empty paragraph shows the format
// it would be typed in.

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vellumo::testing {

// The document's text with paragraphs joined by "\n" and every character as
// stored (toPlainText would turn non-breaking spaces into blanks).
inline QString text(const QTextDocument& document) {
    QStringList paragraphs;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        paragraphs << b.text();
    return paragraphs.join(u'\n');
}

// describe() without the formats of empty paragraphs, for readers that keep
// only what shows.
inline QString withoutMarks(QString description) {
    static const QRegularExpression mark(QStringLiteral("¶\\{[^}]*\\}"));
    return description.remove(mark);
}

inline QString describeFormat(const QTextCharFormat& f) {
    QString s = u'{' + f.property(QTextFormat::FontFamilies).toStringList().value(0) + u' ' +
                QString::number(f.fontPointSize());
    if (f.fontWeight() >= QFont::DemiBold) s += QLatin1String(" b");
    if (f.fontItalic()) s += QLatin1String(" i");
    if (f.fontUnderline()) s += QLatin1String(" u");
    if (f.fontStrikeOut()) s += QLatin1String(" s");
    if (f.hasProperty(QTextFormat::ForegroundBrush)) s += u' ' + f.foreground().color().name();
    return s + u'}';
}

inline QString describe(const QTextDocument& document) {
    QStringList paragraphs;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const Qt::Alignment a = b.blockFormat().alignment();
        QString p = a & Qt::AlignHCenter   ? QStringLiteral("C")
                    : a & Qt::AlignRight   ? QStringLiteral("R")
                    : a & Qt::AlignJustify ? QStringLiteral("J")
                                           : QStringLiteral("L");
        if (b.textList()) p += u'*';
        p += u' ';
        if (b.length() <= 1) p += QStringLiteral("¶") + describeFormat(b.charFormat());
        QString last;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString f = describeFormat(it.fragment().charFormat());
            if (f != last) p += f;
            p += it.fragment().text();
            last = f;
        }
        paragraphs << p;
    }
    return paragraphs.join(u'\n');
}

} // namespace vellumo::testing
