#!/usr/bin/env bash
# A fuzzing campaign: every libFuzzer target at once for MINUTES minutes, one instance per
# processor, from the seeds in the tree and a corpus kept between campaigns outside it. At the
# end each finding is minimised, the corpus is merged down to the inputs that add coverage,
# and a table per target (seconds, executions, executions a second, libFuzzer's cov and ft
# over the whole corpus, findings) is printed and written to FUZZ_OUT/summary.txt. Exit
# status 1 when anything was found.
#
#   tools/fuzz_campaign.sh [MINUTES]          (or MINUTES=N in the environment; default 60)
#
# Knobs (environment):
#   CPUS=LIST       the processors to use, in taskset's form (2-7,9): each instance is pinned
#                   to one of them
#   JOBS=N          N instances, not pinned (when CPUS is not given; default 5); below 5 the
#                   targets share the first N processors the campaign may use
#   CORPUS_DIR=DIR  the corpus kept between campaigns, one folder a target (default
#                   ~/.cache/brindlefox-fuzz); its history.tsv records every campaign
#   FUZZ_OUT=DIR    logs, raw findings, minimised findings and the table (default out/fuzz-campaign)
#   BUILD_DIR=DIR   the clang build of the targets (default build-fuzz)
#   FUZZ_BUILD=0    fuzz the targets already built in BUILD_DIR, as they are
#   MINIMIZE_SECONDS=S  the time to minimise each finding (default 60)
#
# The five targets take the first five processors in turn; further processors go, in turn, to
# the three slow protocol targets by how slow they are (xboard three in six, console two, uci
# one: about 270, 430 and 700 inputs a second), whose instances share their target's corpus
# (libFuzzer reloads it every second). With fewer than five, targets share processors.
# An instance that finds something starts again, until the time is up or it has found three.
# A minimised finding lands in FUZZ_OUT/regressions/TARGET/, ready to join
# tests/fuzz/regressions/TARGET/ with its fix; its report is in FUZZ_OUT/reports/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/tools/fuzz_common.sh"
MINUTES="${1:-${MINUTES:-60}}"
CORPUS_DIR="${CORPUS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brindlefox-fuzz}"
FUZZ_OUT="${FUZZ_OUT:-$ROOT/out/fuzz-campaign}"
BUILD_DIR="${BUILD_DIR:-$ROOT/build-fuzz}"
MINIMIZE_SECONDS="${MINIMIZE_SECONDS:-60}"
for v in CORPUS_DIR FUZZ_OUT BUILD_DIR; do
    case "${!v}" in /*) ;; *) printf -v "$v" '%s' "$PWD/${!v}" ;; esac
done
case "$CORPUS_DIR/" in "$ROOT"/*)
    echo "fuzz-campaign: CORPUS_DIR must lie outside the repository" >&2; exit 2 ;;
esac
duration=$(awk -v m="$MINUTES" 'BEGIN { s = int(m * 60); print (m ~ /^[0-9.]+$/ && s > 0) ? s : "" }')
[ -n "$duration" ] || { echo "fuzz-campaign: MINUTES must be a positive number, not '$MINUTES'" >&2; exit 2; }

# The processors, one a slot; an empty entry is a slot left to the scheduler.
expand_cpus() {  # expand_cpus LIST: the processors of a taskset list (2-7,9), one a line
    local part c
    IFS=',' read -r -a parts <<< "$1"
    for part in "${parts[@]}"; do
        if [[ $part =~ ^([0-9]+)-([0-9]+)$ ]]; then
            for ((c = BASH_REMATCH[1]; c <= BASH_REMATCH[2]; c++)); do echo "$c"; done
        elif [[ $part =~ ^[0-9]+$ ]]; then
            echo "$part"
        else
            echo "fuzz-campaign: CPUS takes numbers and ranges (2-7,9), not '$part'" >&2; return 1
        fi
    done
}
cpus=()
if [ -n "${CPUS:-}" ]; then
    list=$(expand_cpus "$CPUS") || exit 2
    mapfile -t cpus <<< "$list"
else
    jobs="${JOBS:-5}"
    [[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "fuzz-campaign: JOBS must be a positive number" >&2; exit 2; }
    if [ "$jobs" -lt 5 ]; then
        # Fewer processors than targets: the targets share the first JOBS this process may use.
        mapfile -t cpus < <(expand_cpus "$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)" | head -n "$jobs")
        CPUS=$(IFS=,; echo "${cpus[*]}")
    else
        for ((c = 0; c < jobs; c++)); do cpus+=(""); done
    fi
fi
slots=${#cpus[@]}

# Instances: (target, processor). Each target once, then the slow ones in turn.
inst_target=()
inst_cpu=()
slow=(fuzz_xboard fuzz_console fuzz_xboard fuzz_uci fuzz_xboard fuzz_console)
for ((i = 0; i < (slots > 5 ? slots : 5); i++)); do
    if [ "$i" -lt 5 ]; then inst_target+=("${FUZZ_TARGETS[$i]}"); else inst_target+=("${slow[$(((i - 5) % ${#slow[@]}))]}"); fi
    inst_cpu+=("${cpus[$((i % slots))]}")
done
instances=${#inst_target[@]}

mkdir -p "$CORPUS_DIR"
exec 9>"$CORPUS_DIR/.lock"
flock -n 9 || { echo "fuzz-campaign: another campaign is using $CORPUS_DIR" >&2; exit 2; }

build_jobs=$((slots < 8 ? slots : 8))
[ "$build_jobs" -ge 2 ] || build_jobs=2
if [ "${FUZZ_BUILD:-1}" != 0 ]; then
    echo "fuzz-campaign: building the targets in $BUILD_DIR"
    fuzz_build "$BUILD_DIR" "$build_jobs"
fi
# What an earlier campaign left there goes; nothing else in the folder is touched.
rm -rf "$FUZZ_OUT"/{logs,findings,regressions,reports,seeds,stop,summary.txt}
mkdir -p "$FUZZ_OUT"/{logs,findings,regressions,reports}
fuzz_seeds "$FUZZ_OUT/seeds"
for t in "${FUZZ_TARGETS[@]}"; do mkdir -p "$CORPUS_DIR/$t" "$FUZZ_OUT/findings/$t"; done

pin() {  # pin CPU COMMAND...: the command on that processor, or anywhere for an empty CPU
    if [ -n "$1" ]; then local c=$1; shift; taskset -c "$c" "$@"; else shift; "$@"; fi
}

started=$(date +%s)
deadline=$((started + duration))
stop="$FUZZ_OUT/stop"
trap 'touch "$stop"' INT TERM

run_instance() {  # run_instance INDEX: libFuzzer runs until the deadline or the third finding
    local i=$1 t=${inst_target[$1]} cpu=${inst_cpu[$1]} run=0 left status
    local found=0
    while [ ! -e "$stop" ] && [ "$found" -lt 3 ]; do
        left=$((deadline - $(date +%s)))
        [ "$left" -ge 5 ] || break
        run=$((run + 1))
        set +e
        pin "$cpu" "$BUILD_DIR/tests/fuzz/$t" -max_total_time="$left" "${FUZZ_OPTIONS[@]}" \
            -artifact_prefix="$FUZZ_OUT/findings/$t/$i.$run-" \
            "$CORPUS_DIR/$t" "$FUZZ_OUT/seeds/$t" "$ROOT/tests/fuzz/regressions/$t" \
            > "$FUZZ_OUT/logs/$t.$i.$run.log" 2>&1
        status=$?
        set -e
        [ "$status" = 0 ] && break
        # A run that stopped without writing an input cannot be repeated usefully.
        if ! ls "$FUZZ_OUT/findings/$t/$i.$run-"* 2>/dev/null | grep -qv -- '-slow-unit-'; then
            [ -e "$stop" ] || echo "$status" > "$FUZZ_OUT/logs/$t.$i.$run.failed"
            break
        fi
        found=$((found + 1))
    done
    echo $(($(date +%s) - started)) > "$FUZZ_OUT/logs/$t.$i.seconds"
}

echo "fuzz-campaign: $instances instances for $duration s on $( [ -n "${CPUS:-}" ] && echo "processors $CPUS" || echo "$slots processors"); corpus in $CORPUS_DIR"
for ((i = 0; i < instances; i++)); do
    printf 'fuzz-campaign:   %-13s %s\n' "${inst_target[$i]}" "${inst_cpu[$i]:+on processor ${inst_cpu[$i]}}"
    run_instance "$i" &
done
# A trapped signal ends wait early; the instances stop at their next chance.
while [ -n "$(jobs -rp)" ]; do wait || true; done
fuzzed=$(($(date +%s) - started))
trap - INT TERM

# After the runs, one job a processor: minimise each target's findings, merge its corpus,
# and measure the merged corpus's coverage.
finish_target() {  # finish_target TARGET CPU
    local t=$1 cpu=$2 exe="$BUILD_DIR/tests/fuzz/$1" f kind sum name
    for f in "$FUZZ_OUT/findings/$t"/*; do
        [ -e "$f" ] || continue
        case "$f" in *-slow-unit-*) continue ;; esac
        kind=$(basename "$f" | sed -E 's/^[0-9]+\.[0-9]+-([a-z]+)-.*/\1/')
        pin "$cpu" "$exe" -minimize_crash=1 -max_total_time="$MINIMIZE_SECONDS" "${FUZZ_OPTIONS[@]}" \
            -exact_artifact_path="$FUZZ_OUT/minimised.$t" "$f" > "$FUZZ_OUT/logs/$t.minimise.log" 2>&1 || true
        [ -s "$FUZZ_OUT/minimised.$t" ] || cp "$f" "$FUZZ_OUT/minimised.$t"
        sum=$(sha1sum "$FUZZ_OUT/minimised.$t" | cut -c1-10)
        name="$kind-$sum"
        if [ ! -e "$FUZZ_OUT/regressions/$t/$name" ]; then
            mkdir -p "$FUZZ_OUT/regressions/$t"
            mv "$FUZZ_OUT/minimised.$t" "$FUZZ_OUT/regressions/$t/$name"
            # The report of the minimised input, replayed once.
            pin "$cpu" "$exe" -runs=1 "${FUZZ_OPTIONS[@]}" "$FUZZ_OUT/regressions/$t/$name" \
                > "$FUZZ_OUT/reports/$t-$name.txt" 2>&1 || true
            echo "from $(basename "$f")" >> "$FUZZ_OUT/reports/$t-$name.txt"
        fi
        rm -f "$FUZZ_OUT/minimised.$t"
    done
    rm -rf "$CORPUS_DIR/$t.merged"
    mkdir -p "$CORPUS_DIR/$t.merged"
    if pin "$cpu" "$exe" -merge=1 "${FUZZ_OPTIONS[@]}" "$CORPUS_DIR/$t.merged" "$CORPUS_DIR/$t" \
           "$FUZZ_OUT/seeds/$t" "$ROOT/tests/fuzz/regressions/$t" > "$FUZZ_OUT/logs/$t.merge.log" 2>&1; then
        rm -rf "$CORPUS_DIR/$t"
        mv "$CORPUS_DIR/$t.merged" "$CORPUS_DIR/$t"
    else
        rm -rf "$CORPUS_DIR/$t.merged"
    fi
    pin "$cpu" "$exe" -runs=0 "${FUZZ_OPTIONS[@]}" "$CORPUS_DIR/$t" "$FUZZ_OUT/seeds/$t" \
        "$ROOT/tests/fuzz/regressions/$t" > "$FUZZ_OUT/logs/$t.coverage.log" 2>&1 || true
}
echo "fuzz-campaign: minimising findings, merging the corpora"
for ((i = 0; i < 5; i++)); do finish_target "${FUZZ_TARGETS[$i]}" "${cpus[$((i % slots))]}" & done
wait

# The table.
executions() {  # executions LOG: the run's executions, from its final figures or its last status line
    local n
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$1" | tail -1)
    [ -n "$n" ] || n=$(sed -n -E 's/^#([0-9]+)[[:space:]].*/\1/p' "$1" | tail -1)
    echo "${n:-0}"
}
commit=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)
summary="$FUZZ_OUT/summary.txt"
{
    echo "fuzz campaign of $(date -u '+%Y-%m-%d %H:%M') UTC, commit $commit, $fuzzed s, corpus $CORPUS_DIR"
    printf '%-13s %4s %7s %13s %8s %6s %7s %7s %8s\n' target inst seconds executions exec/s cov ft corpus findings
} > "$summary"
total=0
total_findings=0
failed=0
for t in "${FUZZ_TARGETS[@]}"; do
    n=0
    for log in "$FUZZ_OUT/logs/$t".*.*.log; do n=$((n + $(executions "$log"))); done
    count=0
    seconds=0
    for ((i = 0; i < instances; i++)); do
        [ "${inst_target[$i]}" = "$t" ] || continue
        count=$((count + 1))
        s=$(cat "$FUZZ_OUT/logs/$t.$i.seconds")
        [ "$s" -gt "$seconds" ] && seconds=$s
    done
    cov=$(sed -n -E 's/.*INITED cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/\1 \2 \3/p' "$FUZZ_OUT/logs/$t.coverage.log" | tail -1)
    read -r c ft corp <<< "${cov:-? ? ?}"
    found=$(find "$FUZZ_OUT/regressions/$t" -type f 2>/dev/null | wc -l || true)
    ls "$FUZZ_OUT/logs/$t".*.failed >/dev/null 2>&1 && failed=1
    total=$((total + n))
    total_findings=$((total_findings + found))
    printf '%-13s %4s %7s %13s %8s %6s %7s %7s %8s\n' "$t" "$count" "$seconds" "$n" \
        "$((seconds > 0 ? n / seconds : 0))" "$c" "$ft" "$corp" "$found" >> "$summary"
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$commit" "$t" "$count" "$seconds" \
        "$n" "$c" "$ft" "$found" >> "$CORPUS_DIR/history.tsv"
done
printf '%-13s %4s %7s %13s %8s %6s %7s %7s %8s\n' total "$instances" "$fuzzed" "$total" \
    "$((fuzzed > 0 ? total / fuzzed : 0))" "" "" "" "$total_findings" >> "$summary"
{
    printf 'history: executions over the campaigns in %s:' "$CORPUS_DIR/history.tsv"
    for t in "${FUZZ_TARGETS[@]}"; do
        awk -F'\t' -v t="$t" '$3 == t { n += $6; c++ } END { printf " %s %d (%d)", t, n, c }' "$CORPUS_DIR/history.tsv"
    done
    echo
} >> "$summary"
for f in "$FUZZ_OUT/reports"/*.txt; do
    [ -e "$f" ] || continue
    echo "finding $(basename "$f" .txt): $(grep -m1 -E 'SUMMARY|ERROR: libFuzzer|property violated' "$f" || echo 'no report on replay')" >> "$summary"
done
for f in "$FUZZ_OUT/logs"/*.failed; do
    [ -e "$f" ] || continue
    echo "FAILED: $(basename "$f" .failed) stopped with status $(cat "$f") and no input (log $FUZZ_OUT/logs/$(basename "$f" .failed).log)" >> "$summary"
done
slow_units=$(find "$FUZZ_OUT/findings" -name '*-slow-unit-*' | wc -l)
[ "$slow_units" = 0 ] || echo "note: $slow_units slow inputs (over 10 s, not failures) in $FUZZ_OUT/findings" >> "$summary"
[ "$total_findings" = 0 ] || echo "minimised findings in $FUZZ_OUT/regressions/TARGET/, reports in $FUZZ_OUT/reports/" >> "$summary"
sed 's/^/fuzz-campaign: /' "$summary"
[ "$total_findings" = 0 ] && [ "$failed" = 0 ]
