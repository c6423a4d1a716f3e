#!/usr/bin/env bash
# Runs scripts/setup.sh on a machine where nothing is installed, with
# stand-ins for the package tools, once as root and once as a user who goes
# through sudo (which, as Debian configures it, resets the environment). The
# install must reach apt-get, through sudo when not root, set to ask nothing.
set -euo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/repo/scripts"
# A copy in an empty tree: no lock file, so npm is never run.
cp "$setup" "$work/repo/scripts/setup.sh"
log=$work/log

stub() {
    printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"
    chmod +x "$work/bin/$1"
}
stub dpkg-query 'exit 1'
stub id 'cat "'"$work"'/uid"'
stub sudo 'echo sudo >>"'"$log"'"; exec env -i PATH="$PATH" "$@"'
stub apt-get 'echo "apt-get DEBIAN_FRONTEND=$DEBIAN_FRONTEND $*" >>"'"$log"'"'

for uid in 0 1000; do
    echo "$uid" >"$work/uid"
    : >"$log"
    PATH="$work/bin:$PATH" bash "$work/repo/scripts/setup.sh" >/dev/null
    if ! grep -q '^apt-get DEBIAN_FRONTEND=noninteractive install .*qt6-base-dev' "$log"; then
        echo "uid $uid: the install did not reach apt-get without questions:"
        cat "$log"
        exit 1
    fi
    sudos=$(grep -c '^sudo$' "$log" || true)
    applies=$(grep -c '^apt-get' "$log")
    if [[ $uid -eq 0 && $sudos -ne 0 || $uid -ne 0 && $sudos -ne $applies ]]; then
        echo "uid $uid: $sudos sudo calls for $applies apt-get calls"
        cat "$log"
        exit 1
    fi
done
echo "setup: installs as root and through sudo"
