#!/usr/bin/env bash
# Takes the pictures of the four programs that the README shows, into docs/images/: builds the programs, makes
# the material they show (a library of the installed Adwaita theme's icons, a drawn photo, a folder of
# executables, a loopback web page of pictures), starts each program under an Xvfb server of its own with a
# private data and runtime folder, drives it with xdotool into the state the picture shows, and writes its
# window cropped, with its colours reduced by pngquant. Run it again at any time to refresh the pictures; it
# stops everything it started, also when it fails.
#
# Usage: scripts/screenshots.sh [BUILD_DIR]   (default: build, as scripts/run-librarian.sh makes it)
# Explorer lists libwine's x86_64-windows folder when libwine is installed (scripts/setup-debian.sh --tests
# installs it), otherwise nsis-common's executables beside the test fixtures' icon files.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-${ZELICON_BUILD_DIR:-$top/build}}")"
images="$top/docs/images"
wine_programs=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
wait_seconds=120
work="$(mktemp -d)"
started=()   # process groups of the displays, programs and the web server, stopped in reverse order

stop_started() {
    local i pid
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill -TERM -- "-${started[i]}" 2>/dev/null || true
    done
    for pid in "${started[@]}"; do
        poll 10 gone "$pid" || kill -KILL -- "-$pid" 2>/dev/null || true
    done
    started=()
}
gone() {
    ! kill -0 -- "-$1" 2>/dev/null
}
trap 'stop_started; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

fail() {
    echo "screenshots: $*" >&2
    exit 1
}

# launch LOG COMMAND…: starts COMMAND in a process group of its own (stopped as a whole with the others); sets
# launched to its process id.
launch() {
    local log="$1"
    shift
    setsid "$@" > "$log" 2>&1 < /dev/null &
    launched="$!"
    started+=("$launched")
}

# poll SECONDS COMMAND…: runs COMMAND every fifth of a second until it succeeds; fails after SECONDS.
poll() {
    local seconds="$1"
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# A fresh Xvfb server for the next program; sets DISPLAY.
start_display() {
    local number="$work/display.$RANDOM"
    : > "$number"
    launch "$work/xvfb.log" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$number"
    poll "$wait_seconds" test -s "$number" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=":$(cat "$number")"
    export DISPLAY
}

# start_program NAME COMMAND…: starts one program on the display with a private data and runtime folder; sets
# launched to its process id.
start_program() {
    local name="$1"
    shift
    local home="$work/$name.home" runtime="$work/$name.run"
    mkdir -p "$home" "$runtime"
    chmod 700 "$runtime"
    launch "$work/$name.log" env ZELICON_HOME="$home" XDG_RUNTIME_DIR="$runtime" "$@"
}

# window_of PID TITLE: waits for a shown window of the process whose title matches TITLE and prints its id.
window_of() {
    local window
    window="$(timeout "$wait_seconds" xdotool search --all --sync --onlyvisible --pid "$1" --name "$2" | head -n 1)" ||
        fail "no window \"$2\" appeared (process $1)"
    echo "$window"
}

# place WINDOW WIDTH HEIGHT: moves the window to the screen's corner at the given size and gives it the focus.
place() {
    xdotool windowmove --sync "$1" 0 0
    xdotool windowsize --sync "$1" "$2" "$3"
    xdotool windowfocus --sync "$1"
}

# Counts the shown windows of a process (popup menus, lists and dialogs included).
window_count() {
    xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l
}
has_windows() {
    [ "$(window_count "$1")" -ge "$2" ]
}

# popup PID XDOTOOL-ARGUMENTS…: runs the xdotool command that opens a menu or a list, and waits until it shows.
popup() {
    local pid="$1" before
    shift
    before="$(window_count "$pid")"
    xdotool "$@"
    poll "$wait_seconds" has_windows "$pid" $((before + 1)) || fail "nothing opened after xdotool $*"
}

# capture WIDTH HEIGHT FILE: the screen's corner that the placed window covers, with any dialog over it.
capture() {
    import -window root -crop "$1x$2+0+0" +repage "$3"
}
# Whether two captures differ in no more than a text cursor's pixels.
alike() {
    local differing
    differing="$(compare -metric AE "$1" "$2" null: 2>&1)" || true
    awk -v pixels="$differing" 'BEGIN { exit !(pixels ~ /^[0-9.e+]+$/ && pixels + 0 <= 64) }'
}
# settle WIDTH HEIGHT: waits until the window's picture stops changing (icons, rows and thumbnails filled in).
settle() {
    local previous="$work/settle.previous.png" current="$work/settle.current.png"
    capture "$1" "$2" "$previous"
    local deadline=$((SECONDS + wait_seconds)) still=0
    while [ "$still" -lt 3 ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the window kept changing for $wait_seconds seconds"
        sleep 0.5
        capture "$1" "$2" "$current"
        if alike "$previous" "$current"; then still=$((still + 1)); else still=0; fi
        mv "$current" "$previous"
    done
}

# shoot NAME WIDTH HEIGHT: writes the window's picture as docs/images/NAME.png with reduced colours.
shoot() {
    settle "$2" "$3"
    capture "$2" "$3" "$work/$1.png"
    pngquant --force --skip-if-larger --speed 1 --strip --output "$images/$1.png" 128 "$work/$1.png" ||
        cp "$work/$1.png" "$images/$1.png"
    echo "screenshots: $images/$1.png ($(stat -c %s "$images/$1.png") bytes)"
}

# --- the material ---

# A library of the theme's coloured icons (not its grey symbolic ones) at 16, 24, 32 and 48 px, made by the
# suite's own importer, as scripts/bench-open.sh makes its library.
make_library() {
    local theme=/usr/share/icons/Adwaita coloured="$work/theme"
    mkdir -p "$coloured"
    (cd "$theme" && find 16x16 24x24 32x32 48x48 -name '*.png' ! -name '*symbolic*' -exec cp --parents -t "$coloured" {} +)
    "$build/bench/open_library_tool" build "$coloured" 60 "$work/Adwaita.icl" > /dev/null ||
        fail "the library could not be made from $theme"
    echo "$work/Adwaita.icl"
}

# A landscape drawn with ImageMagick: sky, sun and two hills.
make_photo() {
    convert -size 800x600 gradient:'#3d7cc9'-'#d8ecff' \
        -fill '#ffe27a' -draw 'circle 610,150 610,200' \
        -fill '#6b9e44' -draw 'path "M 0,420 C 200,330 380,360 520,410 S 720,380 800,350 L 800,600 L 0,600 Z"' \
        -fill '#3e6e2a' -draw 'path "M 0,500 C 180,440 420,470 560,520 S 760,480 800,470 L 800,600 L 0,600 Z"' \
        -quality 92 "$work/photo.jpg"
    echo "$work/photo.jpg"
}

# Wine's programs when libwine is installed; otherwise nsis-common's installer stubs (executables without a
# name extension, which Explorer would not list) beside the icon files of the test fixtures.
make_programs() {
    if [ -d "$wine_programs" ]; then
        echo "$wine_programs"
        return
    fi
    local folder="$work/Programs"
    mkdir -p "$folder"
    for stub in /usr/share/nsis/Stubs/*; do
        cp "$stub" "$folder/$(basename "$stub").exe"
    done
    cp "$top"/tests/data/library/*.icl "$top"/tests/data/qvgraph/*.ani "$top"/tests/data/qvgraph/*.cur "$folder/"
    echo "$folder"
}

# A web page of the photo and a dozen of the theme's big icons, served on a free loopback port; sets address.
serve_pictures() {
    local site="$work/site"
    mkdir -p "$site"
    cp "$1" "$site/photo.jpg"
    find /usr/share/icons/Adwaita/512x512 -name '*.png' ! -name '*symbolic*' | sort | head -n 12 |
        xargs cp -t "$site"
    {
        echo '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Pictures</title></head><body>'
        echo '<h1>Pictures</h1><p><img src="photo.jpg" width="320" alt=""></p><p>'
        for icon in "$site"/*.png; do
            echo "<img src=\"$(basename "$icon")\" width=\"80\" alt=\"\">"
        done
        echo '</p></body></html>'
    } > "$site/index.html"
    local log="$work/http.log"
    launch "$log" python3 -u -m http.server --bind 127.0.0.1 --directory "$site" 0
    poll "$wait_seconds" grep -q ' port [0-9]' "$log" || fail "the web server did not start: $(cat "$log")"
    address="http://127.0.0.1:$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$log")/"
}

# --- the pictures; window coordinates below are those of the window placed at the given size ---

shoot_librarian() {
    local pid window
    start_display
    start_program librarian "$build/bin/Librarian" "$1"
    pid="$launched"
    window="$(window_of "$pid" 'Adwaita\.icl')"
    place "$window" 960 640
    settle 960 640
    xdotool mousemove --window "$window" 650 110 click 1   # the third icon of the grid, shown in the preview
    popup "$pid" mousemove --window "$window" 100 495 click 1   # the preview's size list: its biggest size
    xdotool key End Return
    shoot librarian 960 640
    stop_started
}

shoot_convertor() {
    local pid window
    start_display
    start_program convertor "$build/bin/Convertor" "$1"
    pid="$launched"
    window="$(window_of "$pid" 'photo\.jpg')"
    place "$window" 1040 720
    settle 1040 720
    popup "$pid" key alt+t
    xdotool key r                                          # Tools > Marquee Random
    # One drag chooses the region the preview shows; the second, held, shows its marquee over the photo.
    xdotool mousemove --window "$window" 400 120 mousedown 1 mousemove --window "$window" 600 270 \
        mousemove --window "$window" 800 420 mouseup 1
    xdotool mousemove --window "$window" 400 120 mousedown 1 mousemove --window "$window" 600 270 \
        mousemove --window "$window" 800 420
    shoot convertor 1040 720
    xdotool mouseup 1
    stop_started
}

shoot_explorer() {
    local pid window
    start_display
    start_program explorer "$build/bin/Explorer"
    pid="$launched"
    window="$(window_of "$pid" .)"
    place "$window" 760 560
    settle 760 560
    popup "$pid" key alt+v
    xdotool key f                                          # View > Folders pane: off, the list takes the width
    xdotool mousemove --window "$window" 380 89 click 1    # the folder box
    xdotool type --delay 5 "$1"
    xdotool key Return
    settle 760 560
    # Each column as wide as its texts: the later ones first, so the earlier borders stay where they are.
    xdotool mousemove --window "$window" 300 109 click --repeat 2 --delay 100 1
    xdotool mousemove --window "$window" 150 109 click --repeat 2 --delay 100 1
    xdotool mousemove --window "$window" 380 127 click 1   # the first row, selected
    shoot explorer 760 560
    stop_started
}

shoot_netpick() {
    local pid window dialog
    start_display
    # As root the web engine starts only without its sandbox.
    start_program netpick env QTWEBENGINE_DISABLE_SANDBOX=1 "$build/bin/Netpick"
    pid="$launched"
    window="$(window_of "$pid" .)"
    place "$window" 1000 700
    xdotool key ctrl+a                                     # the address box has the focus
    xdotool type --delay 5 "$1"
    xdotool key Return
    window_of "$pid" 'Pictures' > /dev/null
    settle 1000 700
    xdotool key F2                                         # Create icons
    dialog="$(window_of "$pid" 'Create icons')"
    xdotool windowmove --sync "$dialog" 220 150
    xdotool windowsize --sync "$dialog" 700 500
    shoot netpick 1000 700
    stop_started
}

"$top/scripts/setup-debian.sh" --screenshots
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELICON_TESTS=OFF -DZELICON_BENCH=OFF
fi
cmake --build "$build" --target Librarian Convertor Explorer Netpick open_library_tool
mkdir -p "$images"

photo="$(make_photo)"
library="$(make_library)"
programs="$(make_programs)"
shoot_librarian "$library"
shoot_convertor "$photo"
shoot_explorer "$programs"
serve_pictures "$photo"
shoot_netpick "$address"
