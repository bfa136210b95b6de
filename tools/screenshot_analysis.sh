#!/usr/bin/env bash
# Makes the README's picture of analysis: xboard (the real GUI, on an Xvfb screen) with
# Brindlefox put in Analysis Mode (Ctrl+A), the engine output window open beside the board;
# a move (1. e4) is typed on the board as a user types one, and the screen is taken a while
# later, showing the analysis of the new position. Then it leaves analysis as a user does
# (Edit Game, then Machine Black) and checks, in xboard's debug file and the engine's
# game.log, that the thinking lines changed with the move and that the engine went back to
# playing.
#
#     tools/screenshot_analysis.sh [OUT.png] [ENGINE] [SECONDS]
#
# OUT defaults to doc/xboard-analysis.png, ENGINE to build/console/brindlefox (make build),
# SECONDS (how long each position is analysed) to 6. Needs Debian's xboard, xvfb, xdotool
# (to place the engine output window and to type on the board: there is no window manager),
# x11-apps (xwd) and imagemagick (convert). On a fault the logs stay in a folder it names.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$(realpath -m "${1:-$ROOT/doc/xboard-analysis.png}")"
ENGINE="$(realpath -m "${2:-$ROOT/build/console/brindlefox}")"
WAIT="${3:-6}"

for tool in /usr/games/xboard xvfb-run xdotool xwd convert; do
    command -v "$tool" >/dev/null || {
        echo "screenshot: $tool is missing (apt-get install xboard xvfb xauth xdotool x11-apps imagemagick)" >&2
        exit 1
    }
done
[ -x "$ENGINE" ] || { echo "screenshot: no engine at $ENGINE (make build)" >&2; exit 1; }

work="$(mktemp -d)"
mkdir -p "$work/engine"

# Runs on the Xvfb screen. xdotool presses keys in the board window as a user would: Ctrl+A is
# Analysis Mode; xboard opens its move box on the first letter of a move and sends the move on
# Return; Ctrl+E is Edit Game and Ctrl+B Machine Black.
cat >"$work/shoot.sh" <<'EOF'
set -eu
work=$1 engine=$2 wait=$3
cd "$work"
/usr/games/xboard -fcp "$engine" -fd "$work/engine" \
    -showThinking true -engineOutputUp true -engineOutputW 660 -engineOutputH 517 \
    -saveSettingsOnExit false -soundProgram /bin/true -popupExitMessage false \
    -debug -nameOfDebugFile "$work/xboard-debug.txt" >"$work/xboard.txt" 2>&1 &
xboard=$!
window=$(timeout 30 xdotool search --sync --name '^Engine Output$' | head -n 1)
xdotool windowmove "$window" 430 0
board=$(xdotool search --name '^xboard: ' | head -n 1)
sleep 1
xdotool key --window "$board" ctrl+a
sleep "$wait"
xdotool type --window "$board" --delay 100 e4
xdotool key --window "$board" Return
sleep "$wait"
xwd -root -silent >"$work/screen.xwd"
xdotool key --window "$board" ctrl+e
sleep 1
xdotool key --window "$board" ctrl+b
sleep "$wait"
kill "$xboard"
wait "$xboard" || true
EOF

xvfb-run -a -s "-screen 0 1090x520x24" sh "$work/shoot.sh" "$work" "$ENGINE" "$WAIT" 2>>"$work/xvfb.txt"
mkdir -p "$(dirname "$OUT")"
convert "xwd:$work/screen.xwd" -strip -colors 256 "PNG8:$OUT"
echo "screenshot: $OUT"

# What the GUI heard: thinking lines before and after the move, and the engine's move once
# it plays Black. A thinking line is "depth score time nodes pv".
debug="$work/xboard-debug.txt" log="$work/engine/game.log"
pvs() { sed -n 's/^[0-9]* <first : *[0-9][0-9]* *-\{0,1\}[0-9][0-9]* *[0-9][0-9]* *[0-9][0-9]* *//p'; }
before=$(sed -n '/>first : analyze/,/>first : e2e4/p' "$debug" | pvs | sort -u)
after=$(sed -n '/>first : e2e4/,/>first : exit/p' "$debug" | pvs | sort -u)
played=$(sed -n '/>first : exit/,$p' "$debug" | sed -n 's/^[0-9]* <first : move //p' | head -n 1)
fault=0
check() { if [ "$1" = ok ]; then echo "screenshot: $2"; else echo "screenshot: FAULT: $2" >&2; fault=1; fi; }
# The new position's lines share no principal variation with the start position's.
if [ -n "$before" ] && [ -n "$after" ] && ! printf '%s\n' "$after" | grep -qxF -e "$before"; then
    check ok "$(printf '%s\n' "$before" | wc -l) lines on the start position, $(printf '%s\n' "$after" | wc -l) others after 1. e4"
else
    check no "no thinking lines, or the same ones, before and after the move"
fi
grep -qx '>exit' "$log" && [ -n "$played" ] \
    && check ok "game.log shows exit; then, as Black, the engine played $played" \
    || check no "no exit in game.log or no move after leaving analysis"
if [ "$fault" = 0 ]; then rm -rf "$work"; else echo "screenshot: the logs are in $work" >&2; fi
exit "$fault"
