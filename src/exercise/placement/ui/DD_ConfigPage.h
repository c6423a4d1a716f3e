#pragma once
// The placement window: the reference picture at page width, on which the
// author draws the place of each movable object and lays out the fixed page
// objects, with the option boxes, the pads, the tool bar and the menus. It
// wires widgets to a PlacementSession; every key goes through one event
// filter before any control sees it.

#include "exercise/placement/placementsession.h"
#include "exercise/project/exerciseproject.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenuBar;
class QScrollBar;
class QToolButton;

namespace vellumo::media {
class MediaPlayerView;
class Pr_MediaFile;
} // namespace vellumo::media

namespace vellumo::exercise::placement {

class DD_ObjFixeText;
class PlacementCanvas;

// What the window asks of the outside; tests script them.
struct ConfigPageSeams {
    std::function<QString(const QString& initDir, const QString& defaultExt, const QString& filter,
                          const QString& title, const QString& fileName)>
        openDialog;
    std::function<std::unique_ptr<media::MediaPlayerView>()> player;
    std::function<void(media::Pr_MediaFile&)> runPicker; // default: exec()
    std::function<void(DD_ObjFixeText&)> runTextDialog;  // default: exec()
};

class DD_ConfigPage : public QDialog {
    Q_OBJECT
public:
    DD_ConfigPage(ExerciseProject& project, QWidget* parent = nullptr);
    ~DD_ConfigPage() override;

    void setSeams(ConfigPageSeams seams) { m_seams = std::move(seams); }

    PlacementSession& session() { return *m_session; }
    PlacementCanvas* canvas() const { return m_canvas; }
    QListWidget* objectList() const { return m_objectList; }
    QListWidget* fixedList() const { return m_fixedList; }
    QCheckBox* checkVerif() const { return m_checkVerif; }
    QCheckBox* checkPlacement() const { return m_checkPlacement; }
    QAction* action(const QString& name) const;

    // Commands (one action each, shared by menu and tool bar).
    void validate();
    void addPicture();
    void addMedia();
    void addText();
    void editText(int row);
    void fitToPicture();
    // The close box and Escape: changed places are offered a validation.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWidgets();
    void buildCommands();
    void layOut();
    void scrollCanvas();
    // Shows what the session holds: labels, lists, pads, canvas.
    void refresh();
    void runTextDialog(int row);

    ExerciseProject& m_project;
    std::unique_ptr<PlacementSession> m_session;
    ConfigPageSeams m_seams;
    QImage m_reference;
    QString m_withheld; // why the reference picture is not shown
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_toolbar = nullptr;
    QWidget* m_labelBand = nullptr;
    std::array<QLabel*, 12> m_labels{};
    QWidget* m_viewport = nullptr;
    PlacementCanvas* m_canvas = nullptr;
    QScrollBar* m_hScroll = nullptr;
    QScrollBar* m_vScroll = nullptr;
    QWidget* m_side = nullptr;
    QListWidget* m_objectList = nullptr;
    QListWidget* m_fixedList = nullptr;
    QCheckBox* m_checkVerif = nullptr;
    QCheckBox* m_checkPlacement = nullptr;
    QLabel* m_resizeCaption = nullptr;
    QLabel* m_moveCaption = nullptr;
    std::array<QToolButton*, 4> m_movePad{};
    std::array<QToolButton*, 4> m_resizePad{};
    std::array<QToolButton*, 3> m_toggleButtons{};
    QList<QAction*> m_actions;
};

// Opens the placement window over parent for the project; true when the
// author validated it.
bool RunConfigPage(ExerciseProject& project, QWidget* parent);
// Makes the exercise window's placement commands open it.
void InstallPlacementEditor();

} // namespace vellumo::exercise::placement
