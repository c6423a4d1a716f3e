// media_attach PROJECT ZONE FILE: attaches FILE to zone ZONE (0-based) of a
// presentation project file as the zone media command does, through the
// attach rules (the earlier media offered for removal is kept), writes the
// project file back and prints the format check's conversion request
// ("" when no format is missing). Exit status: 0 attached, 1 refused or not
// written (the message is printed), 2 usage. As the window does, it acts
// through the gate of the project it opened: the media folder and the
// project file are written in the folders held since the opening, whatever
// their names lead to by then. With VELLUMO_STOP_AT=opened it prints
// "opened" once the project is read and waits for a line on its input
// before it attaches (the tests change the folders meanwhile).

#include "driverio.h"
#include "media/mediaattach.h"
#include "presentation/project/ct_declarations.h"
#include "shell/messages.h"
#include "shell/projectsave.h"

#include <QGuiApplication>

#include <cstdio>
#include <iostream>
#include <string>

using namespace vellumo;

namespace {

void print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// Prints what the program would show; "Non" to every question.
class PrintedMessages : public shell::MessageService {
public:
    int showMessage(const QString& prompt, int buttons, int, const QString&, const QRect&) override {
        print(stderr, prompt);
        return shell::PresetAnswer(buttons); // "Non" or "Annuler", as a closed box
    }
    QString showPrompt(const QString&, const QString&, const QString& defaultText, const QRect&,
                       bool) override {
        return defaultText;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool isNumber = false;
    const int row = args.size() == 3 ? args[1].toInt(&isNumber) : -1;
    if (!isNumber) {
        print(stderr, QStringLiteral("usage: media_attach PROJECT ZONE FILE"));
        return 2;
    }
    PrintedMessages messages;
    shell::ScopedMessageService service(&messages);
    presentation::PresentationProject& project = presentation::currentPresentation();
    if (!testing::RefuseUnlessAFile(args[0]) ||
        !presentation::CT_Declarations::LoadProjectFile(project, args[0]))
        return 1;
    if (qEnvironmentVariable("VELLUMO_STOP_AT") == QLatin1String("opened")) {
        print(stdout, QStringLiteral("opened"));
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    }
    if (row < 0 || row >= project.Zones.size()) {
        print(stderr, QStringLiteral("no zone %1").arg(row));
        return 1;
    }
    media::AttachRequest request;
    request.mode = 1;
    request.chosen = args[2];
    request.earlier = project.Zones[row].Media;
    request.workFolder = project.strFolderName;
    // As the zone media command does: through the project's gate.
    request.gate = &project.FileGate;
    for (int i = 0; i < project.Zones.size(); ++i)
        if (i != row && !project.Zones[i].Media.isEmpty()) request.stillUsed << project.Zones[i].Media;
    const media::AttachResult result = media::AttachMedia(request, [](const QString&) { return false; });
    if (!result.attached) return 1;
    project.Zones[row].Media = result.name;
    // The project's own file, in the folder held since the opening.
    const shell::FileWriteResult written = shell::SaveProjectFile(
        project.FileGate, args[0], presentation::CT_Declarations::SaveProjectText(project), true);
    if (!written.ok) {
        print(stderr, QStringLiteral("project file not written: ") + written.error);
        return 1;
    }
    // As the format box asks: never for a format that lies in media.
    const shell::HeldFolder held =
        project.FileGate.heldWorkSubfolder(project.strFolderName, QStringLiteral("media"), false);
    print(stdout, media::CheckFormats(result.name, project.strFolderName, result.written,
                                      project.FileGate.heldWorkFolder(project.strFolderName).path(),
                                      media::FormatsInMedia(held, result.name))
                      .request);
    return 0;
}
