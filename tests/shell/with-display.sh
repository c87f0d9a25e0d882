#!/usr/bin/env bash
# Runs a Windows test under Wine with a display and a sound device of its own:
# a private Xvfb, and a HOME whose default ALSA device plays into a file.
# Usage: with-display.sh WINEPREFIX COMMAND...
set -uo pipefail

prefix=$1
shift
work=$(mktemp -d)
xvfb=
cleanup() {
    # Nothing of this test may stay attached to the display that ends here.
    WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/home"
printf 'pcm.!default { type file; slave.pcm "null"; file "%s/sound.wav"; format "wav" }\n' "$work" >"$work/home/.asoundrc"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "with-display.sh: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

# A Wine process of the prefix that is still running would serve this test's
# windows on its own display.
WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1
HOME=$work/home DISPLAY=:$(cat "$work/display") "$@"
