#!/usr/bin/env bash
# Runs the tests RUNS times (3 unless given) while every core is kept busy, to show which tests depend on
# the machine's speed:
#
#   scripts/stress-tests.sh [RUNS] [LABEL…]
#
# With labels, only the tests carrying one of them run (ctest labels: webengine, xvfb, …); with none, all.
# Builds first as scripts/run-tests.sh does. While the runs go on, `stress-ng --cpu $(nproc)` holds every
# core; it ends with the script, however that ends. Each run's CTest output goes to
# build/Testing/stress/run-N.log. At the end it names each test that failed at least once with the number
# of runs it failed, and exits 1 when any did.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_BUILD_DIR:-$top/build}"

runs="${1:-3}"
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [RUNS] [LABEL…]" >&2
    exit 2
fi
shift $(($# > 0 ? 1 : 0))
selection=()
if [ $# -gt 0 ]; then
    labels="$(IFS='|'; echo "$*")"
    selection=(--label-regex "^($labels)\$")
fi

"$top/scripts/build-tests.sh"
cores="$(nproc)"
logs="$build/Testing/stress"
mkdir -p "$logs"

load=""
stop_load() {
    if [ -n "$load" ]; then
        kill -TERM "$load" 2>/dev/null || true
        wait "$load" 2>/dev/null || true
        load=""
    fi
}
trap stop_load EXIT
trap 'exit 130' INT TERM
# The time bound only guards against a script killed too hard to run its trap.
stress-ng --cpu "$cores" --timeout "$((runs * 4))h" --quiet &
load=$!

declare -A failures=()
cd "$build"
for run in $(seq "$runs"); do
    rm -f Testing/Temporary/LastTestsFailed.log
    started=$(date +%s)
    status=0
    ctest --output-on-failure --parallel "$cores" --timeout 600 --no-tests=error "${selection[@]}" \
        >"$logs/run-$run.log" 2>&1 || status=$?
    summary="$(grep -E '^[0-9]+% tests passed' "$logs/run-$run.log" || echo "ctest ended with $status")"
    echo "run $run of $runs: $summary ($(($(date +%s) - started)) s)"
    if [ -f Testing/Temporary/LastTestsFailed.log ]; then
        while IFS= read -r line; do
            name="${line#*:}"
            failures["$name"]=$((${failures["$name"]:-0} + 1))
        done <Testing/Temporary/LastTestsFailed.log
    elif [ "$status" -ne 0 ]; then
        failures["ctest itself (run-$run.log)"]=1
    fi
done
stop_load

if [ ${#failures[@]} -eq 0 ]; then
    echo "no test failed in $runs runs under load on $cores cores"
    exit 0
fi
echo "tests that failed under load on $cores cores:"
printf '%s\n' "${!failures[@]}" | sort | while IFS= read -r name; do
    echo "  $name: failed in ${failures[$name]} of $runs runs"
done
exit 1
