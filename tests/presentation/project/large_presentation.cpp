// large_presentation FOLDER
//
// Lays out in FOLDER a presentation project of 51 traced zones on a
// 4000 x 3000 JPEG photo, as the program makes one, and prints the path of
// its project file, for trials of the program on a large project:
//
//   build/bin/Vellumo "$(build/bin/large_presentation /tmp/grand)"
//
// Exit status: 0 written, 1 something could not be written, 2 usage.

#include "largepresentation.h"
#include "pagedriver.h"

using namespace vellumo;

int main(int argc, char** argv) {
    testing::UseOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        testing::PrintLine(stderr, QStringLiteral("usage: large_presentation FOLDER"));
        return 2;
    }
    shell::InitializeEncoderLibrary();
    const QString project = testing::WriteLargePresentation(QDir(args.first()).absolutePath(),
                                                            QCoreApplication::applicationDirPath());
    if (project.isEmpty()) {
        testing::PrintLine(stderr, QStringLiteral("Le projet n'a pas pu être écrit dans ") + args.first());
        return 1;
    }
    testing::PrintLine(stdout, project);
    return 0;
}
