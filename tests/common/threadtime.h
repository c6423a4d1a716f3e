#pragma once
// Processor time and page faults of the calling thread, for benchmarks that
// print a figure and tests that compare durations: a busy machine stretches
// processor time less than the time on the clock, as the thread's waits for
// a processor are left out; page faults tell where the time went.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace vellumo::testing {

inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Processor time of the whole process (every thread): what a figure taken
// on a busy machine needs beside it, with the load.
inline double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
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

// Time the calling thread has spent ready to run but waiting for a
// processor (the kernel's scheduler statistics): what a busy machine adds to
// a step beyond the thread's own work. The file stays open, so that watching
// a thread often costs it next to nothing. Below zero where the kernel keeps
// no such statistics.
inline double ThreadRunQueueSeconds() {
    thread_local const int file = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    char text[96];
    const ssize_t length = file < 0 ? -1 : ::pread(file, text, sizeof text - 1, 0);
    if (length <= 0) return -1;
    text[length] = 0;
    unsigned long long onCpu = 0, waiting = 0;
    return std::sscanf(text, "%llu %llu", &onCpu, &waiting) == 2 ? double(waiting) / 1e9 : -1;
}

} // namespace vellumo::testing
