#pragma once
// An X display of the test's own (Xvfb), with a window manager (openbox) on
// it when asked, for windows that must be seen as a user sees them: shaped
// windows grabbed from the screen, titles drawn by the window manager. The
// server picks a free display itself, so parallel tests never collide; both
// programs end with the object.

#include "testutil.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace vellumo::testing {

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { stop(); }

    // Starts the server, and the window manager when asked, and waits until
    // they serve; false with the reason in error when one cannot start.
    bool start(bool windowManager, QString* error) {
        // A window manager that never takes its screen (seen once on a
        // saturated machine) is given one more try on a fresh server; the
        // error then tells what it printed.
        if (startOnce(windowManager, error)) return true;
        return windowManager && startOnce(windowManager, error);
    }

    // ":N", once started.
    QString name() const { return m_name; }

private:
    bool startOnce(bool windowManager, QString* error) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return fail(error, QStringLiteral("Xvfb is missing: run scripts/setup.sh"));
        // -displayfd: the server writes the number it chose once it
        // accepts clients.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-dpi"),
                              QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000)) return fail(error, m_server.errorString());
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(20000))
            number += m_server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return fail(error, QStringLiteral("Xvfb gave no display: ") +
                                   QString::fromLocal8Bit(m_server.readAllStandardError()));
        m_name = u':' + QString::fromLatin1(number.trimmed());
        if (windowManager && !startWindowManager()) {
            // Ended, what it printed is whole to read.
            m_manager.terminate();
            m_manager.waitForFinished(5000);
            const QString said = QString::fromLocal8Bit(m_manager.readAll()).trimmed();
            return fail(error,
                        QStringLiteral("openbox did not take the screen %1 or did not answer (openbox, "
                                       "xprop and xdotool are needed: run scripts/setup.sh)%2")
                            .arg(m_name, said.isEmpty() ? QString() : QStringLiteral("; it said: ") + said));
        }
        return true;
    }

public:
    // The environment of this process with the display as the one to use,
    // through Qt's X platform.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

    void stop() {
        for (QProcess* p : {&m_manager, &m_server}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(5000);
        }
    }

private:
    QProcess m_server, m_manager;
    QString m_name;

    bool fail(QString* error, const QString& why) {
        if (error) *error = why;
        stop();
        return false;
    }

    // Waits until the window manager has taken the screen.
    bool startWindowManager() {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) return false;
        m_manager.setProcessEnvironment(environment());
        m_manager.setProcessChannelMode(QProcess::MergedChannels);
        m_manager.start(openbox, {QStringLiteral("--sm-disable")});
        if (!m_manager.waitForStarted(10000)) return false;
        for (int i = 0; i < 400 && m_manager.state() == QProcess::Running; ++i) {
            QProcess xprop;
            xprop.setProcessEnvironment(environment());
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            if (xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id"))
                return settleKeyboard();
            // Waiting on the process, not sleeping, so that its end is seen.
            if (m_manager.waitForFinished(50)) break;
        }
        return false;
    }

    // Whether xdotool did it; what it printed, trimmed, in printed.
    bool xdotool(const QStringList& arguments, QString* printed = nullptr) {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return false;
        if (printed) *printed = QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
        return true;
    }

    // The first key the tests send through the server's test input changes
    // the keyboard map the server tells, and openbox then takes its key
    // bindings off and puts them back: an Alt+F4 sent at that moment reaches
    // the window, not openbox, and closes nothing (seen once in twenty on a
    // busy machine). So one key that binds nothing is sent here, before any
    // window shows, and the desktop count is changed and put back through
    // openbox: it answers in turn, after it has bound its keys again. Without
    // xdotool there are no keys to send.
    bool settleKeyboard() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) return true;
        // openbox tells its desktop count a moment after it took the screen.
        const auto desktopCount = [this](const QString& wanted) {
            for (int tries = 0; tries < 400; ++tries) {
                QString now;
                if (xdotool({QStringLiteral("get_num_desktops")}, &now) && now.toInt() > 0 &&
                    (wanted.isEmpty() || now == wanted))
                    return now;
                if (m_manager.waitForFinished(50)) break;
            }
            return QString();
        };
        const QString desktops = desktopCount({});
        if (desktops.isEmpty() || !xdotool({QStringLiteral("key"), QStringLiteral("Shift_L")})) return false;
        for (const QString& count : {QString::number(desktops.toInt() + 1), desktops})
            if (!xdotool({QStringLiteral("set_num_desktops"), count}) || desktopCount(count).isEmpty())
                return false;
        return true;
    }
};

inline bool OnDisplayServer() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window manager's stacking of the program's windows, bottom first.
inline QList<WId> StackingOrder() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(5000)) return {};
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    QList<WId> order;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(text); it.hasNext();)
        order << it.next().captured().toULongLong(nullptr, 16);
    return order;
}

// Runs this test program's tests matching filter on a virtual display of
// its own, started here and stopped when they end, with a window manager
// when asked; fails when it cannot, when they fail or when the program dies.
// Their pictures go to the output folder's area.
inline void RunOnVirtualDisplay(const QString& filter, const QString& area, bool windowManager = false,
                                int expectedTests = 1) {
    VirtualDisplay display;
    QString error;
    ASSERT_TRUE(display.start(windowManager, &error)) << qPrintable(error);
    QProcessEnvironment env = display.environment();
    env.insert(QStringLiteral("VELLUMO_TEST_OUTPUT"), QFileInfo(outputDir(area)).path());
    QProcess test;
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::MergedChannels);
    test.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    const bool finished = test.waitForFinished(240000);
    const QByteArray output = test.readAll();
    display.stop();
    ASSERT_TRUE(finished) << output.constData();
    EXPECT_EQ(test.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(test.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] %1 test").arg(expectedTests).toUtf8()))
        << output.constData();
}

} // namespace vellumo::testing
