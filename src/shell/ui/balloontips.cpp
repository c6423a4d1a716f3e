/*
 * Replaces Qt's tooltips with a balloon of its own through an event filter on the whole
 * application. A tooltip event reaches BubbleHook, which shows its single Balloon; the balloon
 * parses the alignment marker, measures the text, places itself near the cursor and hides on a
 * timer, on leaving the target or on user input. g_hook tells whether the filter is installed, and
 * g_maxWidth is read at each new tip. Installing resets that width, so SetBubbleMaxWidth has to be
 * called after InstallBubbleHook.
 */
#include "shell/ui/balloontips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <climits>

namespace vellumo::shell {

namespace {

// BalloonSize adds 2 * kBorder + 2 pixels and paintEvent takes off 2 * kBorder on each side. Both
// come to 4 in total only while this is 1; another value needs both formulas changed, or the text
// is wrapped in a different width than was measured.
constexpr int kBorder = 1;
// Below this, Qt's text layout cannot measure: "no wrapping" is any width
// wider than a screen.
constexpr int kWidestLayout = 1 << 20;
// How far below the cursor Qt puts its own tooltips on this platform.
constexpr int kBelowCursor = 16;

class Balloon : public QWidget {
public:
    Balloon() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassGraphicsProxyWidget) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("vellumo_balloon"));
        m_hideTimer.setSingleShot(true);
        connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    }

    // The font is set before measuring, since BalloonSize depends on its metrics. If no screen
    // contains the cursor, the target's screen is used. Starting the timer again restarts it, so a
    // new tip gets its full time: up to 100 characters stay 10000 ms, 250 characters 10000 + 40 *
    // 150 = 16000 ms.
    void showFor(QWidget* target, const QString& tip, QPoint cursor, int maxWidth) {
        m_target = target;
        m_text = ParseBalloonMarker(tip);
        setFont(QApplication::font("QStatusBar"));
        const QSize size = BalloonSize(fontMetrics(), m_text, maxWidth);
        const QScreen* screen = QGuiApplication::screenAt(cursor);
        if (!screen) screen = target->screen();
        const QRect area = screen ? screen->geometry() : QRect(QPoint(0, 0), size);
        setGeometry(QRect(PlaceBalloon(cursor, size, area), size));
        show();
        // A balloon that is already visible is not necessarily repainted by show(), so a changed
        // text of the same size needs this request.
        update();
        // As long as Qt keeps its own tips up: ten seconds, more for long texts.
        m_hideTimer.start(10000 + 40 * std::max<qsizetype>(0, m_text.text.size() - 100));
    }

    QWidget* target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& colours = palette();
        painter.fillRect(rect(), colours.color(QPalette::ToolTipBase));
        painter.setPen(colours.color(QPalette::ToolTipText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        const QRect inside = rect().adjusted(2 * kBorder, 2 * kBorder, -2 * kBorder, -2 * kBorder);
        painter.drawText(inside, BalloonTextFlags(m_text.alignment), m_text.text);
    }

private:
    QPointer<QWidget> m_target;
    BalloonText m_text;
    QTimer m_hideTimer;
};

int g_maxWidth = INT_MAX;

// Owns the balloon, which has no parent widget and is therefore deleted here. The filter returns
// true only for a tip it has shown, which keeps Qt from showing its own; the other events are
// merely observed and go on to their receivers.
class BubbleHook : public QObject {
public:
    ~BubbleHook() override { delete m_balloon; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ToolTip:
            return showTip(watched, static_cast<QHelpEvent*>(event));
        case QEvent::Leave:
        case QEvent::Hide:
            // Other widgets also send Leave and Hide through this filter, so only those of the
            // balloon's target count.
            if (m_balloon && watched == m_balloon->target()) m_balloon->hide();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::WindowDeactivate:
            if (m_balloon && m_balloon->isVisible()) m_balloon->hide();
            break;
        default:
            break;
        }
        return false;
    }

    Balloon* balloon() const { return m_balloon; }

private:
    bool showTip(QObject* watched, const QHelpEvent* help) {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QString tip = widget->toolTip();
        if (tip.isEmpty()) {
            // Not ours: the event goes on to the parent, which may have a tip.
            if (m_balloon) m_balloon->hide();
            return false;
        }
        QToolTip::hideText();
        if (!m_balloon) m_balloon = new Balloon;
        m_balloon->showFor(widget, tip, help->globalPos(), g_maxWidth);
        return true;
    }

    Balloon* m_balloon = nullptr;
};

QPointer<BubbleHook> g_hook;

} // namespace

// The marker is recognised in either case, only at the very start, and is cut off: "<C>Titre"
// gives "Titre", centred. Line ends are unified first.
BalloonText ParseBalloonMarker(const QString& tip) {
    QString text = tip;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QString marker = text.left(3).toLower();
    if (marker == QLatin1String("<c>")) return {text.mid(3), Qt::AlignHCenter};
    if (marker == QLatin1String("<r>")) return {text.mid(3), Qt::AlignRight};
    return {text, Qt::AlignLeft};
}

// Measuring and painting share these flags so that lines break at the same places in both.
int BalloonTextFlags(Qt::Alignment alignment) {
    return int(alignment) | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
}

QSize BalloonSize(const QFontMetrics& metrics, const BalloonText& text, int maxWidth) {
    // A limit of zero or less becomes 1, and the INT_MAX that means no limit becomes
    // kWidestLayout.
    const int width = std::clamp(maxWidth, 1, kWidestLayout);
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, width, kWidestLayout), BalloonTextFlags(text.alignment), text.text);
    return QSize(needed.width() + 2 * kBorder + 2, needed.height() + 2 * kBorder + 2);
}

// Centres the balloon below the cursor, then corrects it at the edges. On a 1920 by 1080 screen at
// 0,0, a 200 by 40 balloon for a cursor at 1900,1070 moves from x 1800 to 1720; y 1086 would
// overrun the bottom, so it goes above the cursor, to 1070 - 8 - 40 = 1022.
QPoint PlaceBalloon(QPoint cursor, QSize size, const QRect& screen) {
    int x = cursor.x() - size.width() / 2;
    if (x < screen.left()) x = screen.left();
    if (x + size.width() > screen.left() + screen.width()) x = screen.left() + screen.width() - size.width();
    int y = cursor.y() + kBelowCursor;
    if (y + size.height() > screen.top() + screen.height()) y = cursor.y() - 8 - size.height();
    if (y < screen.top()) y = screen.top();
    return QPoint(x, y);
}

// Returns false, changing nothing, when a hook is already installed or no application object
// exists.
bool InstallBubbleHook(QWidget* mainWindow) {
    if (g_hook || !qApp) return false;
    g_hook = new BubbleHook;
    qApp->installEventFilter(g_hook);
    g_maxWidth = INT_MAX;
    // Only this installation goes with the window: a hook removed earlier
    // and waiting for deletion must not take a newer one away.
    if (mainWindow)
        QObject::connect(mainWindow, &QObject::destroyed, g_hook, [hook = g_hook.data()] {
            if (g_hook == hook) RemoveBubbleHook();
        });
    return true;
}

void RemoveBubbleHook(QWidget*) {
    if (!g_hook) return;
    BubbleHook* hook = g_hook;
    // Cleared before the deferred deletion, so the hook counts as removed at once and a new one
    // can be installed meanwhile. The balloon is hidden by hand because it lives until the hook is
    // deleted.
    g_hook = nullptr;
    if (qApp) qApp->removeEventFilter(hook);
    if (hook->balloon()) hook->balloon()->hide();
    // Later: this may run inside a signal the hook itself receives.
    hook->deleteLater();
}

// Applies from the next tip on; a balloon already showing keeps its size.
void SetBubbleMaxWidth(int width) {
    g_maxWidth = width;
}

int BubbleMaxWidth() {
    return g_maxWidth;
}

bool BubbleHookInstalled() {
    return g_hook;
}

// The hook keeps ownership of the returned widget, so a caller must not delete it or hold it
// beyond the hook's removal.
QWidget* CurrentBalloon() {
    return g_hook && g_hook->balloon() && g_hook->balloon()->isVisible() ? g_hook->balloon() : nullptr;
}

} // namespace vellumo::shell
