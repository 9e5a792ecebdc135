#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer (ZELICON_ASAN, clang,
# optimised with debug information) in its own folder and runs every test there. Any memory fault, leak or
# undefined behaviour stops the test that meets it, with its stack. Leaks inside the libraries named in
# lsan-suppressions.txt beside this script are not ours and are not reported. Test programs labelled
# "slow-under-sanitizer" are left out.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_ASAN_BUILD_DIR:-$top/build-asan}"
jobs="${ZELICON_JOBS:-$(nproc)}"

"$top/scripts/setup-debian.sh" --tests
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELICON_ASAN=ON -DZELICON_BENCH=OFF "${launcher[@]}"
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan-suppressions.txt:print_suppressions=0"
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 900 --label-exclude slow-under-sanitizer
