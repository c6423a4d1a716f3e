// vellumo_records: a start of the program as far as the store of the
// author's decisions goes.
//
//   vellumo_records start KEY FOLDER   records FOLDER as the working folder of the project
//                                      file KEY, as an opening does at a start, and prints
//                                      "recorded" once the store holds it
//
// Messages the program would show are printed on standard error. Exit
// status: 0 recorded, 1 not, 2 usage.

#include "shell/messages.h"
#include "shell/trustrecords.h"

#include "driverio.h"

#include <QCoreApplication>

using namespace vellumo;
using testing::PrintLine;

namespace {

class PrintedMessages : public shell::MessageService {
public:
    int showMessage(const QString& prompt, int buttons, int, const QString&, const QRect&) override {
        PrintLine(stderr, QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return shell::PresetAnswer(buttons);
    }
    QString showPrompt(const QString& prompt, const QString&, const QString& defaultText, const QRect&,
                       bool) override {
        PrintLine(stderr, prompt);
        return defaultText;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3 || args[0] != QLatin1String("start")) {
        PrintLine(stderr, QStringLiteral("usage: vellumo_records start KEY FOLDER"));
        return 2;
    }
    PrintedMessages messages;
    shell::ScopedMessageService scoped(&messages);
    const bool recorded =
        shell::TrustRecords::addWorkFolder(args[1], args[2]) && shell::TrustRecords::hasWorkFolder(args[1], args[2]);
    shell::TrustRecords::close();
    if (recorded) PrintLine(stdout, QStringLiteral("recorded"));
    return recorded ? 0 : 1;
}
