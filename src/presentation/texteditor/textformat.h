#pragma once
// The rules of the text editor's tools that need no window: what the tool
// lists show for a selection, what the toggles do with a mixed selection,
// the format painter's record and the editor's own keys.

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace vellumo::presentation {

// The format of the editor's selection; a value is missing when the
// selection mixes several.
struct TextSelectionFormat {
    std::optional<double> size;   // points
    std::optional<int> alignment; // 0 left, 1 right, 2 centre
    std::optional<QString> font;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<QRgb> color;
    std::optional<bool> bullet;
};

// The format kept by "Copier le format". Before the first copy it holds
// zeros: size 0 and an empty font name, which the text box refuses, so a
// paste then only clears bold, italic and underline, makes the text black
// and aligns it left.
struct CopiedTextFormat {
    int size = 0;
    int alignment = 0;
    QString font;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QRgb color = qRgb(0, 0, 0);
};

// The one record of the program: a format copied in one text can be pasted
// into another after the editor was closed and opened again.
CopiedTextFormat& copiedTextFormat();

// Keeps each value the selection has as one; a mixed value leaves the
// record's field as it was. The size is rounded to whole points, halves to
// the even one.
void CopyTextFormat(CopiedTextFormat& record, const TextSelectionFormat& selection);

// Entries of the tool lists.
const QStringList& TextSizeEntries();  // "8" .. "20" in steps of 2
const QStringList& TextAlignEntries(); // "Gauche", "Droite", "Centre": index = alignment
const QStringList& TextFontEntries();  // sorted

// The size list's entry for a size: size / 2 - 4 rounded half to even, -1
// showing no entry. Nothing (leave the list as it is) for a mixed size or an
// index outside -1..6.
std::optional<int> SizeEntryIndex(std::optional<double> points);
// The font list's entry: the first whose text is the font name; "Arial" (0)
// for mixed fonts; nothing (leave the list) for a font not in the list.
std::optional<int> FontEntryIndex(const std::optional<QString>& font);

// Bold, italic and underline toggles: the opposite state, or nothing (keep
// the formats) for a mixed selection, which has no defined opposite.
std::optional<bool> ToggledState(std::optional<bool> state);
// Bullets: off becomes on; on and mixed become off.
bool ToggledBullet(std::optional<bool> state);

// Keys the editor handles itself before the text box sees them.
// Ctrl+Enter validates, so that a text typed at the keyboard is finished there too.
enum class TextEditorKey {
    None,
    Bold,
    Italic,
    Bullets,
    CopyFormat,
    Underline,
    PasteFormat,
    Undo,
    Cancel,
    Validate
};
TextEditorKey EditorKeyCommand(int key, Qt::KeyboardModifiers modifiers);

// "Vellumo 1 - Info image - <item name>".
QString TextEditorCaption(const QString& itemName);

} // namespace vellumo::presentation
