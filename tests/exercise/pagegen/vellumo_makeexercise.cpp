// vellumo_makeexercise: makes the web page of an exercise project without the
// editor window, as the editor's "Créer la page Web" does.
//
//   vellumo_makeexercise PROJECT.vpd [--contours]
//
// Reads the project file and writes the folder html of its working folder.
// The questions get fixed answers: "Oui" to going on without places, "Non"
// to opening the browser. With --contours the places are drawn on the
// reference picture whatever the project says. Prints the written page's
// path. Exit status: 0 page written, 1 project refused, working folder
// missing or file not written (the message is printed), 2 usage.

#include "exercise/pagegen/createexercisepage.h"
#include "exercise/project/dd_declarations.h"
#include "exercise/project/exerciseservices.h"

#include "pagedriver.h"

using namespace vellumo;

int main(int argc, char** argv) {
    testing::UseOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool contours = args.removeAll(QStringLiteral("--contours")) > 0;
    if (args.size() != 1) {
        testing::PrintLine(stderr, QStringLiteral("usage: vellumo_makeexercise PROJECT.vpd [--contours]"));
        return 2;
    }
    testing::PrintingAnswers answers([](const QString& prompt) {
        return prompt.startsWith(QStringLiteral("La page Web ")) ? shell::AnswerNo : shell::AnswerYes;
    });
    shell::ScopedMessageService service(&answers);
    if (!testing::StartPageRun(args.first())) return 1;
    exercise::ExerciseServices services;
    services.restoreWorkCopies = false;
    services.createProjectFolders = [](exercise::ExerciseProject&) {};
    services.verifyProjectFiles = [](exercise::ExerciseProject&) {};
    exercise::ScopedExerciseServices scoped(services);
    exercise::ExerciseProject project;
    if (!exercise::DD_Declarations::LoadProject(project, args.first())) return 1;
    if (contours) project.Placement = QStringLiteral("Vrai");
    const exercise::ExerciseWebPageResult result = exercise::CreateExerciseWebPage(project);
    if (result.outcome != exercise::ExerciseWebPageResult::Outcome::Written) return 1;
    testing::PrintLine(stdout, result.pagePath);
    return 0;
}
