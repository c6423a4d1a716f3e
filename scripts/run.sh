#!/usr/bin/env bash
# Sets up, builds what running needs and starts Vellumo. The program's
# arguments keep their meaning from the caller's folder: this script never
# changes folder, its helpers change their own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# The programs, the encoder library and the page elements; not the tests.
"$root/scripts/build.sh" Vellumo Mutaflux pixquill vellumo_elements
build=${VELLUMO_BUILD_DIR:-build}
[[ $build == /* ]] || build=$root/$build
exec "$build/bin/Vellumo" "$@"
