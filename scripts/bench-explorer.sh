#!/usr/bin/env bash
# Builds and runs the file pane's benchmarks, first installing Debian's libwine, whose x86_64-windows folder
# the folder-scan benchmarks list. Only these need it, so the project's setup and CI leave it out.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_BUILD_DIR:-$top/build-release}"

"$top/scripts/setup-debian.sh" --tests
"$top/scripts/install-libwine.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target explorer_bench
"$build/bench/explorer_bench" "$@"
