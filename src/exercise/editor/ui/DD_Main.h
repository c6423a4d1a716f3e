#pragma once
// The exercise module's main window: the settings tabs, the object options,
// the strip of movable-object thumbnails and the reference preview with the
// fixed objects. It shows currentExercise() and is rewritten whole from it by
// refreshEditor() after every change.

#include "exercise/editor/exerciseview.h"
#include "exercise/project/exerciseproject.h"

#include <QMainWindow>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace vellumo::exercise {

class DD_Main : public QMainWindow, public ExerciseEditorView {
    Q_OBJECT
public:
    // Creating the window runs its loading (lists, language, reset, refresh,
    // the start-up project); it stays hidden.
    DD_Main();
    ~DD_Main() override;

    // ExerciseEditorView
    void clearEditorView() override;
    void setEditorCaption(const QString& caption) override;
    void refreshEditor() override;
    QRect editorFrame() const override { return frameGeometry(); }

    // True when the four required settings are present; else shows the
    // message of the first missing one, selects its tab and returns false.
    bool INT_TestConditions();

    QTabWidget* settingsTabs() const { return m_tabs; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void applyView(const ExerciseView& view);
    void drawFixedObjects();
    void openIntroduction();

    ExerciseProject& m_project;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_folder = nullptr;
    QLabel* m_imageFile = nullptr;
    QLabel* m_backgroundImage = nullptr;
    QLineEdit* m_pageWeb = nullptr;
    QLabel* m_pagePath = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_shownTitle = nullptr;
    QPlainTextEdit* m_instruction = nullptr;
    QLabel* m_widthLabel = nullptr;
    QLabel* m_heightLabel = nullptr;
    QComboBox* m_textSize = nullptr;
    QComboBox* m_titleSize = nullptr;
    QComboBox* m_pageWidth = nullptr;
    QComboBox* m_language = nullptr;
    QLabel* m_audioFile = nullptr;
    QCheckBox* m_verify = nullptr;
    QCheckBox* m_helpButton = nullptr;
    QLabel* m_helpWarning = nullptr;
    QCheckBox* m_imgTransparent = nullptr;
    QCheckBox* m_imgAlt = nullptr;
    QCheckBox* m_fixedSize = nullptr;
    std::array<QComboBox*, 2> m_fixedSizes{};
    std::array<QLabel*, kMaxObjects> m_thumbs{};
    std::array<QLabel*, kMaxObjects> m_thumbNames{};
    QLabel* m_preview = nullptr;
    QLabel* m_previewHeading = nullptr;
    std::array<QLabel*, kMaxObjects> m_fixed{};
    QList<QWidget*> m_editingWidgets;
    bool m_refreshing = false;
};

} // namespace vellumo::exercise
