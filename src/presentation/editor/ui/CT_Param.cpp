#include "presentation/editor/ui/CT_Param.h"

#include "presentation/editor/conditionblinker.h"
#include "presentation/editor/presentationeditor.h"
#include "presentation/editor/ui/CT_Main.h"
#include "presentation/project/ct_declarations.h"

#include "shell/appstate.h"
#include "shell/messages.h"
#include "shell/programinfo.h"
#include "shell/ui/A_Infos.h"
#include "shell/ui/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vellumo::presentation {

namespace {
QStringList numbers(int from, int to, int step) {
    QStringList list;
    for (int n = from; n <= to; n += step)
        list << QString::number(n);
    return list;
}
} // namespace

CT_Param::CT_Param(CT_Main& main) : QDialog(&main), m_main(main), m_project(main.editor().project()) {
    browseForFolder = [](const QString& title) { return shell::BrowseForFolder(title); };
    pickColor = [](const QString& colour) { return shell::PickColor(colour); };
    m_snapshot = SnapshotParameters(m_project);
    setWindowTitle(shell::kProgramTitle + u' ' + QString::number(shell::kVersionMajor) +
                   QStringLiteral(" - Générateur de page Web interactive - Paramètres"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
    shell::appState().SkipParametersCancelQuestion = false;

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    QMenu* file = menu->addMenu(QStringLiteral("Fichier"));
    ProjectIoServices& io = m_main.editor().projectIoServices();
    file->addAction(QStringLiteral("Charger un projet"), QKeySequence(Qt::CTRL | Qt::Key_L), this,
                    [this, &io] {
                        OpenProject(m_project, io);
                        refreshControls();
                    });
    file->addSeparator();
    file->addAction(QStringLiteral("Sauvegarder le projet"), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                    [this, &io] { SaveProject(m_project, -1, io); });
    file->addAction(QStringLiteral("Sauvegarder le projet sous..."), this,
                    [this, &io] { SaveProject(m_project, 0, io); });
    file->addSeparator();
    file->addAction(QStringLiteral("Réinitialiser"), QKeySequence(Qt::SHIFT | Qt::Key_Delete), this,
                    [this] { mnuReinit_Click(); });
    file->addSeparator();
    file->addAction(QStringLiteral("Annuler/Quitter"), this, [this] { mnuQuit_Click(); });
    menu->addAction(QStringLiteral("Valider"), this, [this] { mnuValider_Click(); });
    menu->addAction(QStringLiteral("Aide"), this, [this] { mnuAide_Click(); });

    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    buildTabs();

    m_summary = new QGroupBox(QStringLiteral("Récapitulation"), this);
    m_summary->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    auto* summaryForm = new QFormLayout(m_summary);
    const auto rows = ParameterSummary(m_project);
    for (std::size_t i = 0; i < m_summaryValues.size(); ++i) {
        m_summaryValues[i] = new QLabel(m_summary);
        m_summaryValues[i]->setStyleSheet(QStringLiteral("font-weight: normal;"));
        summaryForm->addRow(rows[i].first, m_summaryValues[i]);
    }
    auto* ok = new QPushButton(QStringLiteral("Ok"), m_summary);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), m_summary);
    summaryForm->addRow(ok, cancel);
    connect(ok, &QPushButton::clicked, this, [this] { cmdValidation_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    layout->addWidget(m_summary);
    m_summary->hide();

    ConditionBlinker& blinker = m_main.conditionBlinker();
    connect(&blinker, &ConditionBlinker::tabRequested, this,
            [this](int tab) { m_tabs->setCurrentIndex(tab); });
    connect(&blinker, &ConditionBlinker::markerVisible, this, [this](int marker, bool visible) {
        // The marker is a red outline around the box; the box itself stays shown.
        if (marker < 0 || marker >= 4) return;
        QFrame* frame = m_signals[static_cast<std::size_t>(marker)];
        frame->setStyleSheet(
            visible ? QStringLiteral("#%1 { border: 2px solid red; }").arg(frame->objectName()) : QString());
    });
    connect(&m_main.editor(), &PresentationEditor::pageParametersRefreshed, this,
            [this] { refreshControls(); });

    refreshControls();
    m_tabs->setCurrentIndex(0);
    // Filling the controls is not a change by the author.
    shell::appState().ParametersSaved =
        !m_project.strFolderName.isEmpty() && !m_project.OrigImageFile.isEmpty();
}

QWidget* CT_Param::framed(const QString& title, QWidget* content) {
    auto* box = new QGroupBox(title);
    box->setStyleSheet(QStringLiteral("QGroupBox { color: blue; }"));
    auto* l = new QVBoxLayout(box);
    l->addWidget(content);
    return box;
}

void CT_Param::markChanged() {
    if (!m_filling) shell::appState().ParametersSaved = false;
}

void CT_Param::buildTabs() {
    auto redStar = [] {
        auto* star = new QLabel(QStringLiteral("*"));
        star->setStyleSheet(QStringLiteral("color: red;"));
        return star;
    };
    auto signalFrame = [this, redStar](int index, QWidget* inner) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("Signal%1").arg(index));
        auto* l = new QHBoxLayout(frame);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(inner);
        l->addWidget(redStar());
        m_signals[static_cast<std::size_t>(index)] = frame;
        return frame;
    };
    auto tooltip = [](QWidget* w, const QString& name) {
        w->setObjectName(name);
        w->setToolTip(ParameterTooltip(name).remove(QStringLiteral("<c>")));
    };

    // Projet
    auto* projet = new QWidget;
    auto* f0 = new QFormLayout(projet);
    m_folder = new QLineEdit;
    m_folder->setReadOnly(true);
    auto* browseFolder = new QPushButton(QStringLiteral("Parcourir"));
    tooltip(browseFolder, QStringLiteral("cmdstrFolderName"));
    auto* folderRow = new QWidget;
    auto* fr = new QHBoxLayout(folderRow);
    fr->setContentsMargins(0, 0, 0, 0);
    fr->addWidget(signalFrame(0, m_folder));
    fr->addWidget(browseFolder);
    auto* folderLabel = new QLabel(QStringLiteral("Dossier de travail"));
    tooltip(folderLabel, QStringLiteral("lblstrFolderName"));
    f0->addRow(folderLabel, folderRow);
    m_origImage = new QLabel;
    auto* browseImage = new QPushButton(QStringLiteral("Parcourir"));
    tooltip(browseImage, QStringLiteral("cmdOrigImageFile"));
    auto* imageRow = new QWidget;
    auto* ir = new QHBoxLayout(imageRow);
    ir->setContentsMargins(0, 0, 0, 0);
    ir->addWidget(signalFrame(1, m_origImage));
    ir->addWidget(browseImage);
    auto* imageLabel = new QLabel(QStringLiteral("Choisir l'image de référence"));
    tooltip(imageLabel, QStringLiteral("lblOrigImageFile"));
    f0->addRow(imageLabel, imageRow);
    m_imageFile = new QLabel;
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
    m_origBackground = new QLabel;
    auto* browseBackground = new QPushButton(QStringLiteral("Parcourir"));
    tooltip(browseBackground, QStringLiteral("cmdOrigBackgroundImage"));
    auto* bgRow = new QWidget;
    auto* br = new QHBoxLayout(bgRow);
    br->setContentsMargins(0, 0, 0, 0);
    br->addWidget(m_origBackground, 1);
    br->addWidget(browseBackground);
    auto* bgLabel = new QLabel(QStringLiteral("Choisir l'image d'arrière-plan"));
    tooltip(bgLabel, QStringLiteral("lblOrigBackgroundImage"));
    f1->addRow(bgLabel, bgRow);
    m_background = new QLabel;
    f1->addRow(QStringLiteral("Image d'arrière-plan"), m_background);
    m_fondSwatch = new QLabel;
    m_fondSwatch->setFixedSize(40, 20);
    auto* plain = new QPushButton(QStringLiteral("Fond uniforme"));
    auto* fondRow = new QWidget;
    auto* fo = new QHBoxLayout(fondRow);
    fo->setContentsMargins(0, 0, 0, 0);
    fo->addWidget(m_fondSwatch);
    fo->addWidget(plain);
    fo->addStretch();
    f1->addRow(QStringLiteral("Arrière-plan"), fondRow);
    m_pageName = new QLineEdit;
    auto* pageLabel = new QLabel(QStringLiteral("Nom de fichier de la page Web"));
    tooltip(pageLabel, QStringLiteral("lblPageWeb"));
    f1->addRow(pageLabel, signalFrame(2, m_pageName));
    m_pagePath = new QLabel;
    f1->addRow(QStringLiteral("Page Web (Chemin complet)"), m_pagePath);
    m_titre = new QLineEdit;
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
    connect(m_pageName, &QLineEdit::textEdited, this, [this](const QString& text) {
        SetPageName(m_project, text);
        m_pagePath->setText(m_project.PageWeb);
        markChanged();
    });
    connect(m_titre, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_project.strTitre = text;
        markChanged();
    });

    const QStringList styleCaptions = {QStringLiteral("Gras"), QStringLiteral("Italiques"),
                                       QStringLiteral("Souligné")};
    const QString css[3] = {kBoldCss, kItalicCss, kUnderlineCss};

    // Titre
    auto* titel = new QWidget;
    auto* f2 = new QFormLayout(titel);
    m_affiche = new QLineEdit;
    auto* afficheLabel = new QLabel(QStringLiteral("Titre affiché sur la page"));
    tooltip(afficheLabel, QStringLiteral("lblstrAffiche"));
    f2->addRow(afficheLabel, signalFrame(3, m_affiche));
    m_titelSize = new QComboBox;
    m_titelSize->addItems(numbers(10, 30, 2));
    f2->addRow(QStringLiteral("Taille"), m_titelSize);
    QString* titelFields[3] = {&m_project.TitelBold, &m_project.TitelItalic, &m_project.TitelUnderline};
    for (int i = 0; i < 3; ++i) {
        m_titelStyle[i] = new QCheckBox(styleCaptions[i]);
        f2->addRow(m_titelStyle[i]);
        connect(m_titelStyle[i], &QCheckBox::toggled, this,
                [this, field = titelFields[i], c = css[i]](bool on) {
                    if (m_filling) return;
                    *field = StyleValue(c, on);
                    markChanged();
                    m_main.editor().refreshEditor();
                });
    }
    auto* titelColour = new QPushButton(QStringLiteral("Couleur caractères"));
    f2->addRow(titelColour);
    m_titelPlacement = new QComboBox;
    m_titelPlacement->addItems(
        {QStringLiteral("gauche"), QStringLiteral("centré"), QStringLiteral("droite")});
    f2->addRow(QStringLiteral("Emplacement"), m_titelPlacement);
    m_titelExample = new QLabel(QStringLiteral("Exemple"));
    f2->addRow(m_titelExample);
    m_tabs->addTab(framed(QStringLiteral("Affichage du titre de la page Web"), titel),
                   QStringLiteral("Titre"));
    connect(m_affiche, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_project.strAffiche = text;
        m_project.strContent = text;
        m_titelExample->setText(text);
        markChanged();
    });
    connect(m_titelSize, &QComboBox::textActivated, this, [this](const QString& text) {
        m_project.TitelSize = text;
        markChanged();
        m_main.editor().refreshEditor();
    });
    connect(m_titelPlacement, &QComboBox::textActivated, this, [this](const QString& text) {
        if (const auto value = TitlePlacementValue(text)) m_project.TitelPlacement = *value;
        markChanged();
    });
    connect(titelColour, &QPushButton::clicked, this, [this] {
        m_project.TitelColor = pickColor(m_project.TitelColor);
        markChanged();
        m_main.editor().refreshEditor();
    });

    // Info-bulles
    auto* bulles = new QWidget;
    auto* f3 = new QFormLayout(bulles);
    m_baloonSize = new QComboBox;
    m_baloonSize->addItems(numbers(10, 30, 2));
    f3->addRow(QStringLiteral("Taille"), m_baloonSize);
    QString* baloonFields[3] = {&m_project.BaloonBold, &m_project.BaloonItalic, &m_project.BaloonUnderlined};
    for (int i = 0; i < 3; ++i) {
        m_baloonStyle[i] = new QCheckBox(styleCaptions[i]);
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
    f3->addRow(textColour, backColour);
    m_largeurBulle = new QComboBox;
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
        markChanged();
        m_main.editor().refreshEditor();
    });
    connect(backColour, &QPushButton::clicked, this, [this] {
        m_project.FonBulle = pickColor(m_project.FonBulle);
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
        connect(m_zoneText[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || m_filling) return;
            m_zoneTextValue = ZoneTextValue(i);
            markChanged();
        });
    }
    l4->addStretch();
    m_tabs->addTab(framed(QStringLiteral("Texte explicatif des zones réactives"), textes),
                   QStringLiteral("Textes des zones"));
    for (QFrame* frame : m_signals)
        frame->setStyleSheet(QString());
}

void CT_Param::refreshControls() {
    m_filling = true;
    const PresentationProject& p = m_project;
    m_folder->setText(p.strFolderName);
    m_origImage->setText(p.OrigImageFile);
    m_imageFile->setText(p.ImageFile);
    m_width->setText(p.ValLargeur);
    m_height->setText(p.ValHauteur);
    m_origBackground->setText(p.OrigBackgroundImage);
    m_background->setText(p.strBackgroundImage);
    m_fondSwatch->setStyleSheet(
        QStringLiteral("background: #%1; border: 1px solid gray;").arg(p.PictureFond));
    if (!m_pageName->hasFocus()) m_pageName->setText(PageNameOf(p.PageWeb));
    m_pagePath->setText(p.PageWeb);
    if (!m_titre->hasFocus()) m_titre->setText(p.strTitre);
    if (!m_affiche->hasFocus()) m_affiche->setText(p.strAffiche);
    m_titelExample->setText(p.strAffiche.isEmpty() ? QStringLiteral("Exemple") : p.strAffiche);
    m_titelSize->setCurrentText(p.TitelSize);
    m_titelPlacement->setCurrentText(TitlePlacementCaption(p.TitelPlacement));
    const QString* titel[3] = {&p.TitelBold, &p.TitelItalic, &p.TitelUnderline};
    const QString* baloon[3] = {&p.BaloonBold, &p.BaloonItalic, &p.BaloonUnderlined};
    for (int i = 0; i < 3; ++i) {
        m_titelStyle[i]->setChecked(!titel[i]->isEmpty());
        m_baloonStyle[i]->setChecked(!baloon[i]->isEmpty());
    }
    m_titelExample->setStyleSheet(
        QStringLiteral("color: #%1; font-family: 'Times New Roman'; font-size: %2pt; %3%4%5")
            .arg(p.TitelColor, p.TitelSize, p.TitelBold, p.TitelItalic, p.TitelUnderline));
    m_baloonSize->setCurrentText(p.BaloonSize);
    m_baloonExample->setStyleSheet(
        QStringLiteral("color: #%1; background: #%2; font-family: 'Times New Roman'; font-size: %3pt; %4%5%6")
            .arg(p.BaloonTextColor, p.FonBulle, p.BaloonSize, p.BaloonBold, p.BaloonItalic,
                 p.BaloonUnderlined));
    if (!p.LargeurBulle.isEmpty()) m_largeurBulle->setCurrentText(p.LargeurBulle);
    m_zoneTextValue = p.ZoneTexte;
    m_zoneText[static_cast<std::size_t>(ZoneTextOption(p.ZoneTexte))]->setChecked(true);
    m_filling = false;
}

void CT_Param::mnuValider_Click() {
    if (!m_main.TestConditions()) return;
    const auto rows = ParameterSummary(m_project);
    for (std::size_t i = 0; i < m_summaryValues.size(); ++i)
        m_summaryValues[i]->setText(rows[i].second);
    m_tabs->hide();
    m_summary->show();
}

void CT_Param::cmdCancel_Click() {
    m_summary->hide();
    m_tabs->show();
}

void CT_Param::cmdValidation_Click() {
    m_summary->hide();
    m_tabs->show();
    if (!ApplyParameters(m_project, m_snapshot, m_largeurBulle->currentText(), m_zoneTextValue,
                         m_main.editor().projectIoServices()))
        return;
    m_main.editor().refreshEditor();
    shell::appState().SkipParametersCancelQuestion = true;
    accept();
}

void CT_Param::mnuQuit_Click() {
    shell::appState().SkipParametersCancelQuestion = false;
    close();
}

void CT_Param::mnuReinit_Click() {
    if (shell::ShowMessage(QStringLiteral("Souhaitez-vous tout effacer et reprendre à zéro ?"),
                           shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                           frameGeometry()) != shell::AnswerYes)
        return;
    CT_Declarations::ResetProject(m_project);
    refreshControls();
    shell::ShowMessage(QStringLiteral("Le projet a été réinitialisé avec les valeurs par défaut."),
                       shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle, frameGeometry());
}

void CT_Param::mnuAide_Click() {
    // No help file is shipped: the introduction box stands in for it.
    shell::appState().InfosFromLauncher = 0;
    shell::appState().ActiveModule = 1;
    shell::ShowIntroductionBox(frameGeometry());
}

void CT_Param::cmdstrFolderName_Click() {
    const QString folder =
        browseForFolder(QStringLiteral("Dans quel dossier voulez-vous créer votre page Web?"));
    if (ChooseWorkFolder(m_project, folder, m_main.editor().projectIoServices())) refreshControls();
}

void CT_Param::cmdOrigImageFile_Click() {
    ProjectIoServices& io = m_main.editor().projectIoServices();
    if (!m_project.strFolderName.isEmpty()) CreateProjectFolders(m_project, io);
    const QString path = io.openDialog(
        m_project.ImgPath, m_project.ImgFilter.isEmpty() ? QStringLiteral("jpg") : m_project.ImgFilter,
        QStringLiteral("Fichiers jpeg (*.jpg)|*.jpg|Fichiers bitmap (*.bmp)|*.bmp|Fichiers png (*.png)|*.png|"
                       "Fichiers gif (*.gif)|*.gif|Tous (*.*)|*.*"),
        QStringLiteral("Sélectionnez l'image sur laquelle vous voulez travailler (obligatoire)"), QString());
    if (ChooseReferencePicture(m_project, path, io)) refreshControls();
}

void CT_Param::cmdOrigBackgroundImage_Click() {
    ProjectIoServices& io = m_main.editor().projectIoServices();
    const QString path = io.openDialog(
        QString(), QStringLiteral("jpg"),
        QStringLiteral("Fichiers jpeg (*.jpg)|*.jpg|Fichiers gif (*.gif)|*.gif|Tous (*.*)|*.*"),
        QStringLiteral("Sélectionnez une image pour l'arrière-plan de votre page Web (facultatif)"),
        QString());
    if (ChooseBackgroundPicture(m_project, path)) refreshControls();
}

void CT_Param::Command1_Click() {
    m_project.OrigBackgroundImage.clear();
    m_project.strBackgroundImage.clear();
    ChoosePlainBackground(m_project, pickColor(m_project.PictureFond));
    refreshControls();
}

void CT_Param::closeEvent(QCloseEvent* event) {
    if (!ParametersUnchanged(m_project, m_snapshot) && !shell::appState().SkipParametersCancelQuestion) {
        if (shell::ShowMessage(QStringLiteral("Souhaitez-vous annuler les modifications ?"),
                               shell::ButtonsYesNo, shell::IconQuestion, shell::kProgramTitle,
                               frameGeometry()) == shell::AnswerYes) {
            RestoreParameters(m_project, m_snapshot);
            m_main.editor().refreshEditor();
        }
    }
    shell::appState().SkipParametersCancelQuestion = true;
    event->accept();
    QDialog::closeEvent(event);
}

void OpenPageParameters(CT_Main& main) {
    main.editor().clearSelection();
    CT_Param dialog(main);
    dialog.exec();
}

} // namespace vellumo::presentation
