#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build directory, gathers the seed
# corpora, and runs every target for a bounded time. Fails on any finding (crash, leak,
# sanitizer report, timeout, out of memory) and prints the executions per target.
#
#   tools/fuzz.sh [SECONDS_PER_TARGET]      (default 60)
#
# BUILD_DIR (default build-fuzz) holds the build, the growing corpus and any findings.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_PER_TARGET="${1:-60}"
BUILD_DIR="${BUILD_DIR:-$ROOT/build-fuzz}"
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
JOBS="${JOBS:-$(nproc)}"
[ "$JOBS" -gt 8 ] && JOBS=8
. "$ROOT/tools/fuzz_common.sh"
TARGETS=("${FUZZ_TARGETS[@]}")

fuzz_build "$BUILD_DIR" "$JOBS"
# Seed corpora, rebuilt on every run from the files in the tree.
seed_dir="$BUILD_DIR/seeds"
fuzz_seeds "$seed_dir"

findings="$BUILD_DIR/findings"
logs="$BUILD_DIR/logs"
mkdir -p "$findings" "$logs"
rm -f "$findings"/* "$logs"/*

run_target() {  # run_target NAME
    local t="$1"
    mkdir -p "$BUILD_DIR/corpus/$t"
    set +e
    "$BUILD_DIR/tests/fuzz/$t" -max_total_time="$SECONDS_PER_TARGET" "${FUZZ_OPTIONS[@]}" \
        -artifact_prefix="$findings/$t-" "$BUILD_DIR/corpus/$t" "$seed_dir/$t" "$ROOT/tests/fuzz/regressions/$t" \
        > "$logs/$t.log" 2>&1
    echo $? > "$logs/$t.status"
    set -e
}

# Targets run side by side when the machine has room for them.
if [ "$(nproc)" -ge 8 ]; then
    for t in "${TARGETS[@]}"; do run_target "$t" & done
    wait
else
    for t in "${TARGETS[@]}"; do run_target "$t"; done
fi

failed=0
total=0
for t in "${TARGETS[@]}"; do
    status=$(cat "$logs/$t.status")
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$t.log" | tail -1)
    execs=${execs:-0}
    total=$((total + execs))
    printf 'fuzz: %-13s %10s executions in %ss, exit status %s\n' "$t" "$execs" "$SECONDS_PER_TARGET" "$status"
    if [ "$status" != 0 ] || ls "$findings/$t-"* >/dev/null 2>&1; then
        failed=1
        echo "fuzz: FINDING in $t (log $logs/$t.log):" >&2
        grep -E 'ERROR|SUMMARY|property violated|runtime error' "$logs/$t.log" | head -20 >&2 || true
        ls "$findings/$t-"* 2>/dev/null >&2 || true
    fi
done
printf 'fuzz: total %s executions\n' "$total"
exit "$failed"
