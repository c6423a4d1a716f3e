#pragma once
// A module's sample project laid out by its fixture driver, then given to
// the module's page driver, as the program's "Créer la page Web": what the
// page tests that run the drivers share.

#include "testutil.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace vellumo::testing {

enum class Module { Presentation, Exercise };

struct DriverRun {
    int exitCode = -1;
    QString output; // both streams
};

inline DriverRun RunDriver(const QString& driver, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(binPath(driver), args);
    EXPECT_TRUE(process.waitForFinished(120000)) << driver.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// The module's sample project laid out in work; its project file, "" (and
// a failure) when the fixture driver failed.
inline QString LayOutSampleProject(Module module, const QString& work) {
    const DriverRun laidOut =
        module == Module::Presentation
            ? RunDriver(QStringLiteral("presentation_page_fixture"),
                        {QStringLiteral("infobulles"), work, QStringLiteral("--project")})
            : RunDriver(QStringLiteral("exercise_page_fixture"), {work});
    EXPECT_EQ(laidOut.exitCode, 0) << laidOut.output.toStdString();
    return laidOut.exitCode == 0 ? laidOut.output.trimmed().split(u'\n').last() : QString();
}

// The module's page driver run on projectFile.
inline DriverRun MakeSamplePage(Module module, const QString& projectFile) {
    return RunDriver(module == Module::Presentation ? QStringLiteral("vellumo_makepage")
                                                    : QStringLiteral("vellumo_makeexercise"),
                     {projectFile});
}

} // namespace vellumo::testing
