#pragma once
// What must be asked before the program ends: a window whose work would be
// lost (the converter window while it converts) sets a guard, which asks
// the author whether the program may end and, once the program really ends,
// puts that work away. Every command that ends the program goes through
// ConfirmQuit, so that every question is answered before anything stops:
// an answer that keeps the program leaves everything as it was.

#include <QRect>

#include <functional>

namespace vellumo::shell {

struct QuitGuard {
    // Asks the author; true when the program may end. Changes nothing.
    std::function<bool(const QRect& caller)> ask;
    // The program ends: the guarded work is stopped and kept for later.
    std::function<void()> leave;
};

// One guard at a time; an empty guard removes it.
void SetQuitGuard(QuitGuard guard);
// Asks the guard's question, then runs closeWindow (the closing window's
// own questions, which may keep the program; none when empty); only when
// both let the program end is the guarded work put away. True when the
// program may end.
bool ConfirmQuit(const QRect& caller, const std::function<bool()>& closeWindow = {});

// Ends the program once its way out has asked what it asks: the event loop
// stops at once. Every way out ends here, never through the application's
// quit, which first offers every window a close again and is dropped when
// one of them, shown or not, keeps itself open.
void EndProgram();

} // namespace vellumo::shell
