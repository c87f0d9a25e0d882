#!/usr/bin/env bash
# Runs a Windows program under Wine in the 32-bit prefix QUORIX_WINEPREFIX
# (set by the caller: the tests' environment, run.sh, bench.sh), creating the
# prefix on first use.
set -euo pipefail

prefix=${QUORIX_WINEPREFIX:-}
if [ -z "$prefix" ]; then
    echo "wine-run.sh: QUORIX_WINEPREFIX is not set (CTest sets it for the Windows tests)" >&2
    exit 2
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
