#!/usr/bin/env bash
# RunScriptTest.sh RUN.SH: without a usable X display, or with an unknown
# argument, run.sh says so and stops before it installs, builds or starts
# anything. The tools it would call are stand-ins that record each call.
set -u
run_sh=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in apt-get cmake cpack dpkg dpkg-query sudo wine wineboot wineserver; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done

failures=0
# expect NAME STATUS TEXT [DISPLAY=...] RUN.SH ARGS...: run.sh, with DISPLAY
# unset unless given, exits with STATUS, prints TEXT and calls none of the tools.
expect() {
    local name=$1 status=$2 text=$3; shift 3
    rm -f "$work/called"
    local out actual
    out=$(env -u DISPLAY PATH="$work/bin:$PATH" QUORIX_BUILD_DIR="$work/build" "$@" 2>&1)
    actual=$?
    if [ "$actual" -ne "$status" ] || [[ $out != *"$text"* ]] || [ -e "$work/called" ] || [ -e "$work/build" ]; then
        echo "FAIL $name: exit $actual (expected $status)"
        echo "$out" | sed 's/^/    /'
        [ -e "$work/called" ] && sed 's/^/    called: /' "$work/called"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

expect no-display 1 "no X display (DISPLAY is not set)" "$run_sh"
expect empty-display 1 "no X display (DISPLAY is not set)" DISPLAY= "$run_sh" --no-sound
# A display number that no X server has (no socket, nothing listening).
expect unreachable-display 1 "cannot open the X display :32761" DISPLAY=:32761 "$run_sh"
expect unknown-argument 2 "run.sh: unknown argument: --sound" "$run_sh" --sound
expect help 0 "usage: ./run.sh [--no-sound]" "$run_sh" --help

[ "$failures" -eq 0 ]
