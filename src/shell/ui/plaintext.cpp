#include "shell/ui/plaintext.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTextEdit>

namespace vellumo::shell {

namespace {

const char* const kOwnFormattedText = "vellumoOwnFormattedText";

// Polish comes before a widget is first measured, laid out, painted or
// shown: a label's rich-text reader only lays out (and so only loads
// pictures) when one of those asks for its size. Qt polishes its own
// tooltip label while making it, before it measures the text. Show catches
// a format set again after that.
class PlainTextRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Polish || type == QEvent::Show) && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (!IsOwnFormattedText(widget)) {
                if (auto* label = qobject_cast<QLabel*>(widget)) {
                    if (label->textFormat() != Qt::PlainText) label->setTextFormat(Qt::PlainText);
                } else if (auto* box = qobject_cast<QTextEdit*>(widget)) {
                    if (box->acceptRichText()) box->setAcceptRichText(false);
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void InstallPlainText() {
    static QPointer<PlainTextRule> installed;
    if (installed || !qApp) return;
    installed = new PlainTextRule(qApp);
    qApp->installEventFilter(installed);
}

void MarkOwnFormattedText(QWidget* widget) {
    if (!widget) return;
    widget->setProperty(kOwnFormattedText, true);
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setTextFormat(Qt::RichText);
}

bool IsOwnFormattedText(const QWidget* widget) {
    return widget && widget->property(kOwnFormattedText).toBool();
}

} // namespace vellumo::shell
