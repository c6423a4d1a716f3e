#include "shell/quitguard.h"

#include <QCoreApplication>

#include <utility>

namespace vellumo::shell {

namespace {
QuitGuard& guard() {
    static QuitGuard current;
    return current;
}
} // namespace

void SetQuitGuard(QuitGuard g) {
    guard() = std::move(g);
}

bool ConfirmQuit(const QRect& caller, const std::function<bool()>& closeWindow) {
    // Copies: a guard may remove itself while it runs, and its window may
    // have gone while the other questions were asked.
    const QuitGuard asked = guard();
    if (asked.ask && !asked.ask(caller)) return false;
    if (closeWindow && !closeWindow()) return false;
    const QuitGuard now = guard();
    if (now.leave) now.leave();
    return true;
}

void EndProgram() {
    QCoreApplication::exit(0);
}

} // namespace vellumo::shell
