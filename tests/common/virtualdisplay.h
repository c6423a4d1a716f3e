#pragma once
// Runs tests of the current test program again on a virtual display of their
// own (Xvfb, with a window manager when asked), for what only a real display
// server shows: shaped windows, stacking, windows that outlive others.

#include "testutil.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace vellumo::testing {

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

// Starts a window manager on the display in env and waits until it manages
// the screen; false when it cannot.
inline bool StartWindowManager(QProcess& manager, const QProcessEnvironment& env) {
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) return false;
    manager.setProcessEnvironment(env);
    manager.start(openbox, {QStringLiteral("--sm-disable")});
    if (!manager.waitForStarted(10000)) return false;
    for (int i = 0; i < 200; ++i) {
        QProcess xprop;
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        if (xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id")) return true;
        QThread::msleep(50);
    }
    return false;
}

// Runs this test program's tests matching filter on a virtual display of
// its own, started here and stopped when they end, with a window manager
// when asked; fails when it cannot, when they fail or when the program dies.
// Their pictures go to the output folder's area.
inline void RunOnVirtualDisplay(const QString& filter, const QString& area, bool windowManager = false,
                                int expectedTests = 1) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is missing: run scripts/setup.sh";
    QProcess server;
    // -displayfd: the server picks a free display and writes its number
    // once it accepts clients, so parallel runs never collide.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-dpi"),
                        QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(10000)) << qPrintable(server.errorString());
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(20000))
        number += server.readAllStandardOutput();
    ASSERT_TRUE(number.trimmed().size() > 0)
        << "Xvfb gave no display: " << server.readAllStandardError().constData();

    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("VELLUMO_TEST_OUTPUT"), QFileInfo(outputDir(area)).path());
    QProcess manager;
    if (windowManager) {
        const bool managed = StartWindowManager(manager, env);
        if (!managed) {
            server.terminate();
            server.waitForFinished(5000);
        }
        ASSERT_TRUE(managed) << "openbox and xprop are needed: run scripts/setup.sh";
    }
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::MergedChannels);
    test.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    const bool finished = test.waitForFinished(240000);
    const QByteArray output = test.readAll();
    if (windowManager) {
        manager.terminate();
        if (!manager.waitForFinished(5000)) manager.kill();
    }
    server.terminate();
    if (!server.waitForFinished(5000)) server.kill();
    ASSERT_TRUE(finished) << output.constData();
    EXPECT_EQ(test.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(test.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] %1 test").arg(expectedTests).toUtf8()))
        << output.constData();
}

} // namespace vellumo::testing
