#!/usr/bin/env bash
# Builds and runs the icon search benchmarks, first installing Debian's libwine: about 700 real Windows
# libraries and programs whose icons the extraction benchmark reads (the search tests' libwine oracle
# runs once it is there). Only these need it, so the project's setup and CI leave it out.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_BUILD_DIR:-$top/build-release}"

"$top/scripts/setup-debian.sh" --tests
"$top/scripts/install-libwine.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target search_bench
"$build/bench/search_bench" "$@"
