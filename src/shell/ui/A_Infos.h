#pragma once
// The introduction box of a module (the one named by ActiveModule): a header
// with the program's title, version and copyright, the module's description
// with the credit and link of the script its pages use, the module's
// introduction text, and a footer inviting suggestions by e-mail.

#include <QByteArray>
#include <QDialog>
#include <QRect>

class QLabel;
class QPushButton;

namespace vellumo::platform {
class RichTextBox;
}

namespace vellumo::shell {

class ClickLabel;

class A_Infos : public QDialog {
    Q_OBJECT
public:
    // ownerFrame: the opener's frame in screen pixels; the box centres on it.
    explicit A_Infos(const QRect& ownerFrame);

    int module() const { return m_module; }
    bool showsIntroduction() const;
    platform::RichTextBox* introduction() const { return RichTextBox1; }
    QLabel* description() const { return Label2; }
    QLabel* link() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setIntroductionText(const QByteArray& rtf);

    int m_module = 1;
    bool m_fromLauncher = false;
    bool m_closed = false;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    ClickLabel* labelLien = nullptr;
    QPushButton* Command1 = nullptr;
    platform::RichTextBox* RichTextBox1 = nullptr;
};

// Opens the introduction box of ActiveModule, not modal; the opener has set
// ActiveModule and InfosFromLauncher.
A_Infos* ShowIntroductionBox(const QRect& ownerFrame);

} // namespace vellumo::shell
