#!/usr/bin/env bash
# Builds Release trees under build/bench and prints the performance figures:
#   ./bench.sh              times (hyperfine, Google Benchmark, the Windows benchmark programs)
#   ./bench.sh --callgrind  host instructions counted by callgrind, which do not vary between runs
# Not a test: it prints figures and judges nothing. README.md, "Performance figures", says what
# each line means.
set -euo pipefail

root=$(cd "$(dirname "$0")" && pwd)
build=${QUORIX_BUILD_DIR:-$root/build}/bench
native=$build/native
windows=$build/windows
data=$build/data
jobs=${QUORIX_JOBS:-4}

mode=time
case ${1:-} in
    "") ;;
    --callgrind) mode=callgrind ;;
    *) echo "usage: ./bench.sh [--callgrind]" >&2; exit 2 ;;
esac

"$root/install.sh"

# shellcheck source=cmake/preset-build.sh
. "$root/cmake/preset-build.sh"
mkdir -p "$build" "$data"
echo "== Release builds (logs: $build/native-build.log, $build/windows-build.log)"
preset_build bench-native "$native" "$build/native-build.log" "$jobs" \
    quorixdisasm quorix-run lean_disasm lean_run machine_benchmark || exit 1
if [ "$mode" = time ]; then
    preset_build bench-windows "$windows" "$build/windows-build.log" "$jobs" \
        Quorix Quorixdisasm lean_disasm shell_benchmark debugger_benchmark quorix_e2e_driver || exit 1
fi

# The inputs: the five drawing programs, the three-instruction loop, a 32 MiB random image
# (the same bytes on every machine) and a 4 MiB piece of it.
python3 -B "$root/tools/bench/programs.py" "$data"
printf '\x60\x00\x70\x01\x12\x02' >"$data/loop.ch8"
: >"$data/empty.bin"
if [ ! -f "$data/image.bin" ]; then
    python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(9).randbytes(32 << 20))' >"$data/image.bin"
fi
head -c $((4 << 20)) "$data/image.bin" >"$data/image4.bin"
programs=(loop marquee rain bounce counter stars)
disasm=$native/disassembler/quorixdisasm
lean_disasm=$native/tools/bench/lean_disasm
run=$native/tools/quorix-run/quorix-run
lean_run=$native/tools/bench/lean_run
opcodes=$(( (32 << 20) / 2 ))

# same_output A B: both files must hold the same bytes, or the comparison means nothing.
same_output() {
    cmp -s "$1" "$2" || { echo "bench.sh: $1 and $2 differ" >&2; exit 1; }
}

# The interpreters must end each program in the same state (the summary lines, with the
# display's hash), or they did not do the same job: on the classic machine and on the XO-CHIP
# one, which runs the same programs. lean_run prints the line without the rules and the speed
# that quorix-run's ends with.
for p in "${programs[@]}"; do
    for platform in default xochip; do
        "$run" "$data/$p.ch8" --ticks 40000 --platform $platform | sed 's/ rules=.*//' >"$build/run-real.txt"
        "$lean_run" "$data/$p.ch8" --ticks 40000 --platform $platform >"$build/run-lean.txt"
        same_output "$build/run-real.txt" "$build/run-lean.txt"
    done
done

if [ "$mode" = callgrind ]; then
    # instructions PROGRAM ARGS...: the host instructions of one run.
    instructions() {
        local out=$build/callgrind.out
        valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >"$build/callgrind.stdout" 2>/dev/null
        sed -n 's/^totals: *//p; s/^summary: *//p' "$out" | head -n 1
    }
    # per_instruction PROGRAM ROM [ARGS...]: host instructions per emulated instruction over
    # 40000 ticks of 15, less a run of no ticks (loading and start-up).
    per_instruction() {
        local all none count program=$1 rom=$2
        shift 2
        all=$(instructions "$program" "$rom" --ticks 40000 "$@")
        count=$(sed -n 's/.*instructions=\([0-9]*\).*/\1/p' "$build/callgrind.stdout")
        none=$(instructions "$program" "$rom" --ticks 0 "$@")
        echo "$all $none $count" | awk '{printf "%.1f", ($1 - $2) / $3}'
    }
    ratio() { echo "$1 $2" | awk '{printf "%.2f", $1 / $2}'; }
    echo
    echo "== Interpreter: host instructions per emulated instruction (callgrind, 600000 instructions, start-up subtracted)"
    echo "   the classic machine (--platform default), and the XO-CHIP one (--platform xochip) beside it"
    printf '%-10s %12s %12s %8s | %12s %8s %12s %8s\n' program quorix-run lean_run ratio \
        xochip /default "lean xochip" ratio
    for p in "${programs[@]}"; do
        real=$(per_instruction "$run" "$data/$p.ch8" --platform default)
        lean=$(per_instruction "$lean_run" "$data/$p.ch8")
        xo=$(per_instruction "$run" "$data/$p.ch8" --platform xochip)
        lean_xo=$(per_instruction "$lean_run" "$data/$p.ch8" --platform xochip)
        printf '%-10s %12s %12s %8s | %12s %8s %12s %8s\n' "$p" "$real" "$lean" "$(ratio "$real" "$lean")" \
            "$xo" "$(ratio "$xo" "$real")" "$lean_xo" "$(ratio "$xo" "$lean_xo")"
    done

    echo
    echo "== Console disassembler: host instructions per opcode (callgrind, 4 MiB random image, start-up subtracted)"
    image_opcodes=$(( (4 << 20) / 2 ))
    for program in "$disasm" "$lean_disasm"; do
        all=$(instructions "$program" "$data/image4.bin" "$build/out-$(basename "$program").txt")
        none=$(instructions "$program" "$data/empty.bin" "$build/empty.txt")
        printf '%-14s %8s per opcode\n' "$(basename "$program")" \
            "$(echo "$all $none $image_opcodes" | awk '{printf "%.1f", ($1 - $2) / $3}')"
    done
    same_output "$build/out-quorixdisasm.txt" "$build/out-lean_disasm.txt"
    exit 0
fi

# pair LABEL COUNT REAL LEAN: hyperfine of two commands (each a string of words, no shell),
# printed side by side with the time per item and the ratio.
pair() {
    local label=$1 count=$2 json=$build/hyperfine.json
    hyperfine -N -w 1 -r "${runs:-10}" --export-json "$json" "$3" "$4" >"$build/hyperfine.log" 2>&1 ||
        { cat "$build/hyperfine.log" >&2; exit 1; }
    python3 - "$json" "$label" "$count" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
label, count = sys.argv[2], int(sys.argv[3])
cells = []
for result in results:
    name = [word for word in result["command"].split() if word != "wine"][0].split("/")[-1]
    mean, sd = result["mean"], result["stddev"] or 0
    cells.append("%s %.1f ± %.1f ms (%.1f ns each)" % (name, mean * 1e3, sd * 1e3, mean / count * 1e9))
print("%-22s %s | %s | ratio %.2f" % (label, cells[0], cells[1], results[0]["mean"] / results[1]["mean"]))
EOF
}

echo
echo "== Step per instruction group (Google Benchmark, native)"
"$native/tests/machine/machine_benchmark" --benchmark_min_time=0.2 2>/dev/null

echo
echo "== Interpreter, timed natively: 400000 ticks of 15 instructions, each beside lean_run"
for p in "${programs[@]}"; do
    runs=5 pair "$p" 6000000 "$run $data/$p.ch8 --ticks 400000" "$lean_run $data/$p.ch8 --ticks 400000"
done

echo
echo "== Console disassembler on a 32 MiB random image ($opcodes opcodes), beside lean_disasm"
pair "native" "$opcodes" "$disasm $data/image.bin $build/out-real.txt" "$lean_disasm $data/image.bin $build/out-lean.txt"
same_output "$build/out-real.txt" "$build/out-lean.txt"

export QUORIX_WINEPREFIX=$windows/wineprefix
# Without a runtime folder, Wine's sound client makes a folder in /tmp at every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$windows/runtime
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
"$root/cmake/wine-run.sh"
export WINEPREFIX=$QUORIX_WINEPREFIX WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A wineserver that stays up between the runs, as it does for a user.
wineserver -p
trap 'WINEPREFIX=$QUORIX_WINEPREFIX wineserver -k 2>/dev/null || true' EXIT
pair "Windows, under Wine" "$opcodes" \
    "wine $windows/disassembler/Quorixdisasm.exe $data/image.bin $build/out-real.txt" \
    "wine $windows/tools/bench/lean_disasm.exe $data/image.bin $build/out-lean.txt"
same_output "$build/out-real.txt" "$build/out-lean.txt"
# The display runs below wait for the prefix's wineserver to end.
wineserver -k
trap - EXIT

cd "$windows"
echo
echo "== Render of each grid (shell_benchmark render, under Wine on Xvfb)"
"$root/cmake/wine-display.sh" tests/shell/shell_benchmark.exe render | grep -E '^Render'

echo
echo "== Tick pacing at 15 instructions a tick, 10 s (shell_benchmark ticks)"
"$root/cmake/wine-display.sh" tests/shell/shell_benchmark.exe ticks | grep -E '^tick'

echo
echo "== Start-up to the first frame (shell_benchmark startup)"
startup=$build/startup
rm -rf "$startup"
mkdir -p "$startup"
cp emulator/shell/Quorix.exe "$startup/"
printf '[Config]\r\nbackColorR=255\r\nbackColorG=0\r\nbackColorB=0\r\n' >"$startup/quorix.ini"
"$root/cmake/wine-display.sh" tests/shell/shell_benchmark.exe startup "Z:${startup//\//\\}\\Quorix.exe"

echo
echo "== Debugger list fills (debugger_benchmark)"
"$root/cmake/wine-display.sh" tests/debugger/debugger_benchmark.exe 1

echo
echo "== CPU of the main thread (tools/bench/measure_cpu.py)"
python3 -B "$root/tools/bench/measure_cpu.py" "$windows"
