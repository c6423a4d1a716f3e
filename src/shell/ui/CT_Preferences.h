#pragma once
// The colour preferences of the presentation editor: the colours of its
// points and zone outlines, normal and selected, with a preview of each.
// Every choice is written to section "Preferences" of the settings file at
// once, so "Valider" and the close box only close the window.

#include <QDialog>

#include <array>

class QWidget;

namespace vellumo::shell {

class ColorPreview;

class CT_Preferences : public QDialog {
    Q_OBJECT
public:
    // colours: the editor's four colour texts in the order of
    // kPreferenceColorKeys (PtNormalColor, PtHighlightColor, ZLNormalColor,
    // ZLHighlightColor), changed in place. editor: the window to centre on.
    explicit CT_Preferences(const std::array<QString*, 4>& colours, QWidget* editor = nullptr);

    // "Choisir" of row index (0 to 3), and "Défaut".
    void SelectColor(int index);
    void DefaultColors();

private:
    void drawPreviews();

    std::array<QString*, 4> m_colours;
    std::array<ColorPreview*, 4> m_previews{};
};

} // namespace vellumo::shell
