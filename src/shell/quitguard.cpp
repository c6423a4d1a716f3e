#include "shell/quitguard.h"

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

bool MayQuit(const QRect& caller) {
    // A copy: the guard may remove itself while it runs.
    const QuitGuard current = guard();
    return !current || current(caller);
}

} // namespace vellumo::shell
