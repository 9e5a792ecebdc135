#!/usr/bin/env bash
# Installs what the programs need, configures and builds them (no tests, no benchmarks) and starts Librarian
# from the program folder.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_BUILD_DIR:-$top/build}"

"$top/scripts/setup-debian.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZELICON_BUILD_TYPE:-Release}" \
    -DZELICON_TESTS=OFF -DZELICON_BENCH=OFF
cmake --build "$build" --parallel

program="$build/bin/Librarian"
if [ ! -x "$program" ]; then
    echo "Librarian is not built yet: the build holds only the shared units so far." >&2
    exit 1
fi
exec "$program" "$@"
