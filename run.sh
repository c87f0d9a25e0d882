#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Quorix under Wine
# (with a Wine prefix of the project's own, inside the build tree).
set -euo pipefail

root=$(cd "$(dirname "$0")" && pwd)
build=${QUORIX_BUILD_DIR:-$root/build}/windows

"$root/install.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack >/dev/null) || echo "run.sh: packaging failed" >&2

if [ -z "${DISPLAY:-}" ]; then
    echo "run.sh: no X display (DISPLAY is not set); Quorix needs one." >&2
    exit 1
fi
exe=$(find "$build/emulator" -name Quorix.exe | head -n 1)
cd "$build"
QUORIX_WINEPREFIX="$build/wineprefix" exec "$root/cmake/wine-run.sh" "$exe"
