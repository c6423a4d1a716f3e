#pragma once
// Turns the RTF of a zone or point text into the HTML fragment the generated
// page shows. It knows a small part of RTF (bold, italic, underline,
// strike-through, subscript and superscript, colour, size and face, centred
// and right-aligned paragraphs, list items, tabs, paragraph ends and "\'"
// escapes) and drops the rest. The RTF is read as a flat stream of tokens;
// tags go through RtfTagStack, which decides when they open and close.

#include "presentation/pagegen/rtftagstack.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vellumo::presentation {

// Holds what one conversion leaves for the next: the colour and font tables
// (a text without a table uses the previous one), the default font size
// (options without "+F=" keep it) and a pending token skip. Not re-entrant:
// one conversion at a time.
class RtfToHtmlConverter {
public:
    // rtf: the text as stored (Windows-1252 already decoded). options, tested
    // as substrings with exact case: "+CR" (CR LF after each "<br>" and
    // "</li>"), "+F=N" (font size N is not written), "-FF" (no font faces).
    QString RtfToHtml(const QString& rtf, const QString& options);

private:
    struct Token {
        QStringView text;
        // Leading characters the converter put back itself (an entity or a
        // tab): they are written as they are, the rest of a text is escaped.
        qsizetype ownLength = 0;
    };

    void readOptions(const QString& options);
    void convertLine(QStringView line);
    Token NextToken();
    void HandleToken(const Token& token);
    void handleControl(QStringView word);
    void handleText(const Token& token);
    void switchOn(RtfTag tag, const QString& opening);
    void switchOff(RtfTag tag);
    void switchOnUnlessOutermost(RtfTag tag, const QString& opening);
    void changeColor(qint64 number);
    void changeSize(qint64 halfPoints);
    void changeFace(qint64 number);
    void paragraphEnd();
    void paragraphReset();
    void listItem();
    void alignment(QLatin1StringView value);

    QStringList ColorTable;
    QStringList FontTable;
    int SkipDepth = 0;
    int SkipCount = 0;
    bool HasListTable = false;
    bool FacesEnabled = true;
    RtfTagStack m_tags;

    // CurrentLine: what the converter put back in front, then the rest of the
    // line from m_pos on.
    QString m_putBack;
    QStringView m_line;
    qsizetype m_pos = 0;
    QString m_tokenBuffer;
    QString m_textBuffer;
};

// Converts with one converter shared by the whole program, as the page
// generator does for every zone and point text.
QString RtfToHtml(const QString& rtf, const QString& options = QStringLiteral("+F=X-FF"));

} // namespace vellumo::presentation
