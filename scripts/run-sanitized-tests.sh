#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer (ZELICON_ASAN, clang,
# optimised with debug information) in its own folder and runs every test there. Any memory fault, leak or
# undefined behaviour stops the test that meets it, with its stack. What the library functions named in
# lsan-suppressions.txt beside this script keep until the process ends is not ours and is not reported.
# Test programs labelled "slow-under-sanitizer" are left out. Tests labelled "webengine" drive the web
# engine, a browser built with its own allocator and without our instrumentation: they run last, with
# ASan's check of matching new/delete sizes off and the engine's own leaks (lsan-suppressions-webengine.txt)
# set aside, found by function in whole allocation stacks, which the fast unwinder cuts short at the first
# library built without frame pointers. The program under X loads a GL driver that is unloaded before the
# leak check, so its leaks name no library: that one run checks memory errors only.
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
ctest --output-on-failure --parallel "$jobs" --timeout 900 --label-exclude "slow-under-sanitizer|webengine"
ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0" \
    LSAN_OPTIONS="suppressions=$top/scripts/lsan-suppressions-webengine.txt:print_suppressions=0:fast_unwind_on_malloc=0" \
    ctest --output-on-failure --timeout 900 --label-regex webengine --label-exclude "slow-under-sanitizer|xvfb"
ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0:detect_leaks=0" \
    ctest --output-on-failure --timeout 900 --label-regex webengine --label-regex xvfb
