#!/usr/bin/env bash
# Installs what is missing, builds the native, sanitizer and Windows builds and
# runs every test. Ends with a line per build (its passed tests, and its failed
# ones where there are any) and the line "N passed, M failed" over all builds.
# QUORIX_JOBS sets the parallel jobs (default: the number of processors).
set -uo pipefail

root=$(cd "$(dirname "$0")" && pwd)
build=${QUORIX_BUILD_DIR:-$root/build}
jobs=${QUORIX_JOBS:-$(nproc)}

"$root/install.sh" || { echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
results=()

# shellcheck source=cmake/preset-build.sh
. "$root/cmake/preset-build.sh"

# run_build NAME TEST-JOBS: configures (with the preset NAME), builds and tests one build tree.
run_build() {
    local name=$1 test_jobs=$2
    local dir=$build/$name log=$build/$name-ctest.log
    echo "== $name build"
    if ! preset_build "$name" "$dir" "$build/$name-build.log" "$jobs"; then
        echo "$name: build failed (log: $build/$name-build.log)"
        failed=$((failed + 1))
        results+=("$name build failed")
        return
    fi
    echo "== $name tests"
    (cd "$dir" && ctest -j "$test_jobs" --output-on-failure --timeout 600) 2>&1 | tee "$log" | grep -E '^(.*\*\*\*|[0-9]+% tests|The following tests|\s+[0-9]+ - )' 
    local summary
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$summary" ]; then
        echo "$name: ctest ran no tests"
        failed=$((failed + 1))
        results+=("$name ran no tests")
        return
    fi
    local f t
    f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
    t=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$summary")
    passed=$((passed + t - f))
    failed=$((failed + f))
    if [ "$f" -eq 0 ]; then
        results+=("$name $((t - f))")
    else
        results+=("$name $((t - f)) ($f failed)")
    fi
}

mkdir -p "$build"
run_build native "$jobs"
run_build sanitize "$jobs"
# The Windows tests spend much of their time waiting: for Wine to start, and
# for each start of Quorix to calibrate its timer across a one-second sleep;
# they keep the processors a quarter busy at twice as many as there are
# processors. Four times as many run at once.
run_build windows "$((jobs * 4))"

summary=$(printf '%s, ' "${results[@]}")
echo "${summary%, }"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
