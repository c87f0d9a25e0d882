#!/usr/bin/env bash
# fuzz.sh SECONDS: builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs every target for SECONDS,
# all at once, one core each. Each target starts from its seed corpus in
# tests/fuzz/corpus, with the words of tests/fuzz/TARGET.dict where there is
# one, and grows a working corpus in build/fuzz/corpus; a finding is written
# to build/fuzz/findings/TIME (the start of the run). Ends with one line per
# target (executions, coverage, findings) and exits nonzero after a finding.
set -uo pipefail

seconds=${1:-}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: ./fuzz.sh SECONDS" >&2
    exit 2
fi

root=$(cd "$(dirname "$0")" && pwd)
build=${QUORIX_BUILD_DIR:-$root/build}/fuzz
targets=(state_load program_run disassembler settings)
# shellcheck source=cmake/preset-build.sh
. "$root/cmake/preset-build.sh"

"$root/install.sh" || exit 1
echo "== fuzz build"
# The log lies beside the tree, in a build/ that a fresh clone has not yet.
if ! preset_build fuzz "$build" "$build.log" 4 "${targets[@]/#/fuzz_}"; then
    echo "fuzz build failed (log: $build.log)"
    exit 1
fi

findings_dir=$build/findings/$(date +%Y%m%d-%H%M%S)
mkdir -p "$findings_dir" "$build/logs"
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target"
    dict=()
    [ -f "$root/tests/fuzz/$target.dict" ] && dict=(-dict="$root/tests/fuzz/$target.dict")
    # -rss_limit_mb: the sanitizers' shadow memory counts against the default limit.
    "$build/tests/fuzz/fuzz_$target" "$build/corpus/$target" "$root/tests/fuzz/corpus/$target" "${dict[@]}" \
        -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$findings_dir/$target-" >"$build/logs/$target.log" 2>&1 &
    pids+=($!)
done
echo "== fuzzing ${#targets[@]} targets for $seconds s (logs: $build/logs, findings: $findings_dir)"

status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    wait "${pids[$i]}"
    rc=$?
    log=$build/logs/$target.log
    runs=$(grep -E '^stat::number_of_executed_units:' "$log" | awk '{print $2}')
    cov=$(grep -E '#[0-9]+.*cov: [0-9]+' "$log" | tail -n 1 | sed -E 's/.*cov: ([0-9]+).*/\1/')
    findings=$(find "$findings_dir" -name "$target-*" | wc -l)
    echo "$target: ${runs:-?} executions, coverage ${cov:-?} edges, $findings findings (exit $rc)"
    if [ "$rc" -ne 0 ] || [ "$findings" -ne 0 ]; then
        status=1
        grep -E -m 5 'fuzz finding|ERROR|SUMMARY' "$log"
    fi
done
exit $status
