#pragma once
// Processor time and page faults of the calling thread, for benchmarks that
// print a figure and tests that compare durations: a busy machine stretches
// processor time less than the time on the clock, as the thread's waits for
// a processor are left out; page faults tell where the time went.

#include <sys/resource.h>

#include <ctime>

namespace vellumo::testing {

inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Page faults the calling thread has taken so far: a step that touches
// memory the kernel must first clear or find large pages for shows here.
inline long ThreadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The same for the whole process: with the work a step leaves to pool
// threads.
inline long ProcessPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

} // namespace vellumo::testing
