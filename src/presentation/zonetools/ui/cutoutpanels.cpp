/*
 * Builds and runs three floating panels whose positions are given in twips and converted to
 * pixels. The magnifier draws from the surface's composed picture and the shared pointer position,
 * the tolerance slider writes straight to the session, and the eraser panel writes size and shape
 * to the shared state and then emits eraserChanged. The panels start hidden. The tolerance and
 * eraser panels close by watching their slider's focus, which is why their open() methods must
 * give it the focus.
 */
#include "presentation/zonetools/ui/cutoutpanels.h"

#include "presentation/zonetools/cutoutloupe.h"
#include "presentation/zonetools/cutoutsession.h"
#include "presentation/zonetools/ui/cutoutsurface.h"
#include "shell/twips.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace vellumo::presentation::zonetools {

using shell::TwipsToPixels;

namespace {

QRect Twips(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

QLabel* AddLabel(QWidget* parent, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

// A slider's right-hand end ("100"): the label takes the width its text
// needs by growing leftwards, under the slider's end.
void FitLeftwards(QLabel* label) {
    // Only widens, and keeps the right end fixed: a label at x 216, 22 wide, whose text needs 27
    // gets need 5, so it moves to x 211 with width 27 and still ends at 238.
    const int need = label->sizeHint().width() - label->width();
    if (need > 0) label->setGeometry(label->x() - need, label->y(), label->width() + need, label->height());
}

} // namespace

// ---- magnifier ----

CutoutLoupeView::CutoutLoupeView(CutoutSession* session, CutoutSurface* surface, QWidget* parent)
    : QWidget(parent), m_session(session), m_surface(surface) {
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
    // view itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CutoutLoupeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().dark());
    // Both are guarded pointers that become null when their object is destroyed; the view then
    // shows just its background.
    if (!m_session || !m_surface) return;
    const LoupeGeometry g = ComputeLoupe(m_zoomValue, 1.0, width(), height());
    const CutoutSharedState& shared = cutoutShared();
    // The source is in picture coordinates and may be fractional. It is widened to whole pixels
    // for composed(), which first recomposes any outdated part of it unless a tool is running.
    const QRectF source = LoupeSource(g, shared.LoupeX, shared.LoupeY);
    // Where the source lies outside the picture the view shows its background.
    const QImage& picture = m_surface->composed(source.toAlignedRect());
    const QRectF inside = source & QRectF(picture.rect());
    if (!inside.isEmpty() && source.width() > 0 && source.height() > 0) {
        const double sx = width() / source.width(), sy = height() / source.height();
        // Only the part inside the picture is drawn, shifted to its place in the view. With a
        // source from -10 and 40 wide in a view 200 wide, sx is 5: the part from 0, 30 wide, lands
        // at x 50 with width 150, and the first 50 pixels stay background.
        const QRectF target((inside.left() - source.left()) * sx, (inside.top() - source.top()) * sy,
                            inside.width() * sx, inside.height() * sy);
        // Without smoothing, each enlarged picture pixel stays a sharp block.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, picture, inside);
    }
    if (m_session->eraserMode()) {
        // EraserSize is a half-width in picture pixels: size 5 at zoom 4 gives a side of 40 view
        // pixels, centred in the view.
        const double side = 2.0 * shared.EraserSize * g.zoom;
        const QRectF brush((width() - side) / 2, (height() - side) / 2, side, side);
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        if (shared.EraserShape == 1)
            p.drawRect(brush);
        else
            p.drawEllipse(brush);
    }
    // The red cross of croixV / croixH, at the view's centre.
    p.setPen(QPen(QColor(255, 0, 0), 1));
    // The cross has fixed coordinates and does not follow width() and height(). 1605 and 1440
    // twips are about half of the 3225 by 2895 the panel gives the view, so changing that size
    // means changing these numbers too.
    const QPoint c(TwipsToPixels(1605), TwipsToPixels(1440));
    p.drawLine(c.x(), TwipsToPixels(1140), c.x(), TwipsToPixels(1740));
    p.drawLine(TwipsToPixels(1320), c.y(), TwipsToPixels(1920), c.y());
}

CutoutLoupePanel::CutoutLoupePanel(CutoutSession* session, CutoutSurface* surface, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("PictFondScale"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Light);
    // Children without a cursor of their own inherit this one, hence the arrow set on the zoom bar
    // below.
    setCursor(Qt::SizeAllCursor);
    setGeometry(Twips(120, 480, 3435, 4605));
    setProperty("overlay", true); // opens over the picture
    QFont small = font();
    small.setPointSizeF(7.5);
    setFont(small);

    auto* glass = new QLabel(this);
    glass->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    glass->setGeometry(Twips(60, 0, 270, 270));
    m_zoom = new QScrollBar(Qt::Horizontal, this);
    m_zoom->setObjectName(QStringLiteral("HScrollZ"));
    // The bar counts in tenths, 10 to 60 for zooms 1.0 to 6.0. Its start value 10 agrees with the
    // view's initial m_zoomValue and the label's initial text, since the connection that keeps
    // them in step is made only at the end.
    m_zoom->setRange(10, 60);
    m_zoom->setValue(10);
    m_zoom->setCursor(Qt::ArrowCursor);
    m_zoom->setGeometry(Twips(90, 270, 2685, 195));
    m_label = AddLabel(this, LoupeZoomText(1.0), Twips(2865, 255, 405, 225));
    m_label->setObjectName(QStringLiteral("LabZ"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFrameShape(QFrame::Box);
    m_label->setStyleSheet(QStringLiteral("color: #0000C0; font-weight: bold;"));
    m_view = new CutoutLoupeView(session, surface, this);
    m_view->setObjectName(QStringLiteral("PictLoupe"));
    m_view->setGeometry(Twips(90, 570, 3225, 2895));
    // The arrows and the F6 hint inside a box, its caption over the box's top
    // line, hiding it behind the text as a group's title does.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(Twips(90, 3600, 3195, 855));
    const QStyle::StandardPixmap arrows[] = {QStyle::SP_ArrowDown, QStyle::SP_ArrowLeft,
                                             QStyle::SP_ArrowRight, QStyle::SP_ArrowUp};
    // Offsets in twips inside the frame, matched by index with the icons above; together they form
    // a cross.
    const QPoint places[] = {{510, 570}, {300, 360}, {720, 360}, {510, 150}};
    for (int i = 0; i < 4; ++i) {
        auto* arrow = new QLabel(frame);
        arrow->setPixmap(style()->standardIcon(arrows[i]).pixmap(14, 14));
        arrow->setGeometry(Twips(places[i].x(), places[i].y(), 210, 210));
        arrow->setEnabled(false);
    }
    auto* f6 = AddLabel(frame, QStringLiteral("Touche F6 = clic souris"), Twips(1110, 330, 1950, 255));
    f6->setAlignment(Qt::AlignCenter);
    // A sibling created after the frame, so it is stacked above it and can cover its top line.
    auto* fine = AddLabel(this, QStringLiteral("Déplacement fin"), Twips(150, 3510, 1215, 195));
    fine->setStyleSheet(QStringLiteral("color: #0000FF;"));
    fine->resize(fine->size().expandedTo(fine->sizeHint()));
    fine->setAutoFillBackground(true);
    fine->setBackgroundRole(QPalette::Light);
    fine->setProperty("overlay", true);

    // Label and view change together: a bar value of 25 gives the label 2.5 and the view 25.
    const auto zoomed = [this](int value) {
        m_label->setText(LoupeZoomText(value / 10.0));
        m_view->setZoomValue(value);
    };
    connect(m_zoom, &QScrollBar::valueChanged, this, zoomed);
    hide();
}

void CutoutLoupePanel::mousePressEvent(QMouseEvent* event) {
    // The grab point is kept in the panel's own coordinates.
    m_grab = event->position().toPoint();
}

void CutoutLoupePanel::mouseMoveEvent(QMouseEvent* event) {
    // The position is relative to the panel, which moves along, so the difference from the grab
    // point is the distance still to go. Grabbed at x 10 with the pointer now at 14, the panel
    // moves 4 and the pointer is over 10 again.
    if (event->buttons() & Qt::LeftButton) move(pos() + event->position().toPoint() - m_grab);
}

// ---- tolerance ----

CutoutTolerancePanel::CutoutTolerancePanel(CutoutSession* session, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FondTolerance"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    // Sets the size only; placing the panel is left to its owner.
    resize(TwipsToPixels(3615), TwipsToPixels(900));
    setProperty("overlay", true); // opens over the picture
    AddLabel(this, QStringLiteral("Tolérance des couleurs"), Twips(120, 90, 2500, 255));
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("Slider1"));
    m_slider->setRange(0, 100);
    // Taken from the session before the connection below exists, so opening the editor does not
    // write the value back.
    m_slider->setValue(session->sliderPercent());
    m_slider->setGeometry(Twips(30, 360, 3465, 255));
    AddLabel(this, QStringLiteral("0"), Twips(120, 620, 300, 225));
    AddLabel(this, QStringLiteral("50"), Twips(1665, 620, 300, 225));
    FitLeftwards(AddLabel(this, QStringLiteral("100"), Twips(3240, 620, 330, 225)));
    m_slider->installEventFilter(this);
    connect(m_slider, &QSlider::valueChanged, session, &CutoutSession::setSliderPercent);
    hide();
}

void CutoutTolerancePanel::open() {
    show();
    raise();
    // Without the focus the slider could not lose it, and the panel would not close by itself.
    m_slider->setFocus();
}

bool CutoutTolerancePanel::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed; it goes on to the slider, which still handles its own focus
    // change.
    if (watched == m_slider && event->type() == QEvent::FocusOut) hide();
    return QFrame::eventFilter(watched, event);
}

// ---- eraser options ----

CutoutEraserPanel::CutoutEraserPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FondGomme"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setGeometry(Twips(4875, 375, 3615, 1320));
    setProperty("overlay", true); // opens over the picture
    QLabel* thickness = AddLabel(this, QStringLiteral("Epaisseur de la gomme"), Twips(120, 120, 1935, 255));
    m_size = AddLabel(this, QString(), Twips(3120, 120, 300, 255));
    m_size->setFrameShape(QFrame::Box);
    m_size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("SliderRubber"));
    m_slider->setRange(1, 100);
    m_slider->setValue(5);
    m_slider->setGeometry(Twips(30, 360, 3465, 255));
    AddLabel(this, QStringLiteral("1"), Twips(120, 645, 300, 225));
    QLabel* middle = AddLabel(this, QStringLiteral("50"), Twips(1665, 645, 300, 225));
    QLabel* most = AddLabel(this, QStringLiteral("100"), Twips(3240, 645, 330, 225));
    QLabel* shapeLabel = AddLabel(this, QStringLiteral("Forme de la gomme"), Twips(120, 960, 1335, 255));
    QList<QWidget*> shapeButtons;
    // Makes the button for one shape and a frame of the same geometry over it, and returns the
    // frame for showShape to show or hide. Both go into shapeButtons so that fitLabels moves them
    // together.
    const auto shapeButton = [this, &shapeButtons](int left, int shape) {
        auto* button = new QToolButton(this);
        button->setGeometry(Twips(left, 950, 200, 200));
        button->setAutoRaise(true);
        QPixmap pixmap(10, 10);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setBrush(Qt::black);
        // The outline adds one pixel to the given size, so 9 by 9 fills the 10 by 10 pixmap.
        if (shape == 0)
            p.drawEllipse(0, 0, 9, 9);
        else
            p.drawRect(0, 0, 9, 9);
        // The painter must finish before the pixmap is used for the icon.
        p.end();
        button->setIcon(pixmap);
        connect(button, &QToolButton::clicked, this, [this, shape] {
            // If the focus had left the slider, its return stops the closing countdown, so
            // choosing a shape keeps the panel open.
            m_slider->setFocus();
            cutoutShared().EraserShape = shape;
            showShape();
            emit eraserChanged();
        });
        auto* mark = new QFrame(this);
        mark->setGeometry(Twips(left, 950, 200, 200));
        mark->setProperty("overlay", true); // the frame of the chosen shape, around its button
        shapeButtons << button << mark;
        mark->setStyleSheet(QStringLiteral("border: 1px solid #00FF00;"));
        // The frame lies on top of the button, so it must let clicks through.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        return mark;
    };
    m_circleMark = shapeButton(1920, 0);
    m_squareMark = shapeButton(2520, 1);
    auto* close = new QToolButton(this);
    close->setGeometry(Twips(3240, 940, 195, 195));
    close->setAutoRaise(true);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // fitLabels addresses the right-hand column by index: 0 is the size, 1 the "100" label, 2 the
    // close button.
    fitLabels(thickness, shapeLabel, shapeButtons, {m_size, most, close}, middle);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        hide();
        // The timer repeats by default, so it is stopped once it has closed the panel.
        m_timer->stop();
    });
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        // Stopped after hide(), because hiding can take the focus from the slider, and that
        // FocusOut starts the timer. In the other order the countdown could run on and close a
        // panel reopened meanwhile.
        m_timer->stop();
    });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_size->setText(QString::number(value));
        cutoutShared().EraserSize = value;
        emit eraserChanged();
    });
    // The slider got its value before the connection was made, so the first text is set by hand.
    m_size->setText(QString::number(m_slider->value()));
    // Installed after the timer is created, because eventFilter uses the timer without checking
    // it.
    m_slider->installEventFilter(this);
    showShape();
    hide();
}

// The design's label widths suit one font only: each label takes the width
// its text needs, the shape buttons move right of their label, and when
// that reaches the right-hand column (the size, "100" and the close
// button) the panel widens by as much, with its slider.
void CutoutEraserPanel::fitLabels(QLabel* thickness, QLabel* shapeLabel, const QList<QWidget*>& shapeButtons,
                                  const QList<QWidget*>& rightColumn, QLabel* middle) {
    const int gap = TwipsToPixels(60);
    const auto fit = [](QLabel* label) {
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    };
    fit(thickness);
    fit(shapeLabel);
    // "100" grows first, to the left, so its right end keeps its distance from the panel's edge.
    FitLeftwards(qobject_cast<QLabel*>(rightColumn[1]));
    int buttonsLeft = width(), buttonsRight = 0;
    for (const QWidget* w : shapeButtons) {
        buttonsLeft = std::min(buttonsLeft, w->x());
        buttonsRight = std::max(buttonsRight, w->geometry().right());
    }
    // How far the buttons must move to clear their label: with the label ending at 170, a gap of 4
    // and the buttons starting at 128, shift is 46. It is 0 when they already clear it.
    const int shift = std::max(0, shapeLabel->geometry().right() + gap - buttonsLeft);
    for (QWidget* w : shapeButtons)
        w->move(w->x() + shift, w->y());
    // The larger overlap of the two rows decides. If the buttons ended at 180 before a shift of
    // 46, with gap 4 and the close button at 216, grow is 14.
    const int grow = std::max({0, thickness->geometry().right() + gap - rightColumn[0]->x(),
                               buttonsRight + shift + gap - rightColumn[2]->x()});
    if (grow == 0) return;
    resize(width() + grow, height());
    for (QWidget* w : rightColumn)
        w->move(w->x() + grow, w->y());
    // Half the growth keeps "50" under the middle of the slider, which widens by the full amount.
    middle->move(middle->x() + grow / 2, middle->y());
    m_slider->resize(m_slider->width() + grow, m_slider->height());
}

void CutoutEraserPanel::showShape() {
    // Shape 0 marks the circle and any other value the square, so exactly one frame is chosen.
    m_circleMark->setVisible(cutoutShared().EraserShape == 0);
    m_squareMark->setVisible(cutoutShared().EraserShape != 0);
}

void CutoutEraserPanel::open() {
    show();
    raise();
    m_slider->setFocus();
}

bool CutoutEraserPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_slider) {
        // Coming back to the slider within the second cancels the closing; each loss of focus
        // starts the second afresh.
        if (event->type() == QEvent::FocusIn) m_timer->stop();
        if (event->type() == QEvent::FocusOut) m_timer->start();
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace vellumo::presentation::zonetools
