#pragma once
// RTF reader and writer for QTextDocument: the stand-in for the rich-text box
// that zone texts, point texts, the introduction texts and the RTF export were
// written with. The reader takes what such a box, LibreOffice and word
// processors write; the writer writes the box's own form, which the page
// generator's converter and other word processors read.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace vellumo::platform {

// True when the bytes begin (after blanks) with the RTF header "{\rtf".
bool IsRtf(const QByteArray& rtf);

// Replaces the document's content with the RTF text. Best effort: malformed
// input gives whatever text could be read, never a crash. Returns false and
// leaves the document alone only when the bytes are not RTF at all.
// Read: code pages (\ansicpg, \fcharset) with \'xx, \uN with \ucN, font and
// colour tables, bold, italic, underline, strike-through, sub- and
// superscript, size, colour, font, paragraph alignment, bullet lists (\pn and
// \ls), tabs and line breaks. Pictures, objects and unknown destinations are
// skipped. A final \par closes the last paragraph without adding an empty one.
bool ReadRtf(const QByteArray& rtf, QTextDocument* document);

// Inserts RTF at the cursor, replacing its selection, as pasting it would:
// paragraph formats and lists come along, and a paragraph that the RTF closes
// with \par is inserted with its paragraph end. Text that is not RTF is
// inserted as plain text. Returns whether the text was RTF.
bool InsertRtf(QTextCursor& cursor, const QByteArray& rtf);

// The document as RTF: Windows-1252 with \'xx escapes (lower-case hex),
// \uN for the other characters, font and colour tables, \fsN in half points,
// \cfN, \b \i \ul \strike switched on and off, \qc \qr \qj, bullets as
// {\pntext ...} with a {\*\pn\pnlvlblt ...} definition. The output is plain
// ASCII on one line, so removing its line breaks (as the project files store
// texts) changes nothing, and writing the document read from it again gives
// the same bytes: an unedited text never looks changed.
QByteArray WriteRtf(const QTextDocument& document);

// RTF held as text (a project field, a box's TextRTF) back to bytes: code
// page characters become their byte, any other character a \uN escape.
QByteArray RtfBytes(const QString& rtf);

// The format of a run of text as RTF can hold it, with what the character
// format leaves unset taken from the document's default font. The writer and
// the rich-text box's selection properties both see formats through this.
struct RunFormat {
    QString family;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vertical = 0;          // 1 superscript, -1 subscript
    std::optional<QRgb> color; // none: the automatic colour

    double pointSize() const { return halfPoints / 2.0; }
    bool operator==(const RunFormat&) const = default;
};

RunFormat ResolveRunFormat(const QTextCharFormat& format, const QFont& defaultFont);

} // namespace vellumo::platform
