# Sourced by the scripts that build (test.sh, run.sh, fuzz.sh, bench.sh).
# shellcheck shell=bash

# The lines of a build log that report a fault (compiler, linker and resource
# compiler diagnostics, CMake errors and the make targets that failed), as an
# extended regular expression. A plain 'error' would match file names such as
# Errors.cpp.obj.
build_fault_lines=': (fatal )?error:|undefined reference to|multiple definition of|ld: cannot find|windres: |^CMake Error|^g?make(\[[0-9]+\])?: \*\*\*'

# preset_build PRESET TREE LOG JOBS [TARGET...]: configures TREE with the
# configure preset PRESET of CMakePresets.json and builds it (only TARGETs, if
# given) with JOBS parallel jobs, both into LOG. On a fault it prints the
# log's fault lines (with some context) and returns 1. The tree is given, not
# taken from the preset, so that QUORIX_BUILD_DIR can move it.
preset_build() {
    local preset=$1 tree=$2 log=$3 jobs=$4; shift 4
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    local source
    source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    mkdir -p "$(dirname "$log")"
    if ! cmake -S "$source" -B "$tree" --preset "$preset" >"$log" 2>&1 ||
       ! cmake --build "$tree" -j "$jobs" "${targets[@]}" >>"$log" 2>&1; then
        grep -E -B2 -A5 "$build_fault_lines" "$log" | head -n 60
        return 1
    fi
}
