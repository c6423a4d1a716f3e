#pragma once
// The program's input box: a question, a text field and "Valider" /
// "Annuler". Enter anywhere validates, Esc cancels (the answer is then
// kPromptCancelled), and the close box leaves the default text as the answer.
// Opened by ShowPrompt through the installed message service.

#include <QDialog>

class QLineEdit;

namespace vellumo::shell {

class Util_PromptBox : public QDialog {
    Q_OBJECT
public:
    // caller: the asking window's frame in screen pixels (empty: the screen).
    // digitsOnly: typed characters other than 0 to 9 are discarded; editing
    // keys (Backspace, Delete, arrows) still work.
    Util_PromptBox(const QString& prompt, const QString& title, const QString& defaultText,
                   const QRect& caller, bool digitsOnly, QWidget* parent = nullptr);

    QString answer() const { return m_answer; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void validate();
    void cancel();
    // Enter and Esc act for the whole window, whichever control has the focus.
    bool handleWindowKey(const QKeyEvent* key);

    QLineEdit* m_input;
    QString m_answer;
    bool m_digitsOnly;
};

} // namespace vellumo::shell
