#!/usr/bin/env bash
# Sets up, builds and starts Vellumo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
build=${VELLUMO_BUILD_DIR:-$PWD/build}
exec "$build/bin/Vellumo" "$@"
