#!/usr/bin/env bash
# Builds and runs the icon library benchmarks, first installing Debian's libwine: about 700 real Windows
# executables whose icon groups the counting benchmark reads, shell32.dll among them, whose icons the
# extraction benchmark reads. Only these benchmarks need it, so the project's setup and CI leave it out.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_BUILD_DIR:-$top/build-release}"

"$top/scripts/setup-debian.sh" --tests
"$top/scripts/install-libwine.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target library_bench
"$build/bench/library_bench" "$@"
