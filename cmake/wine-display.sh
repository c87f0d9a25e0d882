#!/usr/bin/env bash
# wine-display.sh PROGRAM.exe [ARGUMENTS...]: runs a Windows test program under
# Wine (wine-run.sh) with a display and a sound device of its own: a private
# Xvfb, and a HOME whose default ALSA device plays into a file. The prefix is
# QUORIX_WINEPREFIX. Fails when the program's sound client left a folder
# outside the build tree (pulse-leftovers.sh), since HOME goes with the run.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/wine-run.sh
prefix=${QUORIX_WINEPREFIX:-}
if [ -z "$prefix" ]; then
    echo "wine-display.sh: QUORIX_WINEPREFIX is not set (CTest sets it for the Windows tests)" >&2
    exit 2
fi

work=$(mktemp -d)
touch "$work/start"
xvfb=
cleanup() {
    local status=$?
    # No Wine process of the prefix may outlive the display.
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    "$here/pulse-leftovers.sh" "$work/start" "$work/home" >&2 || status=1
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

mkdir "$work/home"
printf 'pcm.!default { type file; slave.pcm "null"; file "%s/sound.wav"; format "wav" }\n' "$work" >"$work/home/.asoundrc"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "wine-display.sh: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 2
fi

# A Wine process of the prefix that is still running would serve this
# program's windows on its own display.
"$wine_run"
WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1

export HOME=$work/home DISPLAY=:$(head -n 1 "$work/display")

# With no window manager on the display, Wine waits two seconds for one at
# every hide of a managed window; the windows of the test program and of the
# programs beside it (children it starts) are left unmanaged (a setting for
# these programs only).
{
    printf 'REGEDIT4\r\n'
    for program in "$1" "$(dirname "$1")"/*.exe; do
        [ -f "$program" ] || continue
        printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\X11 Driver]\r\n"Managed"="N"\r\n' \
            "$(basename "$program")"
    done
} >"$work/unmanaged.reg"
"$wine_run" regedit /S "Z:$(tr / '\\' <<<"$work/unmanaged.reg")" >/dev/null 2>&1

"$wine_run" "$@"
