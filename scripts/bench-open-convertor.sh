#!/usr/bin/env bash
# Whole-process timing of Convertor opening a big picture, against the outside decoders on the same file:
# a fresh process per run, the median of 5 runs, wall time (the shell's clock), CPU time (user + system)
# and peak RSS (/usr/bin/time). Convertor runs offscreen and ends itself where the loaded picture is first painted
# (ZELICON_EXIT_AT=image-painted, base/BenchExit.h). The pictures, a 4000 × 3000 JPEG and an
# 11000 × 11000 RGBA PNG, are generated once into the cache folder.
#
#   scripts/bench-open-convertor.sh [BUILD_DIR]      (default: build)
#
# Target: Convertor on a picture ≤ 1.5 × (the outside decoder on it + Convertor on a 1 × 1 picture).
# The functions are meant to be sourced by scripts/bench-open.sh as well; run alone, the script prints
# the Convertor section. Needs /usr/bin/time, djpeg (libjpeg-turbo-progs), pngtopnm (netpbm) and
# Debian's python3-pil; it installs what is missing.
set -euo pipefail
export LC_ALL=C  # a decimal point in $EPOCHREALTIME and in the figures, whatever the user's locale

bench_convertor_tools() {
    local missing=()
    [ -x /usr/bin/time ] || missing+=(time)
    command -v djpeg >/dev/null || missing+=(libjpeg-turbo-progs)
    command -v pngtopnm >/dev/null || missing+=(netpbm)
    /usr/bin/python3 -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" apt-get install -y "${missing[@]}"
    fi
}

# bench_convertor_pictures CACHE: writes CACHE/photo-4000x3000.jpg, CACHE/alpha-11000x11000.png and
# CACHE/dot-1x1.png unless they are there.
bench_convertor_pictures() {
    local cache=$1
    mkdir -p "$cache"
    /usr/bin/python3 - "$cache" <<'PY'
import os, sys
from PIL import Image, ImageDraw
cache = sys.argv[1]
photo = os.path.join(cache, "photo-4000x3000.jpg")
if not os.path.exists(photo):
    # Photo-like: noise over gradients, so the decoder has real work in every block.
    size = (4000, 3000)
    red = Image.linear_gradient("L").resize(size)
    green = Image.effect_noise(size, 60)
    blue = Image.linear_gradient("L").rotate(90).resize(size)
    Image.merge("RGB", (red, green, blue)).save(photo, quality=90)
alpha = os.path.join(cache, "alpha-11000x11000.png")
if not os.path.exists(alpha):
    # Mostly transparent with opaque and half-transparent shapes: small on disk, large when decoded.
    picture = Image.new("RGBA", (11000, 11000), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    for i in range(40):
        box = (i * 250, i * 200, i * 250 + 1500, i * 200 + 1200)
        draw.ellipse(box, fill=(i * 6 % 256, 120, 255 - i * 6 % 256, 255 if i % 2 else 128))
    picture.save(alpha, optimize=False)
dot = os.path.join(cache, "dot-1x1.png")
if not os.path.exists(dot):
    Image.new("RGB", (1, 1), (200, 100, 50)).save(dot)
PY
}

# bench_convertor_median LABEL COMMAND…: runs the command 5 times, each a fresh process, and prints the
# median wall seconds, CPU seconds and peak RSS (MB) as one line.
bench_convertor_median() {
    local label=$1
    shift
    local runs=() out
    out=$(mktemp)
    for _ in 1 2 3 4 5; do
        # Wall time from the shell's microsecond clock: /usr/bin/time gives hundredths only.
        local start=$EPOCHREALTIME
        /usr/bin/time -f '%U %S %M' -o "$out" "$@" >/dev/null 2>&1 || {
            echo "$label: the command failed: $*" >&2
            cat "$out" >&2
            rm -f "$out"
            return 1
        }
        local end=$EPOCHREALTIME
        runs+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(tail -n 1 "$out")")
    done
    rm -f "$out"
    # The median of each figure on its own: the third of five sorted values.
    local wall cpu rss
    wall=$(printf '%s\n' "${runs[@]}" | awk '{ print $1 }' | sort -g | sed -n 3p)
    cpu=$(printf '%s\n' "${runs[@]}" | awk '{ print $2 + $3 }' | sort -g | sed -n 3p)
    rss=$(printf '%s\n' "${runs[@]}" | awk '{ print $4 / 1024 }' | sort -g | sed -n 3p)
    printf '%-34s wall %7.3f s   cpu %7.3f s   peak RSS %8.1f MB\n' "$label" "$wall" "$cpu" "$rss"
}

# bench_convertor_program BUILD PICTURE: Convertor on PICTURE, offscreen, until its first paint of it.
bench_convertor_program() {
    local build=$1 picture=$2 home runtime
    home=$(mktemp -d)
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    ZELICON_HOME=$home XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen ZELICON_EXIT_AT=image-painted \
        "$build/bin/Convertor" "$picture"
    local status=$?
    rm -rf "$home" "$runtime"
    return $status
}

# bench_convertor_section BUILD CACHE: the Convertor lines of the benchmark, with the ratios to the targets.
bench_convertor_section() {
    local build=$1 cache=$2
    bench_convertor_tools
    bench_convertor_pictures "$cache"
    export -f bench_convertor_program
    local jpg=$cache/photo-4000x3000.jpg png=$cache/alpha-11000x11000.png dot=$cache/dot-1x1.png
    echo "== Convertor: opening a picture until its first paint (median of 5, fresh process each) =="
    local lines
    lines=$(
        bench_convertor_median "Convertor 1x1 PNG" bash -c 'bench_convertor_program "$0" "$1"' "$build" "$dot"
        bench_convertor_median "djpeg 4000x3000 JPEG" djpeg -outfile /dev/null "$jpg"
        bench_convertor_median "Convertor 4000x3000 JPEG" bash -c 'bench_convertor_program "$0" "$1"' "$build" "$jpg"
        bench_convertor_median "pngtopnm 11000x11000 RGBA PNG" pngtopnm "$png"
        bench_convertor_median "Convertor 11000x11000 RGBA PNG" bash -c 'bench_convertor_program "$0" "$1"' "$build" "$png"
    )
    echo "$lines"
    echo "$lines" | awk '
        { for (i = 1; i <= NF; ++i) if ($i == "wall") wall[NR] = $(i + 1); for (i = 1; i <= NF; ++i) if ($i == "RSS") rss[NR] = $(i + 1) }
        END {
            printf "JPEG: Convertor / (djpeg + Convertor 1x1) = %.2f (target <= 1.5)\n", wall[3] / (wall[2] + wall[1])
            printf "PNG:  Convertor / (pngtopnm + Convertor 1x1) = %.2f (target <= 1.5)\n", wall[5] / (wall[4] + wall[1])
            printf "PNG:  peak RSS above the 1x1 start = %.0f MB, decoded picture 461.6 MB: %.2f x (target <= 2)\n", rss[5] - rss[1], (rss[5] - rss[1]) / 461.6
        }'
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    build=${1:-build}
    bench_convertor_section "$build" "${XDG_CACHE_HOME:-$HOME/.cache}/zelicon-bench"
fi
