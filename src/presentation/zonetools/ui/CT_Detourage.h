#pragma once
// The cut-out editor window: the modal dialog in which the author makes a
// zone's picture. It only holds widgets and actions and wires them to its
// CutoutSession, which decides everything; the surface paints the picture
// with the transparency preview and takes every pointer event.

#include "presentation/zonetools/cutoutsession.h"

#include <QDialog>
#include <QImage>

class QAction;
class QCheckBox;
class QLabel;
class QProgressBar;
class QScrollArea;
class QToolButton;

namespace vellumo::presentation {
class PresentationProject;
}

namespace vellumo::presentation::zonetools {

class CutoutEraserPanel;
class CutoutLoupePanel;
class CutoutSurface;
class CutoutTolerancePanel;

class CT_Detourage : public QDialog {
    Q_OBJECT
public:
    CT_Detourage(const CutoutOpening& opening, QWidget* parent = nullptr);
    ~CT_Detourage() override;

    CutoutSession& session() { return *m_session; }
    CutoutSurface* surface() const { return Picture5; }
    CutoutLoupePanel* loupe() const { return PictFondScale; }

    // One action per command, shared by menu and toolbar.
    QAction *mnuLoad, *mnuSave, *mnuReinit, *mnuSortir, *mnuTransActive, *mnuAuto, *mnuConserve, *mnuSuppr,
        *mnuContigu, *mnuTolerance, *mnuOptGomme, *mnuRubber, *mnuGo, *mnuStop, *mnuCancel, *cmdLoupe;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QWidget* buildToolbar();
    void chooseColour();
    void loadPicture();
    void refresh();
    int commandsWidth() const;
    void sizeToPicture(QWidget* parent);

    CutoutSession* m_session = nullptr;
    CutoutSurface* Picture5 = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_toolBar = nullptr;
    QToolButton* lblcouleur = nullptr;
    QToolButton* cmdModeDetourage = nullptr;
    QToolButton* cmdConserve = nullptr;
    QToolButton* cmdSupprime = nullptr;
    QCheckBox* chkContigu = nullptr;
    QLabel* lblPourcent = nullptr;
    QToolButton* DropDownTolerance = nullptr;
    QToolButton* cmdGo = nullptr;
    QToolButton* cmdStop = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QToolButton* cmdGomme = nullptr;
    QLabel* m_panel2 = nullptr;
    QLabel* m_panel4 = nullptr;
    QLabel* m_panel6 = nullptr;
    CutoutLoupePanel* PictFondScale = nullptr;
    CutoutTolerancePanel* FondTolerance = nullptr;
    CutoutEraserPanel* FondGomme = nullptr;
    bool m_leaving = false;
    QRect m_zoneArea; // the zone's outline on the picture, brought into view at the first show
    bool m_zoneShown = false;
    // The pictures refresh last gave (-1: none yet).
    int m_rubberPicture = -1, m_modePicture = -1, m_panel2Picture = -1, m_panel4Picture = -1;
    QRgb m_swatch = 0;
    bool m_swatchShown = false;
};

struct CutoutEditorResult {
    bool saved = false;             // a zone picture was written
    bool creationCancelled = false; // left without any picture, the author agreeing
    QString pictureFile;            // the zone's picture file name afterwards
};

// Opens the cut-out editor modally for zone `zone` of the project and
// returns when it closes. The zone picture and its work copy are read and
// written in the project's working folder; reference is the presentation's
// reference picture (read from the working folder when null); cutOutFirst
// while a zone is created before its outline. A saved picture's name is
// stored in the zone.
CutoutEditorResult EditZonePicture(PresentationProject& project, int zone, QWidget* parent,
                                   const QImage& reference = QImage(), bool cutOutFirst = false);

} // namespace vellumo::presentation::zonetools
