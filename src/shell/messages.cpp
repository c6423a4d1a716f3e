/*
 * Passes messages and prompts from core code to the installed service, or to a silent fallback
 * when there is none. ScriptedMessages is a service that records what it is asked and answers from
 * queues, falling back on the same button rules as the rest.
 */
#include "shell/messages.h"

#include "shell/appstate.h"
#include "shell/debuglog.h"

namespace vellumo::shell {

namespace {

class DefaultMessages : public MessageService {
public:
    int showMessage(const QString&, int buttons, int, const QString&, const QRect&) override {
        return PresetAnswer(buttons);
    }
    QString showPrompt(const QString&, const QString&, const QString& defaultText, const QRect&,
                       bool) override {
        return defaultText;
    }
};

// Not owned: an installed service must outlive its use here, or be replaced before it is
// destroyed.
MessageService* g_service = nullptr;

} // namespace

// Cancel wins where the box has it, then No; any other value, even an unknown one, gives OK. For
// ButtonsYesNo this is No, while EnterAnswer gives Yes.
int PresetAnswer(int buttons) {
    switch (buttons) {
    case ButtonsOkCancel:
    case ButtonsYesNoCancel:
        return AnswerCancel;
    case ButtonsYesNo:
    case ButtonsYesNoDefaultNo:
        return AnswerNo;
    default:
        return AnswerOk;
    }
}

int EnterAnswer(int buttons) {
    switch (buttons) {
    case ButtonsOk:
    case ButtonsOkCancel:
        return AnswerOk;
    case ButtonsYesNo:
    case ButtonsYesNoCancel:
        return AnswerYes;
    case ButtonsYesNoDefaultNo:
        return AnswerNo;
    default:
        return PresetAnswer(buttons);
    }
}

void SetMessageService(MessageService* service) {
    g_service = service;
}

MessageService& messageService() {
    static DefaultMessages fallback;
    return g_service ? *g_service : fallback;
}

int ShowMessage(const QString& prompt, int buttons, int icon, const QString& title, const QRect& caller) {
    // Logged before the service is called, so the entry is written before any answer exists.
    if (appState().DebugMode)
        AppendDebugLog(QString(), {{QStringLiteral("    msgPrompt : "), prompt},
                                   {QStringLiteral("    msgTitle :  "), title},
                                   {QStringLiteral("    msgButton : "), QString::number(buttons)},
                                   {QStringLiteral("    msgIcon :   "), QString::number(icon)}});
    return messageService().showMessage(prompt, buttons, icon, title, caller);
}

QString ShowPrompt(const QString& prompt, const QString& title, const QString& defaultText,
                   const QRect& caller, bool digitsOnly) {
    return messageService().showPrompt(prompt, title, defaultText, caller, digitsOnly);
}

int ScriptedMessages::showMessage(const QString& prompt, int buttons, int icon, const QString& title,
                                  const QRect&) {
    // Recorded before the callback runs, so shown already finds this message last in the list.
    messages.push_back({prompt, buttons, icon, title});
    if (shown) shown(prompt);
    // The queue is looked at only after shown has returned, so the callback can still queue the
    // answer to this very message.
    if (answers.empty()) return enterAnswers ? EnterAnswer(buttons) : PresetAnswer(buttons);
    // Given as queued, without checking that the box has such a button.
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

// The title and the digits-only flag are ignored: a queued answer comes back unchanged even if it
// holds letters.
QString ScriptedMessages::showPrompt(const QString& prompt, const QString&, const QString& defaultText,
                                     const QRect&, bool) {
    prompts << prompt;
    if (promptAnswers.empty()) return defaultText;
    QString answer = promptAnswers.front();
    promptAnswers.pop_front();
    return answer;
}

} // namespace vellumo::shell
