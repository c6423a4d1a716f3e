/*
 * Makes a QTextEdit scriptable through selection properties and RTF strings. Text set, inserted,
 * copied or pasted as RTF goes through the shared reader and writer, and the formatting getters
 * resolve runs with the writer's own ResolveRunFormat, so they report what would be written. Those
 * getters give no value when the selection is mixed; the matching setters change the selection and
 * then emit SelChange. Positions count document characters, in which a paragraph end is one.
 */
#include "platform/ui/richtextbox.h"

#include "platform/rtf.h"
#include "platform/rtfparagraph.h"

#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace vellumo::platform {

namespace {

// Tried in this order on a paste; the first type whose data ReadRtf accepts is used.
const char* const kRtfTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

bool beginsWithRtf(const QString& text) {
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

// Pairs are replaced first, since the other order would turn \r\n into two line ends. "a\r\nb\rc"
// becomes "a\nb\nc".
QString normalisedLineEnds(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

} // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    // The font a new box writes its text in when nothing else is chosen; 8.5
    // rather than the old box's 8.25 points because RTF sizes are half points,
    // and the text must read back as it was shown.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.5);
    setFont(font);
    // Both signals can fire for a single action, so a listener may get SelChange twice and should
    // not count on one call for one change.
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::SelChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::SelChange);
}

QString RichTextBox::TextRTF() const {
    // Latin-1 loses nothing here: Out::text escapes characters from 0x80 up, in font names too, so
    // the bytes are plain ASCII.
    return QString::fromLatin1(WriteRtf(*document()));
}

void RichTextBox::setTextRTF(const QString& rtf) {
    if (beginsWithRtf(rtf))
        ReadRtf(RtfBytes(rtf), document());
    else
        setPlainText(normalisedLineEnds(rtf));
    setTextCursor(QTextCursor(document()));
}

int RichTextBox::SelStart() const {
    return textCursor().selectionStart();
}

// Collapses the selection, so the start has to be set before the length. characterCount includes
// the final paragraph end: "abc" counts 4, and the start can be 0 to 3.
void RichTextBox::setSelStart(int start) {
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(start, 0, document()->characterCount() - 1));
    setTextCursor(c);
}

int RichTextBox::SelLength() const {
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

// Keeps the start and moves the end. A negative length counts as 0, and one that runs past the
// text stops at its end: in "abc" with start 1, a length of 10 selects 2 characters.
void RichTextBox::setSelLength(int length) {
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(std::clamp(start + std::max(length, 0), start, document()->characterCount() - 1),
                  QTextCursor::KeepAnchor);
    setTextCursor(c);
}

// Qt marks paragraph ends with U+2029. As each becomes two characters here, the string can be
// longer than SelLength says.
QString RichTextBox::SelText() const {
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
}

void RichTextBox::setSelText(const QString& text) {
    QTextCursor c = textCursor();
    if (beginsWithRtf(text))
        InsertRtf(c, RtfBytes(text));
    else
        c.insertText(normalisedLineEnds(text));
    // textCursor() hands out a copy, so the box follows the insertion only once the cursor is
    // given back.
    setTextCursor(c);
}

// The value every run of the selection has, or none when they differ. With
// nothing selected: the format typing would use.
template <typename T, typename Get> std::optional<T> RichTextBox::common(Get get) const {
    const QTextCursor c = textCursor();
    const QFont defaultFont = document()->defaultFont();
    std::vector<RunFormat> formats;
    if (c.hasSelection()) {
        const int start = c.selectionStart(), end = c.selectionEnd();
        for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end; b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                // Keeps fragments that overlap the selection and not those that merely touch it.
                // For a selection from 5 to 7, a fragment covering 0 to 5 is left out because 0 +
                // 5 > 5 fails.
                if (f.position() < end && f.position() + f.length() > start)
                    formats.push_back(ResolveRunFormat(f.charFormat(), defaultFont));
            }
    }
    // Also reached when the selection covers no fragment, such as a lone paragraph end, so front()
    // below has something to return.
    if (formats.empty()) formats.push_back(ResolveRunFormat(c.charFormat(), defaultFont));
    const T first = get(formats.front());
    // Sizes were rounded to half points on the way in: 11.9 and 12.1 points both resolve to 24 and
    // count as equal.
    for (const RunFormat& f : formats)
        if (get(f) != first) return std::nullopt;
    return first;
}

template <typename T, typename Get> std::optional<T> RichTextBox::commonParagraph(Get get) const {
    const QTextCursor c = textCursor();
    // The paragraph holding the selection's end counts even when the selection stops right at its
    // start. setSelBullet covers the same range.
    const QTextBlock last = document()->findBlock(c.selectionEnd());
    const T first = get(document()->findBlock(c.selectionStart()));
    for (QTextBlock b = document()->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        if (get(b) != first) return std::nullopt;
        if (b == last) break;
    }
    return first;
}

// Changes only the properties set in the format, on the selection or, without one, on what is
// typed next. The cursor does not move, so SelChange is emitted by hand.
void RichTextBox::mergeFormat(const QTextCharFormat& format) {
    mergeCurrentCharFormat(format);
    emit SelChange();
}

std::optional<int> RichTextBox::SelAlignment() const {
    return commonParagraph<int>([](const QTextBlock& b) {
        const int code = AlignmentCode(b.blockFormat().alignment());
        // Justified is reported as left, since the setter takes only 0 to 2. Mapping before the
        // comparison lets a mix of left and justified paragraphs still give 0.
        return code == 3 ? 0 : code;
    });
}

void RichTextBox::setSelAlignment(int alignment) {
    // Indexed by the same codes WriteRtf uses: 1 is \qr and 2 is \qc.
    static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    if (alignment < 0 || alignment > 2) return;
    QTextBlockFormat format;
    format.setAlignment(kAlign[alignment]);
    textCursor().mergeBlockFormat(format);
    emit SelChange();
}

std::optional<double> RichTextBox::SelFontSize() const {
    return common<double>([](const RunFormat& f) { return f.pointSize(); });
}

void RichTextBox::setSelFontSize(double points) {
    // Written this way round so that NaN is refused as well; points <= 0 would let it through.
    if (!(points > 0)) return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeFormat(format);
}

std::optional<QString> RichTextBox::SelFontName() const {
    return common<QString>([](const RunFormat& f) { return f.family; });
}

void RichTextBox::setSelFontName(const QString& name) {
    if (name.trimmed().isEmpty()) return;
    QTextCharFormat format;
    format.setFontFamilies({name});
    mergeFormat(format);
}

std::optional<QColor> RichTextBox::SelColor() const {
    // Runs without a colour are compared as the palette's text colour, so they match runs given
    // that same colour explicitly.
    const QRgb automatic = palette().color(QPalette::Text).rgb();
    const auto rgb = common<QRgb>([&](const RunFormat& f) { return f.color.value_or(automatic); });
    return rgb ? std::optional<QColor>(QColor(*rgb)) : std::nullopt;
}

void RichTextBox::setSelColor(const QColor& color) {
    QTextCharFormat format;
    format.setForeground(color);
    mergeFormat(format);
}

std::optional<bool> RichTextBox::SelBold() const {
    return common<bool>([](const RunFormat& f) { return f.bold; });
}

void RichTextBox::setSelBold(bool on) {
    QTextCharFormat format;
    // Off is stored as an explicit Normal, not by clearing the weight, so it also holds against a
    // bold default font in ResolveRunFormat.
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(format);
}

std::optional<bool> RichTextBox::SelItalic() const {
    return common<bool>([](const RunFormat& f) { return f.italic; });
}

void RichTextBox::setSelItalic(bool on) {
    QTextCharFormat format;
    format.setFontItalic(on);
    mergeFormat(format);
}

std::optional<bool> RichTextBox::SelUnderline() const {
    return common<bool>([](const RunFormat& f) { return f.underline; });
}

void RichTextBox::setSelUnderline(bool on) {
    QTextCharFormat format;
    format.setFontUnderline(on);
    mergeFormat(format);
}

std::optional<bool> RichTextBox::SelBullet() const {
    return commonParagraph<bool>([](const QTextBlock& b) { return b.textList() != nullptr; });
}

void RichTextBox::setSelBullet(bool on) {
    const QTextCursor c = textCursor();
    QTextCursor edit(document());
    // Groups the changes to all the paragraphs into one undo step; the user's own cursor is left
    // out of the editing.
    edit.beginEditBlock();
    const QTextBlock last = document()->findBlock(c.selectionEnd());
    for (QTextBlock b = document()->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        QTextCursor at(b);
        // Each paragraph's own alignment is handed back, so only the bullet is meant to change.
        SetParagraph(at, b.blockFormat().alignment(), on);
        if (b == last) break;
    }
    edit.endEditBlock();
    emit SelChange();
}

bool RichTextBox::canInsertFromMimeData(const QMimeData* source) const {
    for (const char* type : kRtfTypes)
        if (source->hasFormat(QLatin1String(type))) return true;
    return QTextEdit::canInsertFromMimeData(source);
}

// Pasted or dropped text keeps only what RTF texts here can hold, so what the
// box shows is what it will write. A paste never adds a paragraph end that was
// not selected where it came from.
void RichTextBox::insertFromMimeData(const QMimeData* source) {
    QTextDocument pasted;
    pasted.setUndoRedoEnabled(false);
    // Formats that name no font or size resolve against the document's default, so the temporary
    // documents need the box's font to match it.
    pasted.setDefaultFont(document()->defaultFont());
    bool rich = false;
    for (const char* type : kRtfTypes)
        if (source->hasFormat(QLatin1String(type)) && ReadRtf(source->data(QLatin1String(type)), &pasted)) {
            rich = true;
            break;
        }
    if (!rich && source->hasHtml()) {
        // Owned by the box, whose loadResource it asks for what the HTML
        // names (a picture, a style sheet, a background): nothing is read.
        QTextDocument html(this);
        html.setDefaultFont(document()->defaultFont());
        html.setHtml(source->html());
        // Writing the HTML as RTF and reading it back strips whatever RunFormat and the paragraph
        // properties cannot carry.
        rich = ReadRtf(WriteRtf(html), &pasted);
    }
    if (!rich) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor c = textCursor();
    InsertParagraphs(c, pasted, false);
    setTextCursor(c);
    ensureCursorVisible();
}

// Offers the selection as plain text, HTML and RTF. The RTF needs a document of its own because
// WriteRtf takes a whole one. The caller owns the returned object.
QMimeData* RichTextBox::createMimeDataFromSelection() const {
    const QTextDocumentFragment fragment = textCursor().selection();
    QTextDocument copied;
    copied.setDefaultFont(document()->defaultFont());
    QTextCursor(&copied).insertFragment(fragment);
    auto* data = new QMimeData;
    data->setText(fragment.toPlainText());
    data->setHtml(fragment.toHtml());
    data->setData(QStringLiteral("text/rtf"), WriteRtf(copied));
    return data;
}

QVariant RichTextBox::loadResource(int type, const QUrl& name) {
    (void)name;
    return NoResource(type);
}

// Answers for a resource without ever looking at its name: a transparent pixel for a picture, an
// empty string for other types.
QVariant NoResource(int type) {
    if (type != QTextDocument::ImageResource) return QString();
    // "Nothing" would send the document to the file the name points at.
    static const QImage pixel = [] {
        QImage transparent(1, 1, QImage::Format_ARGB32);
        transparent.fill(Qt::transparent);
        return transparent;
    }();
    return pixel;
}

} // namespace vellumo::platform
