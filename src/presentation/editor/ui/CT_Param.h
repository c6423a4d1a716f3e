#pragma once
// The modal page parameters dialog: five tabs that edit the page fields in
// place, a summary before the confirmation, and a cancel question that puts
// the fields back as they were when the dialog opened.

#include "presentation/project/pageparameters.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QWidget;

namespace vellumo::presentation {

class CT_Main;
class WaitPanel;

class CT_Param : public QDialog {
    Q_OBJECT
public:
    explicit CT_Param(CT_Main& main);

    // Seams for the folder and colour choosers (tests script them).
    std::function<QString(const QString& title)> browseForFolder;
    std::function<QString(const QString& colour)> pickColor;

    QTabWidget* tabs() const { return m_tabs; }
    QWidget* summary() const { return m_summary; }
    QFrame* signalFrame(int index) const { return m_signals[static_cast<std::size_t>(index)]; }
    QLineEdit* titleBox() const { return m_titre; }
    QLineEdit* pageNameBox() const { return m_pageName; }
    QLineEdit* displayedTitleBox() const { return m_affiche; }
    QLabel* summaryValue(int row) const { return m_summaryValues[static_cast<std::size_t>(row)]; }
    QMenuBar* menu() const { return m_menu; }
    // The waiting panel and its bar, shown while the page files are prepared.
    QFrame* waitPanel() const;
    QProgressBar* waitBar() const;
    // The zone-text preview: browser frame, page picture, sample text.
    QWidget* previewFrame() const { return m_previewFrame; }
    QWidget* previewPicture() const { return m_previewPicture; }
    QLabel* previewText() const { return m_previewText; }

    // The menu and button commands.
    void mnuValider_Click();
    void cmdValidation_Click();
    void cmdCancel_Click();
    void mnuQuit_Click();
    void mnuReinit_Click();
    void mnuAide_Click();
    void cmdstrFolderName_Click();
    void cmdOrigImageFile_Click();
    void cmdOrigBackgroundImage_Click();
    void Command1_Click();

    // Escape, the close box and "Annuler/Quitter" end here: the cancel
    // question when something changed.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshControls();
    void layoutTextModePreview();
    WaitDisplay waitDisplay(bool withWindow);
    void regainKeyboard();
    void showWait();
    void setWaitProgress(int percent);
    void hideWait();
    void buildTabs();
    QWidget* framed(const QString& title, QWidget* content);
    void markChanged();

    CT_Main& m_main;
    PresentationProject& m_project;
    ParameterSnapshot m_snapshot;
    bool m_filling = false;
    bool m_busy = false;

    QMenuBar* m_menu = nullptr;
    QStackedWidget* m_pages = nullptr;
    QTabWidget* m_tabs = nullptr;
    WaitPanel* m_wait = nullptr;
    std::vector<QWidget*> m_needFolder; // enabled only with a working folder
    QWidget* m_summary = nullptr;
    std::array<QFrame*, 4> m_signals{};
    std::array<QLabel*, 9> m_summaryValues{};
    QLineEdit* m_folder = nullptr;
    QLabel* m_origImage = nullptr;
    QLabel* m_imageFile = nullptr;
    QLabel* m_width = nullptr;
    QLabel* m_height = nullptr;
    QLabel* m_origBackground = nullptr;
    QLabel* m_background = nullptr;
    QLabel* m_fondSwatch = nullptr;
    QLineEdit* m_pageName = nullptr;
    QLabel* m_pagePath = nullptr;
    QLineEdit* m_titre = nullptr;
    QLineEdit* m_affiche = nullptr;
    QComboBox* m_titelSize = nullptr;
    QComboBox* m_titelPlacement = nullptr;
    std::array<QCheckBox*, 3> m_titelStyle{};
    QLabel* m_titelExample = nullptr;
    QComboBox* m_baloonSize = nullptr;
    QComboBox* m_largeurBulle = nullptr;
    std::array<QCheckBox*, 3> m_baloonStyle{};
    QLabel* m_baloonExample = nullptr;
    std::array<QRadioButton*, 3> m_zoneText{};
    QWidget* m_previewArea = nullptr;
    QWidget* m_previewFrame = nullptr;
    QWidget* m_previewPicture = nullptr;
    QLabel* m_previewText = nullptr;
    QString m_zoneTextValue;
};

// Opens the dialog modal over the window (the window's parameters command).
void OpenPageParameters(CT_Main& main);

} // namespace vellumo::presentation
