#include "shell/chosenpicture.h"

#include "shell/filecontent.h"
#include "shell/offthread.h"
#include "shell/paths.h"

namespace vellumo::shell {

HeldChoice TakeChosenPicture(const ProjectFileGate* gate, const QString& chosen, const QRect& caller,
                             QString* problem) {
    problem->clear();
    HeldChoice choice = HeldChoice::Take(chosen, gate);
    if (!choice.held()) {
        *problem = choice.refusal();
        return {};
    }
    // Her "Non": nothing of it is read, and nothing more is said.
    if (!AskAboutChoice(choice, caller, false)) return {};
    // A phone's photo is tens of megabytes read to its end: off the window's
    // thread, which stays drawn.
    PictureCheck check;
    if (const std::unique_ptr<QFile> file = choice.open())
        RunOffThread([&](const WorkProgress&) { check = CheckPictureFile(*file); });
    else
        check.verdict = PictureVerdict::Damaged;
    if (!check.good()) {
        *problem = PictureCheckText(chosen, check);
        return {};
    }
    return choice;
}

QString ChosenFileSource(const HeldChoice& choice, const QString& copy) {
    return choice.needsQuestion() ? copy : StorableSourcePath(choice.chosen(), copy);
}

} // namespace vellumo::shell
