#pragma once
// The presentation module's main window: the reference picture with its
// zones and points on the canvas, the point and zone lists, the menus, the
// toolbar and the twelve-panel status bar. The window only wires widgets to
// the controller PresentationEditor, which holds every decision; later tools
// plug into the controller (command handlers, canvas tool, overlays, text
// editor) and reach the widgets through the accessors below.

#include "presentation/editor/presentationeditor.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QScrollArea;
class QToolBar;
class QToolButton;

namespace vellumo::media {
class MediaPlayerView;
class Pr_MediaFile;
} // namespace vellumo::media

namespace vellumo::presentation {

class ConditionBlinker;
class ListCommands;
class PresentationCanvas;
class WaitPanel;
class ZoneCreation;

class CT_Main : public QMainWindow {
    Q_OBJECT
public:
    // Creating the window runs its opening on the program's presentation; it
    // stays hidden until the launcher or the splash window shows it.
    CT_Main();
    explicit CT_Main(PresentationProject& project);
    ~CT_Main() override;

    PresentationEditor& editor() { return *m_editor; }
    PresentationCanvas* canvas() const { return m_canvas; }
    QScrollArea* canvasArea() const { return m_scroll; }
    QListWidget* pointList() const { return m_pointList; }
    QListWidget* zoneList() const { return m_zoneList; }
    QAction* action(EditorCommand command) const;
    QToolBar* toolBar() const { return m_toolBar; }
    // Status panel 1..12.
    QLabel* statusPanel(int number) const;
    ConditionBlinker& conditionBlinker() const { return *m_blinker; }
    ZoneCreation& zoneCreation() const { return *m_zoneCreation; }
    ListCommands& listCommands() const { return *m_listCommands; }
    // The zone merge panel "FondFusion" (its combo "Combo", its buttons
    // "ImgValid" and "ImgCancel").
    QFrame* mergePanel() const { return m_mergePanel; }

    // The pop-up menu of a list at a screen position, as a right click opens
    // it; the chosen entry runs on the list's current row.
    void showListPopup(ObjectList list, const QPoint& globalPosition);

    // The waiting panel over the canvas, for long work of any tool.
    void showWaitPanel(const QString& text);
    void setWaitProgress(int percent);
    void hideWaitPanel();

    // True when the page can be made; otherwise the author is told which
    // setting is missing.
    bool TestConditions();
    // Lays the window out for the picture: it never grows beyond the picture
    // and its surroundings.
    void CT_MainResize();
    // Centres the opening hint and the waiting panel on the canvas area.
    void placeOverlays();
    // "Adapter à l'image": the window fitted to the picture, centred.
    void mnuAdapt_Click();

    // The zone media command: the media picker for zone row; what it
    // attached or removed goes into the zone.
    void attachZoneMedia(int row);
    // Tests give the picker a silent player and drive it instead of exec().
    void setMediaPickerSeams(std::function<std::unique_ptr<media::MediaPlayerView>()> player,
                             std::function<void(media::Pr_MediaFile&)> run) {
        m_playerFactory = std::move(player);
        m_pickerHook = std::move(run);
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<std::unique_ptr<media::MediaPlayerView>()> m_playerFactory;
    std::function<void(media::Pr_MediaFile&)> m_pickerHook;
    void buildWidgets();
    void buildCommands();
    void wireEditor();
    void installWindowCommands();
    void fillLists();
    void updateStates();
    void buildMergePanel();
    void showMergePanel();
    bool runWorkImage(const shell::ProjectFileGate& gate, const QString& source, const QString& target);
    QSize pictureChrome() const;
    QSize usableMinimum() const;

    PresentationEditor* m_editor = nullptr;
    PresentationCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    QListWidget* m_pointList = nullptr;
    QListWidget* m_zoneList = nullptr;
    QToolButton* m_zoneUp = nullptr;
    QToolButton* m_zoneDown = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_hint = nullptr;
    WaitPanel* m_waitPanel = nullptr;
    std::array<QLabel*, 12> m_panels{};
    std::map<EditorCommand, QAction*> m_actions;
    ConditionBlinker* m_blinker = nullptr;
    std::unique_ptr<ZoneCreation> m_zoneCreation;
    ListCommands* m_listCommands = nullptr;
    QFrame* m_mergePanel = nullptr;
    QComboBox* m_mergeCombo = nullptr;
    QLabel* m_mergeKept = nullptr;
    QLabel* m_mergeRemoved = nullptr;
    QToolButton* m_mergeValid = nullptr;
    bool m_fitting = false;
    bool m_fitPending = false;
    bool m_filling = false;
};

} // namespace vellumo::presentation
