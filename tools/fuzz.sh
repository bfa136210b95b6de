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
TARGETS=(fuzz_fen fuzz_move fuzz_console fuzz_xboard fuzz_uci)
SEEDS="$ROOT/tests/fuzz/seeds"
JOBS="${JOBS:-$(nproc)}"
[ "$JOBS" -gt 8 ] && JOBS=8

have_fuzzer_runtime() {
    command -v clang++ >/dev/null 2>&1 \
        && echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
           | clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - >/dev/null 2>&1
}
if ! have_fuzzer_runtime; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        echo "fuzz: installing clang and its fuzzer runtime"
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-dev >/dev/null
    fi
    have_fuzzer_runtime || { echo "fuzz: clang++ with libFuzzer is not available" >&2; exit 1; }
fi

cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBRINDLEFOX_SANITIZE=ON -DBRINDLEFOX_FUZZ=ON -DBRINDLEFOX_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --target fuzz_targets -j "$JOBS" >/dev/null

# Seed corpora, one input per file, rebuilt on every run from the files in the tree.
seed_dir="$BUILD_DIR/seeds"
rm -rf "$seed_dir"
mkdir -p "$seed_dir"/{fuzz_fen,fuzz_move,fuzz_console,fuzz_xboard,fuzz_uci}
n=0
add() {  # add TARGET CONTENT
    n=$((n + 1))
    printf '%s' "$2" > "$seed_dir/$1/seed-$n"
}
while IFS= read -r fen; do
    [ -n "$fen" ] || continue
    add fuzz_fen "$fen"
    add fuzz_move "$fen"$'\n'
    add fuzz_xboard "new"$'\n'"force"$'\n'"setboard $fen"$'\n'"go"$'\n'"undo"$'\n'"go"$'\n'
    add fuzz_console "setboard $fen"$'\n'"divide 2"$'\n'"perft"$'\n'"quit"$'\n'
    add fuzz_uci "position fen $fen"$'\n'"go depth 2"$'\n'"go infinite"$'\n'"isready"$'\n'"stop"$'\n'
done < "$SEEDS/fens.txt"
while IFS='|' read -r fen moves; do
    [ -n "$fen" ] || continue
    add fuzz_move "$fen"$'\n'"$moves"$'\n'
    add fuzz_xboard "force"$'\n'"setboard $fen"$'\n'"${moves// /$'\n'}"$'\n'"go"$'\n'
    add fuzz_uci "position fen $fen moves $moves"$'\n'"go nodes 500"$'\n'
done < "$SEEDS/games.txt"
for f in "$SEEDS"/xboard/*; do
    add fuzz_xboard "$(cat "$f")"$'\n'
    add fuzz_console "xboard"$'\n'"$(cat "$f")"$'\n'
done
for f in "$SEEDS"/console/*; do
    add fuzz_console "$(cat "$f")"$'\n'
done
for f in "$SEEDS"/uci/*; do
    add fuzz_uci "$(cat "$f")"$'\n'
    add fuzz_console "uci"$'\n'"$(cat "$f")"$'\n'
done
# The end-to-end transcripts' inputs ("> TEXT" lines, "! xboard" or "! uci" for the switch):
# console sessions, and from the switch on, xboard or UCI sessions.
if [ -d "$ROOT/tests/transcripts" ]; then
    while IFS= read -r -d '' f; do
        input=$(sed -n -e 's/^! xboard$/xboard/p' -e 's/^! uci$/uci/p' -e 's/^>| \{0,1\}//p' \
                    -e 's/^> \{0,1\}//p' "$f")
        add fuzz_console "$input"$'\n'
        add fuzz_xboard "$(printf '%s\n' "$input" | sed '1,/^xboard$/d')"$'\n'
        add fuzz_uci "$(printf '%s\n' "$input" | sed '1,/^uci$/d')"$'\n'
    done < <(find "$ROOT/tests/transcripts" -type f -name '*.transcript' -print0)
fi

findings="$BUILD_DIR/findings"
logs="$BUILD_DIR/logs"
mkdir -p "$findings" "$logs"
rm -f "$findings"/* "$logs"/*

run_target() {  # run_target NAME
    local t="$1"
    mkdir -p "$BUILD_DIR/corpus/$t"
    local max_len=4096
    set +e
    "$BUILD_DIR/tests/fuzz/$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=30 -rss_limit_mb=2560 \
        -max_len="$max_len" -print_final_stats=1 -dict="$ROOT/tests/fuzz/fuzz.dict" \
        -artifact_prefix="$findings/$t-" \
        "$BUILD_DIR/corpus/$t" "$seed_dir/$t" "$ROOT/tests/fuzz/regressions/$t" \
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
