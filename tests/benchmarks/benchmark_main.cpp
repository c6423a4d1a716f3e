// The main of the benchmarks that have no main of their own: each runs with
// settings and caches of its own, as the tests do.
#include "privatefolders.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    const vellumo::testing::PrivateFolders folders;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
