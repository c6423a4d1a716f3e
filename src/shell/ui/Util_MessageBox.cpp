/*
 * Lays out and runs a modal-style question box whose result is an integer answer code. The
 * constructor measures the prompt label first, because the layout of the buttons, the icon-free
 * client area and the frame is computed from the label's size. A button click goes through
 * answerWith, which stores the code and accepts the dialog. Closing in any other way leaves the
 * code chosen at construction, and done copies the final code into s_lastAnswer for a later box.
 */
#include "shell/ui/Util_MessageBox.h"

#include "shell/boxlayout.h"
#include "shell/messages.h"
#include "shell/twips.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/startupwidgets.h"

#include <QLabel>
#include <QPushButton>

namespace vellumo::shell {

int Util_MessageBox::s_lastAnswer = AnswerCancel;

// The answer is set before any click, so closing the box early already has a result. A button code
// outside ButtonsOk to ButtonsYesNoDefaultNo has no preset and takes s_lastAnswer instead; it also
// matches none of the sets below, so such a box shows no button.
Util_MessageBox::Util_MessageBox(const QString& prompt, int buttons, int icon, const QString& title,
                                 const QRect& caller, QWidget* parent)
    : QDialog(parent, BoxWindowFlags()),
      m_answer(buttons >= ButtonsOk && buttons <= ButtonsYesNoDefaultNo ? PresetAnswer(buttons)
                                                                        : s_lastAnswer) {
    setWindowTitle(title);

    QLabel* label = AddPromptLabel(this, prompt);

    const BoxGeometry g =
        LayoutMessageBox(label->size(), WindowFrameHeight(parent), buttons, OwnerRect(caller));
    label->move(g.label);

    struct ButtonChoice {
        const char* name;
        QString caption;
        int answer;
    };
    std::vector<ButtonChoice> choices;
    if (buttons == ButtonsOk)
        choices = {{"cmdOk", QStringLiteral("Ok"), AnswerOk}};
    else if (buttons == ButtonsOkCancel)
        choices = {{"cmdOk", QStringLiteral("Ok"), AnswerOk},
                   {"cmdCancel", QStringLiteral("Annuler"), AnswerCancel}};
    else if (buttons == ButtonsYesNo || buttons == ButtonsYesNoDefaultNo)
        choices = {{"cmdYes", QStringLiteral("Oui"), AnswerYes}, {"cmdNo", QStringLiteral("Non"), AnswerNo}};
    else if (buttons == ButtonsYesNoCancel)
        choices = {{"cmdYes", QStringLiteral("Oui"), AnswerYes},
                   {"cmdNo", QStringLiteral("Non"), AnswerNo},
                   {"cmdCancel", QStringLiteral("Annuler"), AnswerCancel}};
    // Stopping at the shorter of the two lists keeps the index valid in both the captions and the
    // layout's rectangles.
    for (size_t i = 0; i < choices.size() && i < g.buttons.size(); ++i) {
        auto* button = new QPushButton(choices[i].caption, this);
        button->setObjectName(QLatin1String(choices[i].name));
        button->setGeometry(g.buttons[i]);
        const int answer = choices[i].answer;
        connect(button, &QPushButton::clicked, this, [this, answer] { answerWith(answer); });
        if (answer == EnterAnswer(buttons)) {
            button->setFocus();
            button->setDefault(buttons == ButtonsYesNoDefaultNo);
        }
    }

    static const char* const iconNames[] = {"imgInformation", "imgQuestion", "imgExclamation", "imgCritical"};
    if (icon >= IconInformation && icon <= IconCritical) {
        // The exclamation picture was designed a little narrower (585 twips).
        const QSize size(TwipsToPixels(icon == IconExclamation ? 585 : 600), TwipsToPixels(600));
        AddIconLabel(this, icon, size, QLatin1String(iconNames[icon - 1]));
    }

    setFixedSize(g.client);
    move(InsideScreen(this, g.frame.topLeft()));
}

void Util_MessageBox::answerWith(int answer) {
    m_answer = answer;
    accept();
}

// QDialog sends both accept and reject through done, so this one override records the answer for
// clicks and for Esc alike.
void Util_MessageBox::done(int result) {
    s_lastAnswer = m_answer;
    QDialog::done(result);
}

} // namespace vellumo::shell
