// placement_fixture FOLDER
//
// Lays out the sample exercise in FOLDER without any place, opens the
// placement window on the offscreen platform, draws the place of each of
// the first three objects with the mouse on the canvas, adds a fixed text
// through its dialog, validates, and writes the project file
// FOLDER/exercice.vpd. Prints the project's path, then one line per place:
// "left right top bottom" as the window stored them.

#include "canvasdrag.h"
#include "exercisefixtures.h"

#include "exercise/placement/ui/DD_ConfigPage.h"
#include "exercise/placement/ui/DD_ObjFixeText.h"
#include "exercise/placement/ui/placementcanvas.h"
#include "exercise/project/dd_declarations.h"
#include "shell/messages.h"
#include "shell/scrambler.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>

using namespace vellumo;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fputs("usage: placement_fixture FOLDER\n", stderr);
        return 2;
    }
    // Every question is answered "Non": the places drawn stay as drawn.
    shell::ScriptedMessages messages;
    shell::ScopedMessageService scope{&messages};
    exercise::ExerciseProject project;
    if (!testing::LayOutExerciseFixture(project, args.first())) {
        std::fputs("cannot lay out the working folder\n", stderr);
        return 1;
    }
    project.PlacesX.clear();
    project.PlacesY.clear();

    exercise::placement::DD_ConfigPage page(project);
    page.setSeams({{}, {}, {}, [](exercise::placement::DD_ObjFixeText& dialog) {
                       dialog.textBox()->setPlainText(QStringLiteral("Placez les objets"));
                       dialog.validate();
                   }});
    page.show();
    // Corners dragged in both directions; the window normalises them.
    const QPoint corners[3][2] = {{{50, 50}, {150, 150}}, {{420, 320}, {300, 200}}, {{650, 40}, {500, 140}}};
    QListWidget* list = page.objectList();
    for (int i = 0; i < 3; ++i) {
        const QPoint row = list->visualItemRect(list->item(i)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row);
        vellumo::testing::DragWithLeftButton(page.canvas(), corners[i][0], corners[i][1]);
    }
    page.addText();
    page.validate();

    const QString path = args.first() + QStringLiteral("/exercice.vpd");
    if (!shell::WriteScrambledFile(path, exercise::DD_Declarations::ProjectFileText(project)).ok) {
        std::fputs("cannot write the project file\n", stderr);
        return 1;
    }
    std::printf("%s\n", path.toUtf8().constData());
    const QStringList xs = project.PlacesX.split(u',');
    const QStringList ys = project.PlacesY.split(u',');
    for (qsizetype k = 0; k + 1 < xs.size() && k + 1 < ys.size(); k += 2)
        std::printf("%s %s %s %s\n", qPrintable(xs[k]), qPrintable(xs[k + 1]), qPrintable(ys[k]),
                    qPrintable(ys[k + 1]));
    return 0;
}
