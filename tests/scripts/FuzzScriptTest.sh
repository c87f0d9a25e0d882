#!/usr/bin/env bash
# FuzzScriptTest.sh FUZZ.SH: fuzz.sh in a tree without build/, as a fresh
# clone is, with stand-ins for the slow parts: install.sh does nothing, cmake
# makes the tree and, at the build, fuzz targets that print what libFuzzer
# prints at the end of a run. fuzz.sh must build, run every target and sum
# them up.
set -u
fuzz_sh=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree=$work/tree
mkdir -p "$tree/cmake" "$work/bin"
cp "$fuzz_sh" "$tree/fuzz.sh"
cp "$(dirname "$fuzz_sh")/cmake/preset-build.sh" "$tree/cmake/"
printf '#!/bin/sh\nexit 0\n' >"$tree/install.sh"
cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
# cmake -S SOURCE -B TREE ...: makes the tree. cmake --build TREE ... --target
# TARGET...: writes the targets, which report one run each. Every call is
# recorded.
echo "$*" >>"${0%/bin/cmake}/calls"
if [ "$1" = --build ]; then
    tree=$2
    shift 2
    while [ $# -gt 0 ] && [ "$1" != --target ]; do shift; done
    shift
    mkdir -p "$tree/tests/fuzz"
    for target in "$@"; do
        printf '#!/bin/sh\necho "#4096\tDONE   cov: 42 ft: 50 corp: 7/99b exec/s: 4096 rss: 30Mb"\necho "stat::number_of_executed_units: 4096"\n' \
            >"$tree/tests/fuzz/$target"
        chmod +x "$tree/tests/fuzz/$target"
    done
    exit 0
fi
while [ $# -gt 0 ] && [ "$1" != -B ]; do shift; done
mkdir -p "$2"
EOF
chmod +x "$tree/install.sh" "$work/bin/cmake"

expected="== fuzz build
== fuzzing 4 targets for 1 s (logs: $tree/build/fuzz/logs, findings: $tree/build/fuzz/findings/TIME)
state_load: 4096 executions, coverage 42 edges, 0 findings (exit 0)
program_run: 4096 executions, coverage 42 edges, 0 findings (exit 0)
disassembler: 4096 executions, coverage 42 edges, 0 findings (exit 0)
settings: 4096 executions, coverage 42 edges, 0 findings (exit 0)"
out=$(env -u QUORIX_BUILD_DIR PATH="$work/bin:$PATH" "$tree/fuzz.sh" 1 2>&1)
status=$?
out=$(sed -E 's|findings/[0-9]{8}-[0-9]{6}|findings/TIME|' <<<"$out")
if [ "$status" -ne 0 ] || [ "$out" != "$expected" ]; then
    echo "FAIL fuzz.sh 1 in a fresh clone: exit $status"
    diff <(echo "$expected") <(echo "$out") | sed 's/^/    /'
    exit 1
fi
# The tree is configured by its preset, and only the fuzz targets are built.
configure="-S $tree -B $tree/build/fuzz --preset fuzz"
build="--build $tree/build/fuzz -j 4 --target fuzz_state_load fuzz_program_run fuzz_disassembler fuzz_settings"
if [ "$(cat "$work/calls")" != "$configure
$build" ]; then
    echo "FAIL fuzz.sh 1 in a fresh clone: cmake called otherwise"
    diff <(printf '%s\n%s\n' "$configure" "$build") "$work/calls" | sed 's/^/    /'
    exit 1
fi
echo "ok   fuzz.sh 1 in a fresh clone"
