#include "shell/ui/messageboxes.h"

#include "shell/messages.h"
#include "shell/twips.h"
#include "shell/ui/Util_MessageBox.h"
#include "shell/ui/Util_PromptBox.h"
#include "shell/ui/shellsvg.h"
#include "shell/ui/startupwidgets.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace vellumo::shell {

namespace {

class BoxMessages : public MessageService {
public:
    int showMessage(const QString& prompt, int buttons, int icon, const QString& title,
                    const QRect& caller) override {
        Util_MessageBox box(prompt, buttons, icon, title, caller, BoxParent());
        box.exec();
        return box.answer();
    }
    QString showPrompt(const QString& prompt, const QString& title, const QString& defaultText,
                       const QRect& caller, bool digitsOnly) override {
        Util_PromptBox box(prompt, title, defaultText, caller, digitsOnly, BoxParent());
        box.exec();
        return box.answer();
    }
};

} // namespace

void InstallMessageBoxes() {
    static BoxMessages boxes;
    SetMessageService(&boxes);
}

QRect CallerRect(const QWidget* widget) {
    return widget ? FrameOnScreen(widget->window()) : QRect();
}

QPixmap BoxIcon(int icon, QSize size) {
    static const char* const names[] = {"information", "question", "exclamation", "critical"};
    if (icon < IconInformation || icon > IconCritical) return {};
    return ShellSvgPicture(QLatin1String(names[icon - 1]), size);
}

QWidget* BoxParent() {
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    // The splash deletes itself, and its children with it, when its time is
    // up: a box it owned would die under the author's eyes. A box shown
    // while it is up stands alone and outlives it, however late it is
    // answered.
    if (owner && owner->window()->windowType() == Qt::SplashScreen) return nullptr;
    return owner;
}

int WindowFrameHeight(const QWidget* window) {
    if (!window || !window->isVisible()) return 0;
    const QWidget* top = window->window();
    return std::max(0, FrameOnScreen(top).height() - top->geometry().height());
}

Qt::WindowFlags BoxWindowFlags() {
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

QLabel* AddPromptLabel(QWidget* box, const QString& prompt) {
    auto* label = new QLabel(box);
    label->setObjectName(QStringLiteral("lblPrompt"));
    // Texts break lines with CR LF or a lone CR; the label only knows LF.
    label->setText(QString(prompt)
                       .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                       .replace(QLatin1Char('\r'), QLatin1Char('\n')));
    label->adjustSize();
    return label;
}

QLabel* AddIconLabel(QWidget* box, int icon, QSize size, const QString& name) {
    auto* picture = new QLabel(box);
    picture->setObjectName(name);
    picture->setPixmap(BoxIcon(icon, size));
    picture->setGeometry(QRect(QPoint(TwipsToPixels(240), TwipsToPixels(240)), size));
    return picture;
}

QRect OwnerRect(const QRect& caller) {
    if (!caller.isEmpty()) return caller;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace vellumo::shell
