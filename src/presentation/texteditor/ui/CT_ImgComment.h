#pragma once
// The modal editor of one zone's or point's formatted text: a rich-text box
// under a toolbar of format tools, a "Fichier" menu, its own undo history of
// whole-text snapshots and the shared right-button menu. The text comes in
// and goes out as RTF through ItemTextBuffer(); the opener stores it.

#include "presentation/project/presentationproject.h"
#include "presentation/texteditor/textformat.h"
#include "presentation/texteditor/textundohistory.h"

#include <QDialog>

class QAction;
class QComboBox;
class QGroupBox;
class QToolButton;

namespace vellumo::platform {
class RichTextBox;
}

namespace vellumo::presentation {

class CT_ImgComment : public QDialog {
    Q_OBJECT
public:
    // itemText: the item's stored RTF, "" for a new item, which then starts
    // left aligned in 10-point "MS Sans Serif", black.
    CT_ImgComment(PresentationProject& project, const QString& itemName, const QString& itemText,
                  QWidget* parent = nullptr);

    // The text handed in, or the box's RTF after "Valider".
    const QString& ItemTextBuffer() const { return m_buffer; }

    platform::RichTextBox* textBox() const { return RichTextBox1; }
    QToolButton* boldButton() const { return BTbold; }
    QComboBox* sizeList() const { return LTtaille; }
    QComboBox* fontList() const { return LTfont; }
    QAction* validAction() const { return mnuValider; }
    QGroupBox* textFrame() const { return Frame2; }
    const TextUndoHistory& undoHistory() const { return m_history; }

    // Public operations (the shared right-button menu runs them too).
    void BTCopyFormat_Click();
    void BTPasteFormat_Click();
    void cmdExport_Click();
    void cmdImport_Click();
    void cmdTextImgCancel_Click();

    void cmdValid_Click();
    // The close box, Escape and "Quitter / Annuler": a changed text is
    // dropped only after the question.
    void reject() override;
    void barAide_Click();
    void BTbold_Click();
    void BTitalic_Click();
    void BTunderline_Click();
    void BTcolor_Click();
    void Puces_Click();
    void LTtaille_Click(int index);
    void LTalign_Click(int index);
    void LTfont_Click(int index);
    void cmdImgImport_Click();

    // The file steps of the commands above, once the file is chosen; each
    // tells the author when it fails.
    bool exportText(const QString& path);
    bool importText(const QString& path);
    bool insertPicture(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void RichTextBox1_SelChange();
    void showPopup(const QPoint& at);
    void recordChange();
    // Runs a change of the whole text as one step of the history.
    template <typename Change> void asOneChange(Change change);
    void toggle(std::optional<bool> state, void (platform::RichTextBox::*set)(bool));
    QRect frame() const;

    PresentationProject& m_project;
    QString m_itemName;
    QString m_openingText;
    QString m_buffer;
    QString m_shownText; // the box's text as it was shown at opening
    TextUndoHistory m_history;
    bool m_undoRestoring = false;

    platform::RichTextBox* RichTextBox1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QToolButton* cmdValid = nullptr;
    QToolButton* BTbold = nullptr;
    QToolButton* BTitalic = nullptr;
    QToolButton* BTunderline = nullptr;
    QToolButton* Puces = nullptr;
    QToolButton* BTcolor = nullptr;
    QComboBox* LTtaille = nullptr;
    QComboBox* LTalign = nullptr;
    QComboBox* LTfont = nullptr;
    QAction* mnuValider = nullptr;
};

enum class TextItemKind { Zone, Point };

// Opens the editor on any text (a new item's empty one): the edited RTF
// after "Valider", nothing after a cancel. The presentation window's text
// editor.
std::optional<QString> EditRichText(QWidget* parent, PresentationProject& project, const QString& itemName,
                                    const QString& text);

// Opens the editor on the text of zone or point row and stores what it
// returns without line breaks; true after "Valider".
bool EditItemText(QWidget* parent, PresentationProject& project, TextItemKind kind, int row);

} // namespace vellumo::presentation
