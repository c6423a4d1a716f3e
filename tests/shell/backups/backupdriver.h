#pragma once
// Runs the backup driver as a separate process, the way the author's
// command line does.

#include "testutil.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace vellumo::testing {

// Runs vellumo_backup to its end; what it printed, both streams.
inline QString RunBackupDriver(const QStringList& args, int* exitCode = nullptr) {
    QProcess process;
    process.start(binPath(QStringLiteral("vellumo_backup")), args);
    EXPECT_TRUE(process.waitForFinished(120000));
    if (exitCode) *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace vellumo::testing
