#!/usr/bin/env bash
# Builds one benchmark program in Release and runs it, first installing the test packages, Debian's libwine
# among them, whose real Windows executables (x86_64-windows, shell32.dll among them) the libwine
# benchmarks read.
#   scripts/bench-with-libwine.sh TARGET [benchmark options...]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_BUILD_DIR:-$top/build-release}"
target="$1"
shift

"$top/scripts/setup-debian.sh" --tests
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target "$target"
"$build/bench/$target" "$@"
