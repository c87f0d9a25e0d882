#!/usr/bin/env bash
# RunScriptStartTest.sh RUN.SH: run.sh past its arguments and the display
# check, with stand-ins for the slow parts: a copy of run.sh in a tree of its
# own whose install.sh does nothing and whose cmake/wine-run.sh records how it
# was called, makes the prefix when called without a program, writes Wine-like
# chatter to standard error, opens ALSA's default playback device as Wine
# would, and ends as the case asks. cmake, cpack, xdpyinfo and pactl are
# stand-ins on the PATH; the ALSA cards come from a file of the case.
set -u
run_sh=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$tree/cmake" "$work/bin"
cp "$run_sh" "$tree/run.sh"
cp "$(dirname "$run_sh")/cmake/preset-build.sh" "$tree/cmake/"
printf '#!/bin/sh\nexit 0\n' >"$tree/install.sh"
cat >"$tree/cmake/wine-run.sh" <<EOF
#!/bin/sh
echo "wine-run.sh \$*" >>"$work/called"
if [ \$# -eq 0 ]; then
    mkdir -p "\$QUORIX_WINEPREFIX" && touch "\$QUORIX_WINEPREFIX/system.reg"
    exit 0
fi
echo "ALSA_CONFIG_PATH=\${ALSA_CONFIG_PATH:-} WINEDEBUG=\${WINEDEBUG:-}" >>"$work/called"
[ -n "\${ALSA_CONFIG_PATH:-}" ] && python3 "$here/OpenAlsaDefault.py" >>"$work/called" 2>&1
echo "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default" >&2
exit \$(cat "$work/status")
EOF
for tool in cmake cpack xdpyinfo; do
    printf '#!/bin/sh\nexit 0\n' >"$work/bin/$tool"
done
printf '#!/bin/sh\nexit $(cat "%s/pulse")\n' "$work" >"$work/bin/pactl"
chmod +x "$tree/install.sh" "$tree/cmake/wine-run.sh" "$work/bin"/*

build=$work/build/windows
prefix_line="run.sh: making the Wine prefix $build/run/wineprefix; this is done once and takes up to a minute"
hint="run.sh: this machine has no sound device (no ALSA card, no PulseAudio or PipeWire server), and Quorix does not start without one: start it with ./run.sh --no-sound"
building="run.sh: building Quorix.exe, Quorixdisasm.exe and their zip in $build (log: $build/run/build.log)"
ended="run.sh: Quorix ended with exit code 255"
wine_log="run.sh: Wine's own messages are in $build/run/wine.log (./run.sh --verbose shows them)"
quorix="wine-run.sh $build/emulator/shell/Quorix.exe"
card=' 0 [PCH            ]: HDA-Intel - HDA Intel PCH'

failures=0
# expect NAME CARDS PULSE STATUS FRESH ARGUMENTS EXPECTED-OUTPUT EXPECTED-CALLS:
# runs run.sh with the ALSA card list CARDS, pactl ending with PULSE, the
# program ending with STATUS and, if FRESH is 1, no Wine prefix yet (CARDS
# "-": no card list at all). Output and calls (one per line) must be exactly
# as expected.
expect() {
    local name=$1 cards=$2 pulse=$3 status=$4 fresh=$5 arguments=$6 output=$7 calls=$8
    rm -f "$work/cards"
    [ "$cards" = - ] || printf '%s\n' "$cards" >"$work/cards"
    echo "$pulse" >"$work/pulse"
    echo "$status" >"$work/status"
    rm -f "$work/called"
    [ "$fresh" -eq 1 ] && rm -rf "$work/build"
    local out actual
    # shellcheck disable=SC2086
    out=$(env -u ALSA_CONFIG_PATH -u WINEDEBUG PATH="$work/bin:$PATH" DISPLAY=:99 QUORIX_BUILD_DIR="$work/build" \
        QUORIX_ASOUND_CARDS="$work/cards" XDG_RUNTIME_DIR="$work/runtime" "$tree/run.sh" $arguments 2>&1)
    actual=$?
    local called
    called=$(cat "$work/called" 2>/dev/null)
    if [ "$actual" -ne "$status" ] || [ "$out" != "$output" ] || [ "$called" != "$calls" ]; then
        echo "FAIL $name: exit $actual (expected $status)"
        diff <(echo "$output") <(echo "$out") | sed 's/^/    output: /'
        diff <(echo "$calls") <(echo "$called") | sed 's/^/    calls: /'
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

# The first start on a machine without sound: what happens is said before it
# happens, the hint is repeated when Quorix has ended with 255, and Wine's
# chatter goes into the log.
expect first-start-without-sound "--- no soundcards ---" 1 255 1 "" "$building
$prefix_line
$hint
run.sh: starting Quorix
$ended
$wine_log
$hint" "wine-run.sh 
$quorix
ALSA_CONFIG_PATH= WINEDEBUG="
if ! grep -q "Unknown PCM default" "$build/run/wine.log" 2>/dev/null; then
    echo "FAIL first-start-without-sound: Wine's messages not in $build/run/wine.log"
    failures=$((failures + 1))
fi
# The prefix is made once; a machine with an ALSA card or a sound server
# gets no hint, not even when Quorix ends with 255 for another reason.
expect card-listed "$card" 1 0 0 "" "$building
run.sh: starting Quorix" "$quorix
ALSA_CONFIG_PATH= WINEDEBUG="
expect sound-server-answers "--- no soundcards ---" 0 255 0 "" "$building
run.sh: starting Quorix
$ended
$wine_log" "$quorix
ALSA_CONFIG_PATH= WINEDEBUG="
expect no-card-list - 1 0 0 "" "$building
$hint
run.sh: starting Quorix" "$quorix
ALSA_CONFIG_PATH= WINEDEBUG="
# --no-sound: Wine gets an ALSA configuration whose default device (as ALSA
# itself opens it) is the null device, and no hint.
expect no-sound "--- no soundcards ---" 1 0 0 "--no-sound" "$building
run.sh: starting Quorix" "$quorix
ALSA_CONFIG_PATH=$build/run/asound-silent.conf WINEDEBUG=
default playback device: NULL"
# --verbose: Wine's messages (fixme lines included) reach the terminal.
expect verbose "$card" 1 255 0 "--verbose" "$building
run.sh: starting Quorix
ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default
$ended" "$quorix
ALSA_CONFIG_PATH= WINEDEBUG=err+all,fixme+all"

[ "$failures" -eq 0 ]
