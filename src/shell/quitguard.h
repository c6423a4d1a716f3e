#pragma once
// What must be asked before the program ends: a window whose work would be
// lost (the converter window while it converts) sets a guard, which asks
// the author and answers whether the program may end. Every command that
// ends the program asks MayQuit first.

#include <QRect>

#include <functional>

namespace vellumo::shell {

using QuitGuard = std::function<bool(const QRect& caller)>;

// One guard at a time; an empty guard removes it.
void SetQuitGuard(QuitGuard guard);
// True when no guard is set, or when the guard lets the program end.
bool MayQuit(const QRect& caller);

} // namespace vellumo::shell
