/*
 * Edits the page parameters of the presentation project in a modal dialog: five tabs, then a
 * summary to confirm. Most handlers write into the project while the author works, so cancelling
 * relies on the snapshot taken at construction; the tooltip width and the zone text mode wait in
 * the dialog until ApplyParameters runs. Values flow back through refreshControls, which raises
 * m_filling so that filling is not taken for a change. During long work m_busy blocks closing
 * while a waiting panel covers the disabled pages. SkipParametersCancelQuestion in the shared
 * application state tells reject() whether it may ask about changes.
 */
#include "presentation/editor/ui/CT_Param.h"

#include "presentation/editor/conditionblinker.h"
#include "presentation/editor/presentationeditor.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/editor/ui/waitpanel.h"
#include "presentation/project/ct_declarations.h"

#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/programinfo.h"
#include "shell/twips.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/pathlabel.h"
#include "shell/ui/startupwidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vellumo::presentation {

namespace {
// The end value is included when the steps land on it: numbers(10, 30, 2) gives the 11 entries 10,
// 12, ... 30, and numbers(100, 800, 10) gives 71. The step must be positive, or the loop would not
// advance towards the end.
QStringList numbers(int from, int to, int step) {
    QStringList list;
    for (int n = from; n <= to; n += step)
        list << QString::number(n);
    return list;
}

// The browser window of the zone-text preview, drawn at whatever width the
// chosen mode gives it.
class BrowserFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height,
        // so the area is shrunk by one to keep the right and bottom edges inside the widget.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        painter.fillRect(r, Qt::white);
        const int bar = TitleBarHeight();
        painter.fillRect(QRect(r.left(), r.top(), r.width(), bar), QColor(0x3a, 0x6e, 0xa5));
        // With a bar of 20 this strip starts 12 pixels down and is 5 high, which leaves 3 pixels
        // of the bar below it.
        painter.fillRect(QRect(r.left() + 3, r.top() + bar - 8, r.width() - 6, 5), QColor(0xee, 0xee, 0xee));
        // The three squares run from right to left, at 6, 12 and 18 pixels from the right edge;
        // each is 4 wide, so 2 pixels stay free between them.
        for (int i = 0; i < 3; ++i)
            painter.fillRect(QRect(r.right() - 6 - i * 6, r.top() + 3, 4, 4), QColor(0xdd, 0xdd, 0xdd));
        // The outline comes last, because the fills above cover the same border pixels.
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawRect(r);
    }

public:
    static int TitleBarHeight() { return 20; }
};

// The page picture of the preview: a small landscape standing for the
// author's reference picture.
class PagePicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Every position is a fraction of the widget's own size, so the drawing follows whatever fixed
    // size buildTabs gives it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QLinearGradient sky(r.topLeft(), r.bottomLeft());
        sky.setColorAt(0, QColor(0x9c, 0xc9, 0xf0));
        sky.setColorAt(1, QColor(0xe6, 0xf2, 0xfb));
        painter.fillRect(r, sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xf5, 0xc5, 0x3a));
        painter.drawEllipse(QPointF(r.width() * 0.78, r.height() * 0.25), r.height() * 0.1, r.height() * 0.1);
        QPainterPath hills;
        // The outline starts in the bottom left corner, climbs to 65 % of the height, runs over
        // two curves that meet at mid-width, and drops to the bottom right corner. The fill closes
        // the shape along the bottom edge.
        hills.moveTo(0, r.height());
        hills.lineTo(0, r.height() * 0.65);
        hills.quadTo(r.width() * 0.25, r.height() * 0.35, r.width() * 0.5, r.height() * 0.62);
        hills.quadTo(r.width() * 0.75, r.height() * 0.45, r.width(), r.height() * 0.6);
        hills.lineTo(r.width(), r.height());
        painter.setBrush(QColor(0x4f, 0x9a, 0x4a));
        painter.drawPath(hills);
        painter.setPen(QColor(0xd0, 0x20, 0x20));
        // Without a brush only the red outline is drawn and the landscape stays visible inside it.
        // The brush is still the green of the hills at this point, so it has to be reset.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(r.width() * 0.3, r.height() * 0.5, r.width() * 0.2, r.height() * 0.2));
    }
};

// The preview's fixed sizes, in twips like the rest of its layout.
constexpr int kPreviewLeft = 150;
// Also used as the free space under the frame when buildTabs reserves the height of the preview.
constexpr int kPreviewTop = 150;
constexpr int kPreviewPictureWidth = 2250;
// Starting 375 below the top of the frame, the picture ends at 2100 of the frame's 2250, so 150
// twips of browser window show beneath it.
constexpr int kPreviewPictureHeight = 1725;
constexpr int kPreviewPictureTop = 375; // below the browser's title bar
constexpr int kPreviewHeight = 2250;
} // namespace

CT_Param::CT_Param(CT_Main& main) : QDialog(&main), m_main(main), m_project(main.editor().project()) {
    // Both choosers are held as callables, so a caller can put its own in their place; the
    // handlers below reach the dialogs only through them.
    browseForFolder = [](const QString& title) { return shell::BrowseForFolder(title); };
    pickColor = [](const QString& colour) { return shell::PickColor(colour); };
    // Must be taken before any control can change the project: reject() compares with it and
    // restores from it, and ApplyParameters receives it too.
    m_snapshot = SnapshotParameters(m_project);
    setWindowTitle(shell::kProgramTitle + u' ' + QString::number(shell::kVersionMajor) +
                   QStringLiteral(" - Générateur de page Web interactive - Paramètres"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
    // The flag is shared application state and the previous dialog left it true on closing, so
    // each new dialog has to lower it or its cancel question would never appear.
    shell::appState().SkipParametersCancelQuestion = false;

    auto* layout = new QVBoxLayout(this);
    m_menu = new QMenuBar(this);
    layout->setMenuBar(m_menu);
    QMenu* file = m_menu->addMenu(QStringLiteral("&Fichier"));
    // The menu handlers go on using this services object long after the constructor has returned,
    // so the editor has to outlive the dialog.
    ProjectIoServices& io = m_main.editor().projectIoServices();
    // Gives the entry an object name, by which it can be found among the dialog's children, and
    // hands the action back.
    auto named = [](QAction* action, const char* name) {
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    // The controls are refilled whatever OpenProject reports, since its result is not looked at
    // here.
    named(file->addAction(QStringLiteral("Charger un projet"), QKeySequence(Qt::CTRL | Qt::Key_L), this,
                          [this, &io] {
                              OpenProject(m_project, io);
                              refreshControls();
                          }),
          "mnuLoad");
    file->addSeparator();
    // The second argument is what separates the two save entries: -1 for the plain save, 0 for
    // saving under a chosen name.
    named(file->addAction(QStringLiteral("Sauvegarder le projet"), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                          [this, &io] { SaveProject(m_project, -1, io); }),
          "mnuSaveAuto");
    named(file->addAction(QStringLiteral("Sauvegarder le projet sous..."), this,
                          [this, &io] { SaveProject(m_project, 0, io); }),
          "mnuSave");
    file->addSeparator();
    named(file->addAction(QStringLiteral("Réinitialiser"), QKeySequence(Qt::SHIFT | Qt::Key_Delete), this,
                          [this] { mnuReinit_Click(); }),
          "mnuReinit");
    file->addSeparator();
    named(file->addAction(QStringLiteral("Annuler/Quitter"), this, [this] { mnuQuit_Click(); }), "mnuQuit");
    named(m_menu->addAction(QStringLiteral("&Valider"), this, [this] { mnuValider_Click(); }), "mnuValider");
    named(m_menu->addAction(QStringLiteral("&Aide"), this, [this] { mnuAide_Click(); }), "mnuAide");
    shell::GiveMenuPictures(m_menu->actions());

    // The tabs and the summary take turns in the same place, so the window
    // keeps its size when the summary shows.
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    m_tabs = new QTabWidget;
    m_pages->addWidget(m_tabs);
    // Has to run before the loop below, which can only reach buttons that already exist, and
    // before refreshControls, which uses the controls without checking them for null.
    buildTabs();
    // Enter in a text box must not press a "Parcourir" button.
    for (QPushButton* button : m_tabs->findChildren<QPushButton*>())
        button->setAutoDefault(false);

    m_summary = new QGroupBox(QStringLiteral("Récapitulation"));
    m_summary->setObjectName(QStringLiteral("PicRecapitulation"));
    m_summary->setStyleSheet(QStringLiteral("#PicRecapitulation { font-weight: bold; }"));
    auto* summaryForm = new QFormLayout(m_summary);
    summaryForm->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // Only the captions are used here; mnuValider_Click fills in the values each time the summary
    // opens. ParameterSummary must return at least as many rows as m_summaryValues has entries, in
    // the same order on both calls, because rows are taken by index without a check.
    const auto rows = ParameterSummary(m_project);
    for (std::size_t i = 0; i < m_summaryValues.size(); ++i) {
        m_summaryValues[i] = new shell::PathLabel(m_summary);
        m_summaryValues[i]->setStyleSheet(QStringLiteral("font-weight: normal;"));
        auto* caption = new QLabel(rows[i].first, m_summary);
        caption->setStyleSheet(QStringLiteral("font-weight: normal;"));
        summaryForm->addRow(caption, m_summaryValues[i]);
    }
    auto* ok = new QPushButton(QStringLiteral("Ok"), m_summary);
    ok->setObjectName(QStringLiteral("cmdValidation"));
    // Makes Enter confirm the summary; the buttons on the tabs have lost their automatic default
    // for the same key.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), m_summary);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    summaryForm->addRow(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { cmdValidation_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    m_pages->addWidget(m_summary);

    // The waiting panel lies over the tabs, which are disabled meanwhile.
    m_wait = new WaitPanel({QStringLiteral("Chargement de l'image"), QStringLiteral("Traitement en cours")},
                           true, this);
    m_wait->setFixedWidth(280);

    ConditionBlinker& blinker = m_main.conditionBlinker();
    // The blinker belongs to the main window and outlives this dialog. Passing this as the context
    // ends the connection when the dialog is destroyed, so a late signal cannot reach a dead
    // window. The stack is switched first because the summary may be hiding the tabs.
    connect(&blinker, &ConditionBlinker::tabRequested, this, [this](int tab) {
        m_pages->setCurrentWidget(m_tabs);
        m_tabs->setCurrentIndex(tab);
    });
    connect(&blinker, &ConditionBlinker::markerVisible, this, [this](int marker, bool visible) {
        // The marker is a red outline around the box; the box itself stays shown.
        if (marker < 0 || marker >= 4) return;
        // The markers are numbered as in buildTabs: 0 work folder, 1 reference picture, 2 page
        // file name, 3 displayed title.
        QFrame* frame = m_signals[static_cast<std::size_t>(marker)];
        // The rule is tied to the frame's object name, for example "#Signal2" for marker 2, so
        // that the border does not spread to the widgets inside the frame. An empty style sheet
        // takes it away again.
        frame->setStyleSheet(
            visible ? QStringLiteral("#%1 { border: 2px solid red; }").arg(frame->objectName()) : QString());
    });
    // The project can also change from the editor's side while the dialog is open; this keeps the
    // controls in step with it.
    connect(&m_main.editor(), &PresentationEditor::pageParametersRefreshed, this,
            [this] { refreshControls(); });

    // The controls must hold their values before the size is measured and fixed below.
    refreshControls();
    m_tabs->setCurrentIndex(0);
    // The size fits the tabs as they open, and the title; long paths are
    // shortened instead of widening the window.
    adjustSize();
    setFixedSize(size());
    shell::FitWidthToTitle(this);
}

QFrame* CT_Param::waitPanel() const {
    return m_wait;
}

QProgressBar* CT_Param::waitBar() const {
    return m_wait->bar();
}

// A spontaneous show event comes from the window system, for instance when the window is restored,
// and must not move a window the author has placed. The saved flag is set after the base class has
// run: it starts true only if both the work folder and the reference picture are known, and the
// first markChanged lowers it.
void CT_Param::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) shell::CentreOnOwnerAsShown(this, &m_main);
    QDialog::showEvent(event);
    // Filling the controls is not a change by the author.
    shell::appState().ParametersSaved =
        !m_project.strFolderName.isEmpty() && !m_project.OrigImageFile.isEmpty();
}

// Wraps a tab's content in a titled box. The layout makes the box the parent of the content, and
// addTab then takes the box, so neither needs deleting by hand.
QWidget* CT_Param::framed(const QString& title, QWidget* content) {
    auto* box = new QGroupBox(title);
    box->setStyleSheet(QStringLiteral("QGroupBox { color: blue; }"));
    auto* l = new QVBoxLayout(box);
    l->addWidget(content);
    return box;
}

// Every handler that reports a change by the author comes through here. The m_filling test matters
// for signals that also fire when the program sets a control.
void CT_Param::markChanged() {
    if (!m_filling) shell::appState().ParametersSaved = false;
}

// Builds the five tabs and connects their controls. The order of the addTab calls is a contract
// with the condition blinker, which asks for a tab by its index: 0 Projet, 1 Page Web, 2 Titre, 3
// Info-bulles, 4 Textes des zones. Controls that make no sense without a work folder are also put
// in m_needFolder, which refreshControls enables or disables as a group.
void CT_Param::buildTabs() {
    auto redStar = [] {
        auto* star = new QLabel(QStringLiteral("*"));
        star->setStyleSheet(QStringLiteral("color: red;"));
        return star;
    };
    // Puts a required field and its red star into a frame that can be outlined, and records the
    // frame under its marker number. Each number from 0 to 3 is used once; the object name built
    // from it is the one the marker's style rule refers to.
    auto signalFrame = [this, redStar](int index, QWidget* inner) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("Signal%1").arg(index));
        auto* l = new QHBoxLayout(frame);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(inner, 1);
        l->addWidget(redStar());
        m_signals[static_cast<std::size_t>(index)] = frame;
        return frame;
    };
    // The object name doubles as the key of the tooltip text, so renaming a control here also
    // changes which text ParameterTooltip looks up.
    auto tooltip = [](QWidget* w, const QString& name) {
        w->setObjectName(name);
        w->setToolTip(ParameterTooltip(name));
    };

    // Projet
    auto* projet = new QWidget;
    auto* f0 = new QFormLayout(projet);
    m_folder = new QLineEdit;
    m_folder->setObjectName(QStringLiteral("txtstrFolderName"));
    // The folder is only shown here. It is changed through the button beside it, so that
    // ChooseWorkFolder sees each new choice.
    m_folder->setReadOnly(true);
    auto* browseFolder = new QPushButton(QStringLiteral("Parcourir"));
    tooltip(browseFolder, QStringLiteral("cmdstrFolderName"));
    auto* folderRow = new QWidget;
    auto* fr = new QHBoxLayout(folderRow);
    fr->setContentsMargins(0, 0, 0, 0);
    fr->addWidget(signalFrame(0, m_folder), 1);
    fr->addWidget(browseFolder);
    auto* folderLabel = new QLabel(QStringLiteral("Dossier de travail"));
    tooltip(folderLabel, QStringLiteral("lblstrFolderName"));
    f0->addRow(folderLabel, folderRow);
    m_origImage = new shell::PathLabel;
    auto* browseImage = new QPushButton(QStringLiteral("Parcourir"));
    tooltip(browseImage, QStringLiteral("cmdOrigImageFile"));
    // The folder button itself stays out of this list: it must remain usable while no folder is
    // set, or nothing could ever be enabled.
    m_needFolder.push_back(browseImage);
    auto* imageRow = new QWidget;
    auto* ir = new QHBoxLayout(imageRow);
    ir->setContentsMargins(0, 0, 0, 0);
    ir->addWidget(signalFrame(1, m_origImage), 1);
    ir->addWidget(browseImage);
    auto* imageLabel = new QLabel(QStringLiteral("Choisir l'image de référence"));
    tooltip(imageLabel, QStringLiteral("lblOrigImageFile"));
    f0->addRow(imageLabel, imageRow);
    m_imageFile = new shell::PathLabel;
    f0->addRow(QStringLiteral("Image de référence"), m_imageFile);
    m_width = new QLabel;
    m_height = new QLabel;
    f0->addRow(QStringLiteral("Largeur"), m_width);
    f0->addRow(QStringLiteral("Hauteur"), m_height);
    auto* required = new QLabel(QStringLiteral("* Champs obligatoires"));
    required->setStyleSheet(QStringLiteral("color: red;"));
    f0->addRow(required);
    m_tabs->addTab(framed(QStringLiteral("Dossier de travail et image de référence"), projet),
                   QStringLiteral("Projet"));
    connect(browseFolder, &QPushButton::clicked, this, [this] { cmdstrFolderName_Click(); });
    connect(browseImage, &QPushButton::clicked, this, [this] { cmdOrigImageFile_Click(); });

    // Page Web
    auto* page = new QWidget;
    auto* f1 = new QFormLayout(page);
    m_origBackground = new shell::PathLabel;
    auto* browseBackground = new QPushButton(QStringLiteral("Parcourir"));
    tooltip(browseBackground, QStringLiteral("cmdOrigBackgroundImage"));
    m_needFolder.push_back(browseBackground);
    auto* bgRow = new QWidget;
    auto* br = new QHBoxLayout(bgRow);
    br->setContentsMargins(0, 0, 0, 0);
    br->addWidget(m_origBackground, 1);
    br->addWidget(browseBackground);
    auto* bgLabel = new QLabel(QStringLiteral("Choisir l'image d'arrière-plan"));
    tooltip(bgLabel, QStringLiteral("lblOrigBackgroundImage"));
    f1->addRow(bgLabel, bgRow);
    m_background = new shell::PathLabel;
    f1->addRow(QStringLiteral("Image d'arrière-plan"), m_background);
    m_fondSwatch = new QLabel;
    m_fondSwatch->setFixedSize(40, 20);
    auto* plain = new QPushButton(QStringLiteral("Fond uniforme"));
    m_needFolder.push_back(plain);
    auto* fondRow = new QWidget;
    auto* fo = new QHBoxLayout(fondRow);
    fo->setContentsMargins(0, 0, 0, 0);
    fo->addWidget(m_fondSwatch);
    fo->addWidget(plain);
    fo->addStretch();
    f1->addRow(QStringLiteral("Arrière-plan"), fondRow);
    m_pageName = new QLineEdit;
    m_needFolder.push_back(m_pageName);
    auto* pageLabel = new QLabel(QStringLiteral("Nom de fichier de la page Web"));
    tooltip(pageLabel, QStringLiteral("lblPageWeb"));
    f1->addRow(pageLabel, signalFrame(2, m_pageName));
    m_pagePath = new shell::PathLabel;
    f1->addRow(QStringLiteral("Page Web (Chemin complet)"), m_pagePath);
    m_titre = new QLineEdit;
    m_needFolder.push_back(m_titre);
    auto* titreLabel = new QLabel(QStringLiteral("Titre de la page Web"));
    tooltip(titreLabel, QStringLiteral("lblstrTitre"));
    f1->addRow(titreLabel, m_titre);
    auto* required1 = new QLabel(QStringLiteral("* Champ obligatoire"));
    required1->setStyleSheet(QStringLiteral("color: red;"));
    f1->addRow(required1);
    m_tabs->addTab(framed(QStringLiteral("Caractéristiques et aspect de la page Web"), page),
                   QStringLiteral("Page Web"));
    connect(browseBackground, &QPushButton::clicked, this, [this] { cmdOrigBackgroundImage_Click(); });
    connect(plain, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // textEdited fires for typing only, not for setText. That is why this handler needs no
    // m_filling test, and why putting the old name back below does not call it again.
    connect(m_pageName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // SetPageName answers with an error text, and an empty text means that the name was
        // accepted. It runs at each keystroke, so a refused character is undone at once.
        if (const QString error = SetPageName(m_project, text); !error.isEmpty()) {
            // The name stays the one the project holds.
            m_pageName->setText(PageNameOf(m_project.PageWeb));
            shell::ShowMessage(error, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                               shell::CallerRect(this));
            return;
        }
        // The field has a plainer type than the object, which was created as a PathLabel above, so
        // the cast holds. setPath is needed rather than setText, since it is the label that
        // shortens a long path.
        static_cast<shell::PathLabel*>(m_pagePath)->setPath(m_project.PageWeb);
        markChanged();
    });
    connect(m_titre, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_project.strTitre = text;
        markChanged();
    });

    const QStringList styleCaptions = {QStringLiteral("Gras"), QStringLiteral("Italiques"),
                                       QStringLiteral("Souligné")};
    // Captions, CSS pieces and the project fields are matched by index: 0 bold, 1 italic, 2
    // underline. The two field arrays below and those in refreshControls follow the same order, so
    // a change to one has to be made in all of them.
    const QString css[3] = {kBoldCss, kItalicCss, kUnderlineCss};

    // Titre
    auto* titel = new QWidget;
    auto* f2 = new QFormLayout(titel);
    m_affiche = new QLineEdit;
    m_needFolder.push_back(m_affiche);
    auto* afficheLabel = new QLabel(QStringLiteral("Titre affiché sur la page"));
    tooltip(afficheLabel, QStringLiteral("lblstrAffiche"));
    f2->addRow(afficheLabel, signalFrame(3, m_affiche));
    m_titelSize = new QComboBox;
    m_titelSize->addItems(numbers(10, 30, 2));
    m_needFolder.push_back(m_titelSize);
    f2->addRow(QStringLiteral("Taille"), m_titelSize);
    // The handlers keep these addresses for as long as the dialog lives. They stay valid when the
    // project's values are reset or restored in place, but not if the project object itself were
    // replaced.
    QString* titelFields[3] = {&m_project.TitelBold, &m_project.TitelItalic, &m_project.TitelUnderline};
    for (int i = 0; i < 3; ++i) {
        m_titelStyle[i] = new QCheckBox(styleCaptions[i]);
        m_needFolder.push_back(m_titelStyle[i]);
        f2->addRow(m_titelStyle[i]);
        connect(m_titelStyle[i], &QCheckBox::toggled, this,
                [this, field = titelFields[i], c = css[i]](bool on) {
                    // toggled also fires when refreshControls calls setChecked. Without this test,
                    // filling the boxes would write to the project and refresh the editor in the
                    // middle of the filling.
                    if (m_filling) return;
                    *field = StyleValue(c, on);
                    markChanged();
                    m_main.editor().refreshEditor();
                });
    }
    auto* titelColour = new QPushButton(QStringLiteral("Couleur caractères"));
    m_needFolder.push_back(titelColour);
    f2->addRow(titelColour);
    m_titelPlacement = new QComboBox;
    m_titelPlacement->setObjectName(QStringLiteral("cmbTitelPlacement"));
    m_needFolder.push_back(m_titelPlacement);
    // refreshControls finds the current entry by its text, so these words must stay the same as
    // those TitlePlacementCaption returns and TitlePlacementValue understands.
    m_titelPlacement->addItems(
        {QStringLiteral("gauche"), QStringLiteral("centré"), QStringLiteral("droite")});
    f2->addRow(QStringLiteral("Emplacement"), m_titelPlacement);
    m_titelExample = new QLabel(QStringLiteral("Exemple"));
    f2->addRow(m_titelExample);
    m_tabs->addTab(framed(QStringLiteral("Affichage du titre de la page Web"), titel),
                   QStringLiteral("Titre"));
    // The displayed title is kept in two project fields, and both are written together so that
    // they do not drift apart.
    connect(m_affiche, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_project.strAffiche = text;
        m_project.strContent = text;
        m_titelExample->setText(text);
        markChanged();
    });
    // textActivated fires only when the author picks an entry, so refilling the box from the
    // project does not come back through here.
    connect(m_titelSize, &QComboBox::textActivated, this, [this](const QString& text) {
        m_project.TitelSize = text;
        markChanged();
        m_main.editor().refreshEditor();
    });
    connect(m_titelPlacement, &QComboBox::textActivated, this, [this](const QString& text) {
        // A caption without a known value leaves the placement as it was.
        if (const auto value = TitlePlacementValue(text)) m_project.TitelPlacement = *value;
        markChanged();
    });
    connect(titelColour, &QPushButton::clicked, this, [this] {
        // The chooser opens on the current colour and its answer is stored as it comes.
        // regainKeyboard follows each chooser directly, before anything else is refreshed.
        m_project.TitelColor = pickColor(m_project.TitelColor);
        regainKeyboard();
        markChanged();
        m_main.editor().refreshEditor();
    });

    // Info-bulles
    auto* bulles = new QWidget;
    auto* f3 = new QFormLayout(bulles);
    m_baloonSize = new QComboBox;
    m_baloonSize->addItems(numbers(10, 30, 2));
    m_needFolder.push_back(m_baloonSize);
    f3->addRow(QStringLiteral("Taille"), m_baloonSize);
    QString* baloonFields[3] = {&m_project.BaloonBold, &m_project.BaloonItalic, &m_project.BaloonUnderlined};
    for (int i = 0; i < 3; ++i) {
        m_baloonStyle[i] = new QCheckBox(styleCaptions[i]);
        m_needFolder.push_back(m_baloonStyle[i]);
        f3->addRow(m_baloonStyle[i]);
        connect(m_baloonStyle[i], &QCheckBox::toggled, this,
                [this, field = baloonFields[i], c = css[i]](bool on) {
                    if (m_filling) return;
                    *field = StyleValue(c, on);
                    markChanged();
                    m_main.editor().refreshEditor();
                });
    }
    auto* textColour = new QPushButton(QStringLiteral("Couleur caractères"));
    auto* backColour = new QPushButton(QStringLiteral("Couleur du Fond"));
    m_needFolder.push_back(textColour);
    m_needFolder.push_back(backColour);
    f3->addRow(textColour, backColour);
    m_largeurBulle = new QComboBox;
    // This box has no handler: cmdValidation_Click reads its text and passes it to
    // ApplyParameters, so the choice reaches the project only on confirmation.
    m_largeurBulle->addItems(numbers(100, 800, 10));
    f3->addRow(QStringLiteral("Largeur :"), m_largeurBulle);
    m_baloonExample = new QLabel(QStringLiteral("Exemple"));
    f3->addRow(m_baloonExample);
    m_tabs->addTab(framed(QStringLiteral("Aspect des Info-bulles"), bulles), QStringLiteral("Info-bulles"));
    connect(m_baloonSize, &QComboBox::textActivated, this, [this](const QString& text) {
        m_project.BaloonSize = text;
        m_main.editor().refreshEditor();
    });
    connect(textColour, &QPushButton::clicked, this, [this] {
        m_project.BaloonTextColor = pickColor(m_project.BaloonTextColor);
        regainKeyboard();
        markChanged();
        m_main.editor().refreshEditor();
    });
    connect(backColour, &QPushButton::clicked, this, [this] {
        m_project.FonBulle = pickColor(m_project.FonBulle);
        regainKeyboard();
        markChanged();
        m_main.editor().refreshEditor();
    });

    // Textes des zones
    auto* textes = new QWidget;
    auto* l4 = new QVBoxLayout(textes);
    const QString captions[3] = {QStringLiteral("Affichage dans une info-bulle au clic de la souris"),
                                 QStringLiteral("Affichage dans une colonne à gauche de l'image"),
                                 QStringLiteral("Affichage dans une colonne à droite de l'image")};
    for (int i = 0; i < 3; ++i) {
        m_zoneText[i] = new QRadioButton(captions[i]);
        l4->addWidget(m_zoneText[i]);
        // A change of mode makes two buttons fire, the one released and the one pressed; only the
        // pressed one counts. The new value goes to m_zoneTextValue and not to the project, which
        // receives it when the summary is confirmed.
        connect(m_zoneText[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || m_filling) return;
            m_zoneTextValue = ZoneTextValue(i);
            layoutTextModePreview();
            markChanged();
        });
    }
    // The preview of the chosen mode: the page in a browser, with the zone
    // text in a tooltip over the picture or in a column beside it.
    m_previewArea = new QWidget;
    m_previewArea->setObjectName(QStringLiteral("TextModePreview"));
    // A miniature of a page: its pieces lie over each other and its text runs
    // past the bubble on purpose.
    m_previewArea->setProperty("picture", true);
    // No layout manages the three pieces of the preview; layoutTextModePreview places them by hand
    // inside this area.
    m_previewFrame = new BrowserFrame(m_previewArea);
    m_previewFrame->setObjectName(QStringLiteral("Img_IE"));
    m_previewPicture = new PagePicture(m_previewArea);
    m_previewPicture->setObjectName(QStringLiteral("ImgImage"));
    m_previewPicture->setFixedSize(shell::TwipsToPixels(kPreviewPictureWidth),
                                   shell::TwipsToPixels(kPreviewPictureHeight));
    m_previewText = new QLabel(
        QStringLiteral("Texte explicatif de la zone\u00A0: lorem ipsum dolor sit amet, consectetur adipiscing "
                       "elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim "
                       "ad minim veniam, quis nostrud exercitation ullamco laboris."),
        m_previewArea);
    m_previewText->setObjectName(QStringLiteral("lblBulle"));
    m_previewText->setWordWrap(true);
    m_previewText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont tiny = m_previewText->font();
    // A size in pixels does not depend on the screen's font resolution, and so keeps its
    // proportion to the miniature.
    tiny.setPixelSize(5);
    m_previewText->setFont(tiny);
    m_previewFrame->move(shell::TwipsToPixels(kPreviewLeft), shell::TwipsToPixels(kPreviewTop));
    // Without a layout the area would ask for no height of its own. The frame's 2250 twips and 150
    // above and below make 2550.
    m_previewArea->setMinimumHeight(shell::TwipsToPixels(kPreviewTop + kPreviewHeight + kPreviewTop));
    l4->addSpacing(8);
    l4->addWidget(m_previewArea);
    l4->addStretch();
    m_tabs->addTab(framed(QStringLiteral("Texte explicatif des zones réactives"), textes),
                   QStringLiteral("Textes des zones"));
    // All markers start without an outline. Each entry of m_signals must have been set by
    // signalFrame before this point, as the loop uses them unchecked.
    for (QFrame* frame : m_signals)
        frame->setStyleSheet(QString());
}

// Copies the project into all the controls and is the one way back from data to screen. m_filling
// stays raised from the first line to the last, so an early return added in between would leave
// the dialog deaf to the author's changes.
void CT_Param::refreshControls() {
    m_filling = true;
    const PresentationProject& p = m_project;
    m_folder->setText(p.strFolderName);
    m_folder->setToolTip(p.strFolderName);
    static_cast<shell::PathLabel*>(m_origImage)->setPath(p.OrigImageFile);
    static_cast<shell::PathLabel*>(m_imageFile)->setPath(p.ImageFile);
    m_width->setText(p.ValLargeur);
    m_height->setText(p.ValHauteur);
    static_cast<shell::PathLabel*>(m_origBackground)->setPath(p.OrigBackgroundImage);
    static_cast<shell::PathLabel*>(m_background)->setPath(p.strBackgroundImage);
    // Without a work folder these controls are shown but cannot be used.
    for (QWidget* control : m_needFolder)
        control->setEnabled(!p.strFolderName.isEmpty());
    // Colours are stored as bare digits; the "#" that a style sheet needs is added here and in the
    // other style texts.
    m_fondSwatch->setStyleSheet(
        QStringLiteral("background: #%1; border: 1px solid gray;").arg(p.PictureFond));
    // A box the author is typing in is left alone, otherwise a refresh during the typing would
    // replace the text and move the cursor. The same goes for the two title boxes below.
    if (!m_pageName->hasFocus()) m_pageName->setText(PageNameOf(p.PageWeb));
    static_cast<shell::PathLabel*>(m_pagePath)->setPath(p.PageWeb);
    if (!m_titre->hasFocus()) m_titre->setText(p.strTitre);
    if (!m_affiche->hasFocus()) m_affiche->setText(p.strAffiche);
    m_titelExample->setText(p.strAffiche.isEmpty() ? QStringLiteral("Exemple") : p.strAffiche);
    // A size that is not in the list leaves the box on its present entry, since the list cannot be
    // edited.
    m_titelSize->setCurrentText(p.TitelSize);
    // An unknown placement shows no choice.
    m_titelPlacement->setCurrentIndex(m_titelPlacement->findText(TitlePlacementCaption(p.TitelPlacement)));
    const QString* titel[3] = {&p.TitelBold, &p.TitelItalic, &p.TitelUnderline};
    const QString* baloon[3] = {&p.BaloonBold, &p.BaloonItalic, &p.BaloonUnderlined};
    for (int i = 0; i < 3; ++i) {
        // A style counts as on when its field holds any text; the field contains the CSS piece
        // itself, and empty means off.
        m_titelStyle[i]->setChecked(!titel[i]->isEmpty());
        m_baloonStyle[i]->setChecked(!baloon[i]->isEmpty());
    }
    // The last three places take the style pieces as stored, so a style that is off simply adds
    // nothing. Giving all five values in one arg call replaces them in a single pass, so a percent
    // sign inside a value is not taken for another place.
    m_titelExample->setStyleSheet(
        QStringLiteral("color: #%1; font-family: 'Times New Roman'; font-size: %2pt; %3%4%5")
            .arg(p.TitelColor, p.TitelSize, p.TitelBold, p.TitelItalic, p.TitelUnderline));
    m_baloonSize->setCurrentText(p.BaloonSize);
    m_baloonExample->setStyleSheet(
        QStringLiteral("color: #%1; background: #%2; font-family: 'Times New Roman'; font-size: %3pt; %4%5%6")
            .arg(p.BaloonTextColor, p.FonBulle, p.BaloonSize, p.BaloonBold, p.BaloonItalic,
                 p.BaloonUnderlined));
    // With no width in the project the box keeps the entry it has.
    if (!p.LargeurBulle.isEmpty()) m_largeurBulle->setCurrentText(p.LargeurBulle);
    // The pending mode starts again from the project's value; ZoneTextOption must turn it into an
    // index from 0 to 2, because it is used unchecked.
    m_zoneTextValue = p.ZoneTexte;
    m_zoneText[static_cast<std::size_t>(ZoneTextOption(p.ZoneTexte))]->setChecked(true);
    // Called directly, because the radio button's handler does nothing while m_filling is raised.
    layoutTextModePreview();
    m_filling = false;
}

// Places the frame, the picture and the sample text for the pending mode: an empty value means a
// tooltip over the picture, "G" a column on the left, "D" a column on the right. The picture keeps
// its size and the frame grows around it. It reads m_zoneTextValue rather than the project, so a
// choice shows before it is confirmed.
void CT_Param::layoutTextModePreview() {
    using shell::TwipsToPixels;
    const int frameLeft = TwipsToPixels(kPreviewLeft), frameTop = TwipsToPixels(kPreviewTop);
    const int pictureTop = frameTop + TwipsToPixels(kPreviewPictureTop);
    const int pictureWidth = m_previewPicture->width();
    int pictureLeft = 0, textLeft = 0, textTop = pictureTop, frameWidth = 0;
    QSize text;
    if (m_zoneTextValue.isEmpty()) {
        // The bubble starts at 570 across and 1260 down and measures 1125 by 535, so it ends at
        // 1695 and 1795, inside the picture that runs from 188 to 2438 and from 525 to 2250.
        text = {TwipsToPixels(1125), TwipsToPixels(535)};
        pictureLeft = frameLeft + TwipsToPixels(38);
        textLeft = frameLeft + TwipsToPixels(420);
        textTop = frameTop + TwipsToPixels(1110);
        frameWidth = pictureWidth + TwipsToPixels(85);
    } else if (m_zoneTextValue == QStringLiteral("G")) {
        // In twips the column runs from 205 to 760 and the picture from 785 to 3035. The frame is
        // 2250 + 555 + 120 = 2925 wide and ends at 3075, which leaves 40 on the right.
        text = {TwipsToPixels(555), TwipsToPixels(1725)};
        textLeft = frameLeft + TwipsToPixels(55);
        pictureLeft = textLeft + text.width() + TwipsToPixels(25);
        frameWidth = pictureWidth + text.width() + TwipsToPixels(120);
    } else if (m_zoneTextValue == QStringLiteral("D")) {
        // The mirror image: the picture runs from 200 to 2450 and the column from 2470 to 3025, in
        // a frame of the same 2925 width.
        text = {TwipsToPixels(555), TwipsToPixels(1725)};
        pictureLeft = frameLeft + TwipsToPixels(50);
        textLeft = pictureLeft + pictureWidth + TwipsToPixels(20);
        frameWidth = pictureWidth + text.width() + TwipsToPixels(120);
    } else {
        // An unknown mode leaves the pieces where the last known mode put them.
        return;
    }
    m_previewFrame->setGeometry(frameLeft, frameTop, frameWidth, TwipsToPixels(kPreviewHeight));
    m_previewPicture->move(pictureLeft, pictureTop);
    m_previewText->setGeometry(textLeft, textTop, text.width(), text.height());
    // The order matters: first the picture over the frame, then the text over the picture, or the
    // bubble would be hidden.
    m_previewPicture->raise();
    m_previewText->raise();
    // The sample text wears the tooltip colours.
    m_previewText->setStyleSheet(QStringLiteral("color: #%1; background: #%2; border: 1px solid #808080;")
                                     .arg(m_project.BaloonTextColor, m_project.FonBulle));
}

// The summary opens only when TestConditions accepts the project; otherwise the tabs stay in view.
// The rows are read again here because the project may have changed since the dialog was built.
// The focus goes to the Ok button so that the keyboard can confirm at once.
void CT_Param::mnuValider_Click() {
    if (!m_main.TestConditions()) return;
    const auto rows = ParameterSummary(m_project);
    for (std::size_t i = 0; i < m_summaryValues.size(); ++i)
        static_cast<shell::PathLabel*>(m_summaryValues[i])->setPath(rows[i].second);
    m_pages->setCurrentWidget(m_summary);
    m_summary->findChild<QPushButton*>(QStringLiteral("cmdValidation"))->setFocus();
}

void CT_Param::cmdCancel_Click() {
    m_pages->setCurrentWidget(m_tabs);
}

// Returns to the tabs first, so the waiting panel lies over them and the author finds them again
// if ApplyParameters fails. A failure keeps the dialog open with the snapshot untouched. On
// success the skip flag is raised before accept(), so that no cancel question can appear while the
// window closes.
void CT_Param::cmdValidation_Click() {
    m_pages->setCurrentWidget(m_tabs);
    if (!ApplyParameters(m_project, m_snapshot, m_largeurBulle->currentText(), m_zoneTextValue,
                         m_main.editor().projectIoServices(), waitDisplay(false)))
        return;
    m_main.editor().hideHint();
    m_main.editor().refreshEditor();
    shell::appState().SkipParametersCancelQuestion = true;
    accept();
}

void CT_Param::regainKeyboard() {
    // A chooser that closes does not always hand the keyboard back to the
    // window that opened it: the menu letters and Enter would go nowhere.
    activateWindow();
}

// Blocks the dialog before long work. The menu and the pages are disabled separately, while the
// panel is a child of the dialog itself and stays enabled.
void CT_Param::showWait() {
    m_busy = true;
    m_menu->setEnabled(false);
    m_pages->setEnabled(false);
    // The panel must have its final size before it is centred.
    m_wait->adjustSize();
    m_wait->move((width() - m_wait->width()) / 2, (height() - m_wait->height()) / 2);
    m_wait->show();
    m_wait->raise();
    setWaitProgress(0);
    // The work that follows holds up the event loop, so the panel has to be painted now. User
    // input is left out, so no click can start a second command in the meantime.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CT_Param::setWaitProgress(int percent) {
    m_wait->setProgress(percent);
}

// Every showWait needs this call after it, on failure too: until m_busy falls, closeEvent and
// reject() refuse to close the dialog.
void CT_Param::hideWait() {
    m_wait->hide();
    m_menu->setEnabled(true);
    m_pages->setEnabled(true);
    m_busy = false;
}

// Packs the waiting panel into three callbacks for the project functions that do the long work.
// They hold this dialog, so they must not be kept beyond its life. withWindow is fixed for all
// three, so that the main window's panel is hidden exactly when it was shown.
WaitDisplay CT_Param::waitDisplay(bool withWindow) {
    // The picture conversion also shows the window's own panel over the
    // canvas behind the dialog.
    WaitDisplay wait;
    wait.show = [this, withWindow] {
        if (withWindow) m_main.showWaitPanel(QStringLiteral("Traitement en cours"));
        showWait();
    };
    wait.progress = [this, withWindow](int percent) {
        setWaitProgress(percent);
        if (withWindow) m_main.setWaitProgress(percent);
        // Lets the bar repaint between two steps of the work, again without accepting input.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    wait.hide = [this, withWindow] {
        hideWait();
        if (withWindow) m_main.hideWaitPanel();
    };
    return wait;
}

// Lowers the skip flag so that unsaved changes do raise the question, then goes the same way as
// the window's close button: closeEvent, then reject().
void CT_Param::mnuQuit_Click() {
    shell::appState().SkipParametersCancelQuestion = false;
    close();
}

// Any answer other than yes leaves the project alone. The snapshot is not taken again after the
// reset, so leaving the dialog can still bring back the parameters it opened with.
void CT_Param::mnuReinit_Click() {
    if (shell::ShowMessage(QStringLiteral("Souhaitez-vous tout effacer et reprendre à zéro ?"),
                           shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                           shell::CallerRect(this)) != shell::AnswerYes)
        return;
    CT_Declarations::ResetProject(m_project);
    refreshControls();
    shell::ShowMessage(QStringLiteral("Le projet a été réinitialisé avec les valeurs par défaut."),
                       shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                       shell::CallerRect(this));
}

void CT_Param::mnuAide_Click() {
    // No help file is shipped: the introduction box stands in for it.
    shell::appState().InfosFromLauncher = 0;
    shell::appState().ActiveModule = 1;
    // Modal over this modal dialog, or it would open behind it, out of reach.
    // exec() deletes the box itself when it closes (it deletes on close).
    (new shell::A_Infos(shell::CallerRect(this)))->exec();
}

void CT_Param::cmdstrFolderName_Click() {
    const QString folder =
        browseForFolder(QStringLiteral("Dans quel dossier voulez-vous créer votre page Web?"));
    regainKeyboard();
    // ChooseWorkFolder judges the answer of the chooser; the controls, with those that depend on
    // the folder, are refilled only if it accepted it.
    if (ChooseWorkFolder(m_project, folder, m_main.editor().projectIoServices())) refreshControls();
}

// Lets the author choose the reference picture and hands the path to ChooseReferencePicture, with
// the waiting panel shown on both windows. If that returns false, the hint and the controls stay
// as they are.
void CT_Param::cmdOrigImageFile_Click() {
    ProjectIoServices& io = m_main.editor().projectIoServices();
    // The project's folders are created before the file chooser opens, and only when there is a
    // work folder to hold them.
    if (!m_project.strFolderName.isEmpty()) CreateProjectFolders(m_project, io);
    // The chooser starts from the folder and the file type stored in the project, with jpg when no
    // type is stored.
    const QString path = io.openDialog(
        m_project.ImgPath, m_project.ImgFilter.isEmpty() ? QStringLiteral("jpg") : m_project.ImgFilter,
        QStringLiteral("Fichiers jpeg (*.jpg)|*.jpg|Fichiers bitmap (*.bmp)|*.bmp|Fichiers png (*.png)|*.png|"
                       "Fichiers gif (*.gif)|*.gif|Tous (*.*)|*.*"),
        QStringLiteral("Sélectionnez l'image sur laquelle vous voulez travailler (obligatoire)"), QString());
    regainKeyboard();
    if (!ChooseReferencePicture(m_project, path, io, waitDisplay(true))) return;
    m_main.editor().hideHint();
    refreshControls();
}

void CT_Param::cmdOrigBackgroundImage_Click() {
    ProjectIoServices& io = m_main.editor().projectIoServices();
    const QString path = io.openDialog(
        QString(), QStringLiteral("jpg"),
        QStringLiteral("Fichiers jpeg (*.jpg)|*.jpg|Fichiers gif (*.gif)|*.gif|Tous (*.*)|*.*"),
        QStringLiteral("Sélectionnez une image pour l'arrière-plan de votre page Web (facultatif)"),
        QString());
    regainKeyboard();
    if (ChooseBackgroundPicture(m_project, path)) refreshControls();
}

// Both picture paths are emptied before the colour is chosen, so the plain background takes the
// place of the picture and does not lie beneath it. The final refresh updates the path labels
// together with the colour swatch.
void CT_Param::Command1_Click() {
    m_project.OrigBackgroundImage.clear();
    m_project.strBackgroundImage.clear();
    const QString colour = pickColor(m_project.PictureFond);
    regainKeyboard();
    ChoosePlainBackground(m_project, colour);
    refreshControls();
}

// Ignoring the event is what keeps the window open; reject() has its own test because the Escape
// key reaches it without passing here.
void CT_Param::closeEvent(QCloseEvent* event) {
    // Nothing closes the window while the page files are being prepared.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event); // goes through reject()
}

// Ends the dialog without confirming. If the project differs from the snapshot and the skip flag
// is down, the author is asked: yes restores the snapshot and refreshes the editor, any other
// answer keeps what the handlers have already written. The dialog closes in both cases, but
// ApplyParameters has not run, so a pending tooltip width or zone text mode is not applied.
void CT_Param::reject() {
    if (m_busy) return;
    if (!ParametersUnchanged(m_project, m_snapshot) && !shell::appState().SkipParametersCancelQuestion) {
        if (shell::ShowMessage(QStringLiteral("Souhaitez-vous annuler les modifications ?"),
                               shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                               shell::CallerRect(this)) == shell::AnswerYes) {
            RestoreParameters(m_project, m_snapshot);
            m_main.editor().refreshEditor();
        }
    }
    // Raised before the base class closes the window, so a second pass through here during the
    // closing does not ask again.
    shell::appState().SkipParametersCancelQuestion = true;
    QDialog::reject();
}

// Clears the selection in the editor before the dialog opens. The dialog lives on the stack for
// one modal run, so each opening takes a fresh snapshot and its connections end when the function
// returns.
void OpenPageParameters(CT_Main& main) {
    main.editor().clearSelection();
    CT_Param dialog(main);
    dialog.exec();
    // The window takes the keyboard back (its shortcuts work at once).
    main.activateWindow();
}

} // namespace vellumo::presentation
