#pragma once
// Resources the windows of the program share: the small pictures of their
// menus, tool buttons and status bars (PicMenu 0 to 46), the three popup
// menus of the presentation editor and its text editor, the conversion wait
// list kept in memory, and the pictures of the exercise editor's sound
// buttons and empty colour swatch. Created on first use; it has no window of
// its own.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

class QAction;
class QMenu;
class QStringListModel;

namespace vellumo::shell {

class Util_Stock : public QObject {
    Q_OBJECT
public:
    static constexpr int kPicMenuCount = 47;

    static Util_Stock& instance();

    // The picture of a menu entry or button; a null icon outside 0..46.
    QIcon PicMenu(int index) const;

    // Popup of the point list: "Editer le titre", "Editer le texte", -,
    // "Supprimer ce point". Entries are named EditTitle, EditText, Delete.
    QMenu* mnuList3() const { return m_mnuList3; }
    // Popup of the zone list; entries EditTitle, EditText, EditPicture,
    // EditOutline, AttachMedia, Merge, Delete.
    QMenu* mnuList6() const { return m_mnuList6; }
    // Popup of the text editor; entries CopyFormat, PasteFormat, ImportText,
    // ExportText, Undo.
    QMenu* mnuTextImg() const { return m_mnuTextImg; }
    // The entry of one of the popups by its name (above).
    static QAction* menuEntry(QMenu* menu, const QString& name);

    // The in-memory conversion wait list, one request per row.
    QStringListModel* lstWaitList() const { return m_lstWaitList; }

    // 0 play, 1 pause.
    QIcon ImgSound(int index) const;
    // 0 sound on, 1 muted.
    QIcon ImgVolOnOff(int index) const;
    // The hatched picture of a colour swatch with no colour chosen.
    QPixmap PicOblique(const QSize& size) const;

private:
    Util_Stock();

    QList<QIcon> m_picMenu;
    QMenu* m_mnuList3 = nullptr;
    QMenu* m_mnuList6 = nullptr;
    QMenu* m_mnuTextImg = nullptr;
    QStringListModel* m_lstWaitList = nullptr;
};

// The PicMenu index of a menu caption, matched by its beginning (the
// accelerator "&" and the shortcut after a tab left out); -1 when none.
int MenuPictureIndex(const QString& caption);
// Gives each entry, and the entries of its submenus, the picture that
// matches its caption; entries that match none keep what they have.
void GiveMenuPictures(const QList<QAction*>& actions);

} // namespace vellumo::shell
