// exercise_page_fixture FOLDER [--language Français|Anglais|Allemand]
//                             [--check Vrai|Faux] [--media] [--video]
//                             [--contours] [--short-lines] [--help-document NAME]
//                             [--texts N]
//
// Lays out FOLDER as the working folder of the sample exercise (reference
// picture, object pictures, media) and writes its project file
// FOLDER/exercice.vpd, whose path is printed, for vellumo_makeexercise to
// turn into the page as the program does. --help-document puts a help
// document of that name beside it, with the page's help button. --texts
// makes the movable objects N text objects instead.

#include "exercisefixtures.h"
#include "pagedriver.h"

#include "exercise/project/dd_declarations.h"
#include "shell/scrambler.h"

#include <QGuiApplication>

#include <cstdio>

using namespace vellumo;

int main(int argc, char** argv) {
    testing::UseOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    testing::ExerciseFixtureOptions options;
    options.media = args.removeAll(QStringLiteral("--media")) > 0;
    options.video = args.removeAll(QStringLiteral("--video")) > 0;
    options.contours = args.removeAll(QStringLiteral("--contours")) > 0;
    options.shortLines = args.removeAll(QStringLiteral("--short-lines")) > 0;
    QString texts;
    for (const QString& flag : {QStringLiteral("--language"), QStringLiteral("--check"),
                                QStringLiteral("--help-document"), QStringLiteral("--texts")}) {
        const qsizetype at = args.indexOf(flag);
        if (at < 0) continue;
        if (at + 1 >= args.size()) args.clear();
        (flag == QStringLiteral("--language")        ? options.language
         : flag == QStringLiteral("--check")         ? options.check
         : flag == QStringLiteral("--help-document") ? options.helpDocument
                                                     : texts) = args.value(at + 1);
        args.remove(at, qMin<qsizetype>(2, args.size() - at));
    }
    options.texts = texts.toInt();
    if (args.size() != 1) {
        std::fputs("usage: exercise_page_fixture FOLDER [--language L] [--check Vrai|Faux] [--media] "
                   "[--video] [--contours] [--short-lines] [--help-document NAME] [--texts N]\n",
                   stderr);
        return 2;
    }
    exercise::ExerciseProject project;
    if (!testing::LayOutExerciseFixture(project, args.first(), options)) {
        std::fputs("cannot lay out the working folder\n", stderr);
        return 1;
    }
    const QString path = args.first() + QStringLiteral("/exercice.vpd");
    if (!shell::WriteScrambledFile(path, exercise::DD_Declarations::ProjectFileText(project)).ok) {
        std::fputs("cannot write the project file\n", stderr);
        return 1;
    }
    std::printf("%s\n", path.toUtf8().constData());
    return 0;
}
