#!/usr/bin/env bash
# Sets up, builds and runs every test (unit, window and browser tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build=${VELLUMO_BUILD_DIR:-$PWD/build}
jobs=${VELLUMO_JOBS:-$(nproc)}
cd "$build"
mkdir -p test-output
ctest --output-on-failure -j "$jobs" "$@" | tee test-output/ctest.log
# A test that skips itself (a tool or a right this machine lacks) has not
# been run: the run fails and names it, so nothing is taken as passed here.
if grep -E '\(Skipped\)' test-output/ctest.log; then
    echo "tests that skipped themselves (see above): the machine lacks what they need" >&2
    exit 1
fi
echo "tests: $build (test output in $build/test-output)"
