#include "exercise/editor/ui/DD_Main.h"

#include "exercise/project/dd_declarations.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/programinfo.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/A_Main.h"
#include "shell/ui/Util_Stock.h"
#include "shell/ui/balloontips.h"
#include "shell/ui/modulewindows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace vellumo::exercise {

namespace {

const QString kDesignCaption = QStringLiteral("- Générateur de page Web interactive");

// Thumbnail pictures of the kinds without a picture of their own.
QPixmap KindPicture(ThumbnailKind kind) {
    QPixmap pixmap(68, 53);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkBlue);
    const QString word = kind == ThumbnailKind::Audio   ? QStringLiteral("Audio")
                         : kind == ThumbnailKind::Video ? QStringLiteral("Vidéo")
                                                        : QStringLiteral("Texte");
    painter.drawText(pixmap.rect(), Qt::AlignCenter, word);
    return pixmap;
}

QColor SwatchColor(const QColor& c) {
    return c.isValid() ? c : QColor(Qt::white);
}

QLabel* Heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(blue);
    return label;
}

} // namespace

DD_Main::DD_Main() : m_project(currentExercise()) {
    // A closed module window is loaded anew the next time it is asked for.
    setAttribute(Qt::WA_DeleteOnClose);
    shell::AppState& state = shell::appState();
    state.ActiveModule = shell::ExerciseModule;
    m_project.PageWidth = 700;
    setWindowTitle(shell::TitleWithMajor() + u' ' + kDesignCaption);
    shell::InstallBubbleHook(this);
    shell::SetBubbleMaxWidth(500);
    buildWindow();
    buildMenus();
    m_project.setEditorView(this);
    DD_Declarations::ResetProject(m_project);
    refreshEditor();
    if (!state.StartupProjectPath.isEmpty()) {
        state.StartupProjectLoading = 1;
        DD_Declarations::OpenProject(m_project);
        state.StartupProjectLoading = 0;
    }
    m_tabs->setCurrentIndex(0);
}

DD_Main::~DD_Main() {
    if (m_project.editorView() == this) m_project.setEditorView(nullptr);
}

void DD_Main::buildWindow() {
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);

    m_tabs = new QTabWidget(central);
    auto addTab = [this](const QString& caption, const QString& heading) {
        auto* page = new QWidget(m_tabs);
        auto* form = new QFormLayout(page);
        form->addRow(Heading(heading, page));
        m_tabs->addTab(page, caption);
        return form;
    };
    QFormLayout* project =
        addTab(QStringLiteral("Projet"), QStringLiteral("Dossier de travail et image de référence"));
    m_folder = new QLineEdit;
    m_folder->setReadOnly(true);
    m_imageFile = new QLabel;
    m_backgroundImage = new QLabel;
    m_widthLabel = new QLabel;
    m_heightLabel = new QLabel;
    project->addRow(QStringLiteral("Dossier de travail :"), m_folder);
    project->addRow(QStringLiteral("Image de référence :"), m_imageFile);
    project->addRow(QStringLiteral("Largeur :"), m_widthLabel);
    project->addRow(QStringLiteral("Hauteur :"), m_heightLabel);
    project->addRow(QStringLiteral("Image de fond de page :"), m_backgroundImage);

    QFormLayout* page =
        addTab(QStringLiteral("Page Web"), QStringLiteral("Caractéristiques et aspect de la page Web"));
    m_pageWeb = new QLineEdit;
    m_pagePath = new QLabel;
    m_pagePath->hide();
    m_title = new QLineEdit;
    m_pageWidth = new QComboBox;
    m_pageWidth->setEditable(true);
    page->addRow(QStringLiteral("Nom de la page Web :"), m_pageWeb);
    page->addRow(QStringLiteral("Titre du navigateur :"), m_title);
    page->addRow(QStringLiteral("Largeur de la page :"), m_pageWidth);

    QFormLayout* title = addTab(QStringLiteral("Titre"), QStringLiteral("Affichage du titre de la page Web"));
    m_shownTitle = new QLineEdit;
    m_titleSize = new QComboBox;
    title->addRow(QStringLiteral("Titre :"), m_shownTitle);
    title->addRow(QStringLiteral("Taille :"), m_titleSize);

    QFormLayout* instruction = addTab(QStringLiteral("Consigne"), QStringLiteral("Consigne"));
    m_instruction = new QPlainTextEdit;
    m_textSize = new QComboBox;
    instruction->addRow(m_instruction);
    instruction->addRow(QStringLiteral("Taille :"), m_textSize);
    for (int size = 10; size <= 30; size += 2) {
        m_textSize->addItem(QString::number(size));
        m_titleSize->addItem(QString::number(size));
    }

    QFormLayout* audio =
        addTab(QStringLiteral("Audio-Vidéo"), QStringLiteral("Fichier audio ou vidéo associé à l'exercice"));
    m_audioFile = new QLabel;
    audio->addRow(QStringLiteral("Fichier :"), m_audioFile);

    QFormLayout* options = addTab(QStringLiteral("Options"), QStringLiteral("Vérification de l'exercice"));
    m_verify = new QCheckBox(QStringLiteral("Bouton de vérification"));
    m_language = new QComboBox;
    m_language->addItems({QStringLiteral("Français"), QStringLiteral("Anglais"), QStringLiteral("Allemand")});
    m_helpButton = new QCheckBox(QStringLiteral("Bouton d'aide avec lien vers un fichier annexe"));
    m_helpWarning = new QLabel(QStringLiteral("Choisissez le fichier à afficher !"));
    options->addRow(m_verify);
    options->addRow(QStringLiteral("Langue :"), m_language);
    options->addRow(m_helpButton);
    options->addRow(m_helpWarning);
    grid->addWidget(m_tabs, 0, 0);

    auto* objectOptions = new QGroupBox(QStringLiteral("Caractéristiques des objets"), central);
    auto* optionsLayout = new QGridLayout(objectOptions);
    m_imgTransparent = new QCheckBox(QStringLiteral("Objets transparents pendant le déplacement"));
    m_imgAlt = new QCheckBox(QStringLiteral("Affichage du texte (info-bulles) sur les objets"));
    m_fixedSize = new QCheckBox(QStringLiteral("Taille fixe pour les images (en pixels)"));
    optionsLayout->addWidget(m_imgTransparent, 0, 0, 1, 4);
    optionsLayout->addWidget(m_imgAlt, 1, 0, 1, 4);
    optionsLayout->addWidget(m_fixedSize, 2, 0, 1, 4);
    const QString sizeLabels[2] = {QStringLiteral("Largeur :"), QStringLiteral("Hauteur :")};
    for (int i = 0; i < 2; ++i) {
        m_fixedSizes[i] = new QComboBox;
        for (int size = 50; size <= 150; size += 10)
            m_fixedSizes[i]->addItem(QString::number(size));
        m_fixedSizes[i]->setEditable(true);
        optionsLayout->addWidget(new QLabel(sizeLabels[i]), 3, i * 2);
        optionsLayout->addWidget(m_fixedSizes[i], 3, i * 2 + 1);
    }
    grid->addWidget(objectOptions, 1, 0);

    auto* strip = new QGroupBox(QStringLiteral("Objets mobiles à placer dans l'image de référence"), central);
    auto* stripLayout = new QGridLayout(strip);
    for (int i = 0; i < kMaxObjects; ++i) {
        const int row = (i / 12) * 3;
        const int col = i % 12;
        auto* number = new QLabel(QString::number(i + 1));
        number->setAlignment(Qt::AlignCenter);
        m_thumbs[i] = new QLabel;
        m_thumbs[i]->setFixedSize(68, 53);
        m_thumbs[i]->setFrameShape(QFrame::Box);
        m_thumbs[i]->setScaledContents(true);
        m_thumbNames[i] = new QLabel;
        m_thumbNames[i]->setAlignment(Qt::AlignCenter);
        stripLayout->addWidget(number, row, col);
        stripLayout->addWidget(m_thumbs[i], row + 1, col);
        stripLayout->addWidget(m_thumbNames[i], row + 2, col);
    }
    grid->addWidget(strip, 2, 0, 1, 2);

    auto* previewBox = new QWidget(central);
    previewBox->setFixedWidth(300);
    auto* previewLayout = new QVBoxLayout(previewBox);
    m_previewHeading = new QLabel(QStringLiteral("Aperçu de l'image de référence"));
    m_preview = new QLabel;
    m_preview->setScaledContents(true);
    m_preview->setFrameShape(QFrame::Box);
    m_preview->setFixedSize(qRound(kPreviewWidthPx), qRound(kPreviewWidthPx * 0.75));
    for (int i = 0; i < kMaxObjects; ++i) {
        m_fixed[i] = new QLabel(m_preview);
        m_fixed[i]->setScaledContents(true);
        m_fixed[i]->hide();
    }
    previewLayout->addWidget(m_previewHeading);
    previewLayout->addWidget(m_preview);
    previewLayout->addStretch();
    grid->addWidget(previewBox, 0, 1, 2, 1);
    setCentralWidget(central);

    m_editingWidgets = {m_pageWeb,  m_title,     m_instruction, m_shownTitle,
                        m_textSize, m_titleSize, objectOptions};
}

void DD_Main::buildMenus() {
    QMenu* project = menuBar()->addMenu(QStringLiteral("&Projet"));
    project->addAction(QStringLiteral("&Quitter"), this, &QWidget::close);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&?"));
    help->addAction(QStringLiteral("Documentation"), this, &DD_Main::openIntroduction);
    help->addAction(QStringLiteral("Infos"), this, &DD_Main::openIntroduction);
    shell::GiveMenuPictures(menuBar()->actions());
}

void DD_Main::openIntroduction() {
    setEnabled(false);
    shell::AppState& state = shell::appState();
    state.ActiveModule = shell::ExerciseModule;
    state.InfosFromLauncher = 0;
    shell::ShowIntroductionBox(frameGeometry());
}

void DD_Main::clearEditorView() {
    m_preview->clear();
    for (QLabel* fixed : m_fixed)
        fixed->clear();
}

void DD_Main::setEditorCaption(const QString& caption) {
    setWindowTitle(caption);
}

void DD_Main::refreshEditor() {
    // The refresh shows the project; the handlers must not take it for the
    // author's edits.
    m_refreshing = true;
    const ExerciseView view = computeView(m_project);
    applyView(view);
    DD_Declarations::SetCheckLanguage(m_project);
    drawFixedObjects();
    m_refreshing = false;
}

void DD_Main::applyView(const ExerciseView& v) {
    const QList<QWidget*> blocked = findChildren<QWidget*>();
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget* w : blocked)
        blockers.push_back(std::make_unique<QSignalBlocker>(w));

    m_folder->setText(v.folder);
    m_imageFile->setText(v.imageFile);
    m_backgroundImage->setText(v.backgroundImage);
    if (!v.backgroundToolTip.isEmpty()) m_backgroundImage->setToolTip(v.backgroundToolTip);
    m_pageWeb->setText(v.pageFileName);
    m_pagePath->setText(v.pagePath);
    m_title->setText(v.title);
    m_instruction->setPlainText(QString(v.instruction).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_shownTitle->setText(v.shownTitle);
    m_widthLabel->setText(v.widthLabel);
    m_heightLabel->setText(v.heightLabel);
    for (QWidget* w : m_editingWidgets)
        w->setEnabled(v.editingEnabled);
    m_textSize->setCurrentText(v.textSize);
    m_titleSize->setCurrentText(v.titleSize);
    m_pageWidth->setCurrentText(v.pageWidthText);
    if (v.previewHeightPx) m_preview->setFixedHeight(qMax(1, qRound(*v.previewHeightPx)));

    for (int i = 0; i < kMaxObjects; ++i) {
        const Thumbnail& t = v.thumbnails[static_cast<std::size_t>(i)];
        QPixmap picture;
        if (t.kind == ThumbnailKind::Picture)
            picture.load(t.picturePath);
        else if (t.kind != ThumbnailKind::None)
            picture = KindPicture(t.kind);
        m_thumbs[i]->setPixmap(picture);
        const bool shown = !picture.isNull();
        m_thumbNames[i]->setText(shown ? t.caption : QString());
        m_thumbNames[i]->setToolTip(shown ? t.toolTip : QString());
        m_thumbs[i]->setToolTip(shown ? t.toolTip : QString());
    }
    const bool hasPreview = m_preview->pixmap().isNull() == false;
    m_preview->setVisible(hasPreview);
    m_previewHeading->setVisible(hasPreview);

    m_imgAlt->setChecked(v.imgAlt);
    m_imgTransparent->setChecked(v.imgTransparent);
    m_fixedSize->setChecked(v.fixedSizeTicked);
    m_fixedSizes[0]->setCurrentText(v.fixedWidthText);
    m_fixedSizes[1]->setCurrentText(v.fixedHeightText);
    for (QComboBox* box : m_fixedSizes)
        box->setEnabled(v.fixedSizeTicked);
    m_audioFile->setText(v.audioFile);
    m_helpButton->setChecked(v.helpButton);
    m_helpWarning->setVisible(v.helpWarningShown);
    m_verify->setChecked(v.verify);
}

void DD_Main::drawFixedObjects() {
    for (QLabel* fixed : m_fixed)
        fixed->hide();
    const auto measure = [](const QString& path) { return QImageReader(path).size(); };
    const QSizeF preview = m_preview->size();
    for (const FixedObjectLayout& item : LayoutFixedObjects(m_project, preview, measure)) {
        QLabel* label = m_fixed[static_cast<std::size_t>(item.index)];
        if (item.kind == u"txt") {
            label->setScaledContents(false);
            QFont font(QStringLiteral("Arial"));
            if (item.pointSize > 0) font.setPointSizeF(item.pointSize);
            label->setFont(font);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, SwatchColor(item.color));
            label->setPalette(palette);
            label->setText(QString(item.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            label->adjustSize();
            label->move(item.rect.topLeft().toPoint());
        } else {
            label->setScaledContents(true);
            if (item.kind == u"img")
                label->setPixmap(QPixmap(item.picturePath));
            else
                label->setPixmap(
                    KindPicture(item.kind == u"aud" ? ThumbnailKind::Audio : ThumbnailKind::Video));
            label->setGeometry(item.rect.toRect());
        }
        label->show();
    }
}

bool DD_Main::INT_TestConditions() {
    const auto missing = FirstMissingSetting(m_project);
    if (!missing) return true;
    shell::ShowMessage(missing->message, shell::ButtonsOk, shell::IconCritical, shell::kProgramTitle,
                       frameGeometry());
    m_tabs->setCurrentIndex(missing->tab);
    return false;
}

void DD_Main::closeEvent(QCloseEvent* event) {
    if (NeedsSaveQuestion(DD_Declarations::IsProjectUnchanged(m_project))) {
        const int answer =
            shell::ShowMessage(QStringLiteral("Souhaitez-vous enregistrer le projet ?"), shell::ButtonsYesNo,
                               shell::IconQuestion, shell::kProgramTitle, frameGeometry());
        const SaveAnswer given = answer == shell::AnswerYes  ? SaveAnswer::Yes
                                 : answer == shell::AnswerNo ? SaveAnswer::No
                                                             : SaveAnswer::Dismissed;
        const bool saved = given == SaveAnswer::Yes && DD_Declarations::INT_SaveProject(m_project, 0);
        if (!MayCloseAfterAnswer(given, saved)) {
            event->ignore();
            return;
        }
    }
    shell::CleanTempFiles(shell::PresentationWorkFolder());
    shell::appState().ProjectSnapshotName.clear();
    shell::RemoveBubbleHook(this);
    shell::appState().SkipParametersCancelQuestion = true;
    event->accept();
    shell::ShowLauncher();
}

} // namespace vellumo::exercise
