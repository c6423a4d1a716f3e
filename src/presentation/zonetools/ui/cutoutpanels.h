#pragma once
// The floating panels of the cut-out editor: the magnifier with its zoom
// bar and keyboard reminder, the tolerance slider and the eraser options.
// Each only shows and forwards; the values live in the session and in the
// editor's shared state.

#include <QFrame>
#include <QPointer>

class QLabel;
class QScrollBar;
class QSlider;
class QTimer;

namespace vellumo::presentation::zonetools {

class CutoutSession;
class CutoutSurface;

// The magnifier's view: the picture around the pointer, enlarged, with a
// red cross on the pixel under the pointer and the eraser's outline.
class CutoutLoupeView : public QWidget {
    Q_OBJECT
public:
    CutoutLoupeView(CutoutSession* session, CutoutSurface* surface, QWidget* parent);
    void setZoomValue(int value) {
        m_zoomValue = value;
        update();
    }
    int zoomValue() const { return m_zoomValue; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPointer<CutoutSession> m_session;
    QPointer<CutoutSurface> m_surface;
    int m_zoomValue = 10;
};

// Panel PictFondScale, dragged by its background.
class CutoutLoupePanel : public QFrame {
    Q_OBJECT
public:
    CutoutLoupePanel(CutoutSession* session, CutoutSurface* surface, QWidget* parent);
    CutoutLoupeView* view() const { return m_view; }
    QScrollBar* zoomBar() const { return m_zoom; }
    QLabel* zoomLabel() const { return m_label; }

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    CutoutLoupeView* m_view = nullptr;
    QScrollBar* m_zoom = nullptr;
    QLabel* m_label = nullptr;
    QPoint m_grab;
};

// Panel FondTolerance: the tolerance slider in percent; hides when the
// slider loses the focus.
class CutoutTolerancePanel : public QFrame {
    Q_OBJECT
public:
    CutoutTolerancePanel(CutoutSession* session, QWidget* parent);
    QSlider* slider() const { return m_slider; }
    void open();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSlider* m_slider = nullptr;
};

// Panel FondGomme: the eraser's size and shape; closes one second after the
// slider loses the focus.
class CutoutEraserPanel : public QFrame {
    Q_OBJECT
public:
    explicit CutoutEraserPanel(QWidget* parent);
    QSlider* slider() const { return m_slider; }
    void open();

signals:
    void eraserChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitLabels(QLabel* thickness, QLabel* shapeLabel, const QList<QWidget*>& shapeButtons,
                   const QList<QWidget*>& rightColumn, QLabel* middle);
    void showShape();

    QSlider* m_slider = nullptr;
    QLabel* m_size = nullptr;
    QFrame* m_circleMark = nullptr;
    QFrame* m_squareMark = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace vellumo::presentation::zonetools
