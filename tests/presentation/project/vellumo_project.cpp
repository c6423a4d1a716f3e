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

namespace {

using testing::printError;

int usage() {
    printError(QStringLiteral("usage: vellumo_project [--ansi] dump FILE\n"
                              "       vellumo_project [--ansi] pack PLAIN OUT\n"
                              "       vellumo_project roundtrip FILE OUT"));
    return 2;
}

int roundtrip(const QString& path, const QString& out) {
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service(&messages);
    presentation::PresentationProject project;
    const bool loaded = presentation::CT_Declarations::LoadProjectFile(project, path);
    for (const auto& message : messages.messages)
        printError(message.prompt);
    if (!loaded) return 1;
    const shell::FileWriteResult written = presentation::CT_Declarations::WriteProjectFile(project, out);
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
