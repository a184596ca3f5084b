#!/bin/sh
# Runs the fuzz targets built in BUILD_FOLDER (make fuzz builds them), each
# for SECONDS over its seed corpus (tests/fuzz/corpus/<target>/) and the
# inputs it found before (BUILD_FOLDER/fuzz-corpus/<target>/, where new ones
# go; the seeds stay as they are). Prints the executions each target ran;
# an input that fails is kept in BUILD_FOLDER/fuzz-artifacts/ and the script
# fails. Usage: scripts/run-fuzz.sh BUILD_FOLDER SECONDS [TARGET...]
#
# An input a target found that failed (a crash, a leak, a time-out) or ran
# slowly is kept once its fault is fixed: copy it from BUILD_FOLDER/fuzz-artifacts/
# into tests/fuzz/corpus/<target>/ under a name that says what it caught
# (e.g. crash-font-zero-height), and commit it with the fix. Every later run
# starts from it, so the fault stays fixed.
set -e
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")/.." && pwd)
targets=${*:-"font wave blaster dos_paths script command_line startup journal"}
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
failed=""
for target in $targets; do
    work="$build/fuzz-corpus/$target"
    log="$build/fuzz-logs/$target.log"
    mkdir -p "$work"
    if "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
        -max_len=32768 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" \
        "$work" "$here/tests/fuzz/corpus/$target" > "$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        found=$(sed -n 's/^stat::new_units_added: *//p' "$log")
        echo "fuzz_$target: $runs executions in $seconds s, $found new inputs, nothing failed"
    else
        failed="$failed $target"
        echo "fuzz_$target: FAILED (log: $log)"
        grep -E "ERROR|SUMMARY|Test unit written|==[0-9]+==" "$log" | head -20
    fi
done
[ -z "$failed" ] || { echo "fuzz targets that failed:$failed"; exit 1; }
