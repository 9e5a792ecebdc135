#!/usr/bin/env bash
# Installs what is missing (test tools included), configures, builds and runs every test through CTest.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_BUILD_DIR:-$top/build}"

"$top/scripts/build-tests.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
