// vellumo_authorsave: the author's own presentation saved again and again
// with the editor's save, until the process is killed.
//
//   vellumo_authorsave first FILE    makes the project anew and saves it for the first time,
//                                    as FILE's name with "-1", "-2"... added, one more each time
//   vellumo_authorsave inplace FILE  opens FILE (made first when missing) and saves it in
//                                    place, its title changed each time (never to one an
//                                    earlier run wrote)
//   vellumo_authorsave saveas FILE   opens FILE (made first when missing) and saves it as
//                                    FILE's name with "-a" and "-b" added, in turn
//
// The project is the author's: its working folder ~/Travail/<FILE's base
// name>, elsewhere than its file, and its reference picture chosen in
// ~/Images/photo.png. Prints "ready" once the project is there and the
// saves begin, then "saved N" after each. With VELLUMO_STOP_AT=STEP
// ("save-expected", "save-written", "replaced-<folder name>") the first of these saves that gets to
// that step prints "STEP" and waits to be killed. Messages are printed on standard
// error, each after "asked: "; the question whether to replace a file is answered "Oui", any
// other "Non". Exit status: 1 when a save failed, 2 usage.

#include "editorfixture.h"

#include "presentation/project/pageparameters.h"
#include "presentation/project/projectio.h"
#include "shell/appstate.h"
#include "shell/leftovers.h"
#include "shell/messages.h"

#include "driverio.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

#include <unistd.h>

using namespace vellumo;
using namespace vellumo::presentation;
using testing::PrintLine;

namespace {

class PrintedMessages : public shell::MessageService {
public:
    int showMessage(const QString& prompt, int buttons, int, const QString&, const QRect&) override {
        PrintLine(stderr, QStringLiteral("asked: ") +
                              QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        if (prompt.endsWith(QStringLiteral("Souhaitez-vous le remplacer\u00A0?"))) return shell::AnswerYes;
        return shell::PresetAnswer(buttons);
    }
    QString showPrompt(const QString& prompt, const QString&, const QString& defaultText, const QRect&,
                       bool) override {
        PrintLine(stderr, QStringLiteral("asked: ") + prompt);
        return defaultText;
    }
};

QString home() {
    return QDir::homePath();
}

// The author's project made anew: its working folder elsewhere than file,
// its reference picture chosen in her pictures.
bool makeProject(PresentationProject& p, const QString& file, testing::ScriptedIo& io) {
    const QString work = home() + QStringLiteral("/Travail/") + QFileInfo(file).completeBaseName();
    const QString photo = home() + QStringLiteral("/Images/photo.png");
    if (!QFileInfo::exists(photo) &&
        (!QDir().mkpath(QFileInfo(photo).absolutePath()) || !testing::FixturePicture(64, 48).save(photo)))
        return false;
    testing::MakeFixtureProject(p, work);
    p.FileGate.confirmWorkFolder(work);
    return ChooseReferencePicture(p, photo, io.services());
}

bool save(PresentationProject& p, const QString& target, testing::ScriptedIo& io, int mode) {
    io.saveAnswers = {target};
    return SaveProject(p, mode, io.services()).outcome == SaveOutcome::Saved;
}

QString named(const QString& file, const QString& suffix) {
    const QFileInfo info(file);
    return info.absolutePath() + u'/' + info.completeBaseName() + suffix + QStringLiteral(".vpb");
}

} // namespace

int main(int argc, char** argv) {
    testing::UseOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 || !QStringList{"first", "inplace", "saveas"}.contains(args[0])) {
        PrintLine(stderr, QStringLiteral("usage: vellumo_authorsave first|inplace|saveas FILE"));
        return 2;
    }
    PrintedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    const QString mode = args[0];
    const QString file = QFileInfo(args[1]).absoluteFilePath();
    QDir().mkpath(QFileInfo(file).absolutePath());
    testing::ScriptedIo io;

    PresentationProject p;
    if (mode != QLatin1String("first")) {
        // Something there that is not a file (a folder, a pipe, a device) is
        // never opened nor replaced: told as what it is.
        if (!testing::RefuseUnlessAFile(file, true)) return 1;
        if (!QFileInfo::exists(file)) {
            PresentationProject made;
            if (!makeProject(made, file, io) || !save(made, file, io, 0)) return 1;
        }
        io.openAnswers = {file};
        if (!OpenProject(p, io.services())) return 1;
        shell::appState().ParametersSaved = true;
    }
    // The saves of the loop stop at the step, not the one that made the
    // project to open.
    const QString stopAt = qEnvironmentVariable("VELLUMO_STOP_AT");
    if (!stopAt.isEmpty())
        shell::testing::SetStepHook([stopAt](const QString& step) {
            if (step != stopAt) return;
            PrintLine(stdout, step);
            std::fflush(stdout);
            for (;;)
                ::pause();
        });
    PrintLine(stdout, QStringLiteral("ready"));
    std::fflush(stdout);
    // Each run's versions its own: no save writes the bytes of a save of an
    // earlier run, which the records would know already.
    const QString version = QStringLiteral("Version %1 (") + QString::number(app.applicationPid()) + u')';
    for (int n = 1;; ++n) {
        bool saved = false;
        if (mode == QLatin1String("first")) {
            PresentationProject fresh;
            saved =
                makeProject(fresh, file, io) && save(fresh, named(file, QStringLiteral("-%1").arg(n)), io, 0);
        } else if (mode == QLatin1String("inplace")) {
            p.strAffiche = version.arg(n);
            saved = save(p, file, io, -1);
        } else {
            p.strAffiche = version.arg(n);
            saved = save(p, named(file, n % 2 ? QStringLiteral("-a") : QStringLiteral("-b")), io, 0);
        }
        if (!saved) return 1;
        PrintLine(stdout, QStringLiteral("saved %1").arg(n));
        std::fflush(stdout);
    }
}
