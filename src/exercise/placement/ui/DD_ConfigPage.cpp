/*
 * Modal window in which the author places an exercise's movable objects on the page and adds fixed
 * pictures, media and texts. The window decides little itself: clicks, keys and menu commands are
 * handed to a PlacementSession, and refresh() then copies the session's state back into labels,
 * lists, buttons and canvas. An event filter on the page and its child widgets catches the
 * keyboard, and the mouse on the canvas, before the widgets do. The session must exist before the
 * widgets are built, and the commands before the first refresh(), which looks them up. Geometry is
 * computed by hand at each resize, not by a layout.
 */
#include "exercise/placement/ui/DD_ConfigPage.h"

#include "exercise/editor/exerciseview.h"
#include "exercise/editor/ui/DD_Main.h"
#include "exercise/placement/placementgeometry.h"
#include "exercise/placement/ui/DD_ObjFixeText.h"
#include "exercise/placement/ui/placementcanvas.h"
#include "exercise/project/exercisemedia.h"
#include "exercise/project/exerciseservices.h"
#include "exercise/project/exercisetree.h"
#include "media/ui/Pr_MediaConvert.h"
#include "media/ui/Pr_MediaFile.h"
#include "shell/appstate.h"
#include "shell/paths.h"
#include "shell/pictures.h"
#include "shell/programinfo.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/startupwidgets.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellumo::exercise::placement {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The tool bar band, from light grey at the top to darker grey below.
class GradientBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).drawImage(
            0, 0, shell::FillGradient(size(), QColor(250, 250, 250), QColor(180, 180, 180), false));
    }
};

// Look of one display toggle. onPicture is the picture for the "on" state and the next number is
// the "off" one: 41 when objects are shown, 42 when they are hidden.
struct ToggleLook {
    int onPicture;
    QString onTip, offTip; // what the next click does
};
// Indexed by the same 0 to 2 that is cast to Display and that numbers the toggle actions and
// buttons, so the three orders must stay in step.
const ToggleLook kToggles[3] = {
    {41, QStringLiteral("<c>Masquer les objets mobiles."), QStringLiteral("<c>Afficher les objets mobiles.")},
    {43, QStringLiteral("<c>Masquer les contours des objets mobiles."),
     QStringLiteral("<c>Afficher les contours des objets mobiles.")},
    {45, QStringLiteral("<c>Masquer les emplacements des objets mobiles."),
     QStringLiteral("<c>Afficher les emplacements des objets mobiles.")},
};

QImage TextObjectPicture(const QString& name) {
    QImage picture(68, 53, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::darkBlue);
    // With a one pixel pen drawRect reaches one pixel past the rectangle's width and height. Drawn
    // at 67 x 52, the right and bottom lines fall on column 67 and row 52, the last ones of the
    // picture.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.drawText(picture.rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, name);
    return picture;
}

// The picture each movable object shows on the canvas.
std::vector<QImage> ObjectPictures(const ExerciseProject& p) {
    // Each branch of the switch adds exactly one picture, so entry i belongs to movable object i.
    // The constructor relies on this when it derives the list of sizes for the session.
    std::vector<QImage> pictures;
    for (const MobileObject& object : p.MobileObjects) {
        const Thumbnail thumb = ComputeThumbnail(p, object);
        switch (thumb.kind) {
        case ThumbnailKind::Picture:
            pictures.push_back(thumb.picture);
            break;
        case ThumbnailKind::Audio:
            pictures.push_back(PlacementCanvas::AudioPlaceholder());
            break;
        case ThumbnailKind::Video:
            pictures.push_back(PlacementCanvas::VideoPlaceholder());
            break;
        default:
            pictures.push_back(TextObjectPicture(object.Name));
        }
    }
    return pictures;
}

// The reference picture of img opened by the project's gate, under the
// letter case it has there; *path gets its path ("" when there is none),
// *why why it was not opened.
shell::OpenedFile OpenReference(const ExerciseProject& p, QString* path, shell::Unopened* why) {
    *why = shell::Unopened::Missing;
    // Leaves *path as the caller set it. The constructor starts with an empty path, so a project
    // without a reference picture gets no withheld note, while one whose file was found but not
    // opened does.
    if (p.strFolderName.isEmpty() || p.ImageFile.isEmpty()) return nullptr;
    return p.FileGate.openAnyCase(p.strFolderName + QStringLiteral("/img/") + shell::BareFileName(p.ImageFile),
                                  path, why);
}

} // namespace

// The order matters: pictures give the sizes, the sizes go into the session, the widgets are built
// on the session, and the first refresh() needs them all.
DD_ConfigPage::DD_ConfigPage(ExerciseProject& project, QWidget* parent)
    : QDialog(parent), m_project(project) {
    setWindowTitle(shell::TitleWithMajor() + QStringLiteral(" - Sélection des emplacements des objets"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Shown only when the project may read it (never through a link);
    // otherwise the canvas says why, as the exercise window does.
    QString path;
    shell::Unopened why = shell::Unopened::Missing;
    if (const shell::OpenedFile reference = OpenReference(project, &path, &why))
        m_reference = shell::LoadImageGdiPlus(*reference, true).value_or(QImage());
    else if (!path.isEmpty())
        m_withheld = DD_Declarations::ReferenceWithheldNote(project, path, why);
    const std::vector<QImage> pictures = ObjectPictures(project);
    std::vector<QSize> sizes;
    for (const QImage& picture : pictures)
        sizes.push_back(shell::GetBitmapSize(picture));
    // Created before buildWidgets(), which passes the session to the canvas and fills the object
    // list from it.
    m_session = std::make_unique<PlacementSession>(
        project, CanvasSize(project.PageWidth, project.ValLargeur, project.ValHauteur), sizes);
    m_session->frame = [this] { return frameGeometry(); };
    // Brings the window up to date before the session puts a question to the user. refresh() only
    // queues a canvas paint with update(); repaint() draws it at once, so the picture behind the
    // question is current. The lambda uses m_canvas, so it may only run once buildWidgets() is
    // done.
    m_session->beforeQuestion = [this] {
        refresh();
        m_canvas->repaint();
    };
    buildWidgets();
    m_canvas->setObjectPictures(pictures);
    buildCommands();
    // findChildren() goes through the whole tree, so this also covers the lists' viewports and the
    // tool buttons. It must follow buildWidgets() and buildCommands(): a widget created later
    // would not be filtered unless it is added by hand.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);
    // Setting a box that changes state fires its toggled handler, which writes the same value back
    // to the session. The handler of m_checkPlacement also calls refresh(), so the actions and
    // toggle buttons must already exist here.
    m_checkVerif->setChecked(m_session->checkVerif());
    m_checkPlacement->setChecked(m_session->checkPlacement());
    const int chrome = m_menuBar->sizeHint().height();
    resize(FirstWindowSize(m_session->canvas(), chrome));
    // Swaps 42 pixels of the nominal minimum height for the menu bar's real height. With a menu
    // bar of 22 the minimum becomes kMinimumWindow.height() - 20.
    setMinimumSize(kMinimumWindow.width(), kMinimumWindow.height() + chrome - 42);
    m_vScroll->setPageStep(ScrollPageStep(m_session->canvas().height(), 10));
    m_hScroll->setPageStep(ScrollPageStep(m_session->canvas().width(), 10));
    refresh();
}

DD_ConfigPage::~DD_ConfigPage() {
    // The session goes before the children: no event may reach it then.
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
    removeEventFilter(this);
    // The canvas was built on *m_session, so it is deleted while the session still exists. Left to
    // Qt, child widgets are deleted in the base class destructor, after this class's members are
    // gone.
    delete m_canvas;
}

// Creates the widgets and connects their signals, but sets no positions for the top-level ones:
// layOut() does that at each resize.
void DD_ConfigPage::buildWidgets() {
    m_menuBar = new QMenuBar(this);
    m_toolbar = new GradientBand(this);
    // The index fixes each label's role for refresh(): 0 is the status, 1 the object's name, 2 to
    // 9 are captions alternating with their coordinates, 10 is the intruder note and 11 the
    // warning mark. The empty ones get their text from the session.
    const QString labelTexts[12] = {QString(),
                                    QString(),
                                    QStringLiteral("Haut gauche  : X ="),
                                    QString(),
                                    QStringLiteral("Y= "),
                                    QString(),
                                    QStringLiteral("Bas droite :  X ="),
                                    QString(),
                                    QStringLiteral("Y= "),
                                    QString(),
                                    IntruderNote(),
                                    QStringLiteral("!")};
    m_labelBand = new QWidget(this);
    auto* band = new QHBoxLayout(m_labelBand);
    band->setContentsMargins(8, 0, 8, 0);
    for (int i = 0; i < 12; ++i) {
        m_labels[i] = new QLabel(labelTexts[i], m_labelBand);
        if (i == 0 || i == 2 || i == 4 || i == 6 || i == 8) {
            QPalette blue = m_labels[i]->palette();
            blue.setColor(QPalette::WindowText, QColor(0, 0, 192));
            m_labels[i]->setPalette(blue);
        }
    }
    // Display order differs from index order: the warning mark, 11, stands right after the name,
    // ahead of the coordinates.
    for (int i : {0, 1, 11, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        band->addWidget(m_labels[i]);
    band->addStretch();
    m_labels[11]->setFixedSize(15, 15);
    QFont bold = m_labels[1]->font();
    bold.setBold(true);
    m_labels[1]->setFont(bold);
    m_labels[10]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labels[11]->setFont(bold);
    m_labels[11]->setAlignment(Qt::AlignCenter);
    // A plain QLabel leaves its background to the parent, so without this the red set in the
    // palette below would not show.
    m_labels[11]->setAutoFillBackground(true);
    QPalette warning = m_labels[11]->palette();
    warning.setColor(QPalette::Window, QColor(255, 0, 0));
    warning.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    m_labels[11]->setPalette(warning);
    m_labels[11]->setToolTip(QStringLiteral("<c>Les dimensions du cadre") + kCrLf +
                             QStringLiteral(" de référence pour cet objet ") + kCrLf +
                             QStringLiteral("semblent trop réduites."));

    m_viewport = new QWidget(this);
    // The canvas scrolls inside it, larger than it.
    m_viewport->setProperty("viewport", true);
    // As a child of m_viewport the canvas is clipped to it, and scrollCanvas() scrolls by moving
    // the whole widget.
    m_canvas = new PlacementCanvas(*m_session, m_reference, m_viewport, m_withheld);
    // Without tracking, move events come only while a mouse button is held, so moveCanvas() is
    // called for drags and not for plain hovering.
    m_canvas->setMouseTracking(false);
    m_hScroll = new QScrollBar(Qt::Horizontal, this);
    m_vScroll = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {m_hScroll, m_vScroll}) {
        // The values are not pixels. CanvasOffset() turns 0 to 100 into a position for the current
        // sizes, so the range stays the same when the window is resized.
        bar->setRange(0, 100);
        bar->setTracking(false); // the canvas moves when the thumb is released
        connect(bar, &QScrollBar::valueChanged, this, &DD_ConfigPage::scrollCanvas);
    }

    m_side = new QWidget(this);
    auto* side = new QVBoxLayout(m_side);
    side->setContentsMargins(2, 0, 2, 0);
    auto* mobile = new QGroupBox(QStringLiteral("Objets mobiles"), m_side);
    auto* mobileLayout = new QVBoxLayout(mobile);
    // Narrow margins: the side panel's width holds the check boxes' texts.
    mobileLayout->setContentsMargins(3, mobileLayout->contentsMargins().top(), 3,
                                     mobileLayout->contentsMargins().bottom());
    m_objectList = new QListWidget(mobile);
    // Filled once and not rebuilt by refresh(). A row number is used directly as the object's
    // index, both in pressObjectList() and when selectedObject() is shown, so the list must not be
    // sorted.
    m_objectList->addItems(m_session->objectNames());
    m_checkVerif = new QCheckBox(QStringLiteral("Afficher le bouton de vérification"), mobile);
    m_checkPlacement = new QCheckBox(QStringLiteral("Contours des emplacements"), mobile);
    for (QCheckBox* box : {m_checkVerif, m_checkPlacement}) {
        // Right to left only to put the box on the right of its text.
        box->setLayoutDirection(Qt::RightToLeft);
        QFont small = box->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        box->setFont(small);
    }
    mobileLayout->addWidget(m_objectList);
    mobileLayout->addWidget(m_checkVerif);
    mobileLayout->addWidget(m_checkPlacement);
    auto* fixed = new QGroupBox(QStringLiteral("Objets fixes"), m_side);
    auto* fixedLayout = new QVBoxLayout(fixed);
    m_fixedList = new QListWidget(fixed);
    m_fixedList->setObjectName(QStringLiteral("ListObjetsFixes"));
    fixedLayout->addWidget(m_fixedList);
    auto* pads = new QHBoxLayout;
    auto* resize = new QGroupBox(m_side);
    auto* move = new QGroupBox(m_side);
    resize->setToolTip(QStringLiteral("<c>Ctrl + Maj + Flèches de direction") + kCrLf +
                       QStringLiteral("pour redimensionner l'élément."));
    move->setToolTip(QStringLiteral("<c>Ctrl + Flèches de direction") + kCrLf +
                     QStringLiteral("pour déplacer l'élément."));
    auto* resizeGrid = new QGridLayout(resize);
    auto* moveGrid = new QGridLayout(move);
    // The captions tell, enabled or not, whether the pad acts on the selection.
    m_resizeCaption = new QLabel(QStringLiteral("Dimensionner"), resize);
    m_moveCaption = new QLabel(QStringLiteral("Déplacer"), move);
    resizeGrid->addWidget(m_resizeCaption, 0, 0, 1, 3);
    moveGrid->addWidget(m_moveCaption, 0, 0, 1, 3);
    // The position in these arrays is the code handed to the session, and the two pads use
    // different orders: for padMove() 0 to 3 mean down, left, right, up; for padResize() they mean
    // narrower, wider, lower, higher. Reordering an array changes what the buttons do.
    const Qt::ArrowType moveArrows[4] = {Qt::DownArrow, Qt::LeftArrow, Qt::RightArrow, Qt::UpArrow};
    // Each point holds a grid row in x and a column in y, not screen coordinates: {3, 1} puts the
    // down arrow in row 3, column 1. Row 0 belongs to the caption.
    const QPoint moveCells[4] = {{3, 1}, {2, 0}, {2, 2}, {1, 1}};
    const Qt::ArrowType resizeArrows[4] = {Qt::LeftArrow, Qt::RightArrow, Qt::DownArrow, Qt::UpArrow};
    const QPoint resizeCells[4] = {{2, 0}, {2, 1}, {3, 2}, {1, 2}};
    const QString resizeTips[4] = {QStringLiteral("Rétrécir"), QStringLiteral("élargir"),
                                   QStringLiteral("Diminuer la hauteur"),
                                   QStringLiteral("Augmenter la hauteur")};
    for (int i = 0; i < 4; ++i) {
        m_movePad[i] = new QToolButton(move);
        m_movePad[i]->setArrowType(moveArrows[i]);
        moveGrid->addWidget(m_movePad[i], moveCells[i].x(), moveCells[i].y());
        // The button is not disabled when the pad does not apply; the click still goes to the
        // session and only the caption is greyed by refresh().
        connect(m_movePad[i], &QToolButton::clicked, this, [this, i] {
            m_session->padMove(i);
            refresh();
        });
        m_resizePad[i] = new QToolButton(resize);
        m_resizePad[i]->setArrowType(resizeArrows[i]);
        m_resizePad[i]->setToolTip(resizeTips[i]);
        resizeGrid->addWidget(m_resizePad[i], resizeCells[i].x(), resizeCells[i].y());
        connect(m_resizePad[i], &QToolButton::clicked, this, [this, i] {
            m_session->padResize(i);
            refresh();
        });
    }
    pads->addWidget(resize);
    pads->addWidget(move);
    side->addWidget(mobile, 3);
    side->addWidget(fixed, 2);
    side->addLayout(pads);

    // itemPressed comes from the user's press alone, so refresh() can set the current row without
    // calling back into the session. Clearing the other list keeps a single selection visible
    // across the two.
    connect(m_objectList, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        m_fixedList->clearSelection();
        m_session->pressObjectList(m_objectList->row(item));
        refresh();
    });
    connect(m_fixedList, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        m_objectList->clearSelection();
        m_session->pressFixedList(m_fixedList->row(item));
        refresh();
    });
    connect(m_fixedList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { editText(m_fixedList->row(item)); });
    connect(m_checkVerif, &QCheckBox::toggled, this, [this](bool on) { m_session->setCheckVerif(on); });
    connect(m_checkPlacement, &QCheckBox::toggled, this, [this](bool on) {
        m_session->setCheckPlacement(on);
        refresh();
    });
}

void DD_ConfigPage::buildCommands() {
    // Builds one command and records it in m_actions, where action() finds it by object name. An
    // empty key means no shortcut and a negative picture no icon.
    const auto make = [this](const QString& name, const QString& text, const QKeySequence& key, int picture,
                             auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        if (picture >= 0) a->setIcon(shell::Util_Stock::instance().PicMenu(picture));
        connect(a, &QAction::triggered, this, slot);
        m_actions << a;
        return a;
    };
    QAction* image = make(QStringLiteral("mnuImage"), QStringLiteral("Ajouter un objet image"),
                          QKeySequence(Qt::CTRL | Qt::Key_F7), 22, [this] { addPicture(); });
    QAction* mediaAction = make(QStringLiteral("mnuMedia"), QStringLiteral("Ajouter un objet média"),
                                QKeySequence(Qt::CTRL | Qt::Key_F8), 34, [this] { addMedia(); });
    QAction* text = make(QStringLiteral("mnuTexte"), QStringLiteral("Ajouter un objet texte"),
                         QKeySequence(Qt::CTRL | Qt::Key_F9), 35, [this] { addText(); });
    QAction* adapt = make(QStringLiteral("mnuAdapt"), QStringLiteral("Adapter à l'image"),
                          QKeySequence(Qt::Key_F11), 39, [this] { fitToPicture(); });
    const QString toggleNames[3] = {QStringLiteral("mnuAfficheObjets"), QStringLiteral("mnuContourObjets"),
                                    QStringLiteral("mnuContourPlaces")};
    const QString toggleTexts[3] = {QStringLiteral("Afficher les objets"),
                                    QStringLiteral("Afficher les contours des objets"),
                                    QStringLiteral("Afficher les contours des emplacements")};
    const Qt::Key toggleKeys[3] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4};
    QAction* toggles[3];
    for (int i = 0; i < 3; ++i) {
        // The session owns the on/off state. Qt flips the action's check mark on the click, then
        // refresh() sets it again from display(), so the two cannot drift apart.
        toggles[i] = make(toggleNames[i], toggleTexts[i], QKeySequence(toggleKeys[i]), -1, [this, i] {
            m_session->toggleDisplay(static_cast<Display>(i));
            refresh();
        });
        toggles[i]->setCheckable(true);
    }
    QAction* valid =
        make(QStringLiteral("mnuValider"), QStringLiteral("Valider"), {}, -1, [this] { validate(); });
    QAction* help = make(QStringLiteral("mnuAide"), QStringLiteral("Aide"), {}, -1, [this] {
        m_objectList->clearSelection();
        m_fixedList->clearSelection();
        m_session->showHelp();
        refresh();
    });

    QMenu* projet = m_menuBar->addMenu(QStringLiteral("&Projet"));
    projet->addActions({image, mediaAction, text});
    QMenu* view = m_menuBar->addMenu(QStringLiteral("&Affichage"));
    view->addAction(adapt);
    view->addActions({toggles[0], toggles[1], toggles[2]});
    m_menuBar->addAction(valid);
    m_menuBar->addAction(help);

    // Tool bar: validate, the three adds, the three displays.
    const auto button = [this](QAction* a, int x, const QString& tip) {
        auto* b = new QToolButton(m_toolbar);
        // Copies text, icon and tool tip from the action, so the button's own tip has to be set
        // after this.
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        b->setGeometry(x, 0, 24, 24);
        b->setIconSize(QSize(18, 18));
        b->setToolTip(tip);
        return b;
    };
    auto* validButton = button(valid, 0, QStringLiteral("<c>Valider les modifications."));
    validButton->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    button(image, 44,
           QStringLiteral("<c>Ajouter une image") + kCrLf + QStringLiteral("sur le fond de page."));
    button(mediaAction, 68,
           QStringLiteral("<c>Ajouter un fichier audio ou vidéo") + kCrLf +
               QStringLiteral("sur le fond de page."));
    button(text, 92,
           QStringLiteral("<c>Ajouter un cadre de texte") + kCrLf + QStringLiteral("sur le fond de page."));
    // Placed at x = 136, 160 and 184. Tip and picture depend on the state, so they are left to
    // refresh().
    for (int i = 0; i < 3; ++i)
        m_toggleButtons[i] = button(toggles[i], 136 + 24 * i, QString());
}

// Returns null for an unknown name. refresh() uses the result unchecked, so the names listed there
// must match those given in buildCommands().
QAction* DD_ConfigPage::action(const QString& name) const {
    for (QAction* a : m_actions)
        if (a->objectName() == name) return a;
    return nullptr;
}

void DD_ConfigPage::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layOut();
}

void DD_ConfigPage::layOut() {
    const int chrome = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, width(), chrome);
    m_toolbar->setGeometry(0, chrome, width(), 27);
    m_labelBand->setGeometry(0, chrome + 27, width(), kViewportTop - 27);
    // LayOutWindow() gets the menu bar's height but its rectangles count from below the bar, hence
    // the shift by chrome for the viewport and both scroll bars.
    const PlacementLayout l = LayOutWindow(size(), m_session->canvas(), chrome);
    m_viewport->setGeometry(l.viewport.translated(0, chrome));
    m_vScroll->setGeometry(l.vScrollBar.translated(0, chrome));
    m_hScroll->setGeometry(l.hScrollBar.translated(0, chrome));
    m_vScroll->setVisible(l.vScroll);
    m_hScroll->setVisible(l.hScroll);
    // Takes the space right of the vertical bar. With the bar ending at x = 600 in a window 800
    // wide, the panel starts at 602 and is 196 wide, which leaves 2 pixels free on the right; 4
    // stay free at the bottom.
    m_side->setGeometry(QRect(l.vScrollBar.right() + 2, chrome + kViewportTop,
                              width() - l.vScrollBar.right() - 4, height() - chrome - kViewportTop - 4));
    // The canvas offset depends on the viewport's size, which has just been set.
    scrollCanvas();
}

void DD_ConfigPage::scrollCanvas() {
    const QSize canvas = m_session->canvas();
    const QSize view = m_viewport->size() - QSize(kCanvasMargin, kCanvasMargin);
    // A canvas that fits is held at 0 whatever the bar's value: 400 pixels in a view of 500 stay
    // at the left edge even if the bar, now hidden, was left at 80.
    const int x =
        canvas.width() > view.width() ? CanvasOffset(canvas.width(), view.width(), m_hScroll->value()) : 0;
    const int y = canvas.height() > view.height()
                      ? CanvasOffset(canvas.height(), view.height(), m_vScroll->value())
                      : 0;
    m_canvas->move(x, y);
}

// Called after practically any action on the session, even during a drag, so it must stay cheap
// and must not feed changes back into the session.
void DD_ConfigPage::refresh() {
    const PlaceLabels& l = m_session->labels();
    m_labels[0]->setText(l.status);
    m_labels[1]->setText(l.name);
    m_labels[1]->setVisible(l.nameShown);
    m_labels[3]->setText(l.left);
    m_labels[5]->setText(l.top);
    m_labels[7]->setText(l.right);
    m_labels[9]->setText(l.bottom);
    for (int i = 2; i <= 9; ++i)
        m_labels[i]->setVisible(l.valuesShown);
    m_labels[10]->setVisible(l.intruderShown);
    m_labels[11]->setVisible(l.warningShown);

    // The fixed list follows the session's rows.
    // A text's line breaks would make one item read as two rows.
    QStringList rows = m_session->fixedRows();
    for (QString& row : rows)
        row = OnOneLine(row);
    // The list is rebuilt only when a row differs, since clearing it on each mouse move would lose
    // its scroll position and current row. A different count stops the loop before it starts, so
    // item(i) is not asked for a row that does not exist.
    bool same = m_fixedList->count() == rows.size();
    for (int i = 0; same && i < rows.size(); ++i)
        same = m_fixedList->item(i)->text() == rows[i];
    if (!same) {
        const QSignalBlocker blocker(m_fixedList);
        m_fixedList->clear();
        m_fixedList->addItems(rows);
    }
    // A negative index means nothing is selected. This comes after the rebuild, which leaves the
    // list without a current row.
    const int fixed = m_session->selectedFixed();
    if (fixed >= 0 && m_fixedList->currentRow() != fixed) m_fixedList->setCurrentRow(fixed);
    if (fixed < 0) m_fixedList->clearSelection();
    const int object = m_session->selectedObject();
    if (object >= 0 && m_objectList->currentRow() != object) m_objectList->setCurrentRow(object);
    if (object < 0) m_objectList->clearSelection();

    m_resizeCaption->setEnabled(m_session->resizePadEnabled());
    m_moveCaption->setEnabled(m_session->movePadEnabled());
    for (const char* name : {"mnuImage", "mnuMedia", "mnuTexte"})
        action(QString::fromLatin1(name))->setEnabled(m_session->addCommandsEnabled());
    for (int i = 0; i < 3; ++i) {
        const bool on = m_session->display(static_cast<Display>(i));
        QAction* a = m_toggleButtons[i]->defaultAction();
        const QSignalBlocker blocker(a);
        // Must come before the icon and tip below: when its default action changes, a QToolButton
        // takes icon and tool tip from the action again and would overwrite them.
        a->setChecked(on);
        // The picture goes on the button alone: on the shared action it would
        // take the place of the menu entry's check mark.
        m_toggleButtons[i]->setIcon(
            shell::Util_Stock::instance().PicMenu(kToggles[i].onPicture + (on ? 0 : 1)));
        m_toggleButtons[i]->setToolTip(on ? kToggles[i].onTip : kToggles[i].offTip);
    }
    m_canvas->reloadFixedObjects();
    m_canvas->update();
}

// Returning true keeps the event from the widget, returning the base result lets it through. Keys
// are held back wherever the focus is, Escape included; menu shortcuts still work, as Qt matches
// them before it delivers the key press.
bool DD_ConfigPage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        m_session->keyDown(key->key(), shift, ctrl);
        // Runs after keyDown(), so the session has already handled the key in general when the
        // list's own use of Space follows.
        if (key->key() == Qt::Key_Space && m_objectList->hasFocus()) m_session->spaceInObjectList();
        refresh();
        return true; // the focused control never moves its selection with the arrows
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key sends repeated press and release pairs. The repeated presses above still
        // reach keyDown(), while only the real release counts as the key going up.
        if (key->isAutoRepeat()) return true;
        m_session->keyUp(key->key());
        if (m_objectList->hasFocus()) m_session->keyUpInObjectList(key->key());
        refresh();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == m_canvas) {
            // Already in canvas coordinates: scrolling moves the widget itself, so no scroll
            // offset has to be added.
            const QPointF at = mouse->position();
            // Press and release test button(), the one that changed. A move has no such button, so
            // it tests buttons(), the set held down; the comparison is true for the left button
            // alone and false for left and right together.
            if (event->type() == QEvent::MouseButtonPress)
                m_session->pressCanvas(at, mouse->button() == Qt::LeftButton);
            else if (event->type() == QEvent::MouseMove)
                m_session->moveCanvas(at, mouse->buttons() == Qt::LeftButton);
            else
                m_session->releaseCanvas(at, mouse->button() == Qt::LeftButton);
            refresh();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // A list's mouse events go to its viewport, not to the list. The session hears of the
            // release first, then the break lets the list handle it as usual.
            if (watched == m_objectList->viewport()) {
                m_session->releaseObjectList();
                refresh();
            } else if (watched == m_fixedList->viewport()) {
                m_session->releaseFixedList();
                refresh();
            }
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Commands

void DD_ConfigPage::validate() {
    m_session->validate();
    accept();
}

void DD_ConfigPage::reject() {
    // QDialog's close event calls reject(), so the title bar's close button passes here too. With
    // Stay nothing closes, and Qt then ignores the close event because the window is still
    // visible.
    switch (m_session->leave()) {
    case Leaving::Stay:
        break;
    case Leaving::Validated:
        accept();
        break;
    case Leaving::Drop:
        QDialog::reject();
        break;
    }
}

void DD_ConfigPage::fitToPicture() {
    // A maximised window stays so.
    if (isMaximized() || isFullScreen()) return;
    const int chrome = m_menuBar->sizeHint().height();
    // m_reference is a null image when the project has none or it could not be read, so the size
    // can be that of an empty picture. The window's minimum size still limits the result.
    resize(FitWindowToPicture(shell::GetBitmapSize(m_reference), chrome));
    // The whole window, title bar included, stays on the screen.
    shell::PlaceInsideScreen(this, frameGeometry().topLeft());
}

void DD_ConfigPage::addPicture() {
    m_session->clearSelections();
    // Written to the project, so the Documents folder is only the starting point while no picture
    // folder is known.
    if (m_project.ImgPath.isEmpty()) m_project.ImgPath = shell::DocumentsFolder();
    const auto open = m_seams.openDialog ? m_seams.openDialog : &shell::ShowOpenDialog;
    const QString chosen =
        open(m_project.ImgPath, QStringLiteral("gif"),
             QStringLiteral(
                 "Fichiers gif (*.gif)|*.gif|Fichiers jpeg (*.jpg)|*.jpg|Fichiers png (*.png)|*.png|Tous "
                 "(*.*)|*.*"),
             QStringLiteral("Sélectionnez une image d'objet"), QString());
    // Both "0" and an empty string count as no choice. refresh() runs in either case because the
    // selections were cleared above.
    if (chosen != u"0" && !chosen.isEmpty()) m_session->addFixedPicture(chosen);
    refresh();
}

void DD_ConfigPage::addMedia() {
    m_session->clearSelections();
    media::AttachRequest target = ExerciseMediaTarget(m_project, kNewFixedMedia);
    target.caller = frameGeometry();
    media::Pr_MediaFile picker(target, m_seams.player ? m_seams.player() : media::MakeQtPlayer(nullptr),
                               this);
    if (m_seams.runPicker)
        m_seams.runPicker(picker);
    else
        picker.exec();
    // Called whatever way the picker ended: the session gets both the path and the dialog's result
    // and has to tell a choice from a cancel.
    m_session->addFixedMedia(picker.chosenPath(), picker.result());
    refresh();
    // Given the page's parent and not the page, which is a local variable of RunConfigPage() and
    // is gone once that returns.
    if (!shell::appState().ConversionRequest.isEmpty()) media::ShowConverterWindow(parentWidget(), 2);
}

void DD_ConfigPage::addText() {
    m_session->clearSelections();
    // Row -1 stands for a new text; editText() passes an existing row instead.
    runTextDialog(-1);
}

void DD_ConfigPage::editText(int row) {
    // A double click can land on a picture or media row, which has no text to edit. The range test
    // comes first, so FixedObjects is not read outside its bounds.
    if (row < 0 || row >= m_project.FixedObjects.size() || m_project.FixedObjects[row].Kind != u"txt") return;
    runTextDialog(row);
}

void DD_ConfigPage::runTextDialog(int row) {
    // Marks the row being edited while the dialog lives. It is set before the dialog is
    // constructed and put back to -1 after it ends, so an early return added in between would
    // leave a stale index.
    m_project.EditedObjectIndex[1] = row;
    // Without an editor view, the page's own frame serves as the rectangle given to the dialog.
    const QRect centre = m_project.editorView() ? m_project.editorView()->editorFrame() : frameGeometry();
    DD_ObjFixeText dialog(*m_session, row, centre, this);
    if (m_seams.runTextDialog)
        m_seams.runTextDialog(dialog);
    else
        dialog.exec();
    m_project.EditedObjectIndex[1] = -1;
    refresh();
}

// Blocks until the page closes. True means it was accepted, through the validate command or a
// leave() that answered Validated.
bool RunConfigPage(ExerciseProject& project, QWidget* parent) {
    DD_ConfigPage page(project, parent);
    return page.exec() == QDialog::Accepted;
}

// Connects the main editor window to this page through a hook, so it has to run before the user
// can open the placement editor. The hook drops RunConfigPage()'s result.
void InstallPlacementEditor() {
    DD_Main::seams().openPlacementEditor = [](DD_Main& window) { RunConfigPage(window.project(), &window); };
}

} // namespace vellumo::exercise::placement
