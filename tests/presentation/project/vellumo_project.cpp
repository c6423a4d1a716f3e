// vellumo_project: a small tool for looking into and converting presentation
// project files and zone files.
//
//   vellumo_project [--ansi] dump FILE        prints the unscrambled text of a project or zone file
//   vellumo_project [--ansi] pack PLAIN OUT   scrambles a plain text file into OUT
//   vellumo_project roundtrip FILE OUT        reads a project (reader chosen by extension) and
//                                             writes it to OUT in the current layout
//
// Text is UTF-8 on the terminal side; --ansi reads and writes Windows-1252
// bytes instead. Exit status: 0 done, 1 file refused or unreadable, 2 usage
// or write error.

#include "presentation/project/ct_declarations.h"

#include "projectfiletool.h"
#include "shell/messages.h"
#include "shell/scrambler.h"

#include <QCoreApplication>

using namespace vellumo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    presentation::PresentationProject project;
    const testing::ProjectRoundtrip roundtrip{
        [&project](const QString& path) {
            return presentation::CT_Declarations::LoadProjectFile(project, path);
        },
        [&project](const QString& out) {
            return presentation::CT_Declarations::WriteProjectFile(project, out);
        }};
    return testing::RunProjectFileTool(app.arguments().mid(1), QStringLiteral("vellumo_project"), roundtrip);
}
