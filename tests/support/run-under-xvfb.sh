#!/usr/bin/env bash
# Runs one test program on a private Xvfb server (1024 x 768, 24 bits, no window manager) on a display
# number the server picks itself, so it runs beside other X servers and needs none from the caller.
#
#   run-under-xvfb.sh [--require TOOL]... -- PROGRAM [ARGUMENT]...
#
# Exits 77, which CTest reports as skipped, when Xvfb or a required tool is missing.
set -u

required=(Xvfb)
while [ $# -gt 0 ]; do
    case "$1" in
        --require) required+=("$2"); shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
for tool in "${required[@]}"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: \"$tool\" is not installed (scripts/setup-debian.sh installs it)"
        exit 77
    fi
done

work="$(mktemp -d)"
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: the server picks a free display and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1
    fi
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not report a display within 10 seconds:"; cat "$work/xvfb.log"; exit 1
fi

export DISPLAY=":$(head -n 1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work"
# No session bus, as before, but one named: without an address libdbus tries to start a bus for the X
# display through dbus-launch, and its failed attempt leaves the buffer it read the answer into.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
"$@"
