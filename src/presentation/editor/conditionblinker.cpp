/*
 * Blinks a marker from a repeating timer: start closes any running blink, asks for the tab and
 * hides the marker, then each tick flips it until the count ends the run.
 */
#include "presentation/editor/conditionblinker.h"

#include "presentation/project/testconditions.h"

namespace vellumo::presentation {

ConditionBlinker::ConditionBlinker(QObject* parent, int intervalMs) : QObject(parent) {
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ConditionBlinker::tick);
}

void ConditionBlinker::start(int condition) {
    if (m_timer.isActive()) {
        m_timer.stop();
        emit markerVisible(m_marker, false);
    }
    const int marker = ConditionSignal(condition);
    if (marker < 0) return;
    m_marker = marker;
    m_toggles = 0;
    m_visible = false;
    emit tabRequested(ConditionTab(condition));
    emit markerVisible(m_marker, false);
    m_timer.start();
}

void ConditionBlinker::tick() {
    ++m_toggles;
    m_visible = !m_visible;
    // Ticks 1, 3 and 5 show the marker, 2 and 4 hide it, and the sixth ends the run: 6 x 500 ms is
    // three seconds.
    if (m_toggles >= 6) {
        m_timer.stop();
        m_visible = false;
        emit markerVisible(m_marker, false);
        emit finished();
        return;
    }
    emit markerVisible(m_marker, m_visible);
}

} // namespace vellumo::presentation
