#!/usr/bin/env bash
# CrossBuildWithoutWineTest.sh SOURCE: the Windows build on a machine without
# Wine. Every program of the system's folders is reachable through a folder of
# links, except Wine's; CMake's own search of those folders is switched off.
# The tree must configure (Wine is needed by the tests only), build a Windows
# program and register none of the tests that run Windows programs.
set -u
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
for dir in /usr/local/bin /usr/bin /bin; do
    for program in "$dir"/*; do
        case ${program##*/} in wine*) continue ;; esac
        [ -e "$work/bin/${program##*/}" ] || ln -s "$program" "$work/bin/"
    done
done

tree=$work/tree
if ! PATH=$work/bin cmake -S "$source" -B "$tree" --preset windows \
        -DCMAKE_SYSTEM_IGNORE_PATH="/usr/local/bin;/usr/bin;/bin;/usr/local/sbin;/usr/sbin;/sbin" >"$work/log" 2>&1 ||
   ! PATH=$work/bin cmake --build "$tree" --target Quorixdisasm >>"$work/log" 2>&1; then
    echo "FAIL the Windows build without Wine:"
    sed 's/^/    /' "$work/log" | tail -n 30
    exit 1
fi
if ! grep -q '^QUORIX_WINE:FILEPATH=QUORIX_WINE-NOTFOUND$' "$tree/CMakeCache.txt"; then
    echo "FAIL Wine was found after all: $(grep '^QUORIX_WINE:' "$tree/CMakeCache.txt")"
    exit 1
fi
if [ ! -f "$tree/disassembler/Quorixdisasm.exe" ]; then
    echo "FAIL no Quorixdisasm.exe in $tree/disassembler"
    exit 1
fi
# The tests that would run Windows programs are left out, and only they.
wine_tests=$(grep -rl --include=CTestTestfile.cmake -e wine-run.sh -e wine-display.sh -e QUORIX_WINEPREFIX "$tree")
if [ -n "$wine_tests" ] || ! (cd "$tree" && ctest -N | grep -q warnings_as_errors_own_code_only); then
    echo "FAIL the tests registered without Wine:"
    (cd "$tree" && ctest -N) | sed 's/^/    /'
    exit 1
fi
echo "ok   the Windows build without Wine"
