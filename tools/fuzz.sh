#!/bin/sh
# Runs every libFuzzer harness of a build configured with -DKORDANE_FUZZ=ON,
# each for SECONDS (default 20), PARALLEL at a time (default: the number of
# cores), starting from the seeds in tests/fuzz/corpus. What a harness finds
# goes to BUILD/fuzz/results, its inputs that grew coverage to
# BUILD/fuzz/corpus. Fails when any harness found a fault. With FUZZ_SEED
# set, every harness mutates from that seed, so that short runs try the same
# inputs each time.
#
#   sh tools/fuzz.sh BUILD [SECONDS] [PARALLEL]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-20}
parallel=${3:-$(nproc)}
results=$build/fuzz/results

# One harness; tools/fuzz.sh calls itself this way, PARALLEL at a time.
if [ "${FUZZ_ONE:-}" ]; then
    name=$(basename "$FUZZ_ONE")
    mkdir -p "$build/fuzz/corpus/$name"
    if "$FUZZ_ONE" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
            ${FUZZ_SEED:+-seed="$FUZZ_SEED"} \
            -artifact_prefix="$results/$name-" \
            "$build/fuzz/corpus/$name" "$root/tests/fuzz/corpus/$name" >"$results/$name.log" 2>&1; then
        echo "$name passed" >"$results/$name.status"
    else
        echo "$name FAILED" >"$results/$name.status"
    fi
    exit 0
fi

mkdir -p "$results"
rm -f "$results"/*.status
for harness in "$build"/fuzz/fuzz_*; do
    [ -x "$harness" ] && echo "$harness"
done | xargs -P "$parallel" -I HARNESS env FUZZ_ONE=HARNESS sh "$0" "$build" "$seconds"

passed=0
failed=0
for status in "$results"/*.status; do
    name=$(basename "$status" .status)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$results/$name.log")
    echo "$(cat "$status"): ${runs:-0} inputs in ${seconds} s"
    if grep -q FAILED "$status"; then
        failed=$((failed + 1))
        tail -n 40 "$results/$name.log"
    else
        passed=$((passed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
