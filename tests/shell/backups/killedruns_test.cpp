// Archive and restore runs killed half-way, as a crash or a power cut stops
// them: the next start removes their private copies, and only theirs, and
// tells the author of a restore that did not finish. The driver is stopped
// at a known step and killed there.
#include "backupfixture.h"

#include "shell/leftovers.h"
#include "shell/paths.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

QStringList privateFolders() {
    return QDir(shell::GetTempFolder())
        .entryList({QStringLiteral("archive-*"), QStringLiteral("restore-*")}, QDir::Dirs | QDir::Hidden);
}

// Starts the driver and returns once it has reached step (it then waits).
bool startStoppedAt(QProcess& process, const QStringList& args, const QString& step) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELLUMO_STOP_AT"), step);
    process.setProcessEnvironment(environment);
    process.start(binPath(QStringLiteral("vellumo_backup")), args);
    QByteArray out;
    while (!out.contains(step.toUtf8())) {
        if (!process.waitForReadyRead(120000)) return false;
        out += process.readAllStandardOutput();
    }
    return true;
}

void killNow(QProcess& process) {
    process.kill();
    process.waitForFinished(30000);
}

QString run(const QStringList& args, int* exitCode = nullptr) {
    QProcess process;
    process.start(binPath(QStringLiteral("vellumo_backup")), args);
    EXPECT_TRUE(process.waitForFinished(120000));
    if (exitCode) *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// The number under which the driver lists that version.
QString versionNumber(const QString& projectFile, const QString& fileName) {
    for (const QString& row : run({QStringLiteral("list"), projectFile}).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = row.split(u'\t');
        if (fields.size() == 3 && fields[2] == fileName) return fields[0];
    }
    return {};
}

} // namespace

TEST(KilledRuns, TheNextStartRemovesTheirCopiesAndTellsOfAnUnfinishedRestore) {
    DemoProject demo;
    // Not the program's: a folder of another name, and one of a process
    // that still runs (this one).
    const QString other = shell::GetTempFolder() + QStringLiteral("/archives-de-anne");
    const QString running =
        shell::GetTempFolder() + QStringLiteral("/restore-%1-abcdef").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QDir().mkpath(running));

    QProcess archiving;
    ASSERT_TRUE(startStoppedAt(archiving, {QStringLiteral("archive"), demo.projectFile()},
                               QStringLiteral("archive-packing")));
    killNow(archiving);
    EXPECT_EQ(privateFolders().filter(QStringLiteral("archive-")).size(), 1);
    EXPECT_TRUE(QDir(demo.bak()).entryList(QDir::Files).filter(QStringLiteral(".vzb")).isEmpty());

    int code = -1;
    const QString archive = run({QStringLiteral("archive"), demo.projectFile()}, &code).trimmed();
    ASSERT_EQ(code, 0) << qPrintable(archive);
    ASSERT_TRUE(writeFile(demo.work + QStringLiteral("/img/lac.png"), "lac repeint"));
    QProcess restoring;
    ASSERT_TRUE(startStoppedAt(restoring,
                               {QStringLiteral("restore"), demo.projectFile(), QStringLiteral("1")},
                               QStringLiteral("restore-copying")));
    killNow(restoring);
    EXPECT_EQ(privateFolders().filter(QStringLiteral("restore-")).size(), 2);

    // The next start.
    const QString told = run({QStringLiteral("leftovers")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(told.contains(QStringLiteral("La restauration de l'archive %1 dans le dossier de travail %2\n"
                                             "n'a pas été terminée")
                                  .arg(QFileInfo(archive).fileName(), demo.work)))
        << qPrintable(told);
    EXPECT_EQ(privateFolders(), QStringList{QFileInfo(running).fileName()});
    EXPECT_TRUE(QFileInfo(other).isDir());
    // Told once: the start after that says nothing.
    EXPECT_TRUE(run({QStringLiteral("leftovers")}).isEmpty());
    // Restoring again completes the project.
    const QString number = versionNumber(demo.projectFile(), QFileInfo(archive).fileName());
    ASSERT_FALSE(number.isEmpty());
    run({QStringLiteral("restore"), demo.projectFile(), number}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(demo.work + QStringLiteral("/img/lac.png")), QByteArray("contenu de img/lac.png"));
    QDir(running).removeRecursively();
    QDir(other).removeRecursively();
}
