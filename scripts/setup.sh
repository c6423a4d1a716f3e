#!/usr/bin/env bash
# Installs what building, running and testing Vellumo need, skipping what is
# already there, then installs the pinned browser scripts (npm ci) of every
# folder that has a package-lock.json. Safe to run every time: when nothing
# is missing it only checks. With --benchmarks it also installs what the
# benchmarks compare against (OpenCV), the load some are measured beside
# (stress), real photos to run the cut-out editor on (mate-backgrounds) and
# the X test extension that drives its window from outside (libxtst-dev),
# which building and testing never need.
set -euo pipefail
cd "$(dirname "$0")/.."
benchmarks=0
for arg in "$@"; do
    case $arg in
    --benchmarks) benchmarks=1 ;;
    *)
        echo "usage: scripts/setup.sh [--benchmarks]" >&2
        exit 2
        ;;
    esac
done

packages=(
    g++ cmake ninja-build pkg-config ccache
    qt6-base-dev libqt6sql6-sqlite qt6-multimedia-dev qt6-svg-dev qt6-image-formats-plugins qt6-translations-l10n libgl-dev
    libzip-dev libjpeg62-turbo-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    ffmpeg chromium xvfb xauth openbox x11-utils xdotool libreoffice-writer-nogui strace sqlite3
    gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav pulseaudio
    fonts-dejavu-core fonts-liberation adwaita-icon-theme
)
((benchmarks)) && packages+=(libopencv-dev stress mate-backgrounds libxtst-dev)
# Node.js may come from elsewhere than Debian; only ask for it when missing.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "setup: installing ${missing[*]}"
    # Refresh the package lists when they are older than a day.
    if [[ -z $(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' -mtime -1 2>/dev/null | head -1) ]]; then
        "${sudo[@]}" apt-get update -qq
    fi
    # Through env: sudo drops the caller's environment, and a debconf
    # question would stop the install.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci wherever a lock file pins browser scripts or test tools; skipped
# while node_modules is newer than the lock file.
while IFS= read -r lock; do
    dir=$(dirname "$lock")
    stamp="$dir/node_modules/.vellumo-stamp"
    if [[ ! -f "$stamp" || "$lock" -nt "$stamp" ]]; then
        echo "setup: npm ci in $dir"
        (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
        touch "$stamp"
    fi
done < <(find . -name package-lock.json -not -path '*/node_modules/*' -not -path './build*' | sort)
