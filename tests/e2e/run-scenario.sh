#!/usr/bin/env bash
# Runs the real editor on a copy of the demo installation inside a private X server, session bus and
# accessibility bus, lets scenario.py drive it as a user would, then checks the library it saved.
# Usage: run-scenario.sh BENDARIO DEMO_DIR
# Exit 0 passed, 77 skipped (the machine cannot run it), anything else failed.
set -uo pipefail

bendario=${1:?usage: run-scenario.sh BENDARIO DEMO_DIR}
demo=${2:?usage: run-scenario.sh BENDARIO DEMO_DIR}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
command -v Xvfb >/dev/null || skip "no Xvfb (Debian package xvfb)"
command -v dbus-daemon >/dev/null || skip "no dbus-daemon (Debian package dbus)"
command -v dbus-send >/dev/null || skip "no dbus-send (Debian package dbus)"
[ -n "$launcher" ] || skip "no at-spi-bus-launcher (Debian package at-spi2-core)"
[ -x "$python" ] || skip "no $python"
"$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi cannot be imported by $python"
[ -x "$bendario" ] || fail "the editor $bendario has not been built"
[ -f "$demo/c/KORDEX/DATA/BENDING/BENDARIO.DAT" ] || fail "no demo library under $demo"

work=$(mktemp -d "${TMPDIR:-/tmp}/bendario-e2e.XXXXXX") || fail "cannot make a temporary folder"
started=()

# Each service runs in a session of its own (setsid), so that stopping its process group also stops
# what it spawned: the accessibility bus and its registry daemon belong to the launcher's group.
stop_all() {
    local pid i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        pid=${started[i]}
        kill -TERM -- "-$pid" 2>/dev/null
    done
    for pid in "${started[@]}"; do
        for _ in $(seq 50); do
            kill -0 -- "-$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    started=()
}
finish() {
    local rc=$?
    stop_all
    if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ]; then
        for log in "$work"/*.log; do
            [ -s "$log" ] && {
                echo "---- $(basename "$log")"
                tail -n 40 "$log"
            }
        done
    fi
    rm -rf "$work"
    exit "$rc"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

# start NAME COMMAND...: runs COMMAND in the background with its output in NAME.log and sets $pid.
start() {
    local name=$1
    shift
    setsid "$@" >"$work/$name.log" 2>&1 &
    pid=$!
    started+=("$pid")
}

# wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for $what"
        sleep 0.1
    done
}
has_line() { [ -s "$1" ] && grep -q . "$1"; }
alive() { kill -0 "$1" 2>/dev/null; }

mkdir -p "$work/drives" "$work/home"
mkdir -m 700 "$work/runtime"
cp -r "$demo/." "$work/drives/" || fail "cannot copy the demo installation"

unset WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
export HOME="$work/home"
export XDG_RUNTIME_DIR="$work/runtime"
export XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
export KORDEX_DRIVES="$work/drives"

# Xvfb picks a free display itself and names it on the descriptor once it accepts clients.
start xvfb Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display"
xvfb=$pid
wait_for 20 "Xvfb to start" has_line "$work/display"
alive "$xvfb" || fail "Xvfb ended at start-up"
export DISPLAY=":$(head -n 1 "$work/display")"

start dbus dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" --print-address=3 \
    3>"$work/bus-address"
wait_for 20 "the session bus to start" has_line "$work/bus-address"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
export DBUS_SESSION_BUS_ADDRESS

# Started by hand rather than by bus activation, so that it runs in a group of our own; asked with
# NameHasOwner, which activates nothing.
start atspi "$launcher" --launch-immediately
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
wait_for 20 "the accessibility bus" a11y_bus_up

export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start bendario "$bendario"
app=$pid

# Each step waits at most 30 s; the whole drive is bounded too, below the test's own time limit.
timeout -k 5 150 "$python" "$here/scenario.py" drive --pid "$app" --seconds 30 ||
    fail "the scenario did not run to its end"

# Closing saves the library; the program then ends by itself.
deadline=$((SECONDS + 30))
while alive "$app"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the editor did not end within 30s of its window being closed"
    sleep 0.1
done
wait "$app"
rc=$?
[ "$rc" -eq 0 ] || fail "the editor ended with exit status $rc"

"$python" "$here/scenario.py" check --demo "$demo/c/KORDEX/DATA/BENDING/BENDARIO.DAT" \
    --library "$work/drives/c/KORDEX/DATA/BENDING/BENDARIO.DAT" || fail "the saved library is not as expected"
echo "PASSED: bend type picked, two grid cells edited, a bend type created and the window closed; library saved byte for byte"
