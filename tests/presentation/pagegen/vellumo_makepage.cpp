// vellumo_makepage: makes the web page of a presentation project without the
// editor window, as the editor's "Créer la page Web" does.
//
//   vellumo_makepage PROJECT [--points]
//
// Reads the project file, takes the work image from the working folder's img
// folder and writes the folder html. The questions get fixed answers: "Oui"
// to drawing the points into the picture only with --points, "Non" to
// opening the browser. Prints the written page's path. Exit status: 0 page
// written, 1 project refused, setting missing or file not written (the
// message is printed), 2 usage.

#include "presentation/pagegen/createwebpage.h"
#include "presentation/project/ct_declarations.h"

#include "shell/encoderlibrary.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/pictures.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

using namespace vellumo;

namespace {

void print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// Answers the two questions of the page generation; prints every message
// that only informs (a missing setting, a file not written).
class FixedAnswers : public shell::MessageService {
public:
    explicit FixedAnswers(bool drawPoints) : m_drawPoints(drawPoints) {}
    int showMessage(const QString& prompt, int buttons, int, const QString&, const QRect&) override {
        if (buttons != shell::ButtonsYesNo) {
            print(stderr, prompt);
            return shell::AnswerOk;
        }
        const bool points = prompt.contains(QStringLiteral("intégrer les points"));
        return points && m_drawPoints ? shell::AnswerYes : shell::AnswerNo;
    }
    QString showPrompt(const QString&, const QString&, const QString& defaultText, const QRect&,
                       bool) override {
        return defaultText;
    }

private:
    bool m_drawPoints;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool drawPoints = args.removeAll(QStringLiteral("--points")) > 0;
    if (args.size() != 1) {
        print(stderr, QStringLiteral("usage: vellumo_makepage PROJECT [--points]"));
        return 2;
    }

    FixedAnswers answers(drawPoints);
    shell::ScopedMessageService service(&answers);
    const shell::EncoderLibraryStatus& library = shell::InitializeEncoderLibrary();
    if (!library.loaded) print(stderr, library.error);

    // Told as such: the project reader would only find it is not a project.
    if (!QFileInfo(args.first()).isFile()) {
        print(stderr, QString::fromUtf8("Le fichier « %1 » n'existe pas.").arg(args.first()));
        return 1;
    }
    presentation::PresentationProject& project = presentation::currentPresentation();
    if (!presentation::CT_Declarations::LoadProjectFile(project, args.first())) return 1;
    const QString workImage =
        project.strFolderName + QStringLiteral("/img/") + shell::BareFileName(project.ImageFile);
    const QImage picture = shell::LoadImageGdiPlus(workImage, false).value_or(QImage());

    const presentation::WebPageResult result = presentation::CreateWebPage(project, picture);
    // The reason of a failure was printed as its message.
    if (result.outcome != presentation::WebPageResult::Outcome::Written) return 1;
    print(stdout, result.pagePath);
    return 0;
}
