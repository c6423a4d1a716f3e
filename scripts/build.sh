#!/usr/bin/env bash
# Configures and builds Vellumo, Mutaflux, Pixquill and the tests into build/.
# With target names (scripts/build.sh Vellumo pixquill), builds only those.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VELLUMO_BUILD_DIR:-$PWD/build}
jobs=${VELLUMO_JOBS:-$(nproc)}
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
echo "build: $build (programs and test drivers in $build/bin)"
