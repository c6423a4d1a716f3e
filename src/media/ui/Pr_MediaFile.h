#pragma once
// The media picker: a frameless window with a title strip and its file
// menu ("Parcourir", "Supprimer", "Annuler", "Valider"), a player for the
// file shown, file drops, a resize grip. Validation attaches the file
// shown through the attach rules and then shows the format check.

#include "media/mediaattach.h"
#include "media/ui/mediaplayer.h"

#include <QDialog>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

class QLabel;
class QMenu;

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
    QMenu* fileMenu() const { return m_menu; }

    void browse();
    void validate();
    void removeMedia();
    void cancel();

    // What the window did, read by the opener after it closed.
    const AttachResult& result() const { return m_result; }
    bool mediaRemoved() const { return m_removed; }

    // Shows the format check; tests replace it.
    std::function<void(const QString& name, const QStringList& copied)> showFormatCheck;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AttachRequest m_target;
    std::unique_ptr<MediaPlayerView> m_player;
    QLabel* m_file;
    QMenu* m_menu;
    QString m_chosen;
    AttachResult m_result;
    bool m_removed = false;
};

} // namespace vellumo::media
