#pragma once
// The splash window shown while the program starts: a borderless window cut
// to its picture, kept in front of the program's other windows but never of
// a box or dialog, that initialises the picture encoder library when it is
// created and hands over to the chosen window about five seconds after it
// was made, once the start-up project has opened.

#include "shell/startup.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <functional>

class QTimer;

namespace vellumo::shell {

class ClickLabel;

class A_Splash : public QWidget {
    Q_OBJECT
public:
    struct EncoderLoad {
        bool loaded = false;
        QString fileName; // the library's file name, for the message
    };
    using EncoderLoader = std::function<EncoderLoad()>;
    // Replaces the loading of the encoder library (tests); an empty function
    // restores the real one.
    static void setEncoderLoader(EncoderLoader loader);

    explicit A_Splash(QWidget* parent = nullptr);

    // Shows the splash and returns once it is drawn on the screen (a second
    // at most), so that work that holds the window's thread next, such as
    // the opening of the start-up project, runs in front of it.
    void showDrawn();

    int HandOverTicks() const { return m_handOver.ticks(); }
    // One tick of the hand-over timer.
    void handOverTick();
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void initializeEncoders(const QRect& frame);
    void keepInFront();

    QImage m_picture;
    QElapsedTimer m_clock; // since the splash was made
    qint64 m_lastTick = 0; // m_clock at the last tick
    HandOver m_handOver;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    ClickLabel* Label1 = nullptr;
    ClickLabel* lblTitle = nullptr;
    ClickLabel* Label2 = nullptr;
    ClickLabel* lblVersion = nullptr;
    ClickLabel* lblCopyright = nullptr;
    ClickLabel* Label4 = nullptr;
};

} // namespace vellumo::shell
