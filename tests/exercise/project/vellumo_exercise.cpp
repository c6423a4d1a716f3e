// vellumo_exercise: a small tool for looking into and converting exercise
// project files.
//
//   vellumo_exercise [--ansi] dump FILE        prints the unscrambled lines of a project file
//   vellumo_exercise [--ansi] pack PLAIN OUT   scrambles a plain text file into OUT
//   vellumo_exercise roundtrip FILE OUT        reads a project (reader chosen as opening does)
//                                              and writes it to OUT in the current layout
//
// Text is UTF-8 on the terminal side; --ansi reads and writes Windows-1252
// bytes instead. Exit status: 0 done, 1 file refused or unreadable, 2 usage
// or write error. The working-folder copies a reading makes are skipped.

#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"

#include "projectfiletool.h"
#include "shell/messages.h"
#include "shell/scrambler.h"

#include <QCoreApplication>

using namespace vellumo;

namespace {

using testing::printError;

int usage() {
    printError(QStringLiteral("usage: vellumo_exercise [--ansi] dump FILE\n"
                              "       vellumo_exercise [--ansi] pack PLAIN OUT\n"
                              "       vellumo_exercise roundtrip FILE OUT"));
    return 2;
}

int roundtrip(const QString& path, const QString& out) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service(&messages);
    exercise::ExerciseServices services = exercise::exerciseServices();
    // A look into a file must not write into the working folder it names.
    services.restoreWorkCopies = false;
    exercise::ScopedExerciseServices scoped(services);
    exercise::ExerciseProject project;
    using namespace exercise::DD_Declarations;
    const bool loaded = ChooseProjectReader(path) == ProjectReader::Current
                            ? LoadProject(project, path)
                            : LoadLegacyProject(project, path);
    for (const auto& message : messages.messages)
        printError(message.prompt);
    if (!loaded) return 1;
    const shell::FileWriteResult written = shell::WriteScrambledFile(out, ProjectFileText(project));
    if (!written.ok) {
        printError(written.error);
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("--ansi")) {
        testing::g_ansiText = true;
        args.removeFirst();
    }
    if (args.size() == 2 && args[0] == QLatin1String("dump")) return testing::dumpScrambledFile(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("pack")) return testing::packPlainFile(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("roundtrip")) return roundtrip(args[1], args[2]);
    return usage();
}
