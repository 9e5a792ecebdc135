#!/usr/bin/env bash
# Whole-process benchmark of opening big files: each run is a fresh process with a cold heap, its wall time
# taken by the shell's clock and its CPU and peak RSS by /usr/bin/time, and every figure is the median of 5 runs (wall seconds, CPU seconds, peak RSS).
#
# Librarian: a 10,000-icon library built from the installed Adwaita theme's 16, 24, 32 and 48 px PNGs by the
# suite's own importer (kept in the cache folder), against a 1-icon library; each run starts the real
# build/bin/Librarian offscreen on the library and ends at its first grid paint of the library's icons.
# Beside it: `cat FILE > /dev/null`, `cp FILE X && sync X`, and the suite's own save of the library.
# Convertor: a 4000 x 3000 JPEG and an 11000 x 11000 RGBA PNG against djpeg and pngtopnm on the same files
# (the functions of scripts/bench-open-convertor.sh, which also runs that section alone).
#
# Usage: scripts/bench-open.sh [BUILD_DIR]   (default: build; the build needs ZELICON_BENCH=ON)
# The cache folder is $ZELICON_BENCH_CACHE, else ~/.cache/zelicon-bench-open. Each section is a function
# named section_…, listed in SECTIONS at the end.
set -euo pipefail
export LC_ALL=C  # a decimal point in $EPOCHREALTIME and in the figures, whatever the user's locale

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$top/build}" && pwd)"
cache="${ZELICON_BENCH_CACHE:-$HOME/.cache/zelicon-bench-open}"
runs=5
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Installs a Debian package this benchmark needs when it is missing (as root or through sudo).
need_package() {
    local package="$1"
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" && return 0
    local as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package"
}

# The median of the numbers on standard input.
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# measure LABEL COMMAND…: runs COMMAND $runs times, each a fresh process with a private data folder and
# runtime folder, and prints the medians. Sets WALL (s), CPU (s) and RSS (KiB) for the caller.
measure() {
    local label="$1"
    shift
    local times="$work/times.$RANDOM"
    : > "$times"
    for _ in $(seq "$runs"); do
        local home runtime
        home="$(mktemp -d "$work/home.XXXXXX")"
        runtime="$(mktemp -d "$work/run.XXXXXX")"
        chmod 700 "$runtime"
        # Wall time from the shell's microsecond clock: /usr/bin/time gives hundredths, too coarse for a
        # start of a tenth of a second.
        local start="$EPOCHREALTIME"
        if ! ZELICON_HOME="$home" XDG_RUNTIME_DIR="$runtime" \
            /usr/bin/time -f "%U %S %M" -o "$work/time" timeout 300 "$@" > "$work/out" 2>&1; then
            echo "$label: the command failed:" >&2
            cat "$work/out" >&2
            exit 1
        fi
        local end="$EPOCHREALTIME"
        echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(tail -n 1 "$work/time")" >> "$times"
        rm -rf "$home" "$runtime"
    done
    WALL="$(awk '{ print $1 }' "$times" | median)"
    CPU="$(awk '{ print $2 + $3 }' "$times" | median)"
    RSS="$(awk '{ print $4 }' "$times" | median)"
    printf '%-34s wall %7.3f s   cpu %7.3f s   peak RSS %8.1f MB\n' "$label" "$WALL" "$CPU" "$(awk -v k="$RSS" 'BEGIN { print k / 1024 }')"
}

# ratio LABEL VALUE TARGET-TEXT: one line of the targets.
ratio() {
    printf '%-52s %6.2f   (target %s)\n' "$1" "$2" "$3"
}

# The benchmark's library of COUNT icons, built once into the cache folder.
library_of() {
    local count="$1"
    local file="$cache/adwaita-$count.icl"
    if [ ! -s "$file" ]; then
        mkdir -p "$cache"
        "$build/bench/open_library_tool" build /usr/share/icons/Adwaita "$count" "$file.part" >&2
        mv "$file.part" "$file"
    fi
    echo "$file"
}

section_librarian() {
    need_package adwaita-icon-theme
    local big one size
    big="$(library_of 10000)"
    one="$(library_of 1)"
    size="$(stat -c %s "$big")"
    echo "== Librarian: $big ($(awk -v b="$size" 'BEGIN { printf "%.1f MB", b / 1048576 }'))"
    export QT_QPA_PLATFORM=offscreen ZELICON_EXIT_AT=grid-painted

    measure "Librarian, 1 icon" "$build/bin/Librarian" "$one"
    local one_wall="$WALL" one_rss="$RSS"
    measure "Librarian, 10,000 icons" "$build/bin/Librarian" "$big"
    local big_wall="$WALL" big_rss="$RSS"
    measure "cat FILE > /dev/null" sh -c 'cat "$1" > /dev/null' sh "$big"
    measure "cp FILE X && sync X" sh -c 'cp "$1" "$2" && sync "$2"' sh "$big" "$work/copy.icl"
    local copy_wall="$WALL"

    # The save alone, timed inside the process after the load; and the whole load-and-save process.
    local saves="$work/saves"
    : > "$saves"
    for _ in $(seq "$runs"); do
        "$build/bench/open_library_tool" resave "$big" "$work/saved.icl" | awk '/^save-seconds/ { print $2 }' >> "$saves"
    done
    local save_wall
    save_wall="$(median < "$saves")"
    printf '%-34s wall %7.3f s\n' "Library save (in the process)" "$save_wall"
    measure "Library load and save" "$build/bench/open_library_tool" resave "$big" "$work/saved.icl"
    if cmp -s "$big" "$work/saved.icl"; then
        echo "The library saved again is byte for byte the same."
    else
        echo "The library saved again differs (another day's time stamp, or a fault)."
    fi

    echo "-- targets"
    ratio "Librarian 10,000 icons / 1 icon (wall)" "$(awk -v a="$big_wall" -v b="$one_wall" 'BEGIN { print a / b }')" "<= 1.5"
    ratio "peak RSS above the 1-icon run / file size" \
        "$(awk -v a="$big_rss" -v b="$one_rss" -v s="$size" 'BEGIN { print (a - b) * 1024 / s }')" "<= 1.5"
    ratio "save speed / cp + sync speed" "$(awk -v c="$copy_wall" -v s="$save_wall" 'BEGIN { print c / s }')" ">= 0.8"
    unset ZELICON_EXIT_AT
}

# shellcheck source=bench-open-convertor.sh
source "$top/scripts/bench-open-convertor.sh"
section_convertor() {
    bench_convertor_section "$build" "$cache"
}

need_package time
for tool in bin/Librarian bin/Convertor bench/open_library_tool; do
    if [ ! -x "$build/$tool" ]; then
        echo "$build/$tool is missing: build with -DZELICON_BENCH=ON first." >&2
        exit 1
    fi
done

SECTIONS=(section_librarian section_convertor)
for section in "${SECTIONS[@]}"; do
    "$section"
done
