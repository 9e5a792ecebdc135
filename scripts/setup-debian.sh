#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the programs need, skipping what is already installed;
# with --tests also those that only the tests need (test libraries, a display server, oracle tools and
# files, clang for the fuzz targets), with --screenshots those that scripts/screenshots.sh needs besides the
# programs'. Works as root or through sudo. Packages that only a benchmark needs
# are installed by that benchmark's own command, not here.
set -euo pipefail

program_packages=(
    # build
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev
    # the web browser of Netpick (Debian supports it for trusted content only; see the README), and the
    # engine's PDF reader that draws its print preview
    qt6-webengine-dev qt6-pdf-dev
    libgraphicsmagick++1-dev libpng-dev libjpeg62-turbo-dev libjbig-dev libarchive-dev libemf2svg-dev libwmf-dev
    # run time: the desktop's mail program, user folders, links and documents opened in their programs
    xdg-utils
    # run time: file type pictures when the desktop names no icon theme
    adwaita-icon-theme
)
test_packages=(
    # test and benchmark libraries, fuzz targets; the compiler cache of the test build
    libgtest-dev libgmock-dev libbenchmark-dev clang ccache
    # every core kept busy while scripts/stress-tests.sh runs the tests
    stress-ng
    # programs and tests on a display
    xvfb xdotool x11-utils x11-xserver-utils xauth
    # outside tools and files used as test oracles
    python3 icoutils python3-pefile python3-pil python3-html5lib netpbm jbigkit-bin imagemagick openimageio-tools nsis-common fonts-wine file
    # about 700 real Windows libraries and programs (101 MB to fetch, 686 MB installed), read by the icon
    # library, search and folder-scan tests, the fuzz seeds and the benchmarks
    libwine
    xdg-user-dirs desktop-file-utils libglib2.0-bin
    # the other end of the download dialog's test (python3 -m http.server) and its byte comparison
    python3 diffutils
    # a real address file that is no Internet Shortcut (gettext's teams.url)
    gettext
    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
    # the text of a printed page (pdftotext)
    poppler-utils
    # the coverage report of scripts/coverage-report.sh
    gcovr
    # chattr, to make a folder read-only for root in the tests
    e2fsprogs
)
screenshot_packages=(
    # the programs on a display of their own, driven and photographed window by window
    xvfb xdotool x11-utils imagemagick
    # the pictures' colours reduced, so that the committed files stay small
    pngquant
    # the material shown: the Adwaita theme's icons, nsis-common's executables, a loopback web server
    adwaita-icon-theme nsis-common python3
)

packages=("${program_packages[@]}")
case "${1:-}" in
    --tests) packages+=("${test_packages[@]}") ;;
    --screenshots) packages+=("${screenshot_packages[@]}") ;;
    "") ;;
    *) echo "usage: $0 [--tests | --screenshots]" >&2; exit 2 ;;
esac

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
# Through env, so the setting reaches apt-get also when sudo resets the environment.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
