/*
 * Turns the state of a text selection into what the editor's tools show, and key presses into
 * editor commands, without touching a window. A missing optional carries meaning: on input, the
 * selection mixes several values; on output, the control or the text stays as it is. The one
 * shared state is the copied format, which outlives the editor window.
 */
#include "presentation/texteditor/textformat.h"

#include "shell/programinfo.h"

#include <cmath>

namespace vellumo::presentation {

CopiedTextFormat& copiedTextFormat() {
    // Built on the first call and kept until the program ends, so references handed out earlier
    // stay valid.
    static CopiedTextFormat record;
    return record;
}

void CopyTextFormat(CopiedTextFormat& record, const TextSelectionFormat& selection) {
    // nearbyint rounds halves to even in the default rounding mode.
    if (selection.size) record.size = static_cast<int>(std::nearbyint(*selection.size));
    if (selection.alignment) record.alignment = *selection.alignment;
    if (selection.font) record.font = *selection.font;
    if (selection.bold) record.bold = *selection.bold;
    if (selection.italic) record.italic = *selection.italic;
    if (selection.underline) record.underline = *selection.underline;
    if (selection.color) record.color = *selection.color;
}

const QStringList& TextSizeEntries() {
    static const QStringList entries = {QStringLiteral("8"),  QStringLiteral("10"), QStringLiteral("12"),
                                        QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                                        QStringLiteral("20")};
    return entries;
}

const QStringList& TextAlignEntries() {
    static const QStringList entries = {QStringLiteral("Gauche"), QStringLiteral("Droite"),
                                        QStringLiteral("Centre")};
    return entries;
}

const QStringList& TextFontEntries() {
    static const QStringList entries = {QStringLiteral("Arial"), QStringLiteral("Courier New"),
                                        QStringLiteral("MS Sans Serif"), QStringLiteral("Times New Roman")};
    return entries;
}

std::optional<int> SizeEntryIndex(std::optional<double> points) {
    if (!points) return std::nullopt;
    // 12 points give 2, the entry "12"; 9 give 0.5, rounded to 0, the entry "8"; 21 give 6.5,
    // rounded to 6, the entry "20"; 22 give 7, past the last entry, so nothing is returned.
    const double index = std::nearbyint(*points / 2 - 4);
    if (index < -1 || index > TextSizeEntries().size() - 1) return std::nullopt;
    return static_cast<int>(index);
}

std::optional<int> FontEntryIndex(const std::optional<QString>& font) {
    if (!font) return 0;
    const int index = static_cast<int>(TextFontEntries().indexOf(*font));
    if (index < 0) return std::nullopt;
    return index;
}

std::optional<bool> ToggledState(std::optional<bool> state) {
    if (!state) return std::nullopt;
    return !*state;
}

bool ToggledBullet(std::optional<bool> state) {
    // An empty optional is not equal to false, so a mixed selection gives false here.
    return state == false;
}

TextEditorKey EditorKeyCommand(int key, Qt::KeyboardModifiers modifiers) {
    // Tested before the modifiers, so Escape cancels whatever else is held down.
    if (key == Qt::Key_Escape) return TextEditorKey::Cancel;
    // Windows reports AltGr as Ctrl+Alt; refusing Alt lets characters typed with AltGr reach the
    // text.
    if (!(modifiers & Qt::ControlModifier) || (modifiers & Qt::AltModifier)) return TextEditorKey::None;
    switch (key) {
    case Qt::Key_G:
        return TextEditorKey::Bold;
    case Qt::Key_I:
        return TextEditorKey::Italic;
    case Qt::Key_P:
        return TextEditorKey::Bullets;
    case Qt::Key_Q:
        return TextEditorKey::CopyFormat;
    case Qt::Key_U:
        return TextEditorKey::Underline;
    case Qt::Key_W:
        return TextEditorKey::PasteFormat;
    case Qt::Key_Z:
        return TextEditorKey::Undo;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TextEditorKey::Validate;
    default:
        return TextEditorKey::None;
    }
}

QString TextEditorCaption(const QString& itemName) {
    return shell::TitleWithMajor() + QStringLiteral(" - Info image - ") + itemName;
}

} // namespace vellumo::presentation
