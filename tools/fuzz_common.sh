# What tools/fuzz.sh and tools/fuzz_campaign.sh share: the targets, their build, the seed
# corpora gathered from the tree, and the libFuzzer options every run uses. Sourced, not run.
#
#   fuzz_build BUILD_DIR JOBS     configures and builds the targets in BUILD_DIR (clang)
#   fuzz_seeds SEED_DIR           writes each target's seeds to SEED_DIR/TARGET, afresh
#   "${FUZZ_OPTIONS[@]}"          the options of every fuzzing run

FUZZ_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FUZZ_TARGETS=(fuzz_fen fuzz_move fuzz_console fuzz_xboard fuzz_uci)
FUZZ_OPTIONS=(-timeout=30 -rss_limit_mb=2560 -max_len=4096 -print_final_stats=1
              "-dict=$FUZZ_ROOT/tests/fuzz/fuzz.dict")

fuzz_have_runtime() {
    command -v clang++ >/dev/null 2>&1 \
        && echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
           | clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - >/dev/null 2>&1
}

fuzz_build() {  # fuzz_build BUILD_DIR JOBS
    if ! fuzz_have_runtime; then
        if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
            echo "fuzz: installing clang and its fuzzer runtime"
            apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-dev >/dev/null
        fi
        fuzz_have_runtime || { echo "fuzz: clang++ with libFuzzer is not available" >&2; return 1; }
    fi
    cmake -S "$FUZZ_ROOT" -B "$1" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DBRINDLEFOX_SANITIZE=ON -DBRINDLEFOX_FUZZ=ON -DBRINDLEFOX_BENCH=OFF >/dev/null
    cmake --build "$1" --target fuzz_targets -j "$2" >/dev/null
}

# Seed corpora, one input per file, made from the files in the tree.
fuzz_seeds() {  # fuzz_seeds SEED_DIR
    local seed_dir=$1 seeds="$FUZZ_ROOT/tests/fuzz/seeds" n=0 fen moves f input t
    rm -rf "$seed_dir"
    for t in "${FUZZ_TARGETS[@]}"; do mkdir -p "$seed_dir/$t"; done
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
    done < "$seeds/fens.txt"
    while IFS='|' read -r fen moves; do
        [ -n "$fen" ] || continue
        add fuzz_move "$fen"$'\n'"$moves"$'\n'
        add fuzz_xboard "force"$'\n'"setboard $fen"$'\n'"${moves// /$'\n'}"$'\n'"go"$'\n'
        add fuzz_uci "position fen $fen moves $moves"$'\n'"go nodes 500"$'\n'
    done < "$seeds/games.txt"
    for f in "$seeds"/xboard/*; do
        add fuzz_xboard "$(cat "$f")"$'\n'
        add fuzz_console "xboard"$'\n'"$(cat "$f")"$'\n'
    done
    for f in "$seeds"/console/*; do
        add fuzz_console "$(cat "$f")"$'\n'
    done
    for f in "$seeds"/uci/*; do
        add fuzz_uci "$(cat "$f")"$'\n'
        add fuzz_console "uci"$'\n'"$(cat "$f")"$'\n'
    done
    # The end-to-end transcripts' inputs ("> TEXT" lines, "! xboard" or "! uci" for the switch):
    # console sessions, and from the switch on, xboard or UCI sessions.
    if [ -d "$FUZZ_ROOT/tests/transcripts" ]; then
        while IFS= read -r -d '' f; do
            input=$(sed -n -e 's/^! xboard$/xboard/p' -e 's/^! uci$/uci/p' -e 's/^>| \{0,1\}//p' \
                        -e 's/^> \{0,1\}//p' "$f")
            add fuzz_console "$input"$'\n'
            add fuzz_xboard "$(printf '%s\n' "$input" | sed '1,/^xboard$/d')"$'\n'
            add fuzz_uci "$(printf '%s\n' "$input" | sed '1,/^uci$/d')"$'\n'
        done < <(find "$FUZZ_ROOT/tests/transcripts" -type f -name '*.transcript' -print0)
    fi
}
