/*
 * Builds the exercise editor's main window and keeps it in step with the current project. The
 * constructor makes the commands and widgets, connects them, registers the window as the project's
 * view, then resets the project and may open a startup one. From then on refreshEditor carries
 * data from project to screen: it computes a view, applyView copies that into the widgets, and
 * drawFixedObjects lays the fixed objects over the preview. projectFieldTexts goes the other way
 * and hands the typed texts back. Pickers, players and object editors are reached through the
 * function table that seams() returns, whose entries may be empty. Closing asks about saving
 * first, then cleans up and shows the launcher.
 */
#include "exercise/editor/ui/DD_Main.h"

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exercisetree.h"
#include "media/waitlist.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/programinfo.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/balloontips.h"
#include "shell/ui/keyboardreturn.h"
#include "shell/ui/modulewindows.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace vellumo::exercise {

namespace {

const QString kDesignCaption = QStringLiteral("- Générateur de page Web interactive");
// The window keeps one size: 13650 x 9945 twips.
constexpr QSize kWindowSize{13650 / 15, 9945 / 15};

// Thumbnail pictures of the kinds without a picture of their own.
QPixmap KindPicture(ThumbnailKind kind) {
    // The size equals that of the thumbnail labels made in buildWindow, so a word picture is shown
    // there without stretching. The audio and video icons of the soundtrack tab reuse it at about
    // half size, 34 x 26.
    QPixmap pixmap(68, 53);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkBlue);
    // Any kind other than Audio and Video gets the text word, so a caller must sort out None and
    // Picture first, as applyView does.
    const QString word = kind == ThumbnailKind::Audio   ? QStringLiteral("Audio")
                         : kind == ThumbnailKind::Video ? QStringLiteral("Vidéo")
                                                        : QStringLiteral("Texte");
    painter.drawText(pixmap.rect(), Qt::AlignCenter, word);
    return pixmap;
}

// A caption under a thumbnail, in the thumbnail's width: whole when it fits,
// else in a smaller type down to 7 points, else shortened in its middle (its
// tooltip holds it whole).
void ShowCaption(QLabel* label, const QString& text) {
    // The search starts from the parent's font, not the label's own: the label may still carry the
    // smaller type of its previous caption, and starting there would let captions shrink from one
    // refresh to the next and never grow back.
    QFont font = label->parentWidget() ? label->parentWidget()->font() : label->font();
    // contentsRect already leaves out the frame, but not the label's margin, which is therefore
    // taken off on both sides.
    const int room = label->contentsRect().width() - 2 * label->margin();
    // From a 9 point font the sizes tried are 9, 8.5, 8, 7.5 and 7; the max keeps a size such as
    // 7.25 from dropping below 7. A font set in pixels reports -1 points, so the loop ends at once
    // and only the shortening below applies.
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > 7)
        font.setPointSizeF(std::max(7.0, font.pointSizeF() - 0.5));
    label->setFont(font);
    // elidedText returns the text unchanged when it fits, so this one call serves both the whole
    // and the shortened caption.
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideMiddle, room));
}

// An invalid QColor means that no colour was chosen. White stands in for it wherever a palette
// needs a real colour: behind the instruction sample and for the text of fixed objects. The
// swatches don't use this, as they show the missing colour by hatching.
QColor SwatchColor(const QColor& c) {
    return c.isValid() ? c : QColor(Qt::white);
}

// The blue is set in the label's own copy of the palette, so neighbouring widgets keep their
// colour. Without a parent the label must be put in a layout, which then makes it the child of the
// widget that the layout serves.
QLabel* Heading(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(blue);
    return label;
}

QLabel* Bordered(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumWidth(120);
    return label;
}

// Makes a new mark for each call, because a widget can have just one place in one layout.
QLabel* RequiredMark() {
    auto* mark = new QLabel(QStringLiteral("*"));
    QPalette red = mark->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    mark->setPalette(red);
    return mark;
}

QPushButton* Button(const QString& caption, const char* name) {
    auto* button = new QPushButton(caption);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A colour swatch: a flat button painted in its colour, or hatched when no
// colour is chosen.
QPushButton* Swatch(const char* name) {
    auto* swatch = new QPushButton;
    swatch->setObjectName(QLatin1String(name));
    // The size has to be fixed here rather than left to the layout: PaintSwatch makes its picture
    // from size(), and is called before the window is first shown.
    swatch->setFixedSize(36, 20);
    swatch->setFlat(true);
    swatch->setAutoFillBackground(true);
    return swatch;
}

// The colour is carried by the button's icon, not by its palette. An invalid colour selects the
// hatched picture, which is how clearEditorView and applyView show that nothing is chosen.
void PaintSwatch(QPushButton* swatch, const QColor& color) {
    if (color.isValid()) {
        QPixmap fill(swatch->size());
        fill.fill(color);
        swatch->setIcon(QIcon(fill));
    } else {
        swatch->setIcon(QIcon(shell::Util_Stock::instance().PicOblique(swatch->size())));
    }
    // Without this the button would draw the icon at the style's default icon size, and the colour
    // would not fill the swatch.
    swatch->setIconSize(swatch->size());
}

// The red frame that marks a required setting's row; it only shows while it
// blinks.
QFrame* SignalFrame(int index, QWidget* content) {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("Signal%1").arg(index));
    // This property is the state of the blink: the timer in buildWindow reads it to know whether
    // the next change lights the frame or darkens it.
    frame->setProperty("lit", false);
    // The selector names this one frame because QLabel derives from QFrame: a plain QFrame rule
    // would draw the border around the labels inside the row as well. The transparent border is as
    // wide as the red one, so the row doesn't move when it lights up.
    frame->setStyleSheet(QStringLiteral("QFrame#Signal%1 { border: 2px solid transparent; }").arg(index));
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content);
    return frame;
}

// Changes the property and the style sheet together. They must agree, since the timer decides its
// next change from the property alone. The selector is rebuilt from the object name, so renaming a
// frame after SignalFrame has made it would only be picked up at the next call.
void LightSignal(QFrame* frame, bool lit) {
    frame->setProperty("lit", lit);
    frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { border: 2px solid %2; }")
            .arg(frame->objectName(), lit ? QStringLiteral("rgb(255,0,0)") : QStringLiteral("transparent")));
}

// Puts the widgets side by side in a new container, which becomes their parent; callers can
// therefore pass widgets made without one. The container itself has no parent until it is added to
// a layout. Hiding or disabling it acts on the whole row, as is done with m_pictureRow.
QWidget* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return row;
}

// The note beside a tab's heading that tells what the red marks mean: the
// mark, then the grey text.
QWidget* RequiredNote(const char* name, const QString& text) {
    auto* note = new QLabel(text);
    note->setObjectName(QLatin1String(name));
    QPalette grey = note->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    note->setPalette(grey);
    return Row({RequiredMark(), note});
}

// The drop area of the soundtrack tab: hands a dropped file to its handler.
class DropArea : public QLabel {
public:
    // The handler is called without a test when a file is dropped, so it must hold a function:
    // calling an empty std::function throws.
    explicit DropArea(std::function<void(const QString&)> dropped)
        : QLabel(QStringLiteral("Sélectionner un fichier par Drag & Drop")), m_dropped(std::move(dropped)) {
        setObjectName(QStringLiteral("Label16"));
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::Box);
        setAcceptDrops(true);
        setMinimumHeight(40);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        // Accepting here is what makes Qt deliver the drop later. Any kind of URL is let in at
        // this stage; whether it is a local file is checked in dropEvent.
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        const QList<QUrl> urls = event->mimeData()->urls();
        // Only the first URL counts when several files are dropped. An empty list or an address
        // that is not a local file is left unaccepted, and the handler is not called.
        if (urls.isEmpty() || !urls.first().isLocalFile()) return;
        event->acceptProposedAction();
        m_dropped(urls.first().toLocalFile());
    }

private:
    std::function<void(const QString&)> m_dropped;
};

} // namespace

// The order of the steps matters. The widgets must exist before anything is connected to them or
// refreshed, and the settings services are taken before connectSettings runs. The project is reset
// only once the window is complete and registered as its view.
DD_Main::DD_Main() : m_project(currentExercise()) {
    // A closed module window is loaded anew the next time it is asked for.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("DD_Main"));
    shell::AppState& state = shell::appState();
    state.ActiveModule = shell::ExerciseModule;
    m_project.PageWidth = 700;
    setWindowTitle(shell::TitleWithMajor() + u' ' + kDesignCaption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    shell::InstallBubbleHook(this);
    shell::TakeKeyboardBackAfterDialogs(this);
    shell::SetBubbleMaxWidth(500);
    buildCommands();
    buildWindow();
    installHandlers();
    m_settingsServices = programSettingsServices();
    connectSettings();
    // Each opening of the window starts with the checks in French; the reset
    // keeps the language, so a new project would take the last one chosen.
    m_project.Langue = QStringLiteral("Français");
    // The constant gives 910 x 663 pixels, at 15 twips to the pixel. It is set before the centring
    // below, which reads width() and height().
    setFixedSize(kWindowSize);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        // Centres the window on the whole screen, counting from the screen's own origin so that it
        // also works on a second monitor. On a 1920 x 1080 screen at 0,0 it goes to x = (1920 -
        // 910) / 2 = 505 and y = (1080 - 663) / 2 = 208.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    // Registered before the reset and the opening that follow, so that code working on the project
    // can already reach the window. The destructor takes the registration back.
    m_project.setEditorView(this);
    shell::InitMediaTypes();
    DD_Declarations::ResetProject(m_project);
    refreshEditor();
    media::LoadWaitList();
    bool opened = false;
    if (!state.StartupProjectPath.isEmpty()) {
        // The flag is up only while OpenProject runs and is lowered whatever the result.
        // OpenProject is given just the project, so the startup path and this flag reach it
        // through the application state.
        state.StartupProjectLoading = 1;
        opened = DD_Declarations::OpenProject(m_project);
        state.StartupProjectLoading = 0;
    }
    // Without a project opened, the empty one the window shows is a new
    // project: every way out offers to save it once the author has changed
    // it, and not before.
    if (!opened) DD_Declarations::SnapshotNewProject(m_project);
    // No fixed text is being edited.
    m_project.EditedObjectIndex[1] = -1;
    m_tabs->setCurrentIndex(0);
}

// Unregisters only if this window is still the project's view. Closing deletes the window later,
// from the event loop, and a new editor window may have registered itself by then; clearing the
// view without the test would cut that one off.
DD_Main::~DD_Main() {
    if (m_project.editorView() == this) m_project.setEditorView(nullptr);
}

// Makes the widgets once; later changes only fill, show or enable them. The main grid has the tabs
// at the top left with the object options below, the preview at the right across both rows, and
// the strip of thumbnails along the bottom across both columns. Widgets made without a parent get
// one when their layout is installed or they are added to a row.
void DD_Main::buildWindow() {
    // The two panel makers are read from here during construction, so they must be installed
    // before the window is made. The button handlers call seams() again at each click instead and
    // use whatever is installed at that moment.
    const ExerciseWindowSeams& hooks = seams();
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);

    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->setFont(QFont(QStringLiteral("Arial"), 9));
    // A tab with its heading; the note of its required settings, if any, on
    // the heading's row.
    auto addTab = [this](const QString& caption, const QString& heading, QWidget* note = nullptr) {
        // Returns the page's column so that the caller can go on adding rows. The order of the
        // calls fixes the tab numbers: Projet is 0, Page Web 1, Titre 2, Consigne 3, Audio-Vidéo 4
        // and Options 5. INT_TestConditions selects a tab by number, so a tab inserted or moved
        // here must be matched in FirstMissingSetting.
        auto* page = new QWidget(m_tabs);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(6, 4, 6, 4);
        column->setSpacing(3);
        if (note) {
            auto* row = new QHBoxLayout;
            row->addWidget(Heading(heading, page));
            row->addStretch();
            row->addWidget(note);
            column->addLayout(row);
        } else {
            column->addWidget(Heading(heading, page));
        }
        m_tabs->addTab(page, caption);
        return column;
    };

    // Tab "Projet": the working folder and the reference picture.
    QVBoxLayout* project =
        addTab(QStringLiteral("Projet"), QStringLiteral("Dossier de travail et image de référence"),
               RequiredNote("lblchp1", QStringLiteral("Champs obligatoires")));
    auto* folderLabel = new QLabel(QStringLiteral("Dossier de travail"));
    folderLabel->setObjectName(QStringLiteral("lbl1"));
    folderLabel->setToolTip(
        QStringLiteral("<c>Dossier de travail.\r\nC'est dans ce dossier que seront créés\r\n"
                       "les fichiers de votre page Web."));
    m_folder = new QLineEdit;
    m_folder->setObjectName(QStringLiteral("INT_txtstrFolderName"));
    // The folder can't be typed in, only shown. The field is nevertheless a source of data:
    // projectFieldTexts reads the working folder back from it.
    m_folder->setReadOnly(true);
    m_folderButton = Button(QStringLiteral("Parcourir"), "INT_cmdstrFolderName");
    m_folderButton->setToolTip(
        QStringLiteral("<c>Parcourez votre disque dur pour sélectionner\r\nle dossier de travail.\r\n"
                       "C'est dans ce dossier que seront créés\r\nles fichiers de votre page Web."));
    // The place in m_signals is the frame number that INT_TestConditions hands to blinkSignal: 0
    // is the working folder, 1 the reference picture, 2 the page's file name and 3 the shown
    // title. The number given to SignalFrame also forms the object name and should stay equal to
    // the index.
    m_signals[0] = SignalFrame(0, Row({folderLabel, RequiredMark(), m_folder, m_folderButton}));
    project->addWidget(m_signals[0]);

    auto* referenceLabel = new QLabel(QStringLiteral("Choisir l'image de référence"));
    referenceLabel->setObjectName(QStringLiteral("lbl2"));
    referenceLabel->setToolTip(
        QStringLiteral("<c>Image de référence\r\nC'est l'image sur laquelle vous souhaitez\r\n"
                       "faire apparaître des informations."));
    m_origImageFile = Bordered("INT_lbltxtOrigImageFile");
    m_origImageFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* referenceButton = Button(QStringLiteral("Parcourir"), "INT_cmdOrigImageFile");
    referenceButton->setToolTip(
        QStringLiteral("<c>Parcourez votre disque dur pour sélectionner\r\nl'image de référence\r\n"
                       "C'est l'image sur laquelle vous souhaitez\r\nfaire apparaître des informations."));
    connect(referenceButton, &QPushButton::clicked, this,
            [this] { callSeam(seams().chooseReferencePicture); });
    m_signals[1] = SignalFrame(1, Row({referenceLabel, RequiredMark(), m_origImageFile, referenceButton}));
    project->addWidget(m_signals[1]);

    m_imageFile = Bordered("INT_lbltxtImageFile");
    m_widthLabel = new QLabel;
    m_widthLabel->setObjectName(QStringLiteral("INT_lblValLargeur"));
    m_widthLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_heightLabel = new QLabel;
    m_heightLabel->setObjectName(QStringLiteral("INT_lblValHauteur"));
    m_heightLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The picture copied into the project and its size: shown once there is
    // one, rather than an empty box and two captions without values.
    m_pictureRow = Row({m_imageFile, new QLabel(QStringLiteral("Largeur")), m_widthLabel,
                        new QLabel(QStringLiteral("Hauteur")), m_heightLabel});
    m_pictureRow->setVisible(false);
    project->addWidget(m_pictureRow);

    // The maker of a plain or gradient reference picture; the panel enables
    // its own "Créer une image" after each refresh.
    QWidget* maker =
        hooks.makeReferencePicturePanel ? hooks.makeReferencePicturePanel(*this, nullptr) : nullptr;
    if (!maker) {
        // The program always installs the maker; only a bare test window lacks it.
        qWarning("DD_Main: no reference picture panel installed");
        // An empty widget takes the panel's place, so that the naming and the layout below need no
        // special case.
        maker = new QWidget;
    }
    maker->setObjectName(QStringLiteral("Picture1"));
    auto* config = Button(QStringLiteral("Configuration du fond de page"), "cmdConfig");
    config->setToolTip(QString::fromUtf16(ExerciseCommandRowOf(ExerciseCommand::Placement).toolTip));
    connect(config, &QPushButton::clicked, this, [this] { runCommand(ExerciseCommand::Placement); });
    // Kept as a member because the button runs the same command as the placement action, and
    // applyView has to enable or disable the two together.
    m_config = config;
    auto* configNote = new QLabel(
        QStringLiteral("Ajout d'objets fixes sur le fond de page et emplacements des objets mobiles."));
    configNote->setWordWrap(true);
    project->addWidget(maker);
    project->addWidget(Row({config, configNote}));
    project->addStretch();

    // Tab "Page Web".
    QVBoxLayout* page =
        addTab(QStringLiteral("Page Web"), QStringLiteral("Caractéristiques et aspect de la page Web"),
               RequiredNote("lblchp2", QStringLiteral("Champ obligatoire")));
    m_pageWidth = new QComboBox;
    m_pageWidth->setObjectName(QStringLiteral("cmbPageWidth"));
    // Editable, so that a width missing from the list can be typed, and so that applyView can show
    // such a width: setCurrentText on a list that can't be edited ignores a text it doesn't
    // contain.
    m_pageWidth->setEditable(true);
    m_pageWidth->addItems(kPageWidthList.items());
    page->addWidget(Row({new QLabel(QStringLiteral("Largeur de la page :")), m_pageWidth,
                         new QLabel(QStringLiteral("pixels"))}));
    auto* backgroundLabel = new QLabel(QStringLiteral("Arrière-plan de page"));
    backgroundLabel->setObjectName(QStringLiteral("lbl5"));
    backgroundLabel->setToolTip(QStringLiteral(
        "<c>Image de fond de page\r\nC'est l'image qui se trouve en arrière-plan de votre page Web.\r\n"
        "Elle est facultative. Il peut être intéressant d'en choisir une\r\n"
        "si votre image de référence présente des zones de transparence."));
    m_backgroundImage = Bordered("INT_lbltxtBackgroundImage");
    m_backgroundButton = Button(QStringLiteral("Parcourir"), "INT_cmdOrigBackgroundImage");
    m_backgroundButton->setToolTip(
        QStringLiteral("<c>Parcourez votre disque dur pour choisir le fond de page.\r\n"
                       "C'est l'image qui se trouve en arrière-plan de votre page Web.\r\n"
                       "Elle est facultative. Il peut être intéressant d'en choisir une\r\n"
                       "si l'image de référence présente des zones de transparence."));
    m_removeBackground = new QPushButton;
    m_removeBackground->setObjectName(QStringLiteral("Image3"));
    m_removeBackground->setIcon(shell::Util_Stock::instance().PicMenu(25));
    m_removeBackground->setFlat(true);
    m_removeBackground->setFixedSize(22, 22);
    m_removeBackground->setToolTip(QStringLiteral("Supprimer l'image d'arrière-plan"));
    m_removeBackground->hide();
    m_pageColor = Swatch("INT_PictureFond");
    page->addWidget(Row({backgroundLabel, m_backgroundImage, m_backgroundButton, m_removeBackground,
                         m_pageColor, new QLabel(QStringLiteral("Couleur unie"))}));
    auto* pictureBackground = new QLabel(QStringLiteral("Arrière-plan de l'image"));
    pictureBackground->setObjectName(QStringLiteral("lbl11"));
    pictureBackground->setToolTip(
        QStringLiteral("<c>Titre, consigne et images s'affichent sur un cadre au fond uni\r\n"
                       "dont vous pouvez choisir la couleur.\r\nou bien sur un fond transparent qui laissera "
                       "voir l'arrière-plan de la page."));
    m_transparence = new QCheckBox(QStringLiteral("Fond transparent"));
    m_transparence->setObjectName(QStringLiteral("CheckTransparence"));
    m_frameColor = Swatch("PictureTable");
    page->addWidget(
        Row({pictureBackground, m_frameColor, new QLabel(QStringLiteral("Couleur unie")), m_transparence}));
    auto* pageLabel = new QLabel(QStringLiteral("Nom de fichier de la page Web"));
    pageLabel->setObjectName(QStringLiteral("lbl6"));
    pageLabel->setToolTip(QStringLiteral("<c>Nom sous lequel vous souhaitez enregistrer\r\n"
                                         "la page Web que vous allez créer.\r\n"
                                         "Elle sera enregistrée au format html avec l'extension '.htm'"));
    m_pageWeb = new QLineEdit;
    m_pageWeb->setObjectName(QStringLiteral("INT_txtPageWeb"));
    // This label is hidden but not idle: it holds the page's path, which applyView writes and
    // projectFieldTexts reads back as PageWeb. The visible field above it holds only the file
    // name. Removing the label would lose the path between a refresh and the next reading of the
    // fields.
    m_pagePath = new QLabel;
    m_pagePath->setObjectName(QStringLiteral("INT_lblPageWebPath"));
    m_pagePath->hide();
    m_signals[2] = SignalFrame(2, Row({pageLabel, RequiredMark(), m_pageWeb}));
    page->addWidget(m_signals[2]);
    auto* titleLabel = new QLabel(QStringLiteral("Titre de la page Web"));
    titleLabel->setObjectName(QStringLiteral("lbl8"));
    titleLabel->setToolTip(QStringLiteral("<c>Titre qui s'affichera dans la barre haute du navigateur\r\n"
                                          "et dans l'onglet de visualisation de votre page Web."));
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("INT_txtstrTitre"));
    page->addWidget(Row({titleLabel, m_title}));
    page->addWidget(m_pagePath);
    page->addStretch();

    // Tab "Titre".
    QVBoxLayout* title = addTab(QStringLiteral("Titre"), QStringLiteral("Affichage du titre de la page Web"));
    auto* shownLabel = new QLabel(QStringLiteral("Titre affiché sur la page"));
    shownLabel->setObjectName(QStringLiteral("lbl10"));
    shownLabel->setToolTip(QStringLiteral("<c>Titre qui s'affichera dans votre page Web"));
    m_shownTitle = new QLineEdit;
    m_shownTitle->setObjectName(QStringLiteral("INT_txtstrAffiche"));
    m_signals[3] = SignalFrame(3, Row({shownLabel, RequiredMark(), m_shownTitle}));
    title->addWidget(m_signals[3]);
    m_titleSize = new QComboBox;
    m_titleSize->setObjectName(QStringLiteral("CmbTitelSize"));
    m_titleSize->setEditable(true);
    m_titleBold = new QCheckBox(QStringLiteral("Gras"));
    m_titleBold->setObjectName(QStringLiteral("CheckTitelBold"));
    m_titleItalic = new QCheckBox(QStringLiteral("Italiques"));
    m_titleItalic->setObjectName(QStringLiteral("CheckTitelItalic"));
    m_titleUnderline = new QCheckBox(QStringLiteral("Souligné"));
    m_titleUnderline->setObjectName(QStringLiteral("CheckTitelUnderline"));
    m_titleColorButton = Button(QStringLiteral("Couleur caractères"), "cmdTitelColor");
    title->addWidget(Row({new QLabel(QStringLiteral("Taille :")), m_titleSize, m_titleBold, m_titleItalic,
                          m_titleUnderline, m_titleColorButton}));
    m_titleSample = new QLabel(QStringLiteral("Exemple"));
    m_titleSample->setObjectName(QStringLiteral("lblTitelExemple"));
    m_titleSample->setFrameShape(QFrame::Box);
    m_titleSample->setMinimumHeight(50);
    m_titleSample->setAlignment(Qt::AlignCenter);
    title->addWidget(m_titleSample);
    title->addStretch();

    // Tab "Consigne".
    QVBoxLayout* instruction = addTab(QStringLiteral("Consigne"), QStringLiteral("Consigne"));
    auto* instructionLabel = new QLabel(QStringLiteral("Texte de la consigne"));
    instructionLabel->setObjectName(QStringLiteral("lbl9"));
    instructionLabel->setToolTip(QStringLiteral("<c>Consigne qui figure en haut de la page.\r\n"
                                                "pour expliquer le travaill à effectuer."));
    instruction->addWidget(instructionLabel);
    m_instruction = new QPlainTextEdit;
    m_instruction->setObjectName(QStringLiteral("INT_txtstrConsigne"));
    m_instruction->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_instruction->setMaximumHeight(70);
    instruction->addWidget(m_instruction);
    m_textSize = new QComboBox;
    m_textSize->setObjectName(QStringLiteral("INT_cmbTextSize"));
    m_textSize->setEditable(true);
    m_textBold = new QCheckBox(QStringLiteral("Gras"));
    m_textBold->setObjectName(QStringLiteral("INT_CheckTextBold"));
    m_textItalic = new QCheckBox(QStringLiteral("Italique"));
    m_textItalic->setObjectName(QStringLiteral("INT_CheckTextItalic"));
    m_textUnderlined = new QCheckBox(QStringLiteral("Souligné"));
    m_textUnderlined->setObjectName(QStringLiteral("INT_CheckTextUnderlined"));
    m_textColorButton = Button(QStringLiteral("Couleur caractères"), "Command2");
    m_textBackgroundButton = Button(QStringLiteral("Couleur du Fond"), "cmdFonTexte");
    instruction->addWidget(Row(
        {new QLabel(QStringLiteral("Taille :")), m_textSize, m_textBold, m_textItalic, m_textUnderlined}));
    m_textSample = new QLabel(QStringLiteral("Exemple"));
    m_textSample->setObjectName(QStringLiteral("lblExemple"));
    m_textSample->setFrameShape(QFrame::Box);
    m_textSample->setAutoFillBackground(true);
    m_textSample->setAlignment(Qt::AlignCenter);
    m_textSample->setMinimumHeight(34);
    instruction->addWidget(Row({m_textColorButton, m_textBackgroundButton, m_textSample}));
    // Fills both size lists, the one for the instruction and the one for the title, with 10, 12,
    // 14 and so on up to 30. It stands here because both boxes must exist by now. Both are
    // editable, so other sizes can be typed or shown.
    for (int size = 10; size <= 30; size += 2) {
        m_textSize->addItem(QString::number(size));
        m_titleSize->addItem(QString::number(size));
    }

    // Tab "Audio-Vidéo": the soundtrack.
    QVBoxLayout* audio =
        addTab(QStringLiteral("Audio-Vidéo"), QStringLiteral("Fichier audio ou vidéo associé à l'exercice"));
    m_audioFile = Bordered("lbl_INT_AudioFile");
    m_audioFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_audioIcon = new QLabel;
    m_audioIcon->setObjectName(QStringLiteral("imgAudio"));
    m_audioIcon->setPixmap(KindPicture(ThumbnailKind::Audio).scaled(34, 26));
    m_audioIcon->hide();
    m_videoIcon = new QLabel;
    m_videoIcon->setObjectName(QStringLiteral("imgVideo"));
    m_videoIcon->setPixmap(KindPicture(ThumbnailKind::Video).scaled(34, 26));
    m_videoIcon->hide();
    audio->addWidget(
        Row({new QLabel(QStringLiteral("Fichier associé :")), m_audioFile, m_audioIcon, m_videoIcon}));
    auto* chooseAudio = Button(QStringLiteral("Parcourir"), "cmd_INT_AudioFile");
    connect(chooseAudio, &QPushButton::clicked, this, [this] { callSeam(seams().chooseSoundtrack); });
    auto* player = Button(QStringLiteral("flv-mp3-Player"), "cmdPlayer");
    connect(player, &QPushButton::clicked, this, [this] { callSeam(seams().openSoundtrackPlayer); });
    m_removeAudio = Button(QStringLiteral("Supprimer"), "cmdSupprAudio");
    // Stays disabled until a refresh reports, through removeAudioEnabled, that there is a
    // soundtrack to remove.
    m_removeAudio->setEnabled(false);
    connect(m_removeAudio, &QPushButton::clicked, this, [this] { callSeam(seams().removeSoundtrack); });
    auto* drop = new DropArea([this](const QString& path) {
        if (seams().dropSoundtrack)
            seams().dropSoundtrack(*this, path);
        else
            qWarning("DD_Main: no soundtrack drop installed");
    });
    audio->addWidget(Row({chooseAudio, player, m_removeAudio}));
    audio->addWidget(drop);
    // The player panel is optional: without a maker, or when the maker returns null, the tab
    // simply goes without it and no warning is given. The panel isn't kept in a member; it belongs
    // to the page once the layout has it.
    if (hooks.makeSoundtrackPlayer)
        if (QWidget* panel = hooks.makeSoundtrackPlayer(*this, nullptr)) {
            panel->setObjectName(QStringLiteral("PicSound"));
            audio->addWidget(panel);
        }
    audio->addStretch();

    // Tab "Options": the check button and the help button.
    QVBoxLayout* options = addTab(QStringLiteral("Options"), QStringLiteral("Vérification de l'exercice"));
    m_verify = new QCheckBox(QStringLiteral("Afficher le bouton"));
    m_verify->setObjectName(QStringLiteral("CheckVerif"));
    m_language = new QComboBox;
    m_language->setObjectName(QStringLiteral("cmbLangue"));
    // applyView selects the language by comparing the project's Langue with these texts, and the
    // constructor sets "Français". Changing the wording here without the stored value would leave
    // the box on its previous choice, because this list is not editable.
    m_language->addItems({QStringLiteral("Français"), QStringLiteral("Anglais"), QStringLiteral("Allemand")});
    m_language->setCurrentText(QStringLiteral("Français"));
    m_checkButtonSample = new QLabel(QStringLiteral("Vérifier"));
    m_checkButtonSample->setObjectName(QStringLiteral("lblBoutonVerif"));
    QFont sampleFont(QStringLiteral("Times New Roman"));
    sampleFont.setPointSizeF(8.25);
    sampleFont.setBold(true);
    m_checkButtonSample->setFont(sampleFont);
    QPalette dark = m_checkButtonSample->palette();
    dark.setColor(QPalette::WindowText, QColor(128, 0, 0));
    m_checkButtonSample->setPalette(dark);
    m_checkButtonSample->setFrameShape(QFrame::Panel);
    m_checkButtonSample->setFrameShadow(QFrame::Raised);
    m_checkMessages = new QLabel;
    m_checkMessages->setObjectName(QStringLiteral("lblTrTextes"));
    m_checkMessages->setWordWrap(true);
    options->addWidget(Row({m_verify, new QLabel(QStringLiteral("Langue des messages :")), m_language}));
    options->addWidget(Row({m_checkButtonSample, m_checkMessages}));
    options->addWidget(Heading(QStringLiteral("Bouton d'aide avec lien vers un fichier annexe")));
    // The help settings share one container so that applyView can enable or disable the whole
    // group through the single entry m_helpFrame in m_editingWidgets.
    m_helpFrame = new QWidget;
    m_helpFrame->setObjectName(QStringLiteral("Frame3"));
    auto* helpColumn = new QVBoxLayout(m_helpFrame);
    helpColumn->setContentsMargins(0, 0, 0, 0);
    m_helpButton = new QCheckBox(QStringLiteral("Afficher le bouton"));
    m_helpButton->setObjectName(QStringLiteral("CheckBouton"));
    m_helpText = new QLineEdit;
    m_helpText->setObjectName(QStringLiteral("INT_txtTexteBouton"));
    helpColumn->addWidget(Row({m_helpButton, new QLabel(QStringLiteral("Texte du bouton")), m_helpText}));
    m_helpDocument = Bordered("INT_lblDocumentBouton");
    m_helpDocument->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_helpDocumentButton = Button(QStringLiteral("Parcourir"), "Command3");
    helpColumn->addWidget(Row(
        {new QLabel(QStringLiteral("Fichier d'aide à afficher :")), m_helpDocument, m_helpDocumentButton}));
    m_helpWarning = new QLabel(QStringLiteral("Choisissez le fichier à afficher !"));
    m_helpWarning->setObjectName(QStringLiteral("lblAverto"));
    QPalette red = m_helpWarning->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_helpWarning->setPalette(red);
    m_helpWarning->hide();
    helpColumn->addWidget(m_helpWarning);
    options->addWidget(m_helpFrame);
    options->addStretch();
    grid->addWidget(m_tabs, 0, 0);

    // The object options and the tooltip texts.
    m_objectOptions = new QGroupBox(central);
    m_objectOptions->setObjectName(QStringLiteral("Frame2"));
    auto* optionsLayout = new QGridLayout(m_objectOptions);
    optionsLayout->setContentsMargins(6, 4, 6, 4);
    optionsLayout->setVerticalSpacing(2);
    optionsLayout->addWidget(Heading(QStringLiteral("Caractéristiques des objets")), 0, 0, 1, 4);
    m_imgTransparent = new QCheckBox(QStringLiteral("Objets transparents pendant le déplacement"));
    m_imgTransparent->setObjectName(QStringLiteral("CheckImgTransparent"));
    m_imgAlt = new QCheckBox(QStringLiteral("Affichage du texte (info-bulles) sur les objets"));
    m_imgAlt->setObjectName(QStringLiteral("CheckImgAlt"));
    m_fixedSize = new QCheckBox(QStringLiteral("Taille fixe pour les images (en pixels)"));
    m_fixedSize->setObjectName(QStringLiteral("CheckLargeurFixe"));
    optionsLayout->addWidget(m_imgTransparent, 1, 0, 1, 4);
    optionsLayout->addWidget(m_imgAlt, 2, 0, 1, 4);
    optionsLayout->addWidget(m_fixedSize, 3, 0, 1, 4);
    const QString sizeLabels[2] = {QStringLiteral("Largeur :"), QStringLiteral("Hauteur :")};
    // Box 0 is the width and box 1 the height. With columns i * 2 and i * 2 + 1 the width takes
    // columns 0 and 1 and the height 2 and 3, which leaves column 4 to the tooltip list. The boxes
    // start disabled, like the unticked option that governs them; applyView keeps them in step
    // with it.
    for (int i = 0; i < 2; ++i) {
        m_fixedSizes[i] = new QComboBox;
        m_fixedSizes[i]->setObjectName(QStringLiteral("CmbLargeurFixe%1").arg(i));
        m_fixedSizes[i]->addItems(kFixedSizeList.items());
        m_fixedSizes[i]->setEditable(true);
        m_fixedSizes[i]->setCurrentText(QStringLiteral("-"));
        m_fixedSizes[i]->setEnabled(false);
        m_fixedSizeLabels[i] = new QLabel(sizeLabels[i]);
        m_fixedSizeLabels[i]->setEnabled(false);
        optionsLayout->addWidget(m_fixedSizeLabels[i], 4, i * 2);
        optionsLayout->addWidget(m_fixedSizes[i], 4, i * 2 + 1);
    }
    optionsLayout->addWidget(new QLabel(QStringLiteral("Textes des info-bulles")), 0, 4);
    m_objectNames = new QListWidget;
    m_objectNames->setObjectName(QStringLiteral("ListInfoBulles"));
    optionsLayout->addWidget(m_objectNames, 1, 4, 4, 1);
    connect(m_objectNames, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The row can serve as the object's index because applyView fills the list from
        // MobileObjects in order, without skipping or sorting. eventFilter passes the same kind of
        // index for a double click on a thumbnail.
        const int row = m_objectNames->row(item);
        if (seams().editMobileObject)
            seams().editMobileObject(*this, row);
        else
            qWarning("DD_Main: no object editor installed");
    });
    grid->addWidget(m_objectOptions, 1, 0);

    // The strip of movable objects.
    auto* strip = new QGroupBox(central);
    strip->setObjectName(QStringLiteral("Frame1"));
    auto* stripLayout = new QGridLayout(strip);
    stripLayout->setContentsMargins(6, 2, 6, 2);
    stripLayout->setVerticalSpacing(0);
    stripLayout->addWidget(Heading(QStringLiteral("Objets mobiles à placer dans l'image de référence")), 0, 0,
                           1, 12);
    QFont numberFont = font();
    numberFont.setBold(true);
    for (int i = 0; i < kMaxObjects; ++i) {
        // Each run of twelve objects takes three grid rows, for number, picture and caption, below
        // the heading in row 0. Object 14 (shown as 15) gives row 1 + 1 * 3 = 4 and column 2: its
        // number is in row 4, its picture in row 5 and its caption in row 6.
        const int row = 1 + (i / 12) * 3;
        const int col = i % 12;
        auto* number = new QLabel(QString::number(i + 1));
        number->setObjectName(QStringLiteral("lblObjName%1").arg(i));
        number->setFont(numberFont);
        number->setAlignment(Qt::AlignCenter);
        m_thumbs[i] = new QLabel;
        m_thumbs[i]->setObjectName(QStringLiteral("Image2_%1").arg(i));
        m_thumbs[i]->setFixedSize(68, 53);
        m_thumbs[i]->setFrameShape(QFrame::Box);
        m_thumbs[i]->setScaledContents(true);
        // QLabel has no signal for a double click, so the window watches the label's events itself
        // in eventFilter.
        m_thumbs[i]->installEventFilter(this);
        m_thumbNames[i] = new QLabel;
        m_thumbNames[i]->setObjectName(QStringLiteral("lblImgFileName%1").arg(i));
        m_thumbNames[i]->setAlignment(Qt::AlignCenter);
        m_thumbNames[i]->setFixedWidth(68);
        stripLayout->addWidget(number, row, col);
        stripLayout->addWidget(m_thumbs[i], row + 1, col);
        stripLayout->addWidget(m_thumbNames[i], row + 2, col);
    }
    grid->addWidget(strip, 2, 0, 1, 2);

    // The reference preview with the fixed objects, and the progress panel.
    auto* previewBox = new QWidget(central);
    previewBox->setObjectName(QStringLiteral("Picture3"));
    previewBox->setFixedWidth(300);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_previewHeading = new QLabel(QStringLiteral("Aperçu de l'image de référence"));
    m_previewHeading->setObjectName(QStringLiteral("lblImgRef"));
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("Image1"));
    m_preview->setScaledContents(true);
    m_preview->setFrameShape(QFrame::Box);
    // Four to three is only the starting shape. The width stays, and applyView changes the height
    // when the view gives one.
    m_preview->setFixedSize(qRound(kPreviewWidthPx), qRound(kPreviewWidthPx * 0.75));
    m_preview->setWordWrap(true);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->installEventFilter(this);
    for (int i = 0; i < kMaxObjects; ++i) {
        // The labels are children of the preview and in no layout, so drawFixedObjects can place
        // them in the preview's own coordinates. One is made for each possible object and reused
        // at each refresh; the position in m_fixed is the object's index.
        m_fixed[i] = new QLabel(m_preview);
        m_fixed[i]->setObjectName(QStringLiteral("cadreObjet%1").arg(i));
        m_fixed[i]->setScaledContents(true);
        m_fixed[i]->installEventFilter(this);
        m_fixed[i]->hide();
    }
    previewLayout->addWidget(m_previewHeading);
    previewLayout->addWidget(m_preview);
    previewLayout->addStretch();
    grid->addWidget(previewBox, 0, 1, 2, 1);

    // The panel is given a parent but is added to no layout: it floats over the preview at a fixed
    // place inside the 300 pixel wide box, and showing it doesn't push other widgets aside.
    m_progress = new QFrame(previewBox);
    m_progress->setObjectName(QStringLiteral("PicPatientez"));
    static_cast<QFrame*>(m_progress)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_progress->setAutoFillBackground(true);
    m_progress->setGeometry(28, 220, 241, 145);
    auto* progressLayout = new QVBoxLayout(m_progress);
    auto* loading = new QLabel(QStringLiteral("Chargement de l'image"));
    QPalette deepBlue = loading->palette();
    deepBlue.setColor(QPalette::WindowText, QColor(0, 0, 192));
    loading->setPalette(deepBlue);
    QFont big = font();
    big.setPointSize(12);
    auto* working = new QLabel(QStringLiteral("Traitement en cours"));
    working->setFont(big);
    working->setAlignment(Qt::AlignCenter);
    auto* wait = new QLabel(QStringLiteral("Veuillez patienter"));
    wait->setFont(big);
    wait->setAlignment(Qt::AlignCenter);
    auto* back = new QFrame;
    back->setFixedSize(214, 18);
    back->setAutoFillBackground(true);
    QPalette backPalette = back->palette();
    backPalette.setColor(QPalette::Window, QColor(255, 224, 192));
    back->setPalette(backPalette);
    m_progressBar = new QFrame(back);
    m_progressBar->setObjectName(QStringLiteral("pgBar"));
    m_progressBar->setAutoFillBackground(true);
    QPalette barPalette = m_progressBar->palette();
    barPalette.setColor(QPalette::Window, QColor(0, 0, 192));
    m_progressBar->setPalette(barPalette);
    // The bar starts empty, one pixel in from the left of its 214 pixel background. showProgress
    // widens it to at most 212 pixels, which leaves one pixel free on the right too.
    m_progressBar->setGeometry(1, 2, 0, 14);
    // Made after the bar, so it is stacked above it and the percentage stays readable when the bar
    // runs beneath.
    m_progressPercent = new QLabel(back);
    m_progressPercent->setObjectName(QStringLiteral("lblPourcent"));
    QFont bold = font();
    bold.setBold(true);
    m_progressPercent->setFont(bold);
    m_progressPercent->setAlignment(Qt::AlignCenter);
    m_progressPercent->setGeometry(0, 0, 214, 18);
    progressLayout->addWidget(loading);
    progressLayout->addWidget(working);
    progressLayout->addWidget(wait);
    progressLayout->addWidget(back, 0, Qt::AlignHCenter);
    m_progress->hide();
    setCentralWidget(central);

    // One timer serves the four frames; m_blinkSignal tells which of them it is working on, and
    // m_blinkSteps how far it has got. Both are set by blinkSignal before the timer starts.
    m_blink = new QTimer(this);
    m_blink->setInterval(500);
    connect(m_blink, &QTimer::timeout, this, [this] {
        // Six changes every half second: three flashes, then dark.
        QFrame* frame = m_signals[static_cast<std::size_t>(m_blinkSignal)];
        LightSignal(frame, !frame->property("lit").toBool());
        // From a dark frame, changes 1, 3 and 5 light it and 2, 4 and 6 darken it, so a blink
        // lasts 3 seconds. Setting it dark once more at the end makes sure that no frame stays
        // red.
        if (++m_blinkSteps >= 6) {
            m_blink->stop();
            LightSignal(frame, false);
        }
    });

    // The widgets that applyView enables or disables together according to editingEnabled. The
    // folder field and its button are left out, so a folder can be chosen while editing is still
    // off. m_objectOptions and m_helpFrame act for their contents: disabling them disables what
    // they hold, while enabling them leaves alone a child that was disabled on its own, such as
    // the fixed size boxes.
    m_editingWidgets = {m_origImageFile,
                        m_imageFile,
                        m_backgroundImage,
                        m_pageWeb,
                        m_title,
                        m_instruction,
                        m_shownTitle,
                        referenceButton,

                        m_backgroundButton,
                        m_pageColor,
                        m_textSize,
                        m_textBold,
                        m_textItalic,
                        m_textUnderlined,
                        m_textColorButton,
                        m_textBackgroundButton,
                        m_frameColor,
                        m_transparence,
                        m_titleSize,
                        m_titleBold,
                        m_titleItalic,
                        m_titleUnderline,
                        m_titleColorButton,
                        m_objectOptions,
                        m_helpFrame};
}

// Receives the events of the widgets on which buildWindow installed the window as filter:
// thumbnails, preview and fixed object labels. A handled double click returns true and goes no
// further; everything else takes the normal way.
bool DD_Main::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < kMaxObjects; ++i)
            if (watched == m_thumbs[static_cast<std::size_t>(i)]) {
                // The index is passed on without checking whether the slot holds an object, so the
                // object editor also gets the numbers of empty slots.
                if (seams().editMobileObject)
                    seams().editMobileObject(*this, i);
                else
                    qWarning("DD_Main: no object editor installed");
                return true;
            }
        // The preview and any fixed object on it open the placement editor.
        if (watched == m_preview || std::find(m_fixed.begin(), m_fixed.end(), watched) != m_fixed.end()) {
            runCommand(ExerciseCommand::Placement);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Empties the pictures and closes what the panels hold, but leaves the text fields alone; those
// are rewritten by the next refresh. The fixed object labels are only emptied here,
// drawFixedObjects is what hides them.
void DD_Main::clearEditorView() {
    m_preview->clear();
    for (QLabel* fixed : m_fixed)
        fixed->clear();
    PaintSwatch(m_pageColor, QColor());
    m_removeBackground->hide();
    if (seams().closeSoundtrack) seams().closeSoundtrack(*this);
    if (seams().clearPanels) seams().clearPanels(*this);
}

void DD_Main::setEditorCaption(const QString& caption) {
    setWindowTitle(caption);
}

void DD_Main::showReferencePicture(const QString& path) {
    // A picture that can't be shown comes back as a null image and leaves the preview empty.
    // Whether the preview and its heading are visible is not decided here but at the next
    // applyView, which looks at what the label contains.
    const QImage image = DD_Declarations::ReferencePictureToShow(m_project, path, false);
    if (image.isNull())
        m_preview->clear();
    else
        m_preview->setPixmap(QPixmap::fromImage(image));
}

void DD_Main::showReferenceWithheld(const QString& text) {
    m_preview->clear();
    // The text takes the picture's place in the same label. applyView counts a text that is not
    // empty as something to show, so the preview stays visible with the explanation in it.
    m_preview->setText(text);
}

void DD_Main::showBackgroundMarker(bool shown) {
    m_removeBackground->setVisible(shown);
}

// Collects the project's texts from two sources. The four picture entries are taken from the
// project itself, not from the labels that display them; the others come from the widgets,
// including what the author has typed since the last refresh.
std::optional<ProjectFieldTexts> DD_Main::projectFieldTexts() const {
    ProjectFieldTexts t;
    t.strFolderName = m_folder->text();
    t.OrigImageFile = m_project.OrigImageFile;
    t.ImageFile = m_project.ImageFile;
    t.OrigBackgroundImage = m_project.OrigBackgroundImage;
    t.strBackgroundImage = m_project.strBackgroundImage;
    t.PageWeb = m_pagePath->text();
    t.strTitre = m_title->text();
    // The editor separates lines with \n while the project keeps \r\n. The line "a\nb" leaves here
    // as "a\r\nb", and applyView turns it back before comparing. Both conversions must stay in
    // step, or the comparison there would find a difference at every refresh and reset the cursor.
    t.strConsigne = m_instruction->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    t.strAffiche = m_shownTitle->text();
    return t;
}

void DD_Main::showCheckPreview(const QString& result, const QString& button) {
    m_checkMessages->setText(result);
    m_checkButtonSample->setText(button);
}

void DD_Main::refreshEditor() {
    // The refresh shows the project; the handlers must not take it for the
    // author's edits.
    m_refreshing = true;
    // The view is computed once, and the same one steers the widgets, the soundtrack and the
    // afterRefresh hook, so all of them act on the same state of the project.
    const ExerciseView view = computeView(m_project);
    applyView(view);
    DD_Declarations::SetCheckLanguage(m_project);
    // Must come after applyView, which may change the preview's height: the objects are laid out
    // against the label's current size.
    drawFixedObjects();
    if (view.loadSoundtrack && seams().loadSoundtrack) {
        // A soundtrack that is a link, or lies in a folder that is not the
        // project's own, stays silent.
        shell::OpenedFile sound = m_project.FileGate.open(
            m_project.strFolderName + QStringLiteral("/media/") + shell::BareFileName(m_project.AudioFile));
        // A file that could not be opened converts to false, and nothing is loaded. Otherwise the
        // opened file itself is moved to the player, not a path, so what plays is what passed the
        // gate. The path was made from the project folder, /media/ and the bare file name, and
        // does not follow any folder stored in AudioFile.
        if (sound) seams().loadSoundtrack(*this, std::move(sound));
    }
    if (view.closeSoundtrack && seams().closeSoundtrack) seams().closeSoundtrack(*this);
    // Runs before m_refreshing is lowered, so changes the hook makes to widgets still count as
    // part of the refresh and not as edits.
    if (seams().afterRefresh) seams().afterRefresh(*this, view);
    m_refreshing = false;
}

void DD_Main::applyView(const ExerciseView& v) {
    // Silences every widget below the window, however deeply nested, including those in the
    // installed panels. The blockers live until the function returns and then restore each
    // widget's previous state. This works beside m_refreshing: code that tests the flag is covered
    // for the whole refresh, the blockers only for the filling of the widgets.
    const QList<QWidget*> blocked = findChildren<QWidget*>();
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget* w : blocked)
        blockers.push_back(std::make_unique<QSignalBlocker>(w));

    m_folder->setText(v.folder);
    m_origImageFile->setText(v.origImageFile);
    m_imageFile->setText(v.imageFile);
    m_backgroundImage->setText(v.backgroundImage);
    // An empty tooltip in the view leaves the previous one in place; it does not remove it.
    if (!v.backgroundToolTip.isEmpty()) m_backgroundImage->setToolTip(v.backgroundToolTip);
    // A text the author is typing is only rewritten when it differs, so the
    // cursor stays where it is.
    auto setText = [](QLineEdit* edit, const QString& text) {
        if (edit->text() != text) edit->setText(text);
    };
    setText(m_pageWeb, v.pageFileName);
    m_pagePath->setText(v.pagePath);
    setText(m_title, v.title);
    const QString instruction = QString(v.instruction).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // setPlainText would put the cursor back at the start and drop the undo history, so it is
    // called only when the text has really changed. The instruction needs its own test because the
    // helper above takes a QLineEdit.
    if (m_instruction->toPlainText() != instruction) m_instruction->setPlainText(instruction);
    setText(m_shownTitle, v.shownTitle);
    m_widthLabel->setText(v.widthLabel);
    m_heightLabel->setText(v.heightLabel);
    m_pictureRow->setVisible(!v.imageFile.isEmpty());
    for (QWidget* w : m_editingWidgets)
        w->setEnabled(v.editingEnabled);
    m_actions.at(ExerciseCommand::RestoreVersion)->setEnabled(v.editingEnabled);
    for (ExerciseCommand add :
         {ExerciseCommand::AddPicture, ExerciseCommand::AddMedia, ExerciseCommand::AddText})
        m_actions.at(add)->setEnabled(v.addCommandsEnabled);
    // The list lies inside m_objectOptions, so it can be used only when both editingEnabled and
    // this setting allow it.
    m_objectNames->setEnabled(v.tooltipListEnabled);

    PaintSwatch(m_pageColor, v.pageColor);
    m_textSize->setCurrentText(v.textSize);
    m_textBold->setChecked(v.textBold);
    m_textItalic->setChecked(v.textItalic);
    m_textUnderlined->setChecked(v.textUnderlined);
    QFont textFont(QStringLiteral("Times New Roman"));
    // The size box can hold any typed text. An empty or non-numeric one converts to 0, which is no
    // valid point size, so the sample falls back to 1 point; "14" gives 14. The title sample below
    // does the same.
    textFont.setPointSizeF(qMax(1.0, v.textSize.toDouble()));
    textFont.setBold(v.textBold);
    textFont.setItalic(v.textItalic);
    textFont.setUnderline(v.textUnderlined);
    m_textSample->setFont(textFont);
    QPalette textPalette = m_textSample->palette();
    // With no colours chosen the sample is black on white: SwatchColor supplies the white, and the
    // line below replaces an invalid text colour by black.
    textPalette.setColor(QPalette::Window, SwatchColor(v.textBackground));
    textPalette.setColor(QPalette::WindowText, v.textColor.isValid() ? v.textColor : QColor(Qt::black));
    m_textSample->setPalette(textPalette);
    PaintSwatch(m_frameColor, v.frameColor);
    // The height is optional, and without a value the preview keeps the one it has. A very flat
    // picture could round to 0, so at least one pixel is kept.
    if (v.previewHeightPx) m_preview->setFixedHeight(qMax(1, qRound(*v.previewHeightPx)));

    m_titleSize->setCurrentText(v.titleSize);
    m_titleBold->setChecked(v.titleBold);
    m_titleItalic->setChecked(v.titleItalic);
    m_titleUnderline->setChecked(v.titleUnderline);
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setPointSizeF(qMax(1.0, v.titleSize.toDouble()));
    titleFont.setBold(v.titleBold);
    titleFont.setItalic(v.titleItalic);
    titleFont.setUnderline(v.titleUnderline);
    m_titleSample->setFont(titleFont);
    QPalette titlePalette = m_titleSample->palette();
    titlePalette.setColor(QPalette::WindowText, v.titleColor.isValid() ? v.titleColor : QColor(Qt::black));
    m_titleSample->setPalette(titlePalette);
    m_titleSample->setText(v.shownTitle);

    // The list is rebuilt from the project each time, one row per object in the order of
    // MobileObjects. The double click handler relies on that order, and the selected row is lost
    // at each refresh.
    m_objectNames->clear();
    for (const MobileObject& row : m_project.MobileObjects)
        m_objectNames->addItem(row.Name);
    for (int i = 0; i < kMaxObjects; ++i) {
        const Thumbnail& t = v.thumbnails[static_cast<std::size_t>(i)];
        QPixmap picture;
        if (t.kind == ThumbnailKind::Picture)
            picture = QPixmap::fromImage(t.picture);
        else if (t.kind != ThumbnailKind::None)
            picture = KindPicture(t.kind);
        // The pixmap is null when the slot has no object or its picture could not be converted.
        // Setting it anyway wipes what the slot showed before, and the test below then empties the
        // caption and both tooltips too, so nothing of a removed object stays behind.
        m_thumbs[i]->setPixmap(picture);
        const bool shown = !picture.isNull();
        ShowCaption(m_thumbNames[i], shown ? t.caption : QString());
        m_thumbNames[i]->setToolTip(shown ? t.toolTip : QString());
        m_thumbs[i]->setToolTip(shown ? t.toolTip : QString());
    }
    // A picture, or the word telling why none is shown.
    const bool hasPreview = !m_preview->pixmap().isNull() || !m_preview->text().isEmpty();
    m_preview->setVisible(hasPreview);
    m_previewHeading->setVisible(hasPreview);

    m_imgAlt->setChecked(v.imgAlt);
    m_imgTransparent->setChecked(v.imgTransparent);
    m_fixedSize->setChecked(v.fixedSizeTicked);
    m_fixedSizes[0]->setCurrentText(v.fixedWidthText);
    m_fixedSizes[1]->setCurrentText(v.fixedHeightText);
    for (int i = 0; i < 2; ++i) {
        // Ticking the option is what opens the two boxes; their texts are set in either case, so
        // the values remain readable while disabled.
        m_fixedSizes[i]->setEnabled(v.fixedSizeTicked);
        m_fixedSizeLabels[i]->setEnabled(v.fixedSizeTicked);
    }
    setText(m_helpText, v.helpButtonText);
    // The project stores this setting as a word: only exactly "Vrai" ticks the box, and any other
    // value, the empty one included, unticks it.
    m_transparence->setChecked(m_project.Transparence == u"Vrai");
    // A project without a language leaves the box on its current choice.
    if (!m_project.Langue.isEmpty()) m_language->setCurrentText(m_project.Langue);
    m_pageWidth->setCurrentText(v.pageWidthText);
    m_helpDocument->setText(v.helpDocument);
    m_audioFile->setText(v.audioFile);
    m_removeAudio->setEnabled(v.removeAudioEnabled);
    m_audioIcon->setVisible(v.audioIconShown);
    m_videoIcon->setVisible(v.videoIconShown);
    m_helpButton->setChecked(v.helpButton);
    m_helpWarning->setVisible(v.helpWarningShown);
    m_actions.at(ExerciseCommand::Placement)->setEnabled(v.placementEnabled);
    m_config->setEnabled(v.placementEnabled);
    m_verify->setChecked(v.verify);
}

void DD_Main::drawFixedObjects() {
    // Hides the whole set first and shows again only what the layout returns, so an object removed
    // from the project disappears from the preview.
    for (QLabel* fixed : m_fixed)
        fixed->hide();
    const QSizeF preview = m_preview->size();
    for (const FixedObjectLayout& item : LayoutFixedObjects(m_project, preview)) {
        QLabel* label = m_fixed[static_cast<std::size_t>(item.index)];
        if (item.kind == u"txt") {
            // The same label may have held a picture at the previous refresh, so each branch sets
            // the scaling it needs. A picture is stretched to its rectangle, while a text keeps
            // its font size.
            label->setScaledContents(false);
            QFont font(QStringLiteral("Arial"));
            // A size of 0 or less means none is known; Arial then keeps its default size.
            if (item.pointSize > 0) font.setPointSizeF(item.pointSize);
            label->setFont(font);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, SwatchColor(item.color));
            label->setPalette(palette);
            label->setText(QString(item.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            // A text takes the size its contents need: only the top left corner of the layout's
            // rectangle is used, while the other kinds below fill the whole rectangle.
            label->adjustSize();
            label->move(item.rect.topLeft().toPoint());
        } else {
            label->setScaledContents(true);
            // "img" shows the object's own picture and "aud" the audio word picture; any remaining
            // kind is shown as video.
            if (item.kind == u"img")
                label->setPixmap(QPixmap::fromImage(item.picture));
            else
                label->setPixmap(
                    KindPicture(item.kind == u"aud" ? ThumbnailKind::Audio : ThumbnailKind::Video));
            label->setGeometry(item.rect.toRect());
        }
        label->show();
    }
}

void DD_Main::showProgress(bool shown, int percent) {
    // The range is enforced here, so callers may pass a value that overshoots. Without it the bar
    // could outgrow its background or get a negative width.
    percent = std::clamp(percent, 0, 100);
    // Multiplying before dividing keeps the whole-number result useful: 33 percent gives 212 * 33
    // / 100 = 69 pixels. Dividing first would give 0 for everything below 100.
    m_progressBar->setFixedWidth(212 * percent / 100);
    m_progressPercent->setText(QString::number(percent) + u'%');
    m_progress->setVisible(shown);
    // Brings the panel in front of the preview, which lies in the same box.
    if (shown) m_progress->raise();
}

// Returns true when the project has its required settings. Otherwise it reports the first missing
// one only, and the author meets the next one at the following attempt. The tab is selected before
// the blink starts, because the frame to be seen may lie on a hidden page.
bool DD_Main::INT_TestConditions() {
    const auto missing = FirstMissingSetting(m_project);
    if (!missing) return true;
    shell::ShowMessage(missing->message, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle,
                       frameGeometry());
    m_tabs->setCurrentIndex(missing->tab);
    blinkSignal(missing->frame);
    return false;
}

void DD_Main::blinkSignal(int index) {
    // A number outside the four frames is ignored, and a blink already running goes on
    // undisturbed.
    if (index < 0 || index >= static_cast<int>(m_signals.size())) return;
    // A blink still running on another frame ends dark first.
    if (m_blink->isActive()) LightSignal(m_signals[static_cast<std::size_t>(m_blinkSignal)], false);
    // Set only after the old frame has been darkened, since that step still needs the old number.
    // The count goes back to 0 so that the new frame gets its full three flashes, and start()
    // begins a fresh interval even if the timer was running.
    m_blinkSignal = index;
    m_blinkSteps = 0;
    m_blink->start();
}

// Either refuses the closing with nothing yet cleaned up, or goes through the whole clean-up and
// ends at the launcher. The question is put only when the comparison with the project's snapshot
// calls for it.
void DD_Main::closeEvent(QCloseEvent* event) {
    if (NeedsSaveQuestion(DD_Declarations::IsProjectUnchanged(m_project))) {
        const int answer = shell::ShowMessage(QStringLiteral("Souhaitez-vous enregistrer le projet ?"),
                                              shell::ButtonsYesNoCancel, shell::IconQuestion,
                                              shell::kProgramTitle, frameGeometry());
        // Translates the message box's answer into the values that MayCloseAfterAnswer
        // understands. Anything that is not one of the three buttons counts as dismissed, which is
        // kept apart from a deliberate cancel.
        const SaveAnswer given = answer == shell::AnswerYes      ? SaveAnswer::Yes
                                 : answer == shell::AnswerNo     ? SaveAnswer::No
                                 : answer == shell::AnswerCancel ? SaveAnswer::Cancel
                                                                 : SaveAnswer::Dismissed;
        // "Oui" saves as the save command does: a project that has its file
        // is saved there, without asking its name again.
        if (given == SaveAnswer::Yes) ReadProjectFields(m_project);
        // The save runs only after a yes, and after ReadProjectFields has taken the typed texts
        // into the project; saving before that would miss the latest edits. saved is also false
        // when no save was asked for, so the decision below needs both the answer and this result.
        const bool saved = given == SaveAnswer::Yes && DD_Declarations::INT_SaveProject(m_project, -1);
        if (!MayCloseAfterAnswer(given, saved)) {
            // The return comes before the clean-up, so the soundtrack, the temporary files and the
            // snapshot name are still there for the author to go on working.
            event->ignore();
            return;
        }
    }
    if (seams().closeSoundtrack) seams().closeSoundtrack(*this);
    shell::CleanTempFiles(shell::PresentationImgFolder());
    shell::appState().ProjectSnapshotName.clear();
    // Takes back the hook that the constructor installed for this window, before the window is
    // deleted.
    shell::RemoveBubbleHook(this);
    shell::appState().SkipParametersCancelQuestion = true;
    // Accepting leads to deletion because of WA_DeleteOnClose, but only later, from the event
    // loop; the window still exists while the launcher is brought up on the next line.
    event->accept();
    shell::ShowLauncher();
}

} // namespace vellumo::exercise
