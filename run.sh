#!/usr/bin/env bash
# ./run.sh [--no-sound] [--verbose]: installs what is missing, builds
# Quorix.exe, Quorixdisasm.exe and their zip, and starts Quorix under Wine on
# the current X display. Wine runs in a prefix of its own inside the build
# tree, apart from the prefix of the tests, so that the tests can run while
# Quorix is open.
set -euo pipefail

usage="usage: ./run.sh [--no-sound] [--verbose]
  --no-sound  give Wine a silent sound device, for a machine without one
              (Quorix does not start without a playback device)
  --verbose   show Wine's own messages (ALSA, fixme) in the terminal, for bug
              reports; without it they go to build/windows/run/wine.log"
sound=1
verbose=0
for argument in "$@"; do
    case $argument in
    --no-sound) sound=0 ;;
    --verbose) verbose=1 ;;
    -h | --help) echo "$usage"; exit 0 ;;
    *) echo "run.sh: unknown argument: $argument" >&2; echo "$usage" >&2; exit 2 ;;
    esac
done

# Before anything is installed or built: Quorix is a window program.
if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: no X display (DISPLAY is not set); Quorix is a window program and needs one." >&2
    echo "run.sh: start it from a desktop session, or start an X server such as Xvfb and set DISPLAY." >&2
    exit 1
fi
if command -v xdpyinfo >/dev/null 2>&1; then
    reachable() { timeout 10 xdpyinfo >/dev/null 2>&1; }
elif [[ $DISPLAY =~ ^:([0-9]+)(\.[0-9]+)?$ ]]; then
    reachable() { [ -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ]; }
else
    reachable() { true; }
fi
if ! reachable; then
    echo "run.sh: cannot open the X display $DISPLAY; Quorix is a window program and needs one." >&2
    exit 1
fi

# Wine plays through a PulseAudio server (PipeWire answers as one too) or an
# ALSA card. QUORIX_ASOUND_CARDS: the list of ALSA cards, for the tests.
pulse_answers() {
    if command -v pactl >/dev/null 2>&1; then
        timeout 5 pactl info >/dev/null 2>&1
        return
    fi
    local socket=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/pulse/native
    [ -S "$socket" ] || return 1
    # A socket left behind by a server that has ended refuses the connection.
    command -v python3 >/dev/null 2>&1 || return 0
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$socket" 2>/dev/null
}
has_sound_device() {
    grep -qE '^ *[0-9]+ \[' "${QUORIX_ASOUND_CARDS:-/proc/asound/cards}" 2>/dev/null || pulse_answers
}
no_sound_hint="run.sh: this machine has no sound device (no ALSA card, no PulseAudio or PipeWire server), and Quorix does not start without one: start it with ./run.sh --no-sound"

root=$(cd "$(dirname "$0")" && pwd)
build=${QUORIX_BUILD_DIR:-$root/build}/windows
run=$build/run

"$root/install.sh"
mkdir -p "$run"
echo "run.sh: building Quorix.exe, Quorixdisasm.exe and their zip in $build (log: $run/build.log)"
# shellcheck source=cmake/preset-build.sh
. "$root/cmake/preset-build.sh"
if ! preset_build windows "$build" "$run/build.log" "$(nproc)" Quorix Quorixdisasm >&2; then
    echo "run.sh: the build failed (log: $run/build.log)" >&2
    exit 1
fi
(cd "$build" && cpack >>"$run/build.log" 2>&1) || echo "run.sh: packaging failed (log: $run/build.log)" >&2

export QUORIX_WINEPREFIX=$run/wineprefix
if [ ! -f "$QUORIX_WINEPREFIX/system.reg" ]; then
    echo "run.sh: making the Wine prefix $QUORIX_WINEPREFIX; this is done once and takes up to a minute"
    "$root/cmake/wine-run.sh"
fi
if [ "$sound" -eq 0 ]; then
    # ALSA reads this file instead of its own configuration and the user's
    # ~/.asoundrc, for this process and its children only.
    printf '%s\n' '# Written by run.sh --no-sound: a sound device that plays nothing.' \
        'pcm.!default { type null }' >"$run/asound-silent.conf"
    export ALSA_CONFIG_PATH=$run/asound-silent.conf
    hint=
elif has_sound_device; then
    hint=
else
    hint=$no_sound_hint
    echo "$hint"
fi

# Wine's own messages (ALSA's complaints, the fixme lines of unimplemented
# functions) are not for the player: Quorix's boxes say what is wrong.
echo "run.sh: starting Quorix"
status=0
if [ "$verbose" -eq 1 ]; then
    WINEDEBUG=err+all,fixme+all "$root/cmake/wine-run.sh" "$build/emulator/shell/Quorix.exe" || status=$?
else
    "$root/cmake/wine-run.sh" "$build/emulator/shell/Quorix.exe" 2>"$run/wine.log" || status=$?
fi
if [ "$status" -ne 0 ]; then
    echo "run.sh: Quorix ended with exit code $status"
    [ "$verbose" -eq 1 ] || echo "run.sh: Wine's own messages are in $run/wine.log (./run.sh --verbose shows them)"
    [ "$status" -eq 255 ] && [ -n "$hint" ] && echo "$hint"
fi
exit "$status"
