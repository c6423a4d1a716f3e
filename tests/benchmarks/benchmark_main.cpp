// The main of the benchmarks that have no main of their own: each runs with
// settings and caches of its own, as the tests do, and prints its figures
// beside their goals.
#include "privatefolders.h"
#include "verdict.h"

int main(int argc, char** argv) {
    const vellumo::testing::PrivateFolders folders;
    return vellumo::testing::RunBenchmarks(argc, argv);
}
