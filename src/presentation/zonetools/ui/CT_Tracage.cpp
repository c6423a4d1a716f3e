/*
 * Runs the modal window in which the author corrects a zone's outline by hand or has it traced
 * from the zone's picture. EditZoneOutline loads the stored outline, opens the window and marks
 * the project unsaved if the outline text changed. In between, buttons, keys and coordinate boxes
 * change the point table m_table, and selectRow or showSelection brings list, boxes, captions and
 * canvas overlay back in line with it. The tracer works on its own thread and shares
 * m_traceControl and m_traceResult with the window; onTraceDone collects the result once that
 * thread has finished. The edited points go back to the project in finish, when the author
 * confirms.
 */
#include "presentation/zonetools/ui/CT_Tracage.h"

#include "presentation/project/zoneoutline.h"
#include "shell/appstate.h"
#include "shell/colors.h"
#include "shell/messages.h"
#include "shell/offthread.h"
#include "shell/programinfo.h"
#include "shell/twips.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/startupwidgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPolygon>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vellumo::presentation::zonetools {

using shell::ShowMessage;
using shell::TwipsToPixels;

namespace {

const QString kTraceCaption = QStringLiteral("Traçage de la zone");

// Frame titles in blue, as the window's captions are.
const QString kBlueTitle = QStringLiteral("QGroupBox::title { color: #0000FF; }");

QLabel* blueLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: #0000FF;"));
    return label;
}

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The part of the picture an outline covers.
QRect outlineArea(const std::vector<QPoint>& points) {
    // No points give a null rectangle. Otherwise both extremes are included: points (10,20) and
    // (30,50) give a rectangle 21 wide and 31 high, and a single point gives 1 x 1.
    if (points.empty()) return {};
    return QPolygon(QList<QPoint>(points.begin(), points.end())).boundingRect();
}

// There is no default case, so a compiler can warn when a new mode is not handled. Point breaks
// out to the shared return, which also gives the function a value on that path.
QString modeText(OutlineMoveMode mode) {
    switch (mode) {
    case OutlineMoveMode::WholeOutline:
        return QStringLiteral("Déplacer la zone entière");
    case OutlineMoveMode::Resize:
        return QStringLiteral("Modifier la taille de la zone");
    case OutlineMoveMode::Point:
        break;
    }
    return QStringLiteral("Déplacer le point");
}

} // namespace

// The table starts from the trace vertices in the project, so these must be loaded before
// construction, as EditZoneOutline does. The canvas may be null: the table then gets an empty
// picture size and nothing is drawn.
CT_Tracage::CT_Tracage(PresentationProject& project, int editedZone, OutlineCanvas* canvas, QWidget* parent)
    : QDialog(parent), m_project(project), m_editedZone(editedZone), m_canvas(canvas),
      m_table(TraceVertices(project), canvas ? canvas->outlinePictureSize() : QSize()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(shell::TitleWithMajor() + QStringLiteral(" - Tracé"));
    setModal(true);
    // The order matters: buildWindow ends by putting the event filter on the children that exist
    // at that moment. The progress panel is built afterwards, so its cancel button keeps its own
    // key handling.
    buildWindow();
    buildProgressPanel();
    m_cmdTraceAuto->setEnabled(!ZonePicturePath(project, editedZone).isEmpty());
    fillPointList();
    // fillPointList leaves the list without a current row; this call sets it from the table and
    // fills the boxes and captions for the first time.
    selectRow(m_table.selected());
    if (m_canvas && m_table.size() > 0) m_canvas->bringIntoView(outlineArea(m_table.vertices()));
}

// A spontaneous show event comes from the window system, for instance when a minimised window is
// restored. Skipping it leaves the window where the author has moved it.
void CT_Tracage::showEvent(QShowEvent* event) {
    // Centred on its opener, clear of the opener's title bar and its buttons.
    if (parentWidget() && !event->spontaneous()) shell::CentreOnOwnerAsShown(this, parentWidget());
    QDialog::showEvent(event);
}

// The worker writes m_traceResult and reads m_traceControl, both members of this window, so it has
// to end before they are destroyed: cancel asks it to stop and wait blocks until it has. The
// overlay holds a callback that captures this, so it is taken off the canvas before a later
// repaint could call into a destroyed window.
CT_Tracage::~CT_Tracage() {
    if (m_traceThread) {
        m_traceControl->cancel = true;
        m_traceThread->wait();
        delete m_traceThread;
    }
    if (m_canvas) m_canvas->setOutlineOverlay({});
}

void CT_Tracage::buildWindow() {
    // Laid out from what each text needs in the system's font, and fixed at
    // that size: the author can neither cut a label nor stretch the window.
    auto* main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize);
    main->setContentsMargins(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(120), 0);

    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel(QStringLiteral("Modification du tracé de la zone"), this));
    m_label4 = boldLabel(QString(), this);
    heading->addWidget(m_label4, 1);
    main->addLayout(heading);

    auto* body = new QHBoxLayout;
    main->addLayout(body);
    auto* frame2 = new QGroupBox(QStringLiteral("Points"), this);
    frame2->setStyleSheet(kBlueTitle);
    auto* points = new QVBoxLayout(frame2);
    m_modifZone = new QListWidget(frame2);
    // Wide enough for a five-figure point number beside the scroll bar: a
    // bar across the list's foot would hide its last row.
    m_modifZone->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_modifZone->setFixedWidth(
        std::max(TwipsToPixels(615), m_modifZone->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                                         m_modifZone->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                         2 * m_modifZone->frameWidth() + TwipsToPixels(150)));
    m_modifZone->setToolTip(QStringLiteral("Sélection rapide : Touches PageUp/PageDown"));
    points->addWidget(m_modifZone);
    // Row -1 means that the list has no current row and is ignored. selectRow sets the row with
    // signals blocked, so this handler does not call itself.
    connect(m_modifZone, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) selectRow(row);
    });
    body->addWidget(frame2);
    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);

    // Room for a three-figure point number after the captions.
    const auto numbered = [this](const QString& caption) {
        auto* frame = new QGroupBox(caption, this);
        frame->setStyleSheet(kBlueTitle);
        frame->setMinimumWidth(frame->fontMetrics().horizontalAdvance(caption + QStringLiteral(" 000")) +
                               TwipsToPixels(480));
        return frame;
    };
    m_frame1 = numbered(QStringLiteral("Coordonnées du point"));
    auto* coordinates = new QHBoxLayout(m_frame1);
    coordinates->addWidget(new QLabel(QStringLiteral("X"), m_frame1));
    m_text1 = new QLineEdit(m_frame1);
    coordinates->addWidget(m_text1);
    coordinates->addSpacing(TwipsToPixels(240));
    coordinates->addWidget(new QLabel(QStringLiteral("Y"), m_frame1));
    m_text2 = new QLineEdit(m_frame1);
    coordinates->addWidget(m_text2);
    for (QLineEdit* box : {m_text1, m_text2}) {
        // Seven digit widths, because the longest value the validator accepts, -999999, has seven
        // characters.
        box->setFixedWidth(std::max(TwipsToPixels(500), box->fontMetrics().horizontalAdvance(u'0') * 7));
        // Only whole numbers reach the table: the stored outline holds
        // integers and nothing else.
        box->setValidator(new QIntValidator(-999999, 999999, box));
        box->setAlignment(Qt::AlignRight);
        // textEdited is sent for the author's typing but not for setText, so showSelection can
        // fill the boxes without writing back into the table. The validator lets unfinished text
        // such as a lone minus sign stand; when ZoneOutlineNumber yields no value, the table keeps
        // its last coordinate.
        connect(box, &QLineEdit::textEdited, this, [this, box](const QString& text) {
            const std::optional<int> value = ZoneOutlineNumber(text);
            if (!value) return;
            if (box == m_text1)
                m_table.setSelectedX(*value);
            else
                m_table.setSelectedY(*value);
        });
    }
    right->addWidget(m_frame1);

    m_frame3 = numbered(QStringLiteral("Déplacer le point"));
    m_frame3->setToolTip(QStringLiteral("Déplacement des points : Touches de direction"));
    auto* moves = new QVBoxLayout(m_frame3);
    m_label7 = blueLabel(modeText(OutlineMoveMode::Point), m_frame3);
    m_label7->setAlignment(Qt::AlignCenter);
    // The label reserves the width of the longest of the three mode texts. The window follows its
    // layout's size, so it would otherwise change width whenever Shift or Control switched the
    // text.
    int modeWidth = 0;
    for (OutlineMoveMode mode :
         {OutlineMoveMode::Point, OutlineMoveMode::WholeOutline, OutlineMoveMode::Resize})
        modeWidth = std::max(modeWidth, m_label7->fontMetrics().horizontalAdvance(modeText(mode)));
    m_label7->setMinimumWidth(modeWidth);
    moves->addWidget(m_label7);
    auto* arrows = new QGridLayout;
    struct Arrow {
        OutlineDirection direction;
        Qt::ArrowType type;
        int row, column;
    };
    // Row and column lay the buttons out as a cross in a 3 x 3 grid whose centre and corners stay
    // empty.
    for (const Arrow& a :
         {Arrow{OutlineDirection::Up, Qt::UpArrow, 0, 1}, Arrow{OutlineDirection::Left, Qt::LeftArrow, 1, 0},
          Arrow{OutlineDirection::Right, Qt::RightArrow, 1, 2},
          Arrow{OutlineDirection::Down, Qt::DownArrow, 2, 1}}) {
        auto* button = new QToolButton(m_frame3);
        button->setFixedSize(TwipsToPixels(375), TwipsToPixels(375));
        button->setArrowType(a.type);
        // Holding a button down repeats clicked, so the point keeps moving as it does with a held
        // arrow key.
        button->setAutoRepeat(true);
        // The direction is copied into the lambda: a refers to a temporary array that is gone once
        // the loop ends, long before the first click.
        connect(button, &QToolButton::clicked, this, [this, d = a.direction] { arrow(d); });
        arrows->addWidget(button, a.row, a.column);
        m_editingWidgets << button;
    }
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(arrows);
    centred->addStretch();
    moves->addLayout(centred);
    right->addWidget(m_frame3);

    auto* frame4 = new QGroupBox(QStringLiteral("Ajouter / Supprimer un point"), this);
    frame4->setStyleSheet(kBlueTitle);
    auto* addRemove = new QHBoxLayout(frame4);
    QFont big = font();
    big.setPointSize(12);
    auto* plus = new QPushButton(QStringLiteral("+"), frame4);
    plus->setToolTip(QStringLiteral("Ajouter un point après le point sélectionné"));
    auto* minus = new QPushButton(QStringLiteral("-"), frame4);
    minus->setToolTip(QStringLiteral("Suppriomer le point sélectionné"));
    for (QPushButton* b : {plus, minus}) {
        b->setFont(big);
        addRemove->addWidget(b);
    }
    connect(plus, &QPushButton::clicked, this, &CT_Tracage::insertPoint);
    connect(minus, &QPushButton::clicked, this, &CT_Tracage::deletePoint);
    right->addWidget(frame4);

    auto* strip = new QFrame(this);
    auto* commands = new QGridLayout(strip);
    commands->setContentsMargins(0, TwipsToPixels(30), 0, TwipsToPixels(120));
    m_cmdTraceAuto = new QPushButton(QStringLiteral("Tracé Auto"), strip);
    m_cmdAnnuler = new QPushButton(QStringLiteral("Annuler"), strip);
    m_cmdValider = new QPushButton(QStringLiteral("Valider"), strip);
    commands->addWidget(m_cmdTraceAuto, 0, 0);
    commands->addWidget(m_cmdAnnuler, 0, 1);
    commands->addWidget(m_cmdValider, 0, 2);
    commands->addWidget(new QLabel(QStringLiteral("Précision du tracé :"), strip), 1, 0, 1, 2);
    m_precision = new QComboBox(strip);
    commands->addWidget(m_precision, 1, 2);
    main->addWidget(strip);
    m_precision->addItems({QStringLiteral("fin"), QStringLiteral("moyen"), QStringLiteral("large")});
    // This choice is made before the handler below is connected, so it does not pass through it.
    // The starting value of m_precisionPixels therefore has to agree with "moyen" by itself.
    m_precision->setCurrentText(QStringLiteral("moyen"));
    connect(m_precision, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (text == u"fin") m_precisionPixels = kTracePrecisionFine;
        if (text == u"moyen") m_precisionPixels = kTracePrecisionMedium;
        if (text == u"large") m_precisionPixels = kTracePrecisionLarge;
    });
    connect(m_cmdTraceAuto, &QPushButton::clicked, this, &CT_Tracage::startAutoTrace);
    connect(m_cmdAnnuler, &QPushButton::clicked, this, &CT_Tracage::cancelEditing);
    connect(m_cmdValider, &QPushButton::clicked, this, &CT_Tracage::validate);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter may then press
    // one. Switching this off keeps Enter in a coordinate box from starting a trace or closing the
    // window through one of these three.
    for (QPushButton* b : {m_cmdTraceAuto, m_cmdAnnuler, m_cmdValider})
        b->setAutoDefault(false);

    // These widgets, with the arrow buttons added above, are locked while a trace runs.
    // m_cmdTraceAuto is left out because it also depends on the zone having a picture;
    // setEditingEnabled handles it separately.
    m_editingWidgets << m_modifZone << m_text1 << m_text2 << plus << minus << m_cmdAnnuler << m_cmdValider
                     << m_precision;
    // The window sees every key before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// The panel belongs to no layout, so it takes no room in the window and startAutoTrace must give
// it its geometry each time. It stays hidden until then.
void CT_Tracage::buildProgressPanel() {
    // The panel covers the window while the tracer runs (see startAutoTrace).
    m_progressPanel = new QFrame(this);
    m_progressPanel->setProperty("overlay", true);
    m_progressPanel->setAutoFillBackground(true);
    auto* panel = new QVBoxLayout(m_progressPanel);
    panel->addWidget(boldLabel(QStringLiteral("Traçage automatique de la zone"), m_progressPanel));
    m_lblNomZone = boldLabel(QString(), m_progressPanel);
    panel->addWidget(m_lblNomZone);
    panel->addSpacing(TwipsToPixels(120));
    panel->addWidget(new QLabel(QStringLiteral("Degré de complexité :"), m_progressPanel));
    m_progressBar2 = new QProgressBar(m_progressPanel);
    panel->addWidget(m_progressBar2);
    panel->addSpacing(TwipsToPixels(120));
    panel->addWidget(new QLabel(QStringLiteral("Progression du tracé :"), m_progressPanel));
    m_progressBar1 = new QProgressBar(m_progressPanel);
    panel->addWidget(m_progressBar1);
    panel->addSpacing(TwipsToPixels(120));
    auto* precision = new QHBoxLayout;
    precision->addWidget(new QLabel(QStringLiteral("Précision du tracé :"), m_progressPanel));
    m_lblPrecision = boldLabel(QString(), m_progressPanel);
    precision->addWidget(m_lblPrecision, 1);
    panel->addLayout(precision);
    auto* explanation = new QLabel(QStringLiteral("Si le programme de traçage se bloque ou est trop long, "
                                                  "annulez le processus et essayez ensuite un réglage "
                                                  "différent."),
                                   m_progressPanel);
    explanation->setWordWrap(true);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    panel->addWidget(explanation);
    panel->addStretch();
    m_cancelTrace = new QPushButton(QStringLiteral("Annuler"), m_progressPanel);
    panel->addWidget(m_cancelTrace, 0, Qt::AlignLeft);
    m_cancelTrace->setAutoDefault(false);
    connect(m_cancelTrace, &QPushButton::clicked, this, &CT_Tracage::interruptTrace);
    m_progressPanel->hide();

    m_longTraceTimer = new QTimer(this);
    // In milliseconds: the author is asked after 30 seconds and, since the timer repeats, again
    // later if the answer was to go on.
    m_longTraceTimer->setInterval(30000);
    connect(m_longTraceTimer, &QTimer::timeout, this, &CT_Tracage::tickLongTrace);
    m_progressTimer = new QTimer(this);
    // Ten times a second the window reads the worker's counters. The worker itself touches no
    // widget, which Qt allows only on the GUI thread.
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &CT_Tracage::showTraceProgress);
}

// ---- Table and drawing

void CT_Tracage::fillPointList() {
    // Rows are numbered from 0, so a row's text equals its index in the table. Signals are blocked
    // because clear() could otherwise report a row change and move the table's selection in
    // mid-rebuild. The list ends up without a current row, so callers follow with selectRow.
    const QSignalBlocker block(m_modifZone);
    m_modifZone->clear();
    for (int i = 0; i < m_table.size(); ++i)
        m_modifZone->addItem(QString::number(i));
}

// The common way to change the selected point, used by the list, the keys and each rebuild of the
// list. The list is set from m_table.selected() and not from row, so it shows what the table
// really holds; the blocked signal keeps the list from calling back here.
void CT_Tracage::selectRow(int row) {
    m_table.select(row);
    {
        const QSignalBlocker block(m_modifZone);
        m_modifZone->setCurrentRow(m_table.selected());
    }
    showSelection();
}

// A negative selection means that there is no point: the boxes are emptied and the captions lose
// their number. Commands that move a point without changing the list, such as arrow, can call this
// directly.
void CT_Tracage::showSelection() {
    const bool any = m_table.selected() >= 0;
    m_text1->setText(any ? QString::number(m_table.selectedVertex().x()) : QString());
    m_text2->setText(any ? QString::number(m_table.selectedVertex().y()) : QString());
    captions();
    redraw();
}

// The title is looked up again on each call, and an index outside the project's zones leaves the
// label as it is.
void CT_Tracage::captions() {
    const QString row = m_table.selected() >= 0 ? QString::number(m_table.selected()) : QString();
    m_frame1->setTitle(QStringLiteral("Coordonnées du point ") + row);
    m_frame3->setTitle(QStringLiteral("Déplacer le point ") + row);
    if (m_editedZone >= 0 && m_editedZone < m_project.Zones.size())
        m_label4->setText(m_project.Zones[m_editedZone].Title);
}

void CT_Tracage::redraw() {
    // The canvas keeps a callback and not a copy of the points: each painting reads m_table and
    // m_preview as they are then. That is why finish, reject and the destructor must take it away
    // again.
    if (m_canvas) m_canvas->setOutlineOverlay([this](QPainter& painter) { paintOverlay(painter); });
    // The X box takes the focus back after a command, ready for typing. While a trace runs it is
    // disabled and is left alone.
    if (m_text1->isEnabled()) m_text1->setFocus();
}

// The proposed trace is painted after the outline under edit, so it lies on top. m_preview is
// filled only while onTraceDone awaits the author's verdict.
void CT_Tracage::paintOverlay(QPainter& painter) const {
    PaintOutlineEditing(painter, m_table.vertices(), m_table.selected(),
                        shell::ColorValueToQColor(shell::HtmlToColor(m_project.ZLHighlightColor)));
    if (!m_preview.empty()) PaintTracePreview(painter, m_preview);
}

// ---- Editing commands

void CT_Tracage::arrow(OutlineDirection direction) {
    // Buttons and arrow keys both come through here. The table knows the current mode and decides
    // whether the step moves the point, moves the outline or resizes it.
    if (traceRunning()) return;
    m_table.arrow(direction);
    showSelection();
}

void CT_Tracage::insertPoint() {
    // When the table refuses, nothing is refreshed. Otherwise the points after the new one have
    // shifted by one, so the whole list is renumbered before the selection is shown again;
    // deletePoint works the same way.
    if (traceRunning() || !m_table.insertAfterSelected()) return;
    fillPointList();
    selectRow(m_table.selected());
}

void CT_Tracage::deletePoint() {
    if (traceRunning() || !m_table.deleteSelected()) return;
    fillPointList();
    selectRow(m_table.selected());
}

// Shift and Control hold their mode while pressed, and handleKeyRelease returns to Point. An
// unused key press can climb from a control to its parents and pass the filter again, so setting
// the same mode twice has to be harmless.
void CT_Tracage::setMode(OutlineMoveMode mode) {
    m_table.setMode(mode);
    m_label7->setText(modeText(mode));
    if (mode == OutlineMoveMode::Point) captions();
}

// Returns true when the key is used up and must not reach the control. Thus arrows, Home, End and
// the page keys move among points even when a text box or the list has the focus. During a trace
// it does nothing and lets the key through.
bool CT_Tracage::handleKey(QKeyEvent* event) {
    if (traceRunning()) return false;
    const auto ask = [this](const QString& question) {
        return ShowMessage(question, shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                           frameForMessages()) == shell::AnswerYes;
    };
    switch (event->key()) {
    case Qt::Key_Up:
        arrow(OutlineDirection::Up);
        return true;
    case Qt::Key_Down:
        arrow(OutlineDirection::Down);
        return true;
    case Qt::Key_Left:
        arrow(OutlineDirection::Left);
        return true;
    case Qt::Key_Right:
        arrow(OutlineDirection::Right);
        return true;
    // At the first point, or with none selected, nothing moves, yet the key still counts as used
    // so that the list does not scroll by itself.
    case Qt::Key_PageUp:
        if (m_table.selected() > 0) selectRow(m_table.selected() - 1);
        return true;
    case Qt::Key_PageDown:
        if (m_table.selected() >= 0 && m_table.selected() + 1 < m_table.size())
            selectRow(m_table.selected() + 1);
        return true;
    case Qt::Key_Home:
        if (m_table.size() > 0) selectRow(0);
        return true;
    case Qt::Key_End:
        if (m_table.size() > 0) selectRow(m_table.size() - 1);
        return true;
    // From the keyboard, inserting and deleting ask first, since one keystroke is easily made by
    // mistake; the + and - buttons act at once.
    case Qt::Key_Insert:
        if (ask(QStringLiteral("Voulez-vous insérer un point après celui-ci ?"))) insertPoint();
        return true;
    case Qt::Key_Delete:
        // Never deletes a character in the coordinate boxes.
        if (ask(QStringLiteral("Voulez-vous supprimer ce point ?"))) deletePoint();
        return true;
    // Shift and Control change the mode but return false, because the controls still need them as
    // modifiers, for example to type a capital or copy text.
    case Qt::Key_Shift:
        setMode(OutlineMoveMode::Resize);
        return false;
    case Qt::Key_Control:
        setMode(OutlineMoveMode::WholeOutline);
        return false;
    default:
        return false;
    }
}

bool CT_Tracage::handleKeyRelease(QKeyEvent* event) {
    // A held key can send repeated release events on some platforms. Taking them as real would
    // drop the mode back to Point while the key is still down.
    if (event->isAutoRepeat()) return false;
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control) setMode(OutlineMoveMode::Point);
    return false;
}

// Sees the keys of the child controls first; those that reach the dialog itself arrive in
// keyPressEvent and keyReleaseEvent. Releases return false, so the control gets them as well.
bool CT_Tracage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) return handleKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease) return handleKeyRelease(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonPress && watched == this && m_text1->isEnabled())
        m_text1->setFocus();
    return QDialog::eventFilter(watched, event);
}

void CT_Tracage::keyPressEvent(QKeyEvent* event) {
    // Unused keys go on to QDialog, which is how Escape gets to reject.
    if (!handleKey(event)) QDialog::keyPressEvent(event);
}

void CT_Tracage::keyReleaseEvent(QKeyEvent* event) {
    handleKeyRelease(event);
    QDialog::keyReleaseEvent(event);
}

// On activation the zone title is read again and the overlay handed over anew. A click that no
// control has taken ends up here and puts the focus back in the X box.
bool CT_Tracage::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !traceRunning()) {
        captions();
        redraw();
    }
    if (event->type() == QEvent::MouseButtonPress && m_text1->isEnabled()) m_text1->setFocus();
    return QDialog::event(event);
}

// ---- Closing

void CT_Tracage::validate() {
    finish(false);
}

void CT_Tracage::cancelEditing() {
    finish(true);
}

// Both ways end in accept(), so the dialog's result code does not tell them apart;
// m_outlineModified does, and EditZoneOutline returns it.
void CT_Tracage::finish(bool restoreOpening) {
    if (traceRunning()) return;
    if (restoreOpening) {
        // "Annuler" leaves the stored outline and the canvas lists as the
        // opener loaded them (nothing here writes either before this).
        m_table.restoreOpening();
        m_outlineModified = false;
    } else {
        // The one place in this window where the edited points are stored in the zone. The result
        // says whether that changed the outline.
        m_outlineModified = StoreEditedOutline(m_project, m_editedZone, m_table.vertices());
    }
    if (m_canvas) m_canvas->setOutlineOverlay({});
    accept();
}

void CT_Tracage::reject() {
    // A running trace keeps the window: its result still has to land here.
    if (traceRunning()) return;
    // Leaving by Escape or the title bar stores nothing; the overlay still has to go, because its
    // callback refers to this window.
    if (m_canvas) m_canvas->setOutlineOverlay({});
    QDialog::reject();
}

// QDialog's own handler leads to reject, which refuses during a trace. Ignoring the event here
// makes the refusal explicit to the window system.
void CT_Tracage::closeEvent(QCloseEvent* event) {
    if (traceRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QRect CT_Tracage::frameForMessages() const {
    return frameGeometry();
}

// ---- Automatic tracer

void CT_Tracage::setEditingEnabled(bool enabled) {
    // as_const keeps the loop from detaching, and so copying, a shared Qt container.
    for (QWidget* w : std::as_const(m_editingWidgets))
        w->setEnabled(enabled);
    m_cmdTraceAuto->setEnabled(enabled && !ZonePicturePath(m_project, m_editedZone).isEmpty());
}

void CT_Tracage::startAutoTrace() {
    if (traceRunning()) return;
    // Missing and unreadable pictures are told apart, each with its own message. Both checks come
    // before any control is locked, so an early return leaves the window usable.
    const QString path = ZonePicturePath(m_project, m_editedZone);
    if (path.isEmpty()) {
        ShowMessage(QStringLiteral("L'image de la zone n'a pas été créée"), shell::ButtonsOk,
                    shell::IconCritical, shell::kProgramTitle, frameForMessages());
        return;
    }
    const QImage picture = ZonePictureToTrace(m_project, m_editedZone);
    if (picture.isNull()) {
        ShowMessage(QStringLiteral("Traçage impossible.\r\nImage illisible"), shell::ButtonsOk,
                    shell::IconCritical, kTraceCaption, frameForMessages());
        return;
    }
    const int r = m_precisionPixels;
    m_lblNomZone->setText(m_editedZone < m_project.Zones.size() ? m_project.Zones[m_editedZone].Title
                                                                : QString());
    m_lblPrecision->setText(m_precision->currentText());
    // A picture too small for one progress step still gets a bar.
    const double steps = std::nearbyint(double(picture.width()) * picture.height() / (r * 100.0));
    m_progressBar1->setRange(0, std::max(1, static_cast<int>(std::min(steps, 1e9))));
    m_progressBar1->setValue(0);
    m_progressBar2->setRange(0, 260);
    m_progressBar2->setValue(0);
    setEditingEnabled(false);
    m_cmdTraceAuto->setEnabled(false);
    m_progressPanel->setGeometry(
        rect().adjusted(TwipsToPixels(90), TwipsToPixels(90), -TwipsToPixels(90), -TwipsToPixels(90)));
    m_progressPanel->show();
    m_progressPanel->raise();

    // Each trace gets a fresh control block and an empty result before its thread starts, so a
    // cancel from an earlier run cannot stop this one.
    m_traceControl = std::make_unique<TraceControl>();
    m_traceResult = {};
    TraceControl* control = m_traceControl.get();
    // The worker has its own image handle and its own copy of r. The raw control pointer stays
    // valid because m_traceControl is reset only after the thread has been waited for; until then
    // m_traceResult belongs to the worker.
    m_traceThread = QThread::create([this, image = picture, r, control] {
        shell::LowerThreadPriority();
        m_traceResult = traceContour(image, r, *control);
    });
    // Connected before start, so a very short trace cannot finish unnoticed. As this window lives
    // on the GUI thread, the signal is queued and onTraceDone runs there, where it may touch
    // widgets.
    connect(m_traceThread, &QThread::finished, this, &CT_Tracage::onTraceDone);
    m_traceThread->start();
    m_longTraceTimer->start();
    m_progressTimer->start();
}

// This only requests the stop. The panel stays up until the worker ends and onTraceDone reports
// it; the timer is stopped so that the author is not asked about a trace already being cancelled.
void CT_Tracage::interruptTrace() {
    if (!m_traceControl) return;
    m_traceControl->cancel = true;
    m_longTraceTimer->stop();
}

void CT_Tracage::showTraceProgress() {
    if (!m_traceControl) return;
    // Counters may run past the estimated range. QProgressBar ignores values outside its range, so
    // without the cap the bar would freeze short of its end.
    m_progressBar1->setValue(std::min(m_traceControl->points.load(), m_progressBar1->maximum()));
    m_progressBar2->setValue(std::min(m_traceControl->angles.load(), m_progressBar2->maximum()));
}

void CT_Tracage::tickLongTrace() {
    // Events are still handled while the question is open, so the timer can fire again: the flag
    // keeps a second question from opening over the first.
    if (!m_traceThread || m_askingLongTrace) return;
    m_traceControl->ticks.fetch_add(1);
    m_askingLongTrace = true;
    const int answer =
        ShowMessage(QStringLiteral("L'opération semble particulièrement longue.\r\n"
                                   "Souhaitez-vous l'interrompre ?"),
                    shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle, frameForMessages());
    m_askingLongTrace = false;
    // The answer is applied before a waiting result is taken up. If the trace ended while the
    // question was open and the author says yes, cancel is set first and onTraceDone reports an
    // interruption.
    if (answer == shell::AnswerYes) interruptTrace();
    if (m_traceDonePending) {
        m_traceDonePending = false;
        onTraceDone();
    }
}

void CT_Tracage::onTraceDone() {
    // The long-run question is open: the result waits for its answer.
    if (m_askingLongTrace) {
        m_traceDonePending = true;
        return;
    }
    m_longTraceTimer->stop();
    m_progressTimer->stop();
    // finished is sent just before the thread is really over; wait closes that gap, so the result
    // can be moved out and the thread object handed to deleteLater.
    m_traceThread->wait();
    m_traceThread->deleteLater();
    TraceResult result = std::move(m_traceResult);
    // Asked to stop while the last search was ending: the answer holds.
    if (m_traceControl->cancel) result.end = TraceEnd::Interrupted;

    switch (result.end) {
    case TraceEnd::Interrupted:
        ShowMessage(QStringLiteral("Le processus a été interrompu."), shell::ButtonsOk,
                    shell::IconExclamation, kTraceCaption, frameForMessages());
        break;
    case TraceEnd::EmptyPicture:
        ShowMessage(QStringLiteral("Traçage impossible.\r\nImage vide"), shell::ButtonsOk,
                    shell::IconCritical, kTraceCaption, frameForMessages());
        break;
    // An incomplete trace takes the same path after an extra warning, so the author can still
    // accept the part that was found.
    case TraceEnd::Traced:
    case TraceEnd::TooLong: {
        m_progressBar1->setValue(m_progressBar1->maximum());
        // A copy, because result.points is needed again if the author accepts the trace.
        m_preview = result.points;
        redraw();
        // The question sends the author to the red trace: it has to show.
        if (m_canvas) m_canvas->bringIntoView(outlineArea(m_preview));
        if (result.end == TraceEnd::TooLong)
            ShowMessage(QStringLiteral("Tracé incomplet\u00A0: figure trop complexe.\r\n"
                                       "Seule la partie déjà tracée vous est proposée\u00A0; essayez ensuite "
                                       "un réglage différent."),
                        shell::ButtonsOk, shell::IconExclamation, kTraceCaption, frameForMessages());
        const QString question =
            QStringList{
                QStringLiteral("Vous pouvez observer le résultat de l'opération (tracé en rouge)"),
                QStringLiteral("dans la fenêtre principale du logiciel."),
                QStringLiteral("Souhaitez-vous valider ce tracé ?"),
                QString(),
                QStringLiteral("NB :"),
                QStringLiteral("Cliquez sur le bouton \"Valider\" pour enregistrer définitivement ce tracé."),
                QStringLiteral("Cliquez sur le bouton \"Annuler\" pour revenir au tracé initial."),
            }
                .join(QStringLiteral("\r\n"));
        const int answer =
            ShowMessage(question, shell::ButtonsYesNo, shell::IconQuestion,
                        shell::kProgramTitle + QStringLiteral(" - Traçage automatique"), frameForMessages());
        // Emptied whatever the answer, so that the redraw in selectRow below shows the outline
        // without the red trace. After a no, the table is still the one from before the trace.
        m_preview.clear();
        if (answer == shell::AnswerYes) {
            m_table.replace(tracedOutlineVertices(std::move(result.points)));
            fillPointList();
        }
        break;
    }
    }
    // The trace state is cleared before the controls are unlocked and the selection redrawn, and
    // for every ending alike. traceFinished comes last, so whoever receives it finds the window
    // ready for editing again.
    m_traceThread = nullptr;
    m_traceControl.reset();
    m_progressPanel->hide();
    setEditingEnabled(true);
    selectRow(m_table.selected());
    emit traceFinished();
}

// Returns false without opening a window when the zone index is out of range or the stored outline
// cannot be loaded; the second case is reported to the author.
bool EditZoneOutline(PresentationProject& project, int zone, OutlineCanvas* canvas, QWidget* parent) {
    if (zone < 0 || zone >= project.Zones.size()) return false;
    // Taken before loading, so that it can serve both the error message and the comparison after
    // closing.
    const QString before = project.Zones[zone].Outline;
    if (!LoadOutlineIntoTrace(project, zone)) {
        shell::ShowMessage(UnreadableOutlineMessage(before), shell::ButtonsOk, shell::IconExclamation,
                           shell::kProgramTitle, shell::CallerRect(parent));
        return false;
    }
    CT_Tracage editor(project, zone, canvas, parent);
    editor.exec();
    // The unsaved mark follows the stored text itself: a confirmed outline identical to the old
    // one leaves project.Saved as it was. The return value is the separate verdict kept by finish.
    if (project.Zones[zone].Outline != before) project.Saved = false;
    return editor.outlineModified();
}

} // namespace vellumo::presentation::zonetools
