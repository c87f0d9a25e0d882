#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's own 32-bit prefix,
# creating the prefix on first use. The prefix is QUORIX_WINEPREFIX, or
# wineprefix in the current directory's build tree.
set -euo pipefail

prefix=${QUORIX_WINEPREFIX:-}
if [ -z "$prefix" ]; then
    dir=$PWD
    while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    [ -f "$dir/CMakeCache.txt" ] || { echo "wine-run.sh: no build tree above $PWD" >&2; exit 2; }
    prefix=$dir/wineprefix
fi

# No Mono or Gecko installers (nothing may wait for an answer), and no menu
# entries written into the user's HOME. Wine's messages only when the caller
# asks for them in WINEDEBUG (run.sh --verbose).
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/system.reg" ]; then
            wineboot -i >/dev/null 2>&1
            wineserver -w
        fi
    ) 9>"$prefix.lock"
fi
# The dialogs' fonts, in a prefix made before they were added too.
"$(cd "$(dirname "$0")" && pwd)/wine-fonts.sh" "$prefix" || true

[ $# -eq 0 ] && exit 0
exec wine "$@"
