#pragma once
// The outline editor: a modal window over the presentation window in which
// the author edits the outline of one zone (point table, coordinate boxes,
// moves, scaling, insert and delete, the automatic tracer). The edited
// outline is drawn on the presentation canvas through OutlineCanvas; the
// zone's stored outline changes only on "Valider" (or "Annuler", which
// writes back the opening outline).

#include "presentation/zonetools/outlineedit.h"
#include "presentation/zonetools/outlinetable.h"
#include "presentation/zonetools/tracer.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

namespace vellumo::presentation::zonetools {

class CT_Tracage : public QDialog {
    Q_OBJECT
public:
    // The opener has filled the canvas lists (LoadOutlineIntoTrace) with the
    // outline of zone editedZone; the table opens on them with row 0
    // selected.
    CT_Tracage(PresentationProject& project, int editedZone, OutlineCanvas* canvas,
               QWidget* parent = nullptr);
    ~CT_Tracage() override;

    // Set by "Valider" and "Annuler": the outline differs from the canvas
    // lists as they were.
    bool outlineModified() const { return m_outlineModified; }
    const OutlineTable& table() const { return m_table; }
    int precisionPixels() const { return m_precisionPixels; }
    bool traceRunning() const { return m_traceThread != nullptr; }

    // The commands, as the buttons and keys run them.
    void validate();       // "Valider"
    void cancelEditing();  // "Annuler"
    void startAutoTrace(); // "Tracé Auto"
    void interruptTrace(); // the progress panel's "Annuler"
    void arrow(OutlineDirection direction);
    void insertPoint(); // "+"
    void deletePoint(); // "-"

    // The drawing of the edited outline as the canvas shows it now.
    void paintOverlay(QPainter& painter) const;

signals:
    void traceFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool event(QEvent* event) override;

private:
    void buildWindow();
    void buildProgressPanel();
    void fillPointList();
    void selectRow(int row);
    void showSelection();
    void redraw();
    void captions();
    void setMode(OutlineMoveMode mode);
    bool handleKey(QKeyEvent* event);
    bool handleKeyRelease(QKeyEvent* event);
    void finish(bool restoreOpening);
    void onTraceDone();
    void tickLongTrace();
    void showTraceProgress();
    void setEditingEnabled(bool enabled);
    QRect frameForMessages() const;

    PresentationProject& m_project;
    int m_editedZone;
    OutlineCanvas* m_canvas;
    OutlineTable m_table;
    bool m_outlineModified = false;
    int m_precisionPixels = kTracePrecisionMedium;

    // The tracer's run: the worker, its control block and result, the
    // long-run question's timer and the progress refresh.
    QThread* m_traceThread = nullptr;
    std::unique_ptr<TraceControl> m_traceControl;
    TraceResult m_traceResult;
    std::vector<QPoint> m_preview;
    QTimer* m_longTraceTimer = nullptr;
    QTimer* m_progressTimer = nullptr;
    bool m_askingLongTrace = false;
    bool m_traceDonePending = false;

    QLabel* m_label4 = nullptr;
    QListWidget* m_modifZone = nullptr;
    QGroupBox* m_frame1 = nullptr;
    QGroupBox* m_frame3 = nullptr;
    QLabel* m_label7 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QPushButton* m_cmdTraceAuto = nullptr;
    QPushButton* m_cmdAnnuler = nullptr;
    QPushButton* m_cmdValider = nullptr;
    QComboBox* m_precision = nullptr;
    QFrame* m_progressPanel = nullptr;
    QLabel* m_lblNomZone = nullptr;
    QLabel* m_lblPrecision = nullptr;
    QProgressBar* m_progressBar1 = nullptr;
    QProgressBar* m_progressBar2 = nullptr;
    QPushButton* m_cancelTrace = nullptr;
    QList<QWidget*> m_editingWidgets;
};

// The outline command of the presentation window up to its refresh: fills
// the canvas lists from the zone's outline, shows the editor modally over
// parent and marks the project unsaved when the stored outline changed.
// Returns the editor's OutlineModified (the opener then offers to redo the
// zone picture and refreshes its window).
bool EditZoneOutline(PresentationProject& project, int zone, OutlineCanvas* canvas, QWidget* parent);

} // namespace vellumo::presentation::zonetools
