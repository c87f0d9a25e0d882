#!/usr/bin/env bash
# with-display.sh PROGRAM.exe [ARGUMENTS...]: runs a Windows test program under
# Wine on a private Xvfb display: the dialog tests create real windows, and
# Wine creates none without an X server.
set -uo pipefail

wine_run=$(cd "$(dirname "$0")/../../cmake" && pwd)/wine-run.sh
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

for _ in $(seq 100); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$dir/xvfb.log" >&2; exit 2; }
    sleep 0.1
done
[ -s "$dir/display" ] || { echo "with-display.sh: Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(head -n 1 "$dir/display")

# With no window manager on the display, Wine waits two seconds for one at
# every hide of a managed window; the test program's windows are left
# unmanaged (a setting for this program only).
"$wine_run" reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$1")\\X11 Driver" \
    /v Managed /d N /f >/dev/null 2>&1

"$wine_run" "$@"
status=$?

# No Wine process of the prefix may outlive the display.
prefix=${QUORIX_WINEPREFIX:-}
if [ -z "$prefix" ]; then
    tree=$PWD
    while [ "$tree" != / ] && [ ! -f "$tree/CMakeCache.txt" ]; do tree=$(dirname "$tree"); done
    prefix=$tree/wineprefix
fi
[ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -w
exit $status
