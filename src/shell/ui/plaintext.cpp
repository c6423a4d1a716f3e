#include "shell/ui/plaintext.h"

#include "platform/ui/richtextbox.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <QWhatsThis>

namespace vellumo::shell {

namespace {

const char* const kOwnFormattedText = "vellumoOwnFormattedText";

// What a text document asks first for a resource its text names (a
// picture, a style sheet, a background): its parent's loadResource, and
// only when that gives nothing, the file the name leads to. Every document
// of the program (a text box given its text with setText, a text browser,
// a "what's this", a label made rich after the rule below looked at it,
// the program's own formatted text) is given one of these as its parent as
// it is made, itself a child of the document's owner, which so still
// deletes the document: it gives an empty resource for every name, and no
// document reads a file a text names. Resources the program puts in a document itself
// (QTextDocument::addResource) are found before this is asked.
class ResourceGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QVariant loadResource(int type, const QUrl&) { return platform::NoResource(type); }
};

void GuardResources(QTextDocument* document) {
    QObject* owner = document->parent();
    if (qobject_cast<ResourceGuard*>(owner)) return;
    auto* guard = new ResourceGuard(owner);
    // A document without an owner is deleted by whoever made it (or lives
    // on the stack): its guard goes with it, and never takes it along.
    if (!owner) QObject::connect(document, &QObject::destroyed, guard, &QObject::deleteLater);
    document->setParent(guard);
}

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
        // A document gets its first child (its root frame) as it is made,
        // before any text is put in it.
        if (type == QEvent::ChildAdded) {
            if (auto* document = qobject_cast<QTextDocument*>(watched)) GuardResources(document);
        }
        // A "what's this" makes its document and reads its text at once: it
        // is shown as written.
        if (type == QEvent::WhatsThis && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QString text = widget->whatsThis();
            if (!IsOwnFormattedText(widget) && Qt::mightBeRichText(text)) {
                QWhatsThis::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                                     Qt::convertFromPlainText(text), widget);
                return true;
            }
        }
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

#include "plaintext.moc"
