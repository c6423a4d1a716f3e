// vellumo_makepage: makes the web page of a presentation project without the
// editor window, as the editor's "Créer la page Web" does.
//
//   vellumo_makepage PROJECT [--points]
//
// Reads the project file, takes the work image from the working folder's img
// folder and writes the folder html. The questions get fixed answers: "Oui"
// to drawing the points into the picture only with --points, "Non" to
// opening the browser; the files a project names outside its own folders
// and links are never read, as after "Non" in the editor. Prints the written page's path. Exit status: 0 page
// written, 1 project refused, setting missing or file not written (the
// message is printed), 2 usage.

#include "presentation/pagegen/createwebpage.h"
#include "presentation/project/ct_declarations.h"

#include "shell/filegate.h"
#include "shell/paths.h"
#include "shell/pictures.h"

#include "pagedriver.h"

#include <QFileInfo>

using namespace vellumo;

int main(int argc, char** argv) {
    testing::UseOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool drawPoints = args.removeAll(QStringLiteral("--points")) > 0;
    if (args.size() != 1) {
        testing::PrintLine(stderr, QStringLiteral("usage: vellumo_makepage PROJECT [--points]"));
        return 2;
    }

    testing::PrintingAnswers answers([drawPoints](const QString& prompt) {
        const bool points = prompt.contains(QStringLiteral("intégrer les points"));
        return points && drawPoints ? shell::AnswerYes : shell::AnswerNo;
    });
    shell::ScopedMessageService service(&answers);
    if (!testing::StartPageRun(args.first())) return 1;
    presentation::PresentationProject& project = presentation::currentPresentation();
    if (!presentation::CT_Declarations::LoadProjectFile(project, args.first())) return 1;
    // The load began the project's gate with its file, as the editor's
    // opening does; nothing is asked, so nothing outside is taken in, as
    // after "Non". The work image is read from the file the gate opened.
    const QString workImage =
        project.strFolderName + QStringLiteral("/img/") + shell::BareFileName(project.ImageFile);
    const shell::OpenedFile opened = project.FileGate.open(workImage);
    const QImage picture = opened ? shell::LoadImageGdiPlus(*opened, false).value_or(QImage()) : QImage();

    const presentation::WebPageResult result = presentation::CreateWebPage(project, picture);
    // The reason of a failure was printed as its message.
    if (result.outcome != presentation::WebPageResult::Outcome::Written) return 1;
    testing::PrintLine(stdout, result.pagePath);
    return 0;
}
