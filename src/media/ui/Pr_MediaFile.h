#pragma once
// The media picker: a frameless window with a title strip (icon and about
// panel, "Fichier" and its menu panel "Parcourir", "Supprimer", "Annuler",
// "Valider", title, full-screen, restore and close buttons), a player for
// the file shown, a status strip (validate button, the file's path, resize
// grip), file drops. Both panels hide themselves 2 s after their timer
// starts; a 50 ms layout timer keeps the minimum size and an mp3 at the
// minimum height. Validation attaches the file shown through the attach
// rules and then shows the format check.

#include "media/mediaattach.h"
#include "media/ui/mediaplayer.h"

#include <QDialog>
#include <QFile>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

class QAbstractButton;
class QFrame;
class QTimer;

namespace vellumo::shell {
class PathLabel;
}

namespace vellumo::media {

class Pr_MediaFile : public QDialog {
    Q_OBJECT
public:
    // target: mode, earlier file, working folder, names still used.
    Pr_MediaFile(AttachRequest target, std::unique_ptr<MediaPlayerView> player, QWidget* parent = nullptr);
    ~Pr_MediaFile() override;

    // Loads a file into the player when the gate accepts it; false (and
    // nothing changed) otherwise.
    bool loadFile(const QString& path);
    // A drop: only the first dropped item counts, and only a local file.
    bool dropUrls(const QList<QUrl>& urls);
    QString chosenPath() const { return m_chosen; }
    MediaPlayerView& player() { return *m_player; }
    // Entries 0 to 3 of the file menu panel.
    QAbstractButton* menuEntry(int index) const { return m_entries[index]; }
    QFrame* menuPanel() const { return m_menuPanel; }
    QFrame* aboutPanel() const { return m_aboutPanel; }
    QWidget* titleStrip() const { return m_titleStrip; }
    QAbstractButton* fullScreenButton() const { return m_fullScreen; }
    QAbstractButton* restoreButton() const { return m_restore; }
    QTimer* menuTimer() const { return m_menuTimer; }
    QTimer* aboutTimer() const { return m_aboutTimer; }
    // Smallest size the layout timer keeps, in pixels.
    QSize minimumPlayerWindow() const;

    // "Fichier": shows the menu panel. The icon: shows the about panel.
    void showFileMenu();
    void showAbout();
    void goFullScreen();
    void restore();
    // One tick of the layout timer.
    void layoutTick();

    void browse();
    void validate();
    void removeMedia();
    void cancel();
    // The close button: closes and keeps a pending conversion request.
    void closeButton();

    // What the window did, read by the opener after it closed.
    const AttachResult& result() const { return m_result; }
    bool mediaRemoved() const { return m_removed; }

    // Shows the format check; tests replace it.
    std::function<void(const QString& name, const QStringList& copied)> showFormatCheck;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AttachRequest m_target;
    std::unique_ptr<MediaPlayerView> m_player;
    void loadEarlier(const QString& path);
    // Deletes name from the project's media folder as its gate holds it.
    void removeFromMediaFolder(const QString& name);
    void runEntry(int index);
    bool isMp3() const;

    QWidget* m_titleStrip;
    QWidget* m_statusStrip;
    shell::PathLabel* m_file;
    QAbstractButton* m_fullScreen;
    QAbstractButton* m_restore;
    QWidget* m_grip;
    QFrame* m_menuPanel;
    QFrame* m_aboutPanel;
    QAbstractButton* m_entries[4];
    QTimer* m_layoutTimer;
    QTimer* m_aboutTimer;
    QTimer* m_menuTimer;
    QRect m_savedRect;
    QString m_chosen;
    // m_chosen as held when it was chosen, with the author's answer about
    // it; nothing for the project's earlier file.
    shell::HeldChoice m_choice;
    AttachResult m_result;
    bool m_removed = false;
};

} // namespace vellumo::media
