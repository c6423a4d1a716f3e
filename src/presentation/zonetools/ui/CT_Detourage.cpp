/*
 * Runs a modal editor in which the user cuts out the picture of one project zone, then writes the
 * resulting file name back to the project. EditZonePicture gathers the zone's data into a
 * CutoutOpening, runs the dialog and reads the outcome from its CutoutSession. The session holds
 * the editing state: menu entries, tool bar buttons and keys call into it, it emits stateChanged,
 * and refresh copies its state back into the widgets. The widgets therefore decide nothing
 * themselves. Construction order matters, because the actions capture the session, the tool bar
 * uses the actions, and the sizing and first refresh need all of them.
 */
#include "presentation/zonetools/ui/CT_Detourage.h"

#include "presentation/project/presentationproject.h"
#include "presentation/zonetools/ui/cutoutpanels.h"
#include "presentation/zonetools/ui/cutoutsurface.h"
#include "shell/appstate.h"
#include "shell/colors.h"
#include "shell/freedmemory.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/twips.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/balloontips.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/editorlayout.h"
#include "shell/ui/startupwidgets.h"
#include "shell/ui/toolbargradient.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellumo::presentation::zonetools {

using shell::TwipsToPixels;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QIcon Pic(int index) {
    return shell::Util_Stock::instance().PicMenu(index);
}

// Makes a flat square button, 360 twips (a quarter of an inch) a side. The parent owns it; the
// caller still has to put it in a layout.
QToolButton* IconButton(QWidget* parent, const QIcon& icon) {
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(TwipsToPixels(360), TwipsToPixels(360));
    return button;
}

// The empty icon is only a placeholder: setDefaultAction makes the button take the action's icon,
// tip, enabled and checked state, and follow them when the action changes.
QToolButton* ToolButton(QWidget* parent, QAction* action) {
    QToolButton* button = IconButton(parent, QIcon());
    button->setDefaultAction(action);
    return button;
}

QIcon Swatch(QRgb colour) {
    QPixmap pixmap(TwipsToPixels(300), TwipsToPixels(300));
    // QColor built from a QRgb ignores the alpha byte, so the swatch is opaque whatever the
    // colour's alpha.
    pixmap.fill(QColor(colour));
    QPainter p(&pixmap);
    p.setPen(Qt::darkGray);
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so the
    // rectangle is one pixel smaller than the pixmap; otherwise those two edges would fall outside
    // it.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

// The outline of a stored zone: its vertices without the closing repeat of
// the first one; nothing while it is not traced yet.
QPolygon ParseOutline(const QString& outline) {
    // The text is a flat list x,y,x,y. For example "10,10,50,10,50,40,10,10" gives four points;
    // the last equals the first and is dropped, which leaves a triangle of three.
    const QStringList parts = outline.split(u',', Qt::SkipEmptyParts);
    QPolygon polygon;
    // Testing i + 1 keeps the read of the y value in range; a last number without a partner is
    // ignored.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        bool okX = false, okY = false;
        const int x = parts[i].trimmed().toInt(&okX), y = parts[i + 1].trimmed().toInt(&okY);
        // One unreadable number discards the whole outline, so callers get either the complete
        // shape or an empty polygon, never a part of it.
        if (!okX || !okY) return {};
        polygon << QPoint(x, y);
    }
    // The size test keeps a single point, which would otherwise equal itself and be removed.
    if (polygon.size() > 1 && polygon.first() == polygon.last()) polygon.removeLast();
    return polygon;
}

} // namespace

// Builds the window from the session outwards. The child panels must be placed before
// sizeToPicture, which reads the magnifier's position, and every widget must exist before refresh,
// which writes to nearly all of them.
CT_Detourage::CT_Detourage(const CutoutOpening& opening, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CT_Detourage"));
    setWindowTitle(QStringLiteral("Détourage Image ") + opening.title + QStringLiteral(".png"));
    m_session = new CutoutSession(opening, this);

    // Comes before the menu bar and the tool bar because both only arrange the actions made here;
    // the tool bar also adds the tips.
    buildMenus();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    auto* fichier = menuBar->addMenu(QStringLiteral("&Fichier"));
    fichier->addActions({mnuLoad, mnuSave});
    fichier->addSeparator();
    fichier->addAction(mnuReinit);
    fichier->addSeparator();
    fichier->addAction(mnuSortir);
    auto* detourage = menuBar->addMenu(QStringLiteral("&Détourage"));
    detourage->addActions({mnuTransActive, mnuAuto});
    detourage->addSeparator();
    detourage->addActions({mnuConserve, mnuSuppr, mnuContigu, mnuTolerance});
    detourage->addSeparator();
    detourage->addActions({mnuOptGomme, mnuRubber});
    detourage->addSeparator();
    detourage->addActions({mnuGo, mnuStop});
    shell::GiveMenuPictures(menuBar->actions());
    // The menu bar shows "Annuler" as a word: an entry with a picture would
    // show the picture alone. It runs the tool bar's undo, whose picture stays.
    auto* barCancel = menuBar->addAction(mnuCancel->text());
    barCancel->setObjectName(QStringLiteral("mnuCancelBar"));
    // enabledChanged reports changes only, so the starting state has to be copied once by hand.
    barCancel->setEnabled(mnuCancel->isEnabled());
    connect(barCancel, &QAction::triggered, mnuCancel, &QAction::trigger);
    connect(mnuCancel, &QAction::enabledChanged, barCancel, &QAction::setEnabled);

    m_toolBar = buildToolbar();
    layout->addWidget(m_toolBar);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PictureTransparence"));
    // A picture smaller than the view stays in the top-left corner instead of being centred.
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setFrameShape(QFrame::NoFrame);
    Picture5 = new CutoutSurface(m_session, m_scroll);
    Picture5->setObjectName(QStringLiteral("Picture5"));
    m_scroll->setWidget(Picture5);
    layout->addWidget(m_scroll, 1);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    // Unnamed empty labels take the first, third and fifth places, so the number in each of these
    // names is its place in the status bar.
    m_panel2 = new QLabel(status);
    m_panel4 = new QLabel(status);
    m_panel6 = new QLabel(status);
    status->addWidget(new QLabel(status));
    status->addWidget(m_panel2);
    status->addWidget(new QLabel(status));
    status->addWidget(m_panel4);
    status->addWidget(new QLabel(status));
    status->addWidget(m_panel6, 1);
    layout->addWidget(status);

    // These three panels are not in the layout: they float over the picture and are positioned by
    // the move calls below.
    PictFondScale = new CutoutLoupePanel(m_session, Picture5, this);
    FondTolerance = new CutoutTolerancePanel(m_session, this);
    FondGomme = new CutoutEraserPanel(this);
    // The shared eraser size starts from the slider's initial value, so the two agree before the
    // user touches the panel.
    cutoutShared().EraserSize = FondGomme->slider()->value();
    // Panel positions count from the top of the window's inner area, under the menu bar.
    PictFondScale->move(PictFondScale->x(), PictFondScale->y() + menuBar->sizeHint().height());
    // The 420 twips are the tool bar's fixed height, set in buildToolbar. With the menu bar's
    // height added, the panel opens directly under the tool bar; change both places together.
    FondTolerance->move(TwipsToPixels(4125), menuBar->sizeHint().height() + TwipsToPixels(420));
    FondGomme->move(FondGomme->x(), menuBar->sizeHint().height() + TwipsToPixels(420));
    connect(FondGomme, &CutoutEraserPanel::eraserChanged, this, [this] {
        PictFondScale->view()->update();
        Picture5->update();
    });

    // Every change of the session's state comes back through refresh. The magnifier is repainted
    // separately, as it must also follow pointer moves and display changes, which do not need the
    // commands updated.
    connect(m_session, &CutoutSession::stateChanged, this, &CT_Detourage::refresh);
    connect(m_session, &CutoutSession::stateChanged, PictFondScale->view(), qOverload<>(&QWidget::update));
    connect(m_session, &CutoutSession::pointerMoved, PictFondScale->view(), qOverload<>(&QWidget::update));
    connect(m_session, &CutoutSession::displayChanged, PictFondScale->view(), qOverload<>(&QWidget::update));
    // The session itself asks to close here, so m_leaving is set first; closeEvent then skips
    // leave() and does not ask the session again.
    connect(m_session, &CutoutSession::closeRequested, this, [this] {
        m_leaving = true;
        close();
    });

    if (!shell::BubbleHookInstalled()) shell::InstallBubbleHook(this);
    shell::SetBubbleMaxWidth(500);
    // The filter reaches only the widgets that exist now. A child widget created later would not
    // pass its keys through eventFilter unless the filter were installed on it too.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    installEventFilter(this);
    sizeToPicture(parent);
    refresh();
    Picture5->setFocus();
    // An empty outline gives an empty rectangle, and showEvent then leaves the scroll position
    // alone.
    m_zoneArea = opening.outline.boundingRect();
}

// Scrolls to the zone at the first showing only. The constructor just stores the area, since the
// scroll area has no final size before the window is shown.
void CT_Detourage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The editor opens on the zone, not on the picture's top-left corner.
    if (!m_zoneShown && !m_zoneArea.isEmpty()) {
        // Without this flag, showing the window again would throw away the place the user had
        // scrolled to.
        m_zoneShown = true;
        shell::ScrollIntoView(m_scroll, m_zoneArea);
    }
}

CT_Detourage::~CT_Detourage() = default;

// Creates the actions shared by the menus and the tool bar, owned by the window. Their slots
// capture the session pointer by value, so m_session must be set before this runs and must not be
// replaced later.
void CT_Detourage::buildMenus() {
    const auto action = [this](const QString& name, const QString& caption, auto slot) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    CutoutSession* s = m_session;
    mnuLoad = action(QStringLiteral("mnuLoad"), QStringLiteral("Charger image"), [this] { loadPicture(); });
    mnuSave = action(QStringLiteral("mnuSave"), QStringLiteral("Enregistrer"), [s] { s->save(); });
    mnuReinit =
        action(QStringLiteral("mnuReinit"), QStringLiteral("Réinitialiser"), [s] { s->reinitialise(); });
    mnuSortir = action(QStringLiteral("mnuSortir"), QStringLiteral("Sortir"), [this] { close(); });
    // Qt flips a checkable action before it emits triggered, so isChecked() already gives the
    // state the user wants. The other checkable entries ignore their own mark and ask the session
    // to change; refresh then sets the mark from the session.
    mnuTransActive = action(QStringLiteral("mnuTransActive"), QStringLiteral("Activer la transparence"),
                            [this, s] { s->setTransparencyActive(mnuTransActive->isChecked()); });
    mnuTransActive->setCheckable(true);
    mnuAuto = action(QStringLiteral("mnuAuto"), QStringLiteral("Automatique"), [s] { s->polygonCutout(); });
    mnuAuto->setIcon(Pic(18));
    // Both entries run the same switch, so choosing the one already checked also changes the mode.
    // Their captions are empty here because refresh fills them in from actionCaption.
    mnuConserve = action(QStringLiteral("mnuConserve"), QString(), [s] { s->switchKeepErase(); });
    mnuSuppr = action(QStringLiteral("mnuSuppr"), QString(), [s] { s->switchKeepErase(); });
    mnuConserve->setCheckable(true);
    mnuSuppr->setCheckable(true);
    mnuContigu = action(QStringLiteral("mnuContigu"), QStringLiteral("Pixel contigus"),
                        [s] { s->setContiguous(!s->contiguousMode()); });
    mnuContigu->setCheckable(true);
    mnuTolerance = action(QStringLiteral("mnuTolerance"), QStringLiteral("Tolérance"),
                          [this] { FondTolerance->open(); });
    mnuOptGomme =
        action(QStringLiteral("mnuOptGomme"), QStringLiteral("Options gomme"), [this] { FondGomme->open(); });
    mnuRubber = action(QStringLiteral("mnuRubber"), QStringLiteral("Gomme"),
                       [s] { s->setEraserMode(!s->eraserMode()); });
    mnuRubber->setCheckable(true);
    mnuGo = action(QStringLiteral("mnuGo"), QStringLiteral("Lancer le détourage"), [s] { s->go(); });
    mnuGo->setIcon(Pic(20));
    mnuStop = action(QStringLiteral("mnuStop"), QStringLiteral("Arrêter le détourage"), [s] { s->stop(); });
    mnuStop->setIcon(Pic(7));
    mnuCancel = action(QStringLiteral("mnuCancel"), QStringLiteral("Annuler"), [s] { s->undo(); });
    mnuCancel->setIcon(Pic(31));
    // The shortcut works because the tool bar's undo button adds this action to the window. The
    // menu bar's "Annuler" has no shortcut of its own, which keeps the key from being ambiguous.
    mnuCancel->setShortcut(QKeySequence::Undo);
    mnuLoad->setIcon(Pic(0));
    mnuSave->setIcon(Pic(1));
    mnuReinit->setIcon(Pic(4));
    // The panel's visibility is not part of the session, so no stateChanged follows; refresh is
    // called directly to update the button's mark.
    cmdLoupe = action(QStringLiteral("cmdLoupe"), QStringLiteral("Loupe"), [this] {
        PictFondScale->setVisible(!PictFondScale->isVisible());
        PictFondScale->raise();
        Picture5->setFocus();
        refresh();
    });
    cmdLoupe->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
}

// Lays out the tool bar. Buttons made through add follow their action by themselves; those made
// with IconButton have no action behind them, so refresh has to set their state one by one.
QWidget* CT_Detourage::buildToolbar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Toolbar"));
    bar->setFixedHeight(TwipsToPixels(420));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setBrush(QPalette::Window, shell::ToolbarGradient(TwipsToPixels(420)));
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(TwipsToPixels(20), 0, 0, 0);
    row->setSpacing(2);

    lblcouleur = IconButton(bar, Swatch(m_session->chosenColour()));
    lblcouleur->setIconSize(QSize(TwipsToPixels(300), TwipsToPixels(300)));
    lblcouleur->setToolTip(
        QStringLiteral("<c>Cliquez ici pour choisir une couleur ou bien") + kCrLf +
        QStringLiteral("utilisez la pipette sur l'image pour sélectionner la couleur désirée."));
    connect(lblcouleur, &QToolButton::clicked, this, &CT_Detourage::chooseColour);
    row->addWidget(lblcouleur);
    const auto add = [&](QAction* action, const QString& tip) {
        // The balloon text lives on the action: a button takes its tip from
        // its action again whenever the action changes.
        if (!tip.isEmpty()) action->setToolTip(tip);
        QToolButton* b = ToolButton(bar, action);
        row->addWidget(b);
        return b;
    };
    add(mnuReinit, QStringLiteral("<c>Réinitialiser l'image de fond") + kCrLf +
                       QStringLiteral("pour effectuer un nouveau détourage"));
    add(mnuLoad, QStringLiteral("<c>Charger une image détourée"));
    add(mnuSave, QStringLiteral("<c>Enregistrer l'image"));
    row->addSpacing(6);
    add(mnuAuto, QStringLiteral("<c>Lancer le détourage automatique") + kCrLf +
                     QStringLiteral("suivant le tracé de la zone"));
    // This button has no tip or fixed picture of its own: refresh takes both from the session's
    // mode display.
    cmdModeDetourage = IconButton(bar, Pic(36));
    cmdModeDetourage->setObjectName(QStringLiteral("cmdModeDetourage"));
    connect(cmdModeDetourage, &QToolButton::clicked, m_session, &CutoutSession::switchKeepErase);
    row->addWidget(cmdModeDetourage);
    cmdConserve = IconButton(bar, Pic(10));
    cmdSupprime = IconButton(bar, Pic(36));
    // These two serve as indicators, not commands: they stay disabled, have no slot, and refresh
    // shows one and hides the other according to the mode.
    cmdConserve->setEnabled(false);
    cmdSupprime->setEnabled(false);
    row->addWidget(cmdConserve);
    row->addWidget(cmdSupprime);
    row->addWidget(new QLabel(QStringLiteral("Pixels contigus :"), bar));
    chkContigu = new QCheckBox(bar);
    // clicked is emitted for the user's clicks but not for setChecked, so refresh can set the box
    // without calling back into the session.
    connect(chkContigu, &QCheckBox::clicked, m_session, &CutoutSession::setContiguous);
    row->addWidget(chkContigu);
    row->addWidget(new QLabel(QStringLiteral("Tolérance :"), bar));
    lblPourcent = new QLabel(bar);
    row->addWidget(lblPourcent);
    DropDownTolerance = new QToolButton(bar);
    DropDownTolerance->setArrowType(Qt::DownArrow);
    DropDownTolerance->setAutoRaise(true);
    DropDownTolerance->setToolTip(QStringLiteral("<c>Options de tolérance de couleurs"));
    // The button goes through the action, and triggering a disabled action does nothing, so the
    // menu entry and the button obey the same condition.
    connect(DropDownTolerance, &QToolButton::clicked, mnuTolerance, &QAction::trigger);
    row->addWidget(DropDownTolerance);
    cmdGo = add(mnuGo, QStringLiteral("<c>Lancer le détourage avec les options sélectionnées"));
    // The entry stays enabled (idle, it resets the bar); the button only
    // while a tool runs.
    cmdStop = IconButton(bar, Pic(7));
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->setToolTip(QStringLiteral("<c>Arrêter le détourage en cours"));
    connect(cmdStop, &QToolButton::clicked, mnuStop, &QAction::trigger);
    row->addWidget(cmdStop);
    ProgressBar1 = new QProgressBar(bar);
    // The bar is full at 1000, so the session's progress() has to be given on that scale, not in
    // percent.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedWidth(TwipsToPixels(2205));
    row->addWidget(ProgressBar1);
    cmdGomme = add(mnuRubber, QStringLiteral("<c>Activer la gomme"));
    auto* dropGomme = new QToolButton(bar);
    dropGomme->setArrowType(Qt::DownArrow);
    dropGomme->setAutoRaise(true);
    dropGomme->setToolTip(QStringLiteral("<c>Options de la gomme : taille et forme"));
    connect(dropGomme, &QToolButton::clicked, mnuOptGomme, &QAction::trigger);
    row->addWidget(dropGomme);
    add(mnuCancel, QStringLiteral("<c>Annuler les dernières modifications"));
    add(cmdLoupe, QString());
    row->addStretch(1);
    return bar;
}

int CT_Detourage::commandsWidth() const {
    return shell::CommandsWidth(m_toolBar, layout()->menuBar());
}

// Chooses the minimum and the starting size, then places the window. With 15 twips to the pixel
// the fixed minimum is 682 x 200; wider commands or a lower-reaching magnifier raise it.
void CT_Detourage::sizeToPicture(QWidget* parent) {
    const QSize picture = m_session->pictureSize();
    // The window fits the picture, at least 10230 x 3000 twips, at most the screen.
    const int chrome = TwipsToPixels(420) + 60;
    // Never narrower than the tool bar's and the menu bar's commands, so none
    // is squeezed onto another or hidden behind the menu bar's arrow.
    // Nor so short that the magnifier, at its place over the picture, runs
    // under the status bar or off the window.
    const QStatusBar* status = findChild<QStatusBar*>();
    // QRect::bottom() is the last row inside the rectangle, so one is added to get a height: a
    // panel at y 50 and 200 high has bottom 249 and needs 250. The status bar is asked for its
    // size hint because the layout has not yet run.
    const int magnifier = PictFondScale->geometry().bottom() + 1 + (status ? status->sizeHint().height() : 0);
    const QSize least =
        QSize(TwipsToPixels(10230), TwipsToPixels(3000)).expandedTo(QSize(commandsWidth(), magnifier));
    const int w =
        std::max(least.width(), std::max(TwipsToPixels(9570), picture.width() + TwipsToPixels(400)));
    // The chrome allowance is added to the picture's height only, to leave room for the bars
    // around it.
    const int h = std::max(least.height(), picture.height() + chrome);
    setMinimumSize(least);
    resize(w, h);
    // The whole window, title bar and borders included, stays inside the
    // screen's available area: a large picture gets the scroll bars, not a
    // window whose bottom and scroll bar lie off the screen.
    const QRect owner = parent ? parent->frameGeometry() : shell::AvailableScreenArea(QRect());
    shell::CentreInsideScreen(this, owner);
}

// Copies the session's state into the widgets and changes no editing state. It may run at any time
// after construction and as often as needed; setChecked emits toggled but not triggered, so none
// of the menu slots fire.
void CT_Detourage::refresh() {
    CutoutSession& s = *m_session;
    const CutoutCommands c = s.commands();
    m_session->setFrame(frameGeometry());
    // The menu bar's "Annuler" follows through enabledChanged.
    mnuCancel->setEnabled(c.undo);
    mnuStop->setEnabled(c.stopEntry);
    cmdStop->setEnabled(c.stop);
    mnuGo->setEnabled(c.go);
    // Must come after mnuGo is set: the button copies its action's enabled state whenever the
    // action changes, which would overwrite goButton if the order were reversed.
    cmdGo->setEnabled(c.goButton);
    mnuAuto->setEnabled(c.polygon);
    chkContigu->setEnabled(c.contiguousBox);
    DropDownTolerance->setEnabled(c.tolerance);
    mnuTolerance->setEnabled(c.tolerance);
    FondTolerance->setEnabled(c.tolerance);
    lblcouleur->setEnabled(c.colour);
    for (QAction* a :
         {mnuLoad, mnuSave, mnuReinit, mnuConserve, mnuSuppr, mnuContigu, mnuRubber, mnuOptGomme})
        a->setEnabled(c.editing);
    cmdModeDetourage->setEnabled(c.editing);

    mnuTransActive->setChecked(s.transparencyActive());
    mnuConserve->setChecked(s.keepMode());
    mnuSuppr->setChecked(!s.keepMode());
    mnuConserve->setText(s.actionCaption(true));
    mnuSuppr->setText(s.actionCaption(false));
    mnuContigu->setChecked(s.contiguousMode());
    chkContigu->setChecked(s.contiguousMode());
    mnuRubber->setChecked(s.eraserMode());
    // A picture is given again only when it changes: each new one lays the
    // tool bar or the status bar out again.
    const auto picture = [](int& shown, int wanted, const auto& give) {
        // When the eraser goes on, the shown number is 32 and the wanted one 19: 19 is stored and
        // the icon given. At the next refresh both are 19 and nothing is touched.
        if (shown == wanted) return;
        shown = wanted;
        give(wanted);
    };
    picture(m_rubberPicture, s.eraserMode() ? 19 : 32, [this](int p) { mnuRubber->setIcon(Pic(p)); });

    const CutoutModeDisplay& d = s.modeDisplay();
    picture(m_modePicture, d.modeButtonPicture, [this](int p) { cmdModeDetourage->setIcon(Pic(p)); });
    cmdModeDetourage->setToolTip(d.modeButtonTip);
    cmdConserve->setVisible(d.keepIndicator);
    cmdSupprime->setVisible(!d.keepIndicator);
    chkContigu->setToolTip(d.contiguousTip);
    picture(m_panel2Picture, d.panel2Picture, [this](int p) { m_panel2->setPixmap(Pic(p).pixmap(16, 16)); });
    m_panel2->setToolTip(d.panel2Tip);
    picture(m_panel4Picture, d.panel4Picture, [this](int p) { m_panel4->setPixmap(Pic(p).pixmap(16, 16)); });
    m_panel4->setToolTip(d.panel4Tip);
    m_panel6->setText(s.hintText());

    lblPourcent->setText(QString::number(s.sliderPercent()) + u'%');
    if (FondTolerance->slider()->value() != s.sliderPercent()) {
        // The slider is being moved to match the session, not by the user. Blocking its signals
        // keeps its listeners from treating this as a new tolerance.
        const QSignalBlocker block(FondTolerance->slider());
        FondTolerance->slider()->setValue(s.sliderPercent());
    }
    // The flag forces the first swatch to be given, even if the chosen colour happens to equal the
    // value m_swatch already holds.
    if (!m_swatchShown || m_swatch != s.chosenColour()) {
        m_swatchShown = true;
        m_swatch = s.chosenColour();
        lblcouleur->setIcon(Swatch(m_swatch));
    }
    ProgressBar1->setValue(s.progress());
    cmdLoupe->setCheckable(true);
    // The mark follows the panel's real visibility rather than the click that toggled the action.
    cmdLoupe->setChecked(PictFondScale->isVisible());
    Picture5->refreshCursor();
}

void CT_Detourage::chooseColour() {
    const QRgb current = m_session->chosenColour();
    // The dialog takes a colour as one number with red in the lowest byte, the reverse of QRgb.
    // Orange (255, 128, 0) becomes 255 + 256 * 128 + 0 = 33023.
    const int value = qRed(current) + 256 * qGreen(current) + 65536 * qBlue(current);
    const std::optional<int> chosen = shell::ChooseColor(value, this);
    // A cancelled choice is reported too, as an empty value, so the session hears the end of every
    // colour dialog.
    if (!chosen) return m_session->colourChosen(std::nullopt);
    m_session->colourChosen(shell::ColorValueToQColor(*chosen).rgb());
}

void CT_Detourage::loadPicture() {
    const QString path =
        shell::ShowOpenDialog(shell::DocumentsFolder(), QStringLiteral("png"),
                              QStringLiteral("Fichiers png (*.png)|*.png|Fichiers gif (*.gif)|*.gif"),
                              QStringLiteral("Sélectionnez l'image à afficher pour cette zone"), QString());
    // The answer "0" stands for no file chosen; the current picture then stays as it is.
    if (path == QLatin1String("0")) return;
    m_session->loadPicture(path);
}

// Every way out ends here: the window's close button, the "Sortir" entry, Escape through reject,
// and the session's own request. Unless m_leaving is set, leave() decides, and a refusal keeps the
// window open.
void CT_Detourage::closeEvent(QCloseEvent* event) {
    // The window may have been moved or resized since the last refresh, so the session gets its
    // frame again before it is asked to leave.
    m_session->setFrame(frameGeometry());
    if (!m_leaving && !m_session->leave()) {
        event->ignore();
        return;
    }
    // Set before the base class runs, because QDialog::closeEvent calls reject(), which here calls
    // close() again; the session must not be asked a second time.
    m_leaving = true;
    event->accept();
    QDialog::closeEvent(event);
    done(m_session->saved() ? QDialog::Accepted : QDialog::Rejected);
}

// QDialog would hide the window at once on Escape. Going through close() instead gives leave() its
// chance to refuse.
void CT_Detourage::reject() {
    close();
}

// Installed on the window and its children, so it sees a key before the focused widget does.
// Returning true consumes the key: the arrows therefore never scroll the view or move a slider,
// even while a panel is open.
bool CT_Detourage::eventFilter(QObject* watched, QEvent* event) {
    // The window sees every key first: any key takes the focus to the
    // surface, the arrows move the keyboard's pointer and F6 clicks there.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape that closes a drop-down panel goes no further: it never
        // reaches the window, whose Escape asks to leave.
        if (key->key() == Qt::Key_Escape)
            for (QWidget* panel : {static_cast<QWidget*>(FondTolerance), static_cast<QWidget*>(FondGomme)})
                if (panel->isVisible()) {
                    // Only the first visible panel is closed, tolerance before eraser, so each
                    // press of Escape closes one.
                    panel->hide();
                    Picture5->setFocus();
                    return true;
                }
        if (watched != Picture5) Picture5->setFocus();
        switch (key->key()) {
        case Qt::Key_Up:
            m_session->moveVirtualCursor(0, -1);
            break;
        case Qt::Key_Down:
            m_session->moveVirtualCursor(0, 1);
            break;
        case Qt::Key_Left:
            m_session->moveVirtualCursor(-1, 0);
            break;
        case Qt::Key_Right:
            m_session->moveVirtualCursor(1, 0);
            break;
        case Qt::Key_F6:
            m_session->clickAtVirtualCursor();
            break;
        default:
            // Other keys carry on to the widget they were sent to, even though the focus has just
            // moved. If that widget ignores one, Qt offers it to the parent and it passes through
            // this filter again.
            return QDialog::eventFilter(watched, event);
        }
        // Reached only for the arrows and F6, the keys that use the keyboard's pointer.
        Picture5->showKeyboardPointer();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the editor on one zone and returns once it is closed. An index outside the project's zones
// gives back a default result without showing anything.
CutoutEditorResult EditZonePicture(PresentationProject& project, int zone, QWidget* parent,
                                   const QImage& reference, bool cutOutFirst) {
    CutoutEditorResult result;
    if (zone < 0 || zone >= project.Zones.size()) return result;
    PresentationZone& z = project.Zones[zone];
    CutoutOpening opening;
    opening.workFolder = project.strFolderName;
    opening.title = z.Title;
    opening.pictureFile = z.Picture;
    opening.reference = reference;
    // The session receives the address of the project's gate, not a copy, so the project has to
    // outlive the editor; the inner block below ensures the editor goes first.
    opening.gate = &project.FileGate;
    // Without a picture from the caller, the project's own image is read from its img folder. If
    // there is no file name or folder, or loading fails, the reference stays a null image and the
    // editor still opens.
    if (opening.reference.isNull()) {
        const QString file = shell::BareFileName(project.ImageFile);
        const QString path = QDir(project.strFolderName).filePath(QStringLiteral("img/") + file);
        if (!file.isEmpty() && !project.strFolderName.isEmpty())
            opening.reference = shell::LoadProjectPicture(project.FileGate, path, false).value_or(QImage());
    }
    opening.outline = ParseOutline(z.Outline);
    opening.cutOutFirst = cutOutFirst;
    {
        CT_Detourage editor(opening, parent);
        editor.exec();
        // The session belongs to the editor and is destroyed with it at the end of this block, so
        // everything needed later is copied into result here.
        CutoutSession& session = editor.session();
        result.saved = session.saved();
        result.creationCancelled = session.creationCancelled();
        result.pictureFile = session.pictureFile();
    }
    // The editor's pictures and undo levels are free now.
    shell::GiveBackFreedMemory();
    // Saving under the name the zone already has leaves the project's Saved flag alone. The zone
    // is looked up by index again instead of through z, which was taken before the editor ran its
    // event loop.
    if (result.saved && project.Zones[zone].Picture != result.pictureFile) {
        // A new name in the zone is a change of the project.
        project.Zones[zone].Picture = result.pictureFile;
        project.Saved = false;
    }
    return result;
}

} // namespace vellumo::presentation::zonetools
