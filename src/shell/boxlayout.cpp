/*
 * Sizes the two dialog windows from the label's pixel size and the title bar height, working in
 * twips and converting to pixels only as BoxGeometry is filled. The minimum width is applied
 * before anything is centred, since buttons and window both depend on the final width. The message
 * box places its buttons up from the bottom of the client area, while the prompt box stacks label,
 * field and buttons downwards and takes its height from them. KeptInside is a separate step, in
 * pixels, on a finished outer rectangle.
 */
#include "shell/boxlayout.h"

#include "shell/twips.h"

#include <algorithm>

namespace vellumo::shell {

namespace {

QRect pixels(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// Centres an outer size (twips) on the owner's rectangle (pixels).
QPoint centredOn(const QRect& owner, int width, int height) {
    const int left = (PixelsToTwips(owner.width()) - width) / 2 + PixelsToTwips(owner.left());
    const int top = (PixelsToTwips(owner.height()) - height) / 2 + PixelsToTwips(owner.top());
    return QPoint(TwipsToPixels(left), TwipsToPixels(top));
}

// Two buttons side by side, 200 twips apart, centred on the width.
std::vector<QRect> buttonPair(int width, int top, int buttonWidth, int buttonHeight) {
    const int first = (width - buttonWidth - buttonWidth - 200) / 2;
    return {pixels(first, top, buttonWidth, buttonHeight),
            pixels(first + buttonWidth + 200, top, buttonWidth, buttonHeight)};
}

} // namespace

BoxGeometry LayoutMessageBox(QSize label, int frameHeight, int buttons, const QRect& owner) {
    constexpr int labelLeft = 960, labelTop = 300, buttonWidth = 1095, buttonHeight = 375;
    const int frame = PixelsToTwips(frameHeight);
    int width = PixelsToTwips(label.width()) + 1300;
    // Both this height and the 2115 minimum include the frame. Above the minimum, a label L high
    // puts the buttons at L + 655, 355 twips below its end, whatever the frame.
    int height = labelTop + PixelsToTwips(label.height()) + frame + 1090;
    if (height < 2115) height = 2115;
    if (width < 3200) width = 3200;
    // Three buttons need their own room.
    if (buttons == 4 && width < 4300) width = 4300;
    const int buttonTop = height - frame - buttonHeight - 360;

    BoxGeometry g;
    g.client = QSize(TwipsToPixels(width), TwipsToPixels(height - frame));
    // Only the height gains the frame; the outer width is the client width.
    g.frame = QRect(centredOn(owner, width, height), QSize(g.client.width(), TwipsToPixels(height)));
    g.label = QPoint(TwipsToPixels(labelLeft), TwipsToPixels(labelTop));
    // Set 1 has one button, 2, 3 and 5 have a pair, 4 has three; another value leaves the list
    // empty.
    if (buttons == 1)
        g.buttons = {pixels((width - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight)};
    else if (buttons == 2 || buttons == 3 || buttons == 5)
        g.buttons = buttonPair(width, buttonTop, buttonWidth, buttonHeight);
    else if (buttons == 4) {
        // Three buttons and two gaps take 3685 twips, so at the 4300 minimum the first starts at
        // 307.
        const int first = (width - 3 * buttonWidth - 2 * 200) / 2;
        for (int i = 0; i < 3; ++i)
            g.buttons.push_back(
                pixels(first + i * (buttonWidth + 200), buttonTop, buttonWidth, buttonHeight));
    }
    return g;
}

BoxGeometry LayoutPromptBox(QSize label, int frameHeight, const QRect& owner) {
    constexpr int labelLeft = 960, labelTop = 360, buttonWidth = 1215, buttonHeight = 375;
    constexpr int inputLeft = 240, inputTop = 840, inputWidth = 4095, inputHeight = 285, designHeight = 1890;
    const int frame = PixelsToTwips(frameHeight);
    const int labelHeight = PixelsToTwips(label.height());
    int width = PixelsToTwips(label.width()) + 1300;
    if (width < 4600) width = 4600;

    // A prompt of several lines pushes the text field down below it, and the
    // window grows to keep the buttons inside; a one-line prompt keeps the
    // designed places.
    const int fieldTop = std::max(inputTop, labelTop + labelHeight + 120);
    // A label 600 high puts the field at 1080, the buttons at 1700 and the client height at 2225.
    const int buttonTop = std::max(labelHeight + 1100, fieldTop + inputHeight + 120);
    const int clientHeight = std::max(designHeight, buttonTop + buttonHeight + 150);

    BoxGeometry g;
    g.client = QSize(TwipsToPixels(width), TwipsToPixels(clientHeight));
    g.frame = QRect(centredOn(owner, width, clientHeight + frame),
                    QSize(g.client.width(), TwipsToPixels(clientHeight + frame)));
    g.label = QPoint(TwipsToPixels(labelLeft), TwipsToPixels(labelTop));
    g.input = pixels(inputLeft, fieldTop, inputWidth, inputHeight);
    g.buttons = buttonPair(width, buttonTop, buttonWidth, buttonHeight);
    return g;
}

QRect KeptInside(const QRect& frame, const QRect& area) {
    if (area.isEmpty()) return frame;
    // Cut to size first: std::clamp needs its upper bound not below its lower one.
    QRect kept(frame.topLeft(), frame.size().boundedTo(area.size()));
    // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 1919, a window 300
    // wide can start at 1620 at most.
    kept.moveLeft(std::clamp(kept.left(), area.left(), area.right() - kept.width() + 1));
    kept.moveTop(std::clamp(kept.top(), area.top(), area.bottom() - kept.height() + 1));
    return kept;
}

} // namespace vellumo::shell
