#pragma once
// The rich-text box of the editor windows, the introduction box and the RTF
// export: a QTextEdit whose text travels as RTF (platform/rtf.h) and that
// offers the selection properties the windows were designed around. Each
// format property of the selection reads as std::nullopt when the selection
// mixes several values; a setter applies to the selection, or to what is
// typed next when nothing is selected.

#include <QTextEdit>

#include <optional>

namespace vellumo::platform {

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    // The whole text as RTF, ASCII on one line. Setting a text that does not
    // begin with the RTF header puts it in as plain text.
    QString TextRTF() const;
    void setTextRTF(const QString& rtf);

    // Positions count characters from the start, a paragraph end as one.
    // Setting the start drops the selection; setting the length selects
    // from the start, both clamped to the text.
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);

    // The selected text with CR LF between paragraphs. Setting replaces the
    // selection: an RTF text goes in formatted (with the paragraph end that
    // closes it), any other text as plain text in the current format.
    QString SelText() const;
    void setSelText(const QString& text);

    // 0 left, 1 right, 2 centre (a justified paragraph reads as left).
    std::optional<int> SelAlignment() const;
    void setSelAlignment(int alignment);
    std::optional<double> SelFontSize() const;
    void setSelFontSize(double points); // a size of 0 or less is refused
    std::optional<QString> SelFontName() const;
    void setSelFontName(const QString& name); // an empty name is refused
    // The automatic colour reads as the box's text colour.
    std::optional<QColor> SelColor() const;
    void setSelColor(const QColor& color);
    std::optional<bool> SelBold() const;
    void setSelBold(bool on);
    std::optional<bool> SelItalic() const;
    void setSelItalic(bool on);
    std::optional<bool> SelUnderline() const;
    void setSelUnderline(bool on);
    std::optional<bool> SelBullet() const;
    void setSelBullet(bool on);

signals:
    // The selection or the insertion point moved, or the text under it changed.
    void SelChange();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    // A formatted text comes from a project: a picture it names is never
    // read from the disk (a pasted picture is held by the document itself).
    QVariant loadResource(int type, const QUrl& name) override;

private:
    template <typename T, typename Get> std::optional<T> common(Get get) const;
    template <typename T, typename Get> std::optional<T> commonParagraph(Get get) const;
    void mergeFormat(const QTextCharFormat& format);
};

// What a text document is given for a resource its text names, instead of
// the file the name leads to: a picture of one transparent pixel (an empty
// picture would send the document's picture reader to the file by its name)
// or an empty text (a style sheet).
QVariant NoResource(int type);

} // namespace vellumo::platform
