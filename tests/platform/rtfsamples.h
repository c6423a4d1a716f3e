/*
 * Turns plain descriptions of paragraphs into QTextDocuments and supplies a table of such
 * descriptions. formattedDocuments() returns named cases; build() writes one case's paragraphs
 * into a document with a single cursor, and make() gives it the Qt character format of each run or
 * empty paragraph. The document handed to build() has to be empty, since it is not cleared first.
 */
#pragma once
// Formatted documents the RTF tests write and read: a small builder with
// every format spelled out, and a table of documents with the formats and
// characters the texts of the program use.

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <vector>

namespace vellumo::testing::rtfsamples {

// F{} stands for Arial 10 without emphasis, so a case sets only the fields in which it differs.
struct F {
    QString family = QStringLiteral("Arial");
    double size = 10;
    bool b = false, i = false, u = false, s = false;
    QColor color; // invalid: the automatic colour
};

// The table below fills this by position (alignment, bullet, runs, mark), so a field added or
// moved here shifts the values of its rows.
struct P {
    Qt::Alignment align = Qt::AlignLeft;
    bool bullet = false;
    std::vector<std::pair<QString, F>> runs;
    F mark = {}; // used when the paragraph has no runs
};

// Weight, italic, underline and strike-out are written even when off. The foreground is set only
// for a valid colour, so automatic text has no such property while explicit black has one.
inline QTextCharFormat make(const F& f) {
    QTextCharFormat c;
    c.setFontFamilies({f.family});
    c.setFontPointSize(f.size);
    c.setFontWeight(f.b ? QFont::Bold : QFont::Normal);
    c.setFontItalic(f.i);
    c.setFontUnderline(f.u);
    c.setFontStrikeOut(f.s);
    if (f.color.isValid()) c.setForeground(f.color);
    return c;
}

// The first paragraph goes into the block an empty document already has; only the later ones
// insert a block, with default formats so that nothing carries over from the paragraph before.
inline void build(QTextDocument& doc, const std::vector<P>& paragraphs) {
    QTextCursor cursor(&doc);
    for (size_t n = 0; n < paragraphs.size(); ++n) {
        const P& p = paragraphs[n];
        if (n > 0) cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QTextBlockFormat bf;
        bf.setAlignment(p.align);
        // This comes before the list step because a block's list membership is part of its format:
        // replacing the format afterwards would drop the bullet.
        cursor.setBlockFormat(bf);
        if (p.bullet) {
            // Bulleted paragraphs in a row share one list. In the "bullets" case three paragraphs
            // form the first list, "entre" ends it and "autre liste" starts a second.
            QTextList* previous = cursor.block().previous().textList();
            if (previous)
                previous->add(cursor.block());
            else
                cursor.createList(QTextListFormat::ListDisc);
        }
        // Without runs there is no text to carry a format, so it is kept on the block itself.
        if (p.runs.empty()) cursor.setBlockCharFormat(make(p.mark));
        for (const auto& [text, f] : p.runs)
            cursor.insertText(text, make(f));
    }
}

inline F bold() {
    F f;
    f.b = true;
    return f;
}

struct Case {
    const char* name;
    std::vector<P> paragraphs;
};

inline std::vector<Case> formattedDocuments() {
    F italic, under, strike, red, black, blue, small, big, huge, half, courier, times, sans, accented;
    italic.i = true;
    under.u = true;
    strike.s = true;
    red.color = QColor(255, 0, 0);
    black.color = QColor(0, 0, 0);
    blue.color = QColor(0, 0, 255);
    blue.b = blue.u = true;
    small.size = 8;
    big.size = 14;
    huge.size = 72;
    // RTF counts font sizes in half-points, so 10.5 is still a whole number there (21).
    half.size = 10.5;
    courier.family = QStringLiteral("Courier New");
    times.family = QStringLiteral("Times New Roman");
    sans.family = QStringLiteral("MS Sans Serif");
    accented.family = QStringLiteral("Bérénice");
    // Some rows touch RTF's own syntax: backslash and braces need escaping, and a digit right
    // after a control word would be read as its parameter, as could happen to the "3" that follows
    // the bold "12".
    return {
        {"plain", {{Qt::AlignLeft, false, {{"Bonjour le monde", F{}}}}}},
        {"character formats",
         {{Qt::AlignLeft,
           false,
           {{"Bonjour ", F{}},
            {"le", bold()},
            {" ", F{}},
            {"monde", italic},
            {" ", F{}},
            {"souligné", under},
            {" barré", strike},
            {"12", bold()},
            {"3", F{}}}}}},
        {"colours",
         {{Qt::AlignLeft, false, {{"rouge", red}, {" auto ", F{}}, {"noir", black}, {" bleu", blue}}},
          {Qt::AlignLeft, false, {{"encore rouge", red}}}}},
        {"sizes and fonts",
         {{Qt::AlignLeft,
           false,
           {{"8 ", small},
            {"10,5 ", half},
            {"14 ", big},
            {"72 ", huge},
            {"courier ", courier},
            {"times ", times},
            {"sans", sans},
            {" accent", accented}}}}},
        {"alignments",
         {{Qt::AlignLeft, false, {{"gauche", F{}}}},
          {Qt::AlignHCenter, false, {{"centre", big}}},
          {Qt::AlignRight, false, {{"droite", F{}}}},
          {Qt::AlignJustify, false, {{"justifié", F{}}}},
          {Qt::AlignHCenter, false, {{"centre", F{}}}}}},
        {"bullets",
         {{Qt::AlignLeft, false, {{"liste :", F{}}}},
          {Qt::AlignLeft, true, {{"premier", bold()}}},
          {Qt::AlignLeft, true, {{"second", red}}},
          {Qt::AlignHCenter, true, {{"centré", F{}}}},
          {Qt::AlignLeft, false, {{"entre", F{}}}},
          {Qt::AlignLeft, true, {{"autre liste", F{}}}}}},
        {"characters",
         {{Qt::AlignLeft, false, {{"é à ç ù œ Œ € ’ … « » ÿ", F{}}}},
          {Qt::AlignLeft, false, {{"a \\ {c} d\te f", F{}}}},
          {Qt::AlignLeft, false, {{QString::fromUtf8("Ωmega 😀x Жук →"), F{}}}},
          {Qt::AlignLeft, false, {{QString::fromUtf8("insé\u00A0cable a\u2028b"), F{}}}}}},
        {"empty paragraphs",
         {{Qt::AlignLeft, false, {}, big},
          {Qt::AlignLeft, false, {{"texte", F{}}}},
          {Qt::AlignHCenter, false, {}, red},
          {Qt::AlignLeft, false, {}, sans}}},
        {"empty document", {{Qt::AlignLeft, false, {}, sans}}},
    };
}

} // namespace vellumo::testing::rtfsamples
