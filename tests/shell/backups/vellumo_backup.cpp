// vellumo_backup: full backups and earlier versions of a presentation
// project, as the editor and the restore window make and restore them.
//
//   vellumo_backup archive PROJECT     makes the full archive of the project in its bak folder
//                                      and prints its path
//   vellumo_backup list PROJECT        prints the project's versions as the restore window
//                                      lists them, numbered from 1, with their file names
//   vellumo_backup restore PROJECT N   restores version N with the restore window's rules,
//                                      reopens the project and prints the restore message
//   vellumo_backup purge PROJECT       deletes every version listed, as "Purger" and "Oui" do,
//                                      and prints the file names deleted
//   vellumo_backup leftovers           removes what killed archive and restore runs left, as a
//                                      start does, and prints what the author would be told
//
// With VELLUMO_STOP_AT=STEP in the environment ("archive-packing",
// "restore-staged", "restore-copying"...), the run prints "STEP" on standard output when it gets
// there and waits to be killed, so a test can kill it in a known state. A STEP ending in "*"
// stands for every step it begins ("filled-restore-*"); with VELLUMO_STOP_COUNT=N the run
// stops at the Nth step it stands for.
//
// PROJECT is a presentation project file (.vpb); its working folder is the
// one the file names. Messages the program would show are printed on
// standard error. Exit status: 0 done, 1 refused or failed, 2 usage.

#include "presentation/project/ct_declarations.h"
#include "presentation/project/projectbackup.h"

#include "shell/appstate.h"
#include "shell/backupversions.h"
#include "shell/leftovers.h"
#include "shell/messages.h"
#include "shell/paths.h"

#include "driverio.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

using namespace vellumo;

namespace {

using testing::PrintLine;

// Prints every message the operations show, as it is shown.
class PrintedMessages : public shell::MessageService {
public:
    int showMessage(const QString& prompt, int buttons, int, const QString&, const QRect&) override {
        QString text = prompt;
        PrintLine(stderr, text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return shell::PresetAnswer(buttons); // "Non" or "Annuler", as a closed box
    }
    QString showPrompt(const QString& prompt, const QString&, const QString& defaultText, const QRect&,
                       bool) override {
        PrintLine(stderr, prompt);
        return defaultText;
    }
};

int usage() {
    PrintLine(stderr, QStringLiteral("usage: vellumo_backup archive PROJECT\n"
                                     "       vellumo_backup list PROJECT\n"
                                     "       vellumo_backup restore PROJECT N\n"
                                     "       vellumo_backup purge PROJECT\n"
                                     "       vellumo_backup leftovers"));
    return 2;
}

bool load(presentation::PresentationProject& project, const QString& path) {
    const QFileInfo info(path);
    if (!presentation::CT_Declarations::LoadProjectFile(project, info.absoluteFilePath())) return false;
    project.ProjectPath = info.absolutePath();
    project.ProjectName = info.fileName();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString stopAt = qEnvironmentVariable("VELLUMO_STOP_AT");
    const int stopCount = std::max(1, qEnvironmentVariableIntValue("VELLUMO_STOP_COUNT"));
    if (!stopAt.isEmpty())
        shell::testing::SetStepHook([stopAt, stopCount, reached = 0](const QString& step) mutable {
            const bool stands = stopAt.endsWith(u'*') ? step.startsWith(stopAt.chopped(1)) : step == stopAt;
            if (!stands || ++reached < stopCount) return;
            PrintLine(stdout, stopAt);
            std::fflush(stdout);
            for (;;)
                ::pause();
        });
    if (args.size() == 1 && args[0] == QLatin1String("leftovers")) {
        for (const QString& text : shell::RemoveLeftovers())
            PrintLine(stderr, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return 0;
    }
    if (args.size() < 2) return usage();
    const QString command = args[0];
    if (!((command == QLatin1String("restore") && args.size() == 3) ||
          (command != QLatin1String("restore") && args.size() == 2)))
        return usage();
    if (command != QLatin1String("archive") && command != QLatin1String("list") &&
        command != QLatin1String("restore") && command != QLatin1String("purge"))
        return usage();

    PrintedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    presentation::PresentationProject project;
    if (!testing::RefuseUnlessAFile(args[1]) || !load(project, args[1])) return 1;

    if (command == QLatin1String("archive")) {
        const shell::ArchiveResult result = presentation::BackupProjectToTemp(project);
        if (!result.ok) return 1;
        PrintLine(stdout, result.path);
        return 0;
    }

    const QString projectFile = project.ProjectPath + u'/' + project.ProjectName;
    const shell::RestoreModule module = presentation::RestoreModuleOf(project, [&] {
        // The module's reopening, reduced to what a file shows: the project
        // read again in place and the confirmation.
        presentation::PresentationProject reopened;
        if (load(reopened, projectFile))
            PrintLine(stdout, shell::RestoredMessage(project.ProjectName, QStringLiteral("vpb"))
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    });
    if (!module.canRestore()) {
        PrintLine(stderr, QStringLiteral("the project names no working folder"));
        return 1;
    }
    const std::optional<shell::BackupVersionList> listed = shell::RestorableVersions(module);
    if (!listed) return 1;
    const shell::BackupVersionList& list = *listed;
    if (command == QLatin1String("list")) {
        if (list.versions.empty())
            PrintLine(stderr, QStringLiteral("Aucune version antérieure n'a été trouvée !"));
        for (std::size_t i = 0; i < list.versions.size(); ++i)
            PrintLine(stdout, QStringLiteral("%1\t%2\t%3")
                                  .arg(i + 1)
                                  .arg(list.versions[i].text, list.versions[i].fileName));
        return 0;
    }
    if (command == QLatin1String("purge")) {
        QStringList names;
        for (const shell::BackupVersion& version : list.versions)
            names << version.fileName;
        for (const QString& name : shell::RemoveBackupVersions(list.held, names))
            PrintLine(stdout, name);
        return 0;
    }
    bool ok = false;
    const qsizetype n = args[2].toLongLong(&ok);
    if (!ok || n < 1 || n > static_cast<qsizetype>(list.versions.size())) {
        PrintLine(stderr,
                  QStringLiteral("no version %1: the project has %2").arg(args[2]).arg(list.versions.size()));
        return 1;
    }
    shell::appState().ActiveModule = module.module;
    return shell::RestoreVersion(module, list.versions[static_cast<std::size_t>(n - 1)]) ? 0 : 1;
}
