// The exercise window's page settings: each control's handler, bound to the
// signals only the author raises, so that the refresh writing the controls
// never runs them.

#include "exercise/editor/ui/DD_Main.h"

#include "exercise/project/dd_declarations.h"
#include "shell/appstate.h"
#include "shell/colors.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/programinfo.h"
#include "shell/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vellumo::exercise {

// Gathers the calls through which page settings reach the author. Three of the callbacks capture
// this, to place their dialogs over the window, so the returned struct must not be used once the
// window is gone.
PageSettingsServices DD_Main::programSettingsServices() {
    PageSettingsServices s;
    s.chooseFolder = [](const QString& prompt) { return shell::BrowseForFolder(prompt); };
    s.openFile = [this](const QString& start, const QString& ext, const QString& filter,
                        const QString& title) {
        return shell::ShowOpenDialogOver(this, start, ext, filter, title, QString());
    };
    s.pickColour = [this](const QString& colour) -> std::optional<QString> {
        // The colour goes from HTML text to a number for the dialog and back through hex. A
        // cancelled dialog gives nullopt, which the caller can tell from any chosen colour.
        const std::optional<int> chosen = shell::ChooseColor(shell::HtmlToColor(colour), this);
        if (!chosen) return std::nullopt;
        return shell::ColorHexToHtml(shell::ColorToHex(*chosen));
    };
    s.ask = [this](const QString& question, int buttons, int icon) {
        return shell::ShowMessage(question, buttons, icon, shell::kProgramTitle, frameGeometry());
    };
    // Read once, when the struct is built, whereas the callbacks above do their work at each call.
    s.startFolder = shell::DocumentsFolder();
    return s;
}

// Index 0 is the width and index 1 the height, the order connectSettings binds them in. Both boxes
// and their labels share one enabled state.
void DD_Main::showFixedSize(const FixedSizeShown& shown) {
    for (int i = 0; i < 2; ++i) {
        // Holds back the combo's own signals while its text is replaced, so that showing a value
        // is not taken for a choice.
        const QSignalBlocker blocker(m_fixedSizes[i]);
        m_fixedSizes[i]->setEnabled(shown.enabled);
        m_fixedSizeLabels[i]->setEnabled(shown.enabled);
        m_fixedSizes[i]->setCurrentText(i == 0 ? shown.widthText : shown.heightText);
    }
}

void DD_Main::connectSettings() {
    // Builds a new PageSettings over m_project for each click, so nothing is carried from one
    // click to the next. The handlers keep copies of these lambdas, because the locals end with
    // this method.
    auto settings = [this] { return PageSettings(m_project, m_settingsServices); };
    auto refreshIf = [this](bool refresh) {
        if (refresh) refreshEditor();
    };
    auto flag = [this, refreshIf](QCheckBox* box, PageFlag which) {
        // Qt emits clicked for the author's click but not for setChecked; toggled would also fire
        // when a refresh sets the box.
        connect(box, &QCheckBox::clicked, this,
                [this, refreshIf, which](bool ticked) { refreshIf(SetPageFlag(m_project, which, ticked)); });
    };
    auto colour = [this, settings, refreshIf](QPushButton* button, PageColour which) {
        connect(button, &QPushButton::clicked, this,
                [settings, refreshIf, which] { refreshIf(settings().chooseColour(which)); });
    };

    // Tab "Projet".
    connect(m_folderButton, &QPushButton::clicked, this,
            [settings, refreshIf] { refreshIf(settings().chooseWorkingFolder()); });

    // Tab "Page Web".
    connectNumberBox(m_pageWidth, NumberBox::PageWidth);
    connect(m_backgroundButton, &QPushButton::clicked, this, [this, settings, refreshIf] {
        refreshIf(settings().chooseBackgroundPicture());
        // Follows what the project holds after the dialog, whether or not a picture was chosen.
        m_removeBackground->setVisible(!m_project.strBackgroundImage.isEmpty());
    });
    connect(m_removeBackground, &QPushButton::clicked, this, [this, settings] {
        settings().removeBackgroundPicture();
        // The removal may leave the picture in place, so the label and the button change only once
        // the project's field is empty.
        if (m_project.strBackgroundImage.isEmpty()) {
            m_backgroundImage->clear();
            m_removeBackground->hide();
        }
    });
    connect(m_pageColor, &QPushButton::clicked, this,
            [settings, refreshIf] { refreshIf(settings().chooseBackgroundColour()); });
    flag(m_transparence, PageFlag::TransparentFrame);
    colour(m_frameColor, PageColour::Frame);
    // Runs at each keystroke. The setText below cannot run it again, since textEdited is not
    // emitted for text set by code.
    connect(m_pageWeb, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const QString error = SetExercisePageName(m_project, text); !error.isEmpty()) {
            // The name stays the one the project holds.
            m_pageWeb->setText(shell::GetFileName(m_project.PageWeb));
            shell::ShowMessage(error, shell::ButtonsOk, shell::IconExclamation, shell::kProgramTitle,
                               frameGeometry());
            return;
        }
        // The path label shows PageWeb whole, while the edit field gets only its file name.
        m_pagePath->setText(m_project.PageWeb);
    });
    connect(m_title, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_project.strTitre = text; });

    // Tab "Titre".
    connect(m_shownTitle, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The sample label is updated directly, which spares a full refresh at each key.
        m_project.strAffiche = text;
        m_titleSample->setText(text);
    });
    connect(m_titleSize, &QComboBox::textActivated, this, [this](const QString& text) {
        m_project.TitelSize = text;
        refreshEditor();
    });
    flag(m_titleBold, PageFlag::TitleBold);
    flag(m_titleItalic, PageFlag::TitleItalic);
    flag(m_titleUnderline, PageFlag::TitleUnderline);
    colour(m_titleColorButton, PageColour::Title);

    // Tab "Consigne".
    connect(m_instruction, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit has no signal for the author's edits alone: textChanged also fires when
        // code sets the text. Without this test, text set during a refresh would be written back
        // to the project.
        if (m_refreshing) return;
        // The editor separates lines with a single line feed, the project with CR LF: "a\nb",
        // three characters, is stored as four.
        m_project.strConsigne = m_instruction->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    });
    connect(m_textSize, &QComboBox::textActivated, this, [this](const QString& text) {
        m_project.TextSize = text;
        refreshEditor();
    });
    flag(m_textBold, PageFlag::TextBold);
    flag(m_textItalic, PageFlag::TextItalic);
    flag(m_textUnderlined, PageFlag::TextUnderlined);
    colour(m_textColorButton, PageColour::Text);
    colour(m_textBackgroundButton, PageColour::TextBackground);

    // Tab "Options".
    flag(m_verify, PageFlag::CheckButton);
    connect(m_language, &QComboBox::textActivated, this, [this](const QString& text) {
        // Stored before the call below, which receives only the project and so has no other way to
        // learn the new language.
        m_project.Langue = text;
        DD_Declarations::SetCheckLanguage(m_project);
    });
    flag(m_helpButton, PageFlag::HelpButton);
    connect(m_helpDocumentButton, &QPushButton::clicked, this,
            [settings, refreshIf] { refreshIf(settings().chooseHelpDocument()); });
    connect(m_helpText, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_project.TexteBouton = text;
        refreshEditor();
    });

    // The object options.
    flag(m_imgTransparent, PageFlag::TransparentMoving);
    flag(m_imgAlt, PageFlag::Tooltips);
    connect(m_fixedSize, &QCheckBox::clicked, this,
            [this](bool ticked) { showFixedSize(TickFixedSize(m_project, ticked)); });
    connectNumberBox(m_fixedSizes[0], NumberBox::FixedWidth);
    connectNumberBox(m_fixedSizes[1], NumberBox::FixedHeight);
}

// Both a choice in the list and the end of typing lead to the same confirm step. The combo must be
// editable, since lineEdit() is null otherwise.
void DD_Main::connectNumberBox(QComboBox* combo, NumberBox box) {
    // Typed text never becomes an item: a text that names an item chooses
    // it, any other is refused and the box shows the stored value again.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The message box takes the focus from the box, which confirms it again.
    auto confirm = [this, combo, box](const QString& text) {
        // Enter can raise both signals, and leaving the box raises editingFinished even without a
        // change. With "800" stored and "800" shown, nothing is done.
        if (text == StoredNumberText(m_project, box)) return;
        {
            // Stops the editingFinished caused by the message box from entering confirm again and
            // asking twice. The inner braces end the block before the text is written back.
            const QSignalBlocker block(combo->lineEdit());
            ChooseListNumber(m_project, box, text, m_settingsServices.ask);
        }
        // The box is rewritten from the project whether the number was taken or refused. The page
        // width stands alone; a fixed size goes through showFixedSize, which rewrites both boxes
        // and their enabled state.
        if (box == NumberBox::PageWidth) {
            const QSignalBlocker blocker(combo);
            combo->setCurrentText(StoredNumberText(m_project, box));
        } else {
            showFixedSize(StoredFixedSize(m_project));
        }
    };
    connect(combo, &QComboBox::textActivated, this, confirm);
    // editingFinished carries no text, so the combo's text is read when the signal arrives.
    connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
            [combo, confirm] { confirm(combo->currentText()); });
}

} // namespace vellumo::exercise
