#!/usr/bin/env bash
# ./run.sh [--no-sound]: installs what is missing, builds Quorix.exe,
# Quorixdisasm.exe and their zip, and starts Quorix under Wine on the current X
# display. Wine runs in a prefix of its own inside the build tree, apart from
# the prefix of the tests, so that the tests can run while Quorix is open.
set -euo pipefail

usage="usage: ./run.sh [--no-sound]
  --no-sound  give Wine a silent sound device, for a machine without one
              (Quorix does not start without a playback device)"
sound=1
for argument in "$@"; do
    case $argument in
    --no-sound) sound=0 ;;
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

root=$(cd "$(dirname "$0")" && pwd)
build=${QUORIX_BUILD_DIR:-$root/build}/windows

"$root/install.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)" --target Quorix Quorixdisasm
(cd "$build" && cpack >/dev/null) || echo "run.sh: packaging failed" >&2

run=$build/run
mkdir -p "$run"
export QUORIX_WINEPREFIX=$run/wineprefix
if [ "$sound" -eq 0 ]; then
    # ALSA reads this file instead of its own configuration and the user's
    # ~/.asoundrc, for this process and its children only.
    printf '%s\n' '# Written by run.sh --no-sound: a sound device that plays nothing.' \
        'pcm.!default { type null }' >"$run/asound-silent.conf"
    export ALSA_CONFIG_PATH=$run/asound-silent.conf
fi
exec "$root/cmake/wine-run.sh" "$build/emulator/shell/Quorix.exe"
