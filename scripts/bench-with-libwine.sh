#!/usr/bin/env bash
# Builds one benchmark program in Release and runs it, first installing Debian's libwine, whose real Windows
# executables (x86_64-windows, shell32.dll among them) the libwine benchmarks read. Only those need it, so
# the project's setup and CI leave it out.
#   scripts/bench-with-libwine.sh TARGET [benchmark options...]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_BUILD_DIR:-$top/build-release}"
target="$1"
shift

"$top/scripts/setup-debian.sh" --tests
"$top/scripts/install-libwine.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target "$target"
"$build/bench/$target" "$@"
