#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, through ccache when it is there) in build-fuzz, rebuilds their seed
# corpora (scripts/make-fuzz-corpora.sh) and runs each target for a while, at most three at once:
#   scripts/run-fuzzers.sh [SECONDS] [TARGET...]      (default 600 seconds, every target)
# Each target works on its own copy of its seeds in build-fuzz/fuzz-work/TARGET, logs to
# build-fuzz/fuzz-logs/TARGET.log and leaves any crashing input beside the log. The closing lines give each
# target's executions per second and coverage (cov: edges, ft: features); the script fails when any
# target found a fault.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_FUZZ_BUILD_DIR:-$top/build-fuzz}"
seconds="${1:-600}"
shift || true
at_once="${ZELICON_FUZZ_JOBS:-3}"

"$top/scripts/setup-debian.sh" --tests

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELICON_FUZZ=ON \
    -DZELICON_BENCH=OFF "${launcher[@]}" >/dev/null
if [ $# -gt 0 ]; then
    targets=("$@")
else
    # Every fuzz target the configuration defines, those made in loops (one per image format) too.
    mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\(fuzz_[a-z_]*\): phony$/\1/p' |
        grep -v '_autogen' | sort -u)
fi
cmake --build "$build" --parallel "${ZELICON_JOBS:-3}" --target "${targets[@]}"
"$top/scripts/make-fuzz-corpora.sh" "$build/corpus" || { echo "run-fuzzers: the seed corpora could not be made" >&2; exit 1; }

# Undefined behaviour stops a run like a memory fault. The few library functions named in the fuzz
# suppressions file keep what they allocate until the process ends; they are found in whole allocation
# stacks, which the fast unwinder cuts short at the first library built without frame pointers.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$top/scripts/lsan-suppressions-fuzz.txt:print_suppressions=0:fast_unwind_on_malloc=0"
export QT_QPA_PLATFORM=offscreen
scratch="$(mktemp -d /dev/shm/zelicon-fuzz.XXXXXX 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/fuzz-logs" "$build/fuzz-work"

run_one() {
    local target="$1" work="$build/fuzz-work/$1" logs="$build/fuzz-logs"
    mkdir -p "$work" "$build/corpus/$target"
    cp -n "$build/corpus/$target"/* "$work"/ 2>/dev/null || true
    mkdir -p "$scratch/$target"
    # Readers that take a file name get their input through the temporary folder, kept in memory.
    TMPDIR="$scratch/$target" "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$logs/$target-" "$work" >"$logs/$target.log" 2>&1
}

failed=0
pids=()
names=()
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do
        wait -n || true
    done
    run_one "$target" &
    pids+=($!)
    names+=("$target")
done
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        echo "run-fuzzers: ${names[$i]} found a fault: see $build/fuzz-logs/${names[$i]}.log" >&2
        failed=1
    fi
done

for target in "${targets[@]}"; do
    log="$build/fuzz-logs/$target.log"
    status="$(grep -E '^#[0-9]+[[:space:]]+(pulse|NEW|REDUCE|DONE)' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)"
    speed="$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$' || true)"
    runs="$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || true)"
    echo "run-fuzzers: $target: ${runs:-?} runs, ${speed:-?} exec/s, ${status:-no coverage line}"
done
exit "$failed"
