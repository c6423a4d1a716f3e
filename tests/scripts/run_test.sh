#!/usr/bin/env bash
# Runs scripts/run.sh and scripts/test.sh from another folder, with stand-ins
# for the set-up, the build, the program and ctest: a project named relative
# to the caller's folder must reach the program as that file, the run must
# build only what running needs, and the tests must still build everything.
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
mkdir -p "$repo/scripts" "$repo/build/bin" "$work/bin" "$work/caller"
cp "$scripts/run.sh" "$scripts/test.sh" "$repo/scripts/"
log=$work/log

stub() {
    printf '#!/usr/bin/env bash\n%s\n' "$2" >"$1"
    chmod +x "$1"
}
stub "$repo/scripts/setup.sh" ':'
stub "$repo/scripts/build.sh" 'echo "build:$*" >>"'"$log"'"'
stub "$repo/build/bin/Vellumo" 'if [[ -f "$1" ]]; then echo "opens:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; else echo "missing:$1"; fi >>"'"$log"'"'
stub "$work/bin/ctest" 'echo "ctest" >>"'"$log"'"'
touch "$work/caller/cours.vpb"

fail() {
    echo "$1"
    cat "$log"
    exit 1
}

: >"$log"
(cd "$work/caller" && bash "$repo/scripts/run.sh" cours.vpb)
grep -qx "opens:$work/caller/cours.vpb" "$log" || fail "run.sh: the project did not reach the program"
grep -qx "build:Vellumo Mutaflux pixquill vellumo_elements" "$log" || fail "run.sh: not only what running needs"

: >"$log"
(cd "$work/caller" && PATH="$work/bin:$PATH" bash "$repo/scripts/test.sh" >/dev/null)
grep -qx "build:" "$log" || fail "test.sh: not everything is built"
grep -qx "ctest" "$log" || fail "test.sh: ctest did not run"
echo "run.sh and test.sh work from any folder"
