#pragma once
// Looks at a window as its author sees it: every visible text fits its
// widget by the widget's own font metrics, no two visible siblings overlap,
// no child lies outside its parent (nor over its frame's title), no text is
// set much smaller than the controls beside it, the window is wide enough
// for its title in the title bar, and, framed by a window manager, it lies
// whole on the screen. Reading
// widget states alone misses a cut label or a button drawn over a bar.
//
// AuditWindow checks the window at its present size and at its minimum
// size, and leaves a picture of each in build/test-output/audit/.

#include "testutil.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vellumo::testing {

namespace audit {

// "x,y wxh".
inline QString placeText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

inline QString describe(const QWidget* w) {
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    else if (auto* box = qobject_cast<const QGroupBox*>(w))
        text = box->title();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += u'#' + w->objectName();
    if (!text.isEmpty()) name += QStringLiteral(" \"") + text.simplified() + u'"';
    return name;
}

// Widgets a window puts together itself, whose pieces are Qt's business.
inline bool composite(const QWidget* w) {
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}

// Qt's own pieces of a widget (a tab widget's pages, a status bar's
// separators): looked into, not compared with their siblings.
inline bool qtInternal(const QWidget* w) {
    return w->objectName().startsWith(QLatin1String("qt_"));
}

inline QString visibleText(QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Width and height the text needs, line by line.
inline QSize textSize(const QFontMetrics& fm, const QString& text) {
    int width = 0;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    return {width, static_cast<int>(lines.size()) * fm.height()};
}

inline void checkLabel(const QLabel* label, QStringList& faults) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return;
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    QSize need;
    if (label->wordWrap() || Qt::mightBeRichText(label->text()) || label->textFormat() == Qt::RichText) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText)
            doc.setHtml(label->text());
        else
            doc.setPlainText(label->text());
        if (label->wordWrap()) doc.setTextWidth(room.width());
        need = QSize(static_cast<int>(std::ceil(doc.idealWidth())),
                     static_cast<int>(std::ceil(doc.size().height())));
    } else {
        need = textSize(label->fontMetrics(), visibleText(label->text()));
    }
    // A line may lose its descent to the widget's bottom edge and still read.
    const int slack = label->fontMetrics().descent();
    if (need.width() > room.width() || need.height() > room.height() + slack)
        faults << QStringLiteral("text cut: %1 needs %2x%3, has %4x%5")
                      .arg(describe(label))
                      .arg(need.width())
                      .arg(need.height())
                      .arg(room.width())
                      .arg(room.height());
}

inline void checkButton(const QAbstractButton* button, QStringList& faults) {
    if (button->text().isEmpty()) return;
    const QString text = visibleText(button->text());
    const QFontMetrics fm = button->fontMetrics();
    int need = fm.horizontalAdvance(text);
    int room = button->width();
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        // The indicator and its gap come first.
        need = button->sizeHint().width();
    } else if (auto* tool = qobject_cast<const QToolButton*>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return;
        if (tool->arrowType() != Qt::NoArrow && tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
        need += 4;
        if (!tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            need += tool->iconSize().width() + 4;
    } else {
        need += 6; // a button's frame on both sides
        if (!button->icon().isNull()) need += button->iconSize().width() + 4;
    }
    if (need > room || fm.height() > button->height())
        faults << QStringLiteral("text cut: %1 needs %2x%3, has %4x%5")
                      .arg(describe(button))
                      .arg(need)
                      .arg(fm.height())
                      .arg(room)
                      .arg(button->height());
}

inline QRect groupTitle(const QGroupBox* box) {
    if (box->title().isEmpty()) return {};
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

inline void checkGroupBox(const QGroupBox* box, QStringList& faults) {
    if (box->title().isEmpty()) return;
    const int need = box->fontMetrics().horizontalAdvance(visibleText(box->title())) + 16;
    if (need > box->width())
        faults << QStringLiteral("title cut: %1 needs %2, has %3")
                      .arg(describe(box))
                      .arg(need)
                      .arg(box->width());
    const QRect title = groupTitle(box);
    for (const QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow() || qtInternal(child)) continue;
        if (child->geometry().intersected(title).width() > 1 &&
            child->geometry().intersected(title).height() > 1)
            faults << QStringLiteral("over the title of %1: %2").arg(describe(box), describe(child));
    }
}

// The frame a window manager gave the window on a real display, as the
// manager and the server tell it (Qt's own idea of the frame may lag):
// empty while the window is not framed. title is the title bar's height.
struct ManagerFrame {
    QRect frame;
    int title = 0;
};

inline QString xTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    return tool.waitForFinished(10000) ? QString::fromLocal8Bit(tool.readAllStandardOutput()) : QString();
}

inline ManagerFrame managerFrame(const QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->isVisible()) return {};
    const QString id = QString::number(window->winId());
    static const QRegularExpression extents(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch e = extents.match(
        xTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (!e.hasMatch() || e.captured(3).toInt() == 0) return {};
    const QString info = xTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto value = [&info](const char* key) {
        const QRegularExpression line(QLatin1String(key) + QStringLiteral(":\\s*(-?\\d+)"));
        return line.match(info).captured(1).toInt();
    };
    const int left = e.captured(1).toInt(), right = e.captured(2).toInt(), top = e.captured(3).toInt(),
              bottom = e.captured(4).toInt();
    return {QRect(value("Absolute upper-left X") - left, value("Absolute upper-left Y") - top,
                  value("Width") + left + right, value("Height") + top + bottom),
            top};
}

// Waits until the window manager has framed the window (20 s at most: a
// busy machine is slow to map windows) and until the window is active (5 s
// at most), so that its title bar no longer changes of its own. Returns
// the frame.
inline ManagerFrame waitFramedAndActive(QWidget* window) {
    const auto waitFor = [](int ms, const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < ms) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
    };
    window->raise();
    window->activateWindow();
    waitFor(5000, [window] { return window->isActiveWindow(); });
    ManagerFrame framed;
    waitFor(20000, [window, &framed] { return (framed = managerFrame(window)).title > 0; });
    return framed;
}

// The window's title bar on the screen once the window manager has drawn
// it: after the first grab that differs from before (when given), the
// first that agrees with the grab before it.
inline QImage titleBar(const ManagerFrame& framed, const QImage& before = {}) {
    bool changed = before.isNull();
    QImage last;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        QApplication::processEvents();
        const QImage now =
            QGuiApplication::primaryScreen()
                ->grabWindow(0, framed.frame.x(), framed.frame.y(), framed.frame.width(), framed.title)
                .toImage();
        if (!changed)
            changed = now != before;
        else if (now == last)
            return now;
        last = now;
        QThread::msleep(20);
    }
    return last;
}

// How wide the window manager draws the window's title: the span of the
// columns of its title bar that change when the title is blanked.
inline int titleInkWidth(QWidget* window) {
    const ManagerFrame framed = waitFramedAndActive(window);
    if (framed.title <= 0) return 0;
    const QString title = window->windowTitle();
    const QImage shown = titleBar(framed);
    window->setWindowTitle(QStringLiteral(" "));
    const QImage blank = titleBar(framed, shown);
    window->setWindowTitle(title);
    const QImage whole = titleBar(framed, blank);
    int first = whole.width(), last = -1;
    for (int y = 0; y < std::min(whole.height(), blank.height()); ++y)
        for (int x = 0; x < std::min(whole.width(), blank.width()); ++x)
            if (whole.pixel(x, y) != blank.pixel(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last < first ? 0 : last - first + 1;
}

// The title bar holds the window's icon, its title in the window manager's
// type and its buttons: a window narrower than that cuts its title. A
// file's folders may give way to an ellipsis ("…/cafe.vpb"). Framed by a
// window manager, the title is looked at as it draws it, beside the same
// title in a window as wide as the screen; else the title bar is reckoned
// as a common one (bold, 8 points, three buttons).
inline void checkTitle(QWidget* window, QStringList& faults) {
    if (!window->isWindow() || window->windowTitle().trimmed().isEmpty() ||
        window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    QString title = window->windowTitle();
    static const QRegularExpression folders(QStringLiteral("(/|[A-Za-z]:\\\\)\\S*[/\\\\]"));
    title.replace(folders, QStringLiteral("…/"));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QWidget wide(nullptr, window->windowFlags());
        wide.setWindowTitle(title);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        wide.setGeometry(screen.x() + 10, screen.y() + 40, screen.width() - 20, 40);
        wide.show();
        const int need = titleInkWidth(&wide);
        wide.hide();
        // The window manager's type grows with the screen's density (a plain
        // Xvfb has 100 dots to the inch, this display 96): the title must
        // still show whole in a window narrower by a twentieth of it.
        const int slack = (need + 19) / 20;
        const QSize size = window->size(), smallest = window->minimumSize(), largest = window->maximumSize();
        window->setMinimumSize(0, 0);
        window->resize(size.width() - slack, size.height());
        const int shown = titleInkWidth(window);
        window->setMinimumSize(smallest);
        window->setMaximumSize(largest);
        window->resize(size);
        if (shown < need)
            faults << QStringLiteral(
                          "title cut by the window manager: \"%1\" shows %2 px of its %3 in a window "
                          "%4 px wide, less %5 px for a denser screen's type")
                          .arg(window->windowTitle())
                          .arg(shown)
                          .arg(need)
                          .arg(window->width())
                          .arg(slack);
        return;
    }
    QFont font = QApplication::font();
    font.setPointSizeF(8);
    font.setBold(true);
    constexpr int kIconAndButtons = 4 * 20, kMargins = 8;
    const int need = QFontMetrics(font).horizontalAdvance(title) + kIconAndButtons + kMargins;
    if (need > window->width())
        faults << QStringLiteral("title cut: \"%1\" needs %2, the window has %3")
                      .arg(title)
                      .arg(need)
                      .arg(window->width());
}

// Framed by a window manager, the whole window, its title bar and borders
// included, lies inside the screen's available area: a window sized to the
// screen without room for its frame loses its bottom (and the scroll bar
// there) below the screen's edge.
inline void checkOnScreen(QWidget* window, QStringList& faults) {
    if (!window->isWindow()) return;
    const QRect frame = waitFramedAndActive(window).frame;
    if (frame.isEmpty()) return;
    const QRect area = window->screen()->availableGeometry();
    if (!area.contains(frame))
        faults << QStringLiteral("off the screen: the window with its frame takes %1 on a screen of %2")
                      .arg(placeText(frame), placeText(area));
}

// Texts set in a much smaller type than the controls beside them.
inline void checkTypeSizes(const QList<const QWidget*>& siblings, QStringList& faults) {
    int controls = 0;
    for (const QWidget* w : siblings)
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w))
            controls = std::max(controls, w->fontMetrics().height());
    for (const QWidget* w : siblings)
        if (auto* label = qobject_cast<const QLabel*>(w);
            label && !label->text().isEmpty() && label->fontMetrics().height() * 5 < controls * 4)
            faults << QStringLiteral("type too small: %1 is %2 px high beside controls of %3 px")
                          .arg(describe(label))
                          .arg(label->fontMetrics().height())
                          .arg(controls);
}

// A menu bar or tool bar that hides some of its commands behind an
// extension arrow.
inline void checkBar(const QWidget* bar, QStringList& faults) {
    if (auto* menus = qobject_cast<const QMenuBar*>(bar)) {
        for (QAction* action : menus->actions()) {
            if (!action->isVisible() || action->isSeparator()) continue;
            const QRect place = menus->actionGeometry(action);
            if (!place.isValid() || !menus->rect().contains(place))
                faults << QStringLiteral("menu hidden: \"%1\" in %2").arg(action->text(), describe(bar));
            // A menu bar draws an entry's picture in place of its word.
            if (!action->icon().isNull() && !action->text().isEmpty())
                faults << QStringLiteral("menu shows a picture, not its word: \"%1\" in %2")
                              .arg(action->text(), describe(bar));
        }
    } else if (auto* tools = qobject_cast<const QToolBar*>(bar)) {
        for (QAction* action : tools->actions()) {
            if (!action->isVisible() || action->isSeparator()) continue;
            QWidget* item = tools->widgetForAction(action);
            if (item && (!item->isVisible() || !tools->rect().contains(item->geometry())))
                faults << QStringLiteral("command hidden: \"%1\" in %2")
                              .arg(action->text().isEmpty() ? action->toolTip() : action->text(),
                                   describe(bar));
        }
    }
}

inline void walk(const QWidget* parent, QStringList& faults) {
    // A widget drawn as a picture of something else (a page in miniature)
    // is one piece for the author.
    if (parent->property("picture").toBool()) return;
    QList<const QWidget*> shown, inner;
    for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow()) continue;
        (qtInternal(child) ? inner : shown) << child;
    }
    const bool pieces = composite(parent) || qobject_cast<const QToolBar*>(parent);
    if (!pieces) checkTypeSizes(shown, faults);
    if (!pieces) {
        const QRect inside = parent->rect();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const QRect a = shown[i]->geometry();
            // A view that scrolls its page holds a page larger than itself.
            if (!parent->property("viewport").toBool() && !inside.adjusted(-1, -1, 1, 1).contains(a))
                faults << QStringLiteral("outside its parent %1: %2 at %3 in %4x%5")
                              .arg(describe(parent), describe(shown[i]), placeText(a))
                              .arg(inside.width())
                              .arg(inside.height());
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                // Laid over its siblings on purpose: a panel that covers the
                // window while it works, a title's shadow.
                if (shown[i]->property("overlay").toBool() || shown[j]->property("overlay").toBool())
                    continue;
                const QRect both = a.intersected(shown[j]->geometry());
                if (both.width() > 1 && both.height() > 1)
                    faults << QStringLiteral("overlap in %1: %2 and %3")
                                  .arg(describe(parent), describe(shown[i]), describe(shown[j]));
            }
        }
    }
    for (const QWidget* child : inner)
        if (!composite(child)) walk(child, faults);
    for (const QWidget* child : shown) {
        if (composite(child)) {
            // A scroll area's own page is checked, not its frame's pieces.
            if (auto* area = qobject_cast<const QAbstractScrollArea*>(child))
                for (const QWidget* page :
                     area->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (page->isVisible()) walk(page, faults);
            continue;
        }
        if (auto* label = qobject_cast<const QLabel*>(child)) checkLabel(label, faults);
        if (auto* button = qobject_cast<const QAbstractButton*>(child)) checkButton(button, faults);
        if (auto* box = qobject_cast<const QGroupBox*>(child)) checkGroupBox(box, faults);
        checkBar(child, faults);
        walk(child, faults);
    }
}

inline void settle(QWidget* window) {
    for (int i = 0; i < 3; ++i) {
        if (window->layout()) window->layout()->activate();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

} // namespace audit

// What is wrong with the window at its present size.
inline QStringList WindowFaults(const QWidget* window) {
    QStringList faults;
    audit::walk(window, faults);
    faults.removeDuplicates();
    return faults;
}

// The window's smallest size an author can give it.
inline QSize SmallestSize(const QWidget* window) {
    QSize size = window->minimumSize();
    if (size.isEmpty()) size = window->minimumSizeHint();
    return size.expandedTo(QSize(1, 1));
}

// Checks the window, shown, at its first size and at its minimum size, and
// keeps a picture of each as audit/<name>-first.png and -minimum.png.
// Returns the faults found, each prefixed by the size it was seen at.
inline QStringList AuditWindow(QWidget* window, const QString& name) {
    if (!window->isVisible()) window->show();
    audit::settle(window);
    QStringList faults;
    const QString dir = outputDir(QStringLiteral("audit"));
    QStringList opened = WindowFaults(window);
    // Made smaller by the author, a window may cut its title; as it opens it
    // shows it whole.
    audit::checkTitle(window, opened);
    audit::checkOnScreen(window, opened);
    for (const QString& faultOf : opened)
        faults << QStringLiteral("first size: ") + faultOf;
    window->grab().save(dir + u'/' + name + QStringLiteral("-first.png"));
    if (const QRect frame = audit::managerFrame(window).frame; !frame.isEmpty())
        QGuiApplication::primaryScreen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(dir + u'/' + name + QStringLiteral("-framed.png"));
    const QSize first = window->size();
    window->resize(SmallestSize(window));
    audit::settle(window);
    for (const QString& faultOf : WindowFaults(window))
        faults << QStringLiteral("minimum size: ") + faultOf;
    window->grab().save(dir + u'/' + name + QStringLiteral("-minimum.png"));
    window->resize(first);
    audit::settle(window);
    return faults;
}

} // namespace vellumo::testing
