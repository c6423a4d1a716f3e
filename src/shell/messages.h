#pragma once
// How core code talks to the author: the message box and the input box.
// Core code calls ShowMessage / ShowPrompt; the window layer installs the
// real boxes, tests install ScriptedMessages with their answers.

#include <QRect>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace vellumo::shell {

// ButtonsYesNoCancel: "Oui", "Non" and "Annuler", for questions whose
// cancel must keep things as they are (closing with unsaved changes).
// ButtonsYesNoDefaultNo: "Oui" and "Non" with "Non" taking the Enter key,
// for questions whose safe answer is no.
enum MessageButtons {
    ButtonsOk = 1,
    ButtonsOkCancel = 2,
    ButtonsYesNo = 3,
    ButtonsYesNoCancel = 4,
    ButtonsYesNoDefaultNo = 5
};
enum MessageIcon { IconInformation = 1, IconQuestion = 2, IconExclamation = 3, IconCritical = 4 };
enum MessageAnswer { AnswerCancel = 0, AnswerOk = 1, AnswerYes = 2, AnswerNo = 3 };

// What the input box returns when cancelled: six characters of code 255.
inline const QString kPromptCancelled = QString(6, QChar(0xFF));

// The answer a message box gives when closed without a button.
int PresetAnswer(int buttons);
// The answer the Enter key gives as a box opens: the button that has the
// focus, its first one but for ButtonsYesNoDefaultNo, where it is "Non".
int EnterAnswer(int buttons);

class MessageService {
public:
    virtual ~MessageService() = default;
    // caller: the asking window's frame in screen pixels (empty: the screen).
    virtual int showMessage(const QString& prompt, int buttons, int icon, const QString& title,
                            const QRect& caller) = 0;
    virtual QString showPrompt(const QString& prompt, const QString& title, const QString& defaultText,
                               const QRect& caller, bool digitsOnly) = 0;
};

// The service used from now on; nullptr restores the default, which answers
// every message with its preset and every prompt with its default text.
void SetMessageService(MessageService* service);
MessageService& messageService();

// Front ends: append to the debug log when it is on, then ask the service.
int ShowMessage(const QString& prompt, int buttons, int icon, const QString& title, const QRect& caller = {});
QString ShowPrompt(const QString& prompt, const QString& title, const QString& defaultText,
                   const QRect& caller = {}, bool digitsOnly = false);

// Records every message and prompt and answers from queues; an empty queue
// gives the preset answer or the default text.
class ScriptedMessages : public MessageService {
public:
    struct Message {
        QString prompt;
        int buttons = 0;
        int icon = 0;
        QString title;
    };

    std::deque<int> answers;
    // An empty queue answers as the Enter key does (EnterAnswer), not with
    // the preset: the author pressing Enter through every box.
    bool enterAnswers = false;
    std::deque<QString> promptAnswers;
    std::vector<Message> messages;
    QStringList prompts;
    // Called with each message as it shows, before it is answered: what the
    // windows behind it show at that moment.
    std::function<void(const QString& prompt)> shown;

    int showMessage(const QString& prompt, int buttons, int icon, const QString& title,
                    const QRect&) override;
    QString showPrompt(const QString& prompt, const QString& title, const QString& defaultText, const QRect&,
                       bool) override;
};

// Installs a service for the lifetime of this object (tests, drivers).
class ScopedMessageService {
public:
    explicit ScopedMessageService(MessageService* service) { SetMessageService(service); }
    ~ScopedMessageService() { SetMessageService(nullptr); }
    ScopedMessageService(const ScopedMessageService&) = delete;
    ScopedMessageService& operator=(const ScopedMessageService&) = delete;
};

} // namespace vellumo::shell
