#!/usr/bin/env bash
# Builds and runs the icon search benchmarks, first installing Debian's libwine: about 700 real Windows
# libraries and programs whose icons the extraction benchmark reads (the search tests' libwine oracle
# runs once it is there). Only these need it, so the project's setup and CI leave it out.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_BUILD_DIR:-$top/build-release}"

"$top/scripts/setup-debian.sh" --tests
if ! dpkg-query -W -f='${Status}' libwine 2>/dev/null | grep -q "install ok installed"; then
    if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libwine
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target search_bench
"$build/bench/search_bench" "$@"
