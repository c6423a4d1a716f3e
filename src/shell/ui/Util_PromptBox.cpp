#include "shell/ui/Util_PromptBox.h"

#include "shell/boxlayout.h"
#include "shell/messages.h"
#include "shell/twips.h"
#include "shell/ui/messageboxes.h"
#include "shell/ui/startupwidgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vellumo::shell {

namespace {

// A typed character the digits-only field refuses: anything printable that
// is not 0 to 9. Control characters (Backspace among them) pass, so the
// author can still correct what was typed.
bool refusedInDigitsOnly(const QKeyEvent* key) {
    const QString text = key->text();
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c.isPrint() && !(c >= u'0' && c <= u'9')) return true;
    return false;
}

} // namespace

Util_PromptBox::Util_PromptBox(const QString& prompt, const QString& title, const QString& defaultText,
                               const QRect& caller, bool digitsOnly, QWidget* parent)
    : QDialog(parent, BoxWindowFlags()), m_input(new QLineEdit(this)), m_answer(defaultText),
      m_digitsOnly(digitsOnly) {
    setWindowTitle(title);

    QLabel* label = AddPromptLabel(this, prompt);

    const BoxGeometry g = LayoutPromptBox(label->size(), WindowFrameHeight(parent), OwnerRect(caller));
    label->move(g.label);

    AddIconLabel(this, IconQuestion, QSize(TwipsToPixels(480), TwipsToPixels(480)),
                 QStringLiteral("imgQuestion"));

    m_input->setObjectName(QStringLiteral("txtInput"));
    m_input->setText(defaultText);
    // The designed field is a little lower than Qt's line edit needs.
    QRect field = g.input;
    field.setHeight(std::max(field.height(), m_input->sizeHint().height()));
    m_input->setGeometry(field);
    m_input->installEventFilter(this);

    auto* validateButton = new QPushButton(QStringLiteral("Valider"), this);
    validateButton->setObjectName(QStringLiteral("cmdValider"));
    auto* cancelButton = new QPushButton(QStringLiteral("Annuler"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* button : {validateButton, cancelButton}) {
        // Enter belongs to the window (it always validates), not to a button.
        button->setAutoDefault(false);
        button->installEventFilter(this);
    }
    validateButton->setGeometry(g.buttons[0]);
    cancelButton->setGeometry(g.buttons[1]);
    connect(validateButton, &QPushButton::clicked, this, &Util_PromptBox::validate);
    connect(cancelButton, &QPushButton::clicked, this, &Util_PromptBox::cancel);

    setFixedSize(g.client);
    move(InsideScreen(this, g.frame.topLeft()));
    // The proposal is selected: typing replaces it, an arrow key keeps it.
    m_input->selectAll();
    m_input->setFocus();
}

void Util_PromptBox::validate() {
    m_answer = m_input->text();
    accept();
}

void Util_PromptBox::cancel() {
    m_answer = kPromptCancelled;
    reject();
}

bool Util_PromptBox::handleWindowKey(const QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        validate();
        return true;
    case Qt::Key_Escape:
        cancel();
        return true;
    default:
        return false;
    }
}

void Util_PromptBox::keyPressEvent(QKeyEvent* event) {
    // The close box also ends in reject(), which keeps the default text; Esc
    // must give the cancel marker, so it never reaches QDialog's own handling.
    if (!handleWindowKey(event)) QDialog::keyPressEvent(event);
}

bool Util_PromptBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (handleWindowKey(key)) return true;
        if (watched == m_input && m_digitsOnly && refusedInDigitsOnly(key)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vellumo::shell
