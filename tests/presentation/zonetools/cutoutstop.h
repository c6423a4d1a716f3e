#pragma once
// Stops a step of the cut-out editor at once after it starts, as an author
// who presses Stop right after the click. A step that ended before the
// stop reached it is taken back and started again, a few dozen times at
// most: true once one was stopped.

#include "presentation/zonetools/cutoutsession.h"

#include <functional>

namespace vellumo::testing {

inline bool StopAtOnce(presentation::zonetools::CutoutSession& s, const std::function<void()>& start) {
    for (int tries = 0; tries < 50; ++tries) {
        start();
        if (!s.running()) return false;
        s.stop();
        s.waitForTool();
        // A step that ended shows its progress whole; a stopped one none.
        if (s.progress() == 0) return true;
        s.undo();
    }
    return false;
}

} // namespace vellumo::testing
