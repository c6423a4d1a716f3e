/*
 * Builds the presentation window around a PresentationEditor and carries events between the two.
 * List, canvas and key events go to the controller or to ListCommands; the controller answers with
 * signals that refill the lists, set the status panels and resize the window. The window's limits
 * follow the work image, with one path that fits the window to the picture and another that
 * recomputes its limits on each resize. The work image is made on a worker thread while a local
 * event loop keeps the window painting. Closing asks the controller first and cleans up only once
 * it agrees.
 */
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/editor/ui/CT_Param.h"
#include "presentation/editor/ui/waitpanel.h"

#include "media/presence.h"
#include "media/ui/Pr_MediaConvert.h"
#include "media/ui/Pr_MediaFile.h"
#include "media/waitlist.h"
#include "presentation/editor/conditionblinker.h"
#include "presentation/editor/listcommands.h"
#include "presentation/editor/ui/objectlistwidget.h"
#include "presentation/editor/ui/presentationcanvas.h"
#include "presentation/editor/zonecreation.h"
#include "presentation/project/projectbackup.h"
#include "presentation/project/testconditions.h"
#include "presentation/project/workimage.h"
#include "presentation/texteditor/ui/CT_ImgComment.h"
#include "presentation/texteditor/ui/exporttexts.h"
#include "presentation/zonetools/ui/CT_Detourage.h"
#include "presentation/zonetools/ui/CT_Tracage_command.h"
#include "shell/appstate.h"
#include "shell/boxlayout.h"
#include "shell/offthread.h"
#include "shell/paths.h"
#include "shell/programinfo.h"
#include "shell/quitguard.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/CT_Preferences.h"
#include "shell/ui/Pr_Recuperation.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/balloontips.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/editorlayout.h"
#include "shell/ui/keyboardreturn.h"
#include "shell/ui/modulewindows.h"
#include "shell/ui/startupwidgets.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace vellumo::presentation {

namespace {

// Both sizes are converted at 15 twips per pixel (1440 per inch at 96 dpi) with the fraction
// dropped: 13100 / 15 = 873.3 gives 873, and 11190 / 15 gives 746.
constexpr QSize kOpeningSize(873, 746); // 13100 x 11190 twips
constexpr QSize kMinimumSize(533, 280); // 8000 x 4200 twips

} // namespace

CT_Main::CT_Main() : CT_Main(currentPresentation()) {}

// The order of the calls matters. The canvas takes a reference to the controller, so the
// controller exists before buildWidgets(); wireEditor() reads m_actions with at(), so the two zone
// order actions have to be there by then; the project is opened last, when the signals it raises
// have their receivers.
CT_Main::CT_Main(PresentationProject& project) {
    // A closed window is created anew, on a reset project, the next time.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CT_Main"));
    m_editor = new PresentationEditor(project, this);
    m_blinker = new ConditionBlinker(this);
    buildWidgets();
    buildCommands();
    wireEditor();
    installWindowCommands();

    shell::InstallBubbleHook(this);
    shell::SetBubbleMaxWidth(500);
    resize(kOpeningSize);
    move(shell::CentredOnScreen(frameGeometry().size()));
    // Registered only by a window on the shared project. The query captures nothing and asks for
    // the current project at each call, so it does not depend on this window still existing.
    if (&project == &currentPresentation())
        shell::SetPresentationImgFolderQuery([] {
            const PresentationProject& shown = currentPresentation();
            return shown.FileGate.heldWorkSubfolder(shown.strFolderName, QStringLiteral("img"), false);
        });
    // Filtering on the application lets eventFilter() see a key before the control that has the
    // focus handles it.
    qApp->installEventFilter(this);
    shell::TakeKeyboardBackAfterDialogs(this);

    // A fit asked for during this call finds the window not yet visible; mnuAdapt_Click() notes it
    // and showEvent() carries it out.
    m_editor->openWindow();
    media::LoadWaitList();
    updateStates();
}

// Takes the parts down in reverse dependency: zone creation and the list commands were both built
// on the controller, so they go before it. Left to Qt, the child objects would go after this body,
// in an order not chosen here.
CT_Main::~CT_Main() {
    qApp->removeEventFilter(this);
    // The controller goes with the window; the project stays.
    m_zoneCreation.reset();
    // The list widgets outlive this body, and their callbacks go through m_listCommands, deleted
    // just below. Emptying the callbacks first cuts that path for events that come while the
    // widgets are destroyed.
    for (QListWidget* list : {m_pointList, m_zoneList}) {
        auto* routed = static_cast<ObjectListWidget*>(list);
        routed->pressed = {};
        routed->released = {};
        routed->doubleClicked = {};
        routed->keyPressed = {};
        routed->focused = {};
    }
    delete m_listCommands;
    m_listCommands = nullptr;
    delete m_editor;
    m_editor = nullptr;
}

// Creates the widgets and their layout: the scrolled canvas takes the free width, the two lists
// share a fixed column on the right. Their signals are connected later, in wireEditor().
void CT_Main::buildWidgets() {
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);

    m_scroll = new QScrollArea(central);
    m_scroll->setObjectName(QStringLiteral("Fond"));
    // The canvas keeps its own size instead of being stretched to the viewport, so a picture
    // larger than the view brings up the scroll bars.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_canvas = new PresentationCanvas(*m_editor);
    m_scroll->setWidget(m_canvas);
    row->addWidget(m_scroll, 1);

    // The hint and the waiting panel are children of the viewport and belong to no layout: they
    // float over the canvas, and placeOverlays() has to centre them again whenever the viewport
    // changes size.
    m_hint = new QLabel(QStringLiteral("Pour créer votre page Web, cliquez sur le menu 'Projet'."),
                        m_scroll->viewport());
    m_hint->setObjectName(QStringLiteral("Label2"));
    m_hint->adjustSize();

    m_waitPanel = new WaitPanel({QString()}, false, m_scroll->viewport());
    m_waitPanel->setFixedWidth(260);

    auto* side = new QVBoxLayout;
    auto* points = new QGroupBox(QStringLiteral("Objets points"), central);
    points->setObjectName(QStringLiteral("Frame1"));
    auto* pointsLayout = new QVBoxLayout(points);
    m_pointList = new ObjectListWidget(points);
    m_pointList->setObjectName(QStringLiteral("List3"));
    m_pointList->setToolTip(QStringLiteral(
        "<c>Visualiser un point : clic + bouton gauche enfoncé.\r\nSélectionner un point pour modification : "
        "Double-clic ou [Entrée].\r\nEffacer un point : clic + [Suppr].\r\nModifier la position d'un point : "
        "Double-clic ou [Entrée] puis [Ctrl] + Touches de direction."));
    pointsLayout->addWidget(m_pointList);

    auto* zones = new QGroupBox(QStringLiteral("Objets zones"), central);
    zones->setObjectName(QStringLiteral("Frame2"));
    auto* zonesLayout = new QVBoxLayout(zones);
    auto* order = new QHBoxLayout;
    m_zoneUp = new QToolButton(zones);
    m_zoneDown = new QToolButton(zones);
    order->addStretch();
    order->addWidget(m_zoneUp);
    order->addWidget(m_zoneDown);
    zonesLayout->addLayout(order);
    m_zoneList = new ObjectListWidget(zones);
    m_zoneList->setObjectName(QStringLiteral("List6"));
    m_zoneList->setToolTip(QStringLiteral(
        "<c>Visualiser une zone : clic + bouton gauche enfoncé.\r\nSélectionner une zone pour modification : "
        "Double-clic ou [Entrée].\r\nEffacer une zone : clic + [Suppr]."));
    zonesLayout->addWidget(m_zoneList);
    side->addWidget(points, 1);
    side->addWidget(zones, 1);
    auto* sideWidget = new QWidget(central);
    sideWidget->setLayout(side);
    sideWidget->setFixedWidth(190);
    side->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sideWidget);
    setCentralWidget(central);

    // The twelve panels: "X", x, spacer, "Y", y, spacer, "Mode :", the mode,
    // spacer, picture 10, spacer, picture 37.
    const std::array<const char16_t*, 12> texts{
        u"X", u"", u"", u"Y", u"", u"", u"Mode :", u"Repérage de points", u"", u"", u"", u""};
    // Object names count from 1 while the array counts from 0: m_panels[7] is "StatusPanel8", the
    // mode text, which takes the spare width. Indexes 1 and 4 hold x and y; their minimum width
    // limits the shifting of the neighbours as the number of digits changes.
    for (int i = 0; i < 12; ++i) {
        auto* panel = new QLabel(QString::fromUtf16(texts[i]), statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        if (i == 1 || i == 4) panel->setMinimumWidth(40);
        statusBar()->addWidget(panel, i == 7 ? 1 : 0);
        m_panels[i] = panel;
    }
    m_panels[9]->setPixmap(shell::Util_Stock::instance().PicMenu(10).pixmap(16, 16));
    m_panels[11]->setPixmap(shell::Util_Stock::instance().PicMenu(37).pixmap(16, 16));
    statusBar()->installEventFilter(this);
    statusBar()->setSizeGripEnabled(false);
    buildMergePanel();
}

// Connects both directions: the controller receives the dialogs and actions it cannot provide
// itself, its signals drive the widgets, and the lists' events are routed back to it or to
// ListCommands.
void CT_Main::wireEditor() {
    PresentationEditor& e = *m_editor;
    e.setFrameQuery([this] { return frameGeometry(); });
    ProjectIoServices io;
    io.openDialog = &shell::ShowOpenDialog;
    io.saveDialog = &shell::ShowSaveDialog;
    e.setProjectIoServices(std::move(io));
    e.setConvertMediaAction([this] { media::ConvertWaitingMedia(this, 1); });
    e.setAttachMediaAction([this](int row) { attachZoneMedia(row); });
    e.setWorkImageRunner([this](const shell::ProjectFileGate& gate, const QString& source,
                                const QString& target) { return runWorkImage(gate, source, target); });

    connect(&e, &PresentationEditor::projectShown, this, &CT_Main::fillLists);
    connect(&e, &PresentationEditor::statesChanged, this, &CT_Main::updateStates);
    connect(&e, &PresentationEditor::captionChanged, this, &QWidget::setWindowTitle);
    connect(&e, &PresentationEditor::modeTextChanged, m_panels[7], &QLabel::setText);
    connect(&e, &PresentationEditor::pointerPixelChanged, this, [this](int x, int y) {
        m_panels[1]->setText(QString::number(x));
        m_panels[4]->setText(QString::number(y));
    });
    connect(m_canvas, &PresentationCanvas::pointerLeft, this, [this] {
        m_panels[1]->clear();
        m_panels[4]->clear();
    });
    connect(&e, &PresentationEditor::hintHidden, m_hint, &QWidget::hide);
    connect(&e, &PresentationEditor::layoutRequested, this, &CT_Main::CT_MainResize);
    connect(&e, &PresentationEditor::fitRequested, this, &CT_Main::mnuAdapt_Click);
    connect(&e, &PresentationEditor::bringIntoViewRequested, this,
            [this](const QRect& area) { shell::ScrollIntoView(m_scroll, area); });
    connect(&e, &PresentationEditor::pageConditionMissing, m_blinker, &ConditionBlinker::start);
    connect(&e, &PresentationEditor::canvasFocusRequested, m_canvas, [this] { m_canvas->setFocus(); });
    connect(&e, &PresentationEditor::pointListFocusRequested, m_pointList,
            [this] { m_pointList->setFocus(); });

    // While fillLists() rebuilds a list, clearing it reports row -1. Passing that on would
    // overwrite the row the controller remembers, and that row is what the refill restores.
    connect(m_pointList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling) m_editor->setCurrentPointRow(row);
    });
    connect(m_zoneList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling) m_editor->setCurrentZoneRow(row);
    });
    // Both lists share this routing. The kind of list is captured by value, so each callback keeps
    // its own after the loop has moved on.
    for (auto [widget, list] :
         {std::pair{m_pointList, ObjectList::Points}, std::pair{m_zoneList, ObjectList::Zones}}) {
        auto* routed = static_cast<ObjectListWidget*>(widget);
        routed->pressed = [this, list](Qt::MouseButton button, QPoint at) {
            // The pop-up opens only when ListCommands says this press calls for one.
            if (m_listCommands->mousePressed(list, button)) showListPopup(list, at);
        };
        routed->released = [this, list](Qt::MouseButton button) {
            m_listCommands->mouseReleased(list, button);
        };
        routed->doubleClicked = [this, list] { m_listCommands->doubleClicked(list); };
        routed->keyPressed = [this, list](int key) { m_listCommands->keyPressed(list, key); };
        routed->focused = [this, list] { m_listCommands->focused(list); };
    }
    // The arrow buttons take over the actions themselves, so icon, tooltip and enabled state
    // follow them with no further code.
    m_zoneUp->setDefaultAction(m_actions.at(EditorCommand::ZoneUp));
    m_zoneDown->setDefaultAction(m_actions.at(EditorCommand::ZoneDown));
}

// Gives the controller the handlers that need a window or a dialog. It also creates
// m_listCommands, which the callbacks set in wireEditor() already use; they read the member when
// an event arrives, so no list event may be handled between the two calls.
void CT_Main::installWindowCommands() {
    PresentationEditor& e = *m_editor;
    e.setCommandHandler(EditorCommand::Quit, [this] {
        // close() runs closeEvent() and returns false when the author refuses, which tells
        // ConfirmQuit() that the window stays. A closed window deletes itself, so the code after
        // this call uses none of its members.
        const bool ends = shell::ConfirmQuit(frameGeometry(), [this] {
            shell::appState().SkipParametersCancelQuestion = true;
            return close();
        });
        if (ends) shell::EndProgram();
    });
    e.setCommandHandler(EditorCommand::Preferences, [this] {
        PresentationProject& p = m_editor->project();
        // The dialog receives pointers to the project's own four colours, not copies. The canvas
        // is repainted afterwards however the dialog was left.
        shell::CT_Preferences dialog(
            {&p.PtNormalColor, &p.PtHighlightColor, &p.ZLNormalColor, &p.ZLHighlightColor}, this);
        dialog.exec();
        m_canvas->update();
    });
    e.setCommandHandler(EditorCommand::RestoreVersion, [this] {
        // Rows and positions read from the present project must not remain selected when another
        // version replaces it.
        m_editor->clearSelection();
        shell::OpenRestoreWindow(m_editor->restoreModule(), this);
    });
    auto introduction = [this] {
        setEnabled(false);
        shell::appState().ActiveModule = 1;
        shell::appState().InfosFromLauncher = 0;
        shell::ShowIntroductionBox(frameGeometry());
    };
    e.setCommandHandler(EditorCommand::Introduction, introduction);
    e.setCommandHandler(EditorCommand::Parameters, [this] { OpenPageParameters(*this); });
    zonetools::InstallOutlineCommand(e, this);
    e.setTextEditor([this](const QString& itemName, const QString& rtf) {
        return EditRichText(this, m_editor->project(), itemName, rtf);
    });
    m_zoneCreation = std::make_unique<ZoneCreation>(e);
    ZoneCreationSeams seams;
    // Zone creation reaches the picture and outline dialogs through these two callbacks. Of the
    // picture editor's result, it gets the cancellation and the file name.
    seams.editZonePicture = [this](int zone, bool cutOutFirst) {
        const zonetools::CutoutEditorResult result =
            zonetools::EditZonePicture(m_editor->project(), zone, this, m_editor->workImage(), cutOutFirst);
        ZonePictureOutcome outcome;
        outcome.creationCancelled = result.creationCancelled;
        outcome.pictureFile = result.pictureFile;
        return outcome;
    };
    seams.editOutline = [this](int zone) {
        // RunOutlineCommand() is given no row, so the zone to edit has to be made the current one
        // first.
        m_editor->setCurrentZoneRow(zone);
        zonetools::RunOutlineCommand(*m_editor, this);
    };
    m_zoneCreation->setSeams(std::move(seams));
    m_listCommands = new ListCommands(e, this);
    m_listCommands->setZonePictureEditor([this](int zone) {
        PresentationProject& p = m_editor->project();
        const zonetools::CutoutEditorResult result =
            zonetools::EditZonePicture(p, zone, this, m_editor->workImage(), false);
        // Without a save the zone keeps its picture, so its present name is returned. The index is
        // compared with the table again after the dialog; a zone that is gone gives an empty name.
        if (result.saved) return result.pictureFile;
        return zone < p.Zones.size() ? p.Zones[zone].Picture : QString();
    });
    connect(m_listCommands, &ListCommands::mergePanelChanged, this, &CT_Main::showMergePanel);
    e.setCommandHandler(EditorCommand::ExportRtf, [this] { mnuExportRTF_Click(this, m_editor->project()); });
    // The introduction box also serves when the help file is missing or the system cannot open it.
    // The lambda is captured by copy because the local one ends with this method.
    e.setCommandHandler(EditorCommand::Documentation, [introduction] {
        const QString help =
            QCoreApplication::applicationDirPath() + u'/' + shell::kProgramTitle + QStringLiteral(".chm");
        if (shell::FileExists(help) && QDesktopServices::openUrl(QUrl::fromLocalFile(help))) return;
        introduction();
    });
}

// Rebuilds both lists from the project's tables, then puts back the current rows the controller
// holds. The controller stays the reference: the widgets' own row changes are ignored until the
// refill is over.
void CT_Main::fillLists() {
    const PresentationProject& p = m_editor->project();
    m_filling = true;
    // Drawn at once: a box that follows (a restore's) comes over lists that
    // show their rows, never over empty ones that fill behind it.
    auto fill = [](QListWidget* list, const QStringList& rows, int current) {
        list->clear();
        list->addItems(rows);
        if (current >= 0 && current < rows.size()) list->setCurrentRow(current);
        if (list->isVisible()) list->viewport()->repaint();
    };
    QStringList points, zones;
    for (const PresentationPoint& point : p.Points)
        points << point.Name;
    for (const PresentationZone& zone : p.Zones)
        zones << zone.Title;
    fill(m_pointList, points, m_editor->currentPointRow());
    fill(m_zoneList, zones, m_editor->currentZoneRow());
    m_filling = false;
    // A row past the end was not restored above, so the controller drops it too. With current row
    // 4 and three points left, the list shows no current row and the controller gets -1.
    if (m_editor->currentPointRow() >= points.size()) m_editor->setCurrentPointRow(-1);
    if (m_editor->currentZoneRow() >= zones.size()) m_editor->setCurrentZoneRow(-1);
    // Without a picture there is nothing to scroll over, so the view goes back to the top left
    // corner.
    if (m_editor->workImage().isNull()) {
        m_scroll->horizontalScrollBar()->setValue(0);
        m_scroll->verticalScrollBar()->setValue(0);
    }
}

// Numbers run from 1 to 12, as in the panels' object names; anything else gives a null pointer,
// which the caller must expect.
QLabel* CT_Main::statusPanel(int number) const {
    return number >= 1 && number <= 12 ? m_panels[std::size_t(number - 1)] : nullptr;
}

bool CT_Main::TestConditions() {
    // The qualified name is needed: inside the class the plain name finds this member, which takes
    // no argument.
    return presentation::TestConditions(m_editor->project());
}

// ---- Layout

QSize CT_Main::pictureChrome() const {
    // What the window needs around the picture: everything but the scroll
    // area's inside.
    const int frame = 2 * m_scroll->frameWidth();
    // The scroll area's frame is added back because it lies outside the picture. For a window of
    // 873 x 746, a scroll area of 660 x 690 and a frame of 1, the result is 213 + 2 by 56 + 2, or
    // 215 x 58. Scroll bars are not counted. The layout must be up to date, which is why both
    // callers activate it first.
    return size() - m_scroll->size() + QSize(frame, frame);
}

QSize CT_Main::usableMinimum() const {
    // However small the picture, the lists, their buttons and every toolbar
    // command stay on screen.
    const int commands = shell::CommandsWidth(m_toolBar, menuBar());
    // expandedTo() takes the larger value in each direction, and the 0 leaves the height to the
    // other two. With a size hint of 400 x 310 and 600 pixels of commands, the minimum is 600 x
    // 310.
    return kMinimumSize.expandedTo(minimumSizeHint()).expandedTo(QSize(commands, 0));
}

// Sets the window's limits from the picture, so that it cannot be drawn larger than the picture
// needs. A small picture does not shrink it below the usable minimum: 300 x 200 plus a surround of
// 215 x 58 gives 515 x 258, raised to 533 x 280 if that is the minimum. It does nothing during a
// fit, whose resize would otherwise bring the limits back halfway.
void CT_Main::CT_MainResize() {
    if (m_fitting) return;
    if (layout()) layout()->activate();
    const QSize picture = m_editor->pictureSize();
    const QSize usable = usableMinimum();
    // A window the author maximised keeps the screen's size: the cap to the
    // picture comes back when it is restored.
    if (picture.isEmpty() || isMaximized() || isFullScreen()) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setMinimumSize(usable);
    } else {
        const QSize largest = (picture + pictureChrome()).expandedTo(usable);
        setMinimumSize(usable);
        setMaximumSize(largest);
    }
    placeOverlays();
}

void CT_Main::placeOverlays() {
    // A viewport 660 wide puts the 260 wide waiting panel at 200; one narrower than the panel
    // gives a negative offset and cuts both sides evenly. The panel's height comes from its size
    // hint, which suits its present text even before it has been resized.
    m_hint->move((m_scroll->viewport()->width() - m_hint->width()) / 2,
                 (m_scroll->viewport()->height() - m_hint->height()) / 2);
    m_waitPanel->move((m_scroll->viewport()->width() - m_waitPanel->width()) / 2,
                      (m_scroll->viewport()->height() - m_waitPanel->sizeHint().height()) / 2);
}

// Sizes the window to the picture, limits it to the screen and centres it. Hidden, it leaves the
// work to showEvent(); maximised or full screen, it refreshes only the limits and overlays.
void CT_Main::mnuAdapt_Click() {
    // What surrounds the picture is only known once the window is laid out
    // on screen: a project opened before the window shows is fitted then.
    if (!isVisible()) {
        m_fitPending = true;
        return;
    }
    m_fitPending = false;
    // A maximised window stays so; only its layout follows the picture.
    if (isMaximized() || isFullScreen()) {
        CT_MainResize();
        return;
    }
    m_fitting = true;
    if (layout()) layout()->activate();
    const QSize picture = m_editor->pictureSize();
    QSize target = picture.isEmpty() ? size() : (picture + pictureChrome()).expandedTo(usableMinimum());
    // The whole window, title bar and borders included, fits in the screen's
    // available area, so it can still be dragged and its status bar read.
    if (!windowHandle()) winId();
    const QMargins frame = shell::FrameMarginsOf(this);
    const QRect area = shell::AvailableScreenArea(frameGeometry());
    // The frame is taken off the available area because resize() sets the inside of the window. An
    // area of 1920 x 1040 with margins of 8, 31, 8 and 8 leaves 1904 x 1001.
    if (!area.isEmpty()) target = target.boundedTo(area.size().shrunkBy(frame));
    // The cap set for the previous picture would cut the new size short, so it is lifted first.
    // m_fitting stays set through resize(), then CT_MainResize() puts the cap for this picture in
    // place.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(target);
    m_fitting = false;
    CT_MainResize();
    // The size is read again rather than taken from target, since the minimum size may have
    // changed what resize() was asked for.
    const QSize outer = size().grownBy(frame);
    const QRect kept = shell::KeptInside(QRect(shell::CentredOnScreen(outer), outer), area);
    // Until the window manager has framed the window (a project opened from
    // the command line is fitted as the window first shows), a move places
    // its inside, so the frame's share is added.
    const bool framed = !windowHandle()->frameMargins().isNull();
    // With the kept corner at (100, 50) and margins of 8 on the left and 31 on top, a window not
    // yet framed is moved to (108, 81).
    move(framed ? kept.topLeft() : kept.topLeft() + QPoint(frame.left(), frame.top()));
}

void CT_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt already reports the window as visible inside showEvent(), so the delayed fit passes the
    // test that put it off.
    if (m_fitPending) mnuAdapt_Click();
}

void CT_Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Maximising and restoring also arrive as resizes, and this is where the cap to the picture is
    // lifted and put back.
    CT_MainResize();
}

// ---- Waiting panel and the work image

void CT_Main::showWaitPanel(const QString& text) {
    // Text and progress are reset before the panel shows, so nothing of the previous run appears.
    // Its size is settled before CT_MainResize(), which centres it.
    m_waitPanel->setLine(0, text);
    setWaitProgress(0);
    m_waitPanel->adjustSize();
    CT_MainResize();
    m_waitPanel->show();
    m_waitPanel->raise();
}

void CT_Main::setWaitProgress(int percent) {
    m_waitPanel->setProgress(percent);
}

void CT_Main::hideWaitPanel() {
    m_waitPanel->hide();
}

// Makes the work image on a worker thread, yet returns only when it is done, so the caller gets a
// plain yes or no. The worker writes into a local of this method, which must therefore not return
// before the thread has ended.
bool CT_Main::runWorkImage(const shell::ProjectFileGate& projectGate, const QString& source,
                           const QString& target) {
    showWaitPanel(QStringLiteral("Traitement en cours"));
    // The event loop below goes on delivering events; a disabled window keeps the author from
    // changing the project through it meanwhile.
    setEnabled(false);
    WorkImageResult result;
    // The window may be destroyed while the loop runs. After it, members are touched only if this
    // pointer is still set; the result is a local and can be returned either way.
    QPointer<CT_Main> self(this);
    // The worker judges with the gate as it is now: the window's thread
    // goes on meanwhile.
    QThread* worker = QThread::create([&result, gate = projectGate, source, target, self] {
        shell::LowerThreadPriority();
        result = MakeWorkImage(gate, source, target, [self](int percent) {
            // Progress is reported on the worker's thread, where widgets must not be touched. The
            // queued call runs on the application's thread and checks there that the window still
            // exists.
            QMetaObject::invokeMethod(
                qApp,
                [self, percent] {
                    if (self) self->setWaitProgress(percent);
                },
                Qt::QueuedConnection);
        });
    });
    // The window stays responsive (repaints, progress) while it is disabled.
    QEventLoop loop;
    // The loop belongs to the window's thread, so the worker's signal is queued: a worker that
    // finishes before exec() still ends the loop.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished() is emitted shortly before the thread really ends, and a QThread must not be
    // deleted while it runs.
    worker->wait();
    delete worker;
    if (self) {
        setEnabled(true);
        hideWaitPanel();
    }
    return result.ok;
}

// ---- Keys, status bar, closing

bool CT_Main::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the event go on to its receiver. Only a key press that the controller
    // consumed is stopped here; releases are reported and still passed on.
    const QEvent::Type type = event->type();
    // The canvas area gets its final size only once the window is shown:
    // the hint and the waiting panel stay centred on it.
    if (type == QEvent::Resize && m_scroll && watched == m_scroll->viewport()) {
        placeOverlays();
        return false;
    }
    if (watched == statusBar() && type == QEvent::MouseButtonPress) {
        m_editor->clearSelection();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    // The application filter also sees the keys of dialogs and other windows, and events sent to
    // objects that are not widgets. These tests leave the keys of this window while it is the
    // active one.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || !isActiveWindow()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A held Ctrl key repeats. Dropping the repeats leaves the controller one press and one
    // release to follow the key by.
    if (key->isAutoRepeat() && key->key() == Qt::Key_Control) return false;
    // Each event reaches the filter once per widget it travels through; only
    // the widget that has the focus acts on it.
    if (widget != QApplication::focusWidget() && widget != this) return false;
    if (type == QEvent::KeyPress) return m_editor->keyPressed(key->key(), key->modifiers());
    m_editor->keyReleased(key->key());
    return false;
}

// Nothing is taken down until closeRequested() agrees, so a refusal leaves the window working as
// before.
void CT_Main::closeEvent(QCloseEvent* event) {
    if (!m_editor->closeRequested()) {
        event->ignore();
        return;
    }
    shell::RemoveBubbleHook(this);
    shell::appState().SkipParametersCancelQuestion = true;
    const PresentationProject& project = m_editor->project();
    shell::CleanTempFiles(
        project.FileGate.heldWorkSubfolder(project.strFolderName, QStringLiteral("img"), false));
    event->accept();
    shell::ShowLauncher();
}

} // namespace vellumo::presentation

namespace vellumo::presentation {

// Lets the author choose the media of one zone and writes the outcome into the project. A row
// outside the table is ignored.
void CT_Main::attachZoneMedia(int row) {
    PresentationProject& p = m_editor->project();
    if (row < 0 || row >= p.Zones.size()) return;
    media::AttachRequest target;
    target.mode = 1;
    target.earlier = p.Zones[row].Media;
    target.workFolder = p.strFolderName;
    target.gate = &p.FileGate;
    // Lists the media the other zones name, leaving out this zone and those without any. With
    // "a.mp3", none and "b.mp4", row 2 gives "a.mp3" alone. A name used by two other zones appears
    // twice.
    for (int i = 0; i < p.Zones.size(); ++i)
        if (i != row && !p.Zones[i].Media.isEmpty()) target.stillUsed << p.Zones[i].Media;
    // The request holds a pointer to the project's gate, so the project has to outlive the picker.
    // A player factory or picker hook, when set, replaces the Qt player or the modal run.
    media::Pr_MediaFile picker(target, m_playerFactory ? m_playerFactory() : media::MakeQtPlayer(nullptr),
                               this);
    if (m_pickerHook)
        m_pickerHook(picker);
    else
        picker.exec();
    // The picker ran its own event loop: the zone table may have changed.
    if (row >= p.Zones.size()) return;
    // A removal is looked at before an attachment. When neither took place, the zone and the saved
    // flag stay as they were.
    if (picker.mediaRemoved()) {
        p.Zones[row].Media.clear();
        p.Saved = false;
    } else if (picker.result().attached) {
        p.Zones[row].Media = picker.result().name;
        // The folder comes from the path the author chose, the extension from the name of the
        // attached file.
        p.MediaPath = shell::GetParentFolder(picker.chosenPath());
        p.MediaFilter = shell::GetFileExtension(picker.result().name);
        p.Saved = false;
        m_editor->run(EditorCommand::Refresh);
    }
    // The request is held in the shared state, not in the picker's result, so it is looked at
    // after a removal, an attachment or a cancelled choice alike.
    if (!shell::appState().ConversionRequest.isEmpty()) media::ShowConverterWindow(this, 1);
}

} // namespace vellumo::presentation
