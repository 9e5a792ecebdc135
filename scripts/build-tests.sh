#!/usr/bin/env bash
# Installs what is missing (test tools included), then configures and builds the programs, every test and
# the benchmarks into build/ (or $ZELICON_BUILD_DIR). Compiles through ccache when it is installed, with
# paths taken relative to the checkout, so that a build of unchanged sources, also in a fresh clone in
# another folder, takes the cached objects: a full build on two cores would take most of CI's time.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_BUILD_DIR:-$top/build}"

"$top/scripts/setup-debian.sh" --tests
launcher=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZELICON_BUILD_TYPE:-Release}" \
    -DZELICON_TESTS=ON -DZELICON_BENCH=ON "${launcher[@]}"
cmake --build "$build" --parallel
