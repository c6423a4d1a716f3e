#pragma once
// Balloon tooltips: the tooltip texts of the program's controls are often
// several lines long (joined by CR LF) and may start with "<c>" (centred) or
// "<r>" (right-aligned), in any case. Once installed, an application event
// filter shows every widget's tooltip text in our own tooltip window instead
// of Qt's: wrapped at a maximum width, drawn in the status-bar font, centred
// under the cursor and kept on the screen. Item views, menus and tab bars,
// which show their own per-item tips, keep Qt's tooltips.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QFontMetrics;
class QWidget;

namespace vellumo::shell {

// mainWindow: the module window that installs the hook; its balloons then
// serve every window of the program, and are removed with mainWindow if it
// is destroyed first. Returns false and changes nothing when already
// installed; otherwise installs, sets the maximum width to "no wrapping" and
// returns true.
bool InstallBubbleHook(QWidget* mainWindow);
// Removes the hook whoever installed it; harmless when none is installed.
void RemoveBubbleHook(QWidget* mainWindow = nullptr);
// Width in pixels at which tooltip texts wrap; the module windows set 500.
void SetBubbleMaxWidth(int width);
int BubbleMaxWidth();
bool BubbleHookInstalled();
// The balloon now shown, nullptr when none (for tests and screenshots).
QWidget* CurrentBalloon();

// The pure parts, testable without a screen.

struct BalloonText {
    QString text;            // without its marker, CR LF turned into "\n"
    Qt::Alignment alignment; // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight
};
BalloonText ParseBalloonMarker(const QString& tip);

// The drawing flags of a balloon text: its alignment with word wrapping and
// tab expansion.
int BalloonTextFlags(Qt::Alignment alignment);

// Window size: the text wrapped at maxWidth, plus a one-pixel border and a
// one-pixel margin on every side.
QSize BalloonSize(const QFontMetrics& metrics, const BalloonText& text, int maxWidth);

// Top-left corner: horizontally centred on the cursor, moved right to the
// screen's left edge or left to end at its right edge; vertically below the
// cursor as Qt places its tooltips, above it when there is no room below.
QPoint PlaceBalloon(QPoint cursor, QSize size, const QRect& screen);

} // namespace vellumo::shell
