#!/usr/bin/env bash
# Installs what is missing (test tools included), configures, builds and runs every test through CTest.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_BUILD_DIR:-$top/build}"

"$top/scripts/setup-debian.sh" --tests
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZELICON_BUILD_TYPE:-Release}" \
    -DZELICON_TESTS=ON -DZELICON_BENCH=ON
cmake --build "$build" --parallel
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
