#!/usr/bin/env bash
# The reliability stage of CI, self-contained: bounded fuzz runs of every target (FUZZ_SECONDS
# each, default 60; any finding fails), the hostile-input tests, the short soak (SOAK_GAMES
# self-play games, default 20, plus one past 1000 plies) refereed by stockfish, and the short
# timed soak (TIMED_GAMES games, default 2, in each protocol/threads/variant at 0.5 s + 0.05 s
# against stockfish at a low skill).
# Builds what it needs in build-fuzz (clang) and build-reliability (the ordinary compiler).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
SOAK_GAMES="${SOAK_GAMES:-20}"
TIMED_GAMES="${TIMED_GAMES:-2}"
BUILD="$ROOT/build-reliability"
JOBS="${JOBS:-$(nproc)}"
[ "$JOBS" -gt 8 ] && JOBS=8
STOCKFISH=/usr/games/stockfish

if [ ! -x "$STOCKFISH" ] || ! command -v python3 >/dev/null; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        echo "reliability: installing stockfish and python3"
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq stockfish python3 >/dev/null
    fi
fi
[ -x "$STOCKFISH" ] || { echo "reliability: $STOCKFISH is missing (Debian package stockfish)" >&2; exit 1; }

echo "== reliability: fuzzing, ${FUZZ_SECONDS}s per target"
BUILD_DIR="$ROOT/build-fuzz" "$ROOT/tools/fuzz.sh" "$FUZZ_SECONDS"

echo "== reliability: hostile input"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBRINDLEFOX_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target brindlefox hostile_test >/dev/null
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" -L hostile

echo "== reliability: soak, $SOAK_GAMES games and one long game"
python3 "$ROOT/tests/soak/soak.py" --engine "$BUILD/console/brindlefox" --stockfish "$STOCKFISH" \
        --games "$SOAK_GAMES" --long-games 1

echo "== reliability: timed soak, $TIMED_GAMES games a cell at 0.5 s + 0.05 s"
python3 "$ROOT/tests/soak/soak_timed.py" --engine "$BUILD/console/brindlefox" --stockfish "$STOCKFISH" \
        --games "$TIMED_GAMES" --control 0.5+0.05 --parallel "$JOBS" --out "$ROOT/out/ci/soak-timed"
