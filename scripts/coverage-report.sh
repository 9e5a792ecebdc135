#!/usr/bin/env bash
# Builds the tests with gcc's coverage into their own build folder, runs the whole suite and prints the line
# and branch coverage of our own decoders (the image-format library and the icon library readers), one row
# per file. Arguments are passed on to gcovr (e.g. --html-details out.html, or --filter to look elsewhere).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELICON_COVERAGE_DIR:-$top/build-coverage}"
jobs="${ZELICON_JOBS:-3}"

"$top/scripts/setup-debian.sh" --tests
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELICON_COVERAGE=ON -DZELICON_BENCH=OFF
cmake --build "$build" --parallel "$jobs"

# Counts from an earlier run would add up with this one's.
find "$build" -name '*.gcda' -delete
if ! (cd "$build" && ctest --parallel "$jobs" --timeout 600 --output-on-failure > "$build/coverage-tests.log" 2>&1); then
    echo "coverage: some tests failed (see $build/coverage-tests.log); the report covers the run as it went" >&2
fi
grep -E "tests passed|tests failed" "$build/coverage-tests.log" || true

# Branches that only exist for exceptions the compiler inserted, or that it proved unreachable, are left out:
# they are not decisions of the decoders.
filters=(--filter "$top/qvgraph/" --filter "$top/core/library/")
for arg in "$@"; do
    if [ "$arg" = --filter ]; then filters=(); fi
done
summary="$build/coverage-summary.json"
gcovr --root "$top" --object-directory "$build" "${filters[@]}" \
    --exclude-throw-branches --exclude-unreachable-branches --json-summary "$summary" "$@"
python3 - "$summary" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
def row(name, lc, lt, bc, bt):
    pct = lambda c, t: f"{100.0 * c / t:5.1f}%" if t else "    -"
    print(f"{name:<40} {pct(lc, lt)} {lc:>5}/{lt:<5} {pct(bc, bt)} {bc:>5}/{bt:<5}")
print(f"{'file':<40} {'lines':>18} {'branches':>18}")
for f in sorted(report["files"], key=lambda f: f["filename"]):
    row(f["filename"], f["line_covered"], f["line_total"], f["branch_covered"], f["branch_total"])
row("total", report["line_covered"], report["line_total"], report["branch_covered"], report["branch_total"])
PY
