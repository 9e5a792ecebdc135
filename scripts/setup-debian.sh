#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the programs and the tests need, skipping what is
# already installed. Works as root or through sudo. Packages that only a benchmark needs are installed by
# that benchmark's own command, not here.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config clang
    qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev
    libgraphicsmagick++1-dev libpng-dev libjbig-dev libarchive-dev libemf2svg-dev libwmf-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # programs and tests on a display
    xvfb xdotool x11-utils x11-xserver-utils xauth
    # outside tools and files used as test oracles
    icoutils python3-pefile netpbm jbigkit-bin imagemagick nsis-common fonts-wine file
    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: every package is installed"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "setup: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
