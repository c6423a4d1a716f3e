#pragma once
// Processor time of the calling thread, for benchmarks that print a figure
// and tests that compare durations: a busy machine stretches it less than
// the time on the clock, as the thread's waits for a processor are left out.

#include <ctime>

namespace vellumo::testing {

inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace vellumo::testing
