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

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    exercise::ExerciseServices services = exercise::exerciseServices();
    // A look into a file must not write into the working folder it names.
    services.restoreWorkCopies = false;
    exercise::ScopedExerciseServices scoped(services);
    exercise::ExerciseProject project;
    using namespace exercise::DD_Declarations;
    const testing::ProjectRoundtrip roundtrip{
        [&project](const QString& path) {
            const shell::JudgedProjectFile judged = shell::ReadJudgedProjectFile(path);
            return ChooseProjectReader(path, judged) == ProjectReader::Current
                       ? LoadProject(project, path, judged)
                       : LoadLegacyProject(project, path, judged);
        },
        [&project](const QString& out) { return shell::WriteScrambledFile(out, ProjectFileText(project)); }};
    return testing::RunProjectFileTool(app.arguments().mid(1), QStringLiteral("vellumo_exercise"), roundtrip);
}
