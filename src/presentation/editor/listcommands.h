#pragma once
// The point and zone lists of the presentation window and the commands on
// one zone or point: the lists' mouse, key and Enter handling, their pop-up
// entries, the title and text of a zone or point, the zone picture, the
// deletions, the zone order and the zone merge with its panel. The window
// only routes its events here and shows the merge panel this class keeps.

#include "presentation/editor/presentationeditor.h"
#include "presentation/editor/zonemerge.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vellumo::presentation {

// The entries of the lists' pop-up menus.
enum class ListPopupEntry { EditTitle, EditText, EditPicture, EditOutline, AttachMedia, Merge, Delete };

class ListCommands : public QObject {
    Q_OBJECT
public:
    // Installs itself as the handler of the title, text, cut-out, merge,
    // order and delete commands.
    explicit ListCommands(PresentationEditor& editor, QObject* parent = nullptr);
    ~ListCommands() override;

    // The cut-out editor on a zone, modal; returns the zone's picture file
    // name afterwards (what it saved, or the name it had).
    void setZonePictureEditor(std::function<QString(int zone)> editor) {
        m_pictureEditor = std::move(editor);
    }

    // ---- The lists' events, after the list has moved its current row
    // (keys: before). A press returns true when the pop-up menu is to open.
    bool mousePressed(ObjectList list, Qt::MouseButton button);
    void mouseReleased(ObjectList list, Qt::MouseButton button);
    void doubleClicked(ObjectList list);
    void keyPressed(ObjectList list, int key);
    void focused(ObjectList list);
    // A pop-up entry chosen on the current row. "Editer le texte" opens the
    // editor only once the menu has returned, after `delay` ms.
    void popupChosen(ObjectList list, ListPopupEntry entry);
    void setTextDelay(int ms) { m_textDelay = ms; }

    // ---- Commands on the current row
    void editTitle(); // the zone's when one is selected, else the point's
    void editText();
    void zoneTitle();
    void pointTitle();
    void zoneText();
    void pointText();
    void zonePicture();
    void deleteZone(); // asks first
    void deletePoint();

    // ---- The merge panel
    // Opens it for the current zone; it does not open without another zone
    // to offer.
    bool openMerge();
    bool mergeOpen() const { return m_mergeOpen; }
    const std::vector<MergeChoice>& mergeChoices() const { return m_choices; }
    // The zone chosen in the panel (index into mergeChoices, -1 none).
    void chooseMerge(int index);
    int mergeChoice() const { return m_choice; }
    bool canValidateMerge() const;
    QString mergeKeptLabel() const;
    QString mergeRemovedLabel() const;
    QString mergeExplanation() const;
    // "Valider": false, and nothing changed, without a chosen zone.
    bool validateMerge();
    void cancelMerge();

signals:
    void mergePanelChanged();

private:
    int ask(const QString& question) const;
    // The text editor on an item's text: the text to store, nothing without
    // an editor.
    std::optional<QString> editedText(const QString& name, const QString& before);
    void closeMerge();

    PresentationEditor& m_editor;
    PresentationProject& m_project;
    std::function<QString(int)> m_pictureEditor;
    int m_textDelay = 50;
    bool m_mergeOpen = false;
    int m_mergeKept = -1;
    std::vector<MergeChoice> m_choices;
    int m_choice = -1;
};

} // namespace vellumo::presentation
