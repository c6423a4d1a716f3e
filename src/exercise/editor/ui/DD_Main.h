#pragma once
// The exercise module's main window: the menus and toolbar, the settings
// tabs, the object options, the strip of movable-object thumbnails and the
// reference preview with the fixed objects. It shows currentExercise() and
// is rewritten whole from it by refreshEditor() after every change.

#include "exercise/editor/exercisecommands.h"
#include "exercise/editor/exerciseview.h"
#include "exercise/editor/pagesettings.h"
#include "exercise/project/exerciseproject.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <map>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolBar;

namespace vellumo::exercise {

class DD_Main;

// Work of the window that other parts of the exercise module supply. The
// program fills DD_Main::seams() before the window is created; an empty
// entry is a wiring fault and only logs a warning. Each entry gets
// the window, whose project() it works on and whose refreshEditor() it calls
// after a change.
struct ExerciseWindowSeams {
    // "Ajouter un objet image / média / texte" (menu, toolbar buttons).
    std::function<void(DD_Main&)> addPictureObject;
    std::function<void(DD_Main&)> addMediaObject;
    std::function<void(DD_Main&)> addTextObject;
    // A double click on a movable object's thumbnail or on its row of the
    // name list; row counts from 0.
    std::function<void(DD_Main&, int row)> editMobileObject;
    // The placement editor: toolbar, menu, "Configuration du fond de page"
    // and a double click on the reference preview or a fixed object.
    std::function<void(DD_Main&)> openPlacementEditor;

    // Reference picture, tab "Projet": "Parcourir" of the reference row; the
    // maker's panel (height, colours, gradient, "Créer une image") placed in
    // the tab, made once when the window is built.
    std::function<void(DD_Main&)> chooseReferencePicture;
    std::function<QWidget*(DD_Main&, QWidget* parent)> makeReferencePicturePanel;

    // Soundtrack, tab "Audio-Vidéo": "Parcourir", a file dropped on the drop
    // area, "Supprimer", "flv-mp3-Player"; the player's panel, made once when
    // the window is built; the refresh loads an mp3 soundtrack into the
    // player once per ReloadSoundtrack and closes the player for a video.
    // The player gets the soundtrack as the project's gate opened it, never
    // its name: nothing is loaded when the gate refuses it.
    std::function<void(DD_Main&)> chooseSoundtrack;
    std::function<void(DD_Main&, const QString& path)> dropSoundtrack;
    std::function<void(DD_Main&)> removeSoundtrack;
    std::function<void(DD_Main&)> openSoundtrackPlayer;
    std::function<QWidget*(DD_Main&, QWidget* parent)> makeSoundtrackPlayer;
    std::function<void(DD_Main&, shell::OpenedFile sound)> loadSoundtrack;
    std::function<void(DD_Main&)> closeSoundtrack;

    // Called at the end of every refresh with what it showed, and by the
    // reset before its refresh (the maker's colour then shows "no colour"),
    // for the panels above.
    std::function<void(DD_Main&, const ExerciseView&)> afterRefresh;
    // The reset's part of the panels above (the maker's height and swatch).
    std::function<void(DD_Main&)> clearPanels;
};

class DD_Main : public QMainWindow, public ExerciseEditorView {
    Q_OBJECT
public:
    // The seams every new window takes.
    static ExerciseWindowSeams& seams();

    // Creating the window runs its loading (lists, language, reset, refresh,
    // the wait list, the start-up project); it stays hidden.
    DD_Main();
    ~DD_Main() override;

    ExerciseProject& project() { return m_project; }

    // ExerciseEditorView
    void clearEditorView() override;
    void setEditorCaption(const QString& caption) override;
    void refreshEditor() override;
    QRect editorFrame() const override { return frameGeometry(); }
    void showReferencePicture(const QString& path) override;
    void showReferenceWithheld(const QString& text) override;
    void showBackgroundMarker(bool shown) override;
    std::optional<ProjectFieldTexts> projectFieldTexts() const override;
    void showCheckPreview(const QString& result, const QString& button) override;

    // True when the four required settings are present; else shows the
    // message of the first missing one, selects its tab, blinks its red frame
    // and returns false.
    bool INT_TestConditions();

    // The command's action, shared by its menu entry and toolbar button.
    QAction* action(ExerciseCommand command) const;
    // Runs a command as its menu entry does.
    void runCommand(ExerciseCommand command);
    // Replaces what a command does (tests).
    void setCommandHandler(ExerciseCommand command, std::function<void()> handler);
    bool hasCommandHandler(ExerciseCommand command) const;

    QTabWidget* settingsTabs() const { return m_tabs; }
    // The panel shown while a picture is being processed, with its bar.
    void showProgress(bool shown, int percent = 0);
    // The red frame of a required setting, 0 to 3 (tests).
    QFrame* signalFrame(int index) const { return m_signals[static_cast<std::size_t>(index)]; }
    // The dialogs the page settings use (tests replace them).
    PageSettingsServices& settingsServices() { return m_settingsServices; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildCommands();
    void installHandlers();
    void applyView(const ExerciseView& view);
    void drawFixedObjects();
    void openIntroduction();
    void openDocumentation();
    void blinkSignal(int index);
    void callSeam(const std::function<void(DD_Main&)>& seam);
    void connectSettings();
    PageSettingsServices programSettingsServices();
    void showFixedSize(const FixedSizeShown& shown);
    void connectNumberBox(QComboBox* combo, NumberBox box);

    ExerciseProject& m_project;
    PageSettingsServices m_settingsServices;
    std::map<ExerciseCommand, QAction*> m_actions;
    std::map<ExerciseCommand, std::function<void()>> m_handlers;
    QToolBar* m_toolBar = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_folderButton = nullptr;
    QPushButton* m_config = nullptr;
    QPushButton* m_backgroundButton = nullptr;
    QPushButton* m_removeBackground = nullptr;
    QPushButton* m_pageColor = nullptr;
    QPushButton* m_frameColor = nullptr;
    QCheckBox* m_transparence = nullptr;
    QCheckBox* m_titleBold = nullptr;
    QCheckBox* m_titleItalic = nullptr;
    QCheckBox* m_titleUnderline = nullptr;
    QPushButton* m_titleColorButton = nullptr;
    QLabel* m_titleSample = nullptr;
    QCheckBox* m_textBold = nullptr;
    QCheckBox* m_textItalic = nullptr;
    QCheckBox* m_textUnderlined = nullptr;
    QPushButton* m_textColorButton = nullptr;
    QPushButton* m_textBackgroundButton = nullptr;
    QLabel* m_textSample = nullptr;
    QLabel* m_audioIcon = nullptr;
    QLabel* m_videoIcon = nullptr;
    QLabel* m_checkButtonSample = nullptr;
    QLabel* m_checkMessages = nullptr;
    QWidget* m_helpFrame = nullptr;
    QLineEdit* m_helpText = nullptr;
    QLabel* m_helpDocument = nullptr;
    QPushButton* m_helpDocumentButton = nullptr;
    QWidget* m_objectOptions = nullptr;
    std::array<QLabel*, 2> m_fixedSizeLabels{};
    QLabel* m_origImageFile = nullptr;
    QLabel* m_imageFile = nullptr;
    QLabel* m_backgroundImage = nullptr;
    QLineEdit* m_pageWeb = nullptr;
    QLabel* m_pagePath = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_shownTitle = nullptr;
    QPlainTextEdit* m_instruction = nullptr;
    QLabel* m_widthLabel = nullptr;
    QLabel* m_heightLabel = nullptr;
    QWidget* m_pictureRow = nullptr;
    QComboBox* m_textSize = nullptr;
    QComboBox* m_titleSize = nullptr;
    QComboBox* m_pageWidth = nullptr;
    QComboBox* m_language = nullptr;
    QLabel* m_audioFile = nullptr;
    QPushButton* m_removeAudio = nullptr;
    QCheckBox* m_verify = nullptr;
    QCheckBox* m_helpButton = nullptr;
    QLabel* m_helpWarning = nullptr;
    QCheckBox* m_imgTransparent = nullptr;
    QCheckBox* m_imgAlt = nullptr;
    QCheckBox* m_fixedSize = nullptr;
    std::array<QComboBox*, 2> m_fixedSizes{};
    QListWidget* m_objectNames = nullptr;
    std::array<QLabel*, kMaxObjects> m_thumbs{};
    std::array<QLabel*, kMaxObjects> m_thumbNames{};
    QLabel* m_preview = nullptr;
    QLabel* m_previewHeading = nullptr;
    std::array<QLabel*, kMaxObjects> m_fixed{};
    std::array<QFrame*, 4> m_signals{};
    QTimer* m_blink = nullptr;
    int m_blinkSignal = -1;
    int m_blinkSteps = 0;
    QWidget* m_progress = nullptr;
    QLabel* m_progressPercent = nullptr;
    QWidget* m_progressBar = nullptr;
    QList<QWidget*> m_editingWidgets;
    QList<QWidget*> m_addButtons;
    bool m_refreshing = false;
};

} // namespace vellumo::exercise
