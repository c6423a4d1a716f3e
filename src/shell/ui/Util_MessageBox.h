#pragma once
// The program's message box: a prompt with an optional icon and the button
// set "Ok", "Ok"/"Annuler" or "Oui"/"Non", laid out around its text and
// centred on the asking window. Opened by ShowMessage through the installed
// message service; the answer codes are those of MessageAnswer.

#include <QDialog>

namespace vellumo::shell {

class Util_MessageBox : public QDialog {
    Q_OBJECT
public:
    // caller: the asking window's frame in screen pixels (empty: the screen).
    Util_MessageBox(const QString& prompt, int buttons, int icon, const QString& title, const QRect& caller,
                    QWidget* parent = nullptr);

    // The button pressed, or, when the box was closed without one (Esc, the
    // close box), the preset of its button set.
    int answer() const { return m_answer; }

    void done(int result) override;

private:
    void answerWith(int answer);

    int m_answer;
    // A box without buttons answers what the box before it answered.
    static int s_lastAnswer;
};

} // namespace vellumo::shell
