#!/usr/bin/env bash
# Sets up, builds and runs every test (unit, window and browser tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build=${VELLUMO_BUILD_DIR:-$PWD/build}
jobs=${VELLUMO_JOBS:-$(nproc)}
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
echo "tests: $build (test output in $build/test-output)"
