#!/usr/bin/env bash
# Makes the README's screenshot: xboard (the real GUI, on an Xvfb screen) playing Brindlefox
# against Debian's fairymax, with the engine output window open beside the board, the logos
# beside the clocks, and the screen taken a while into the game.
#
#     tools/screenshot.sh [OUT.png] [ENGINE] [SECONDS]
#
# OUT defaults to doc/xboard.png, ENGINE to build/console/brindlefox (make build), SECONDS (how
# long the game runs before the picture) to 25. Needs Debian's xboard, fairymax, xvfb,
# xdotool (to place the engine output window: there is no window manager), x11-apps (xwd)
# and imagemagick (convert); `make` builds the logo in build/packaging/brindlefox.png.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$(realpath -m "${1:-$ROOT/doc/xboard.png}")"
ENGINE="$(realpath -m "${2:-$ROOT/build/console/brindlefox}")"
WAIT="${3:-25}"
LOGO="$ROOT/build/packaging/brindlefox.png"
[ -f "$LOGO" ] || LOGO=/usr/share/games/plugins/logos/brindlefox.png

for tool in /usr/games/xboard /usr/games/fairymax xvfb-run xdotool xwd convert; do
    command -v "$tool" >/dev/null || {
        echo "screenshot: $tool is missing (apt-get install xboard fairymax xvfb xauth xdotool x11-apps imagemagick)" >&2
        exit 1
    }
done
[ -x "$ENGINE" ] || { echo "screenshot: no engine at $ENGINE (make build)" >&2; exit 1; }
[ -f "$LOGO" ] || { echo "screenshot: no logo at $LOGO (make build)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/engine" "$work/opponent"

# Runs on the Xvfb screen: xboard in match mode (one game, 40 moves in 2 minutes), the engine
# output window moved to the right of the board, the screen taken after WAIT seconds.
cat >"$work/shoot.sh" <<'EOF'
set -eu
work=$1 engine=$2 logo=$3 wait=$4 filter=$5
cd "$work"
/usr/games/xboard -fcp "$engine" -fd "$work/engine" \
    -scp "$filter /usr/games/fairymax" -sd "$work/opponent" \
    -mg 1 -tc 2 -mps 40 -showThinking true -engineOutputUp true \
    -engineOutputW 660 -engineOutputH 517 \
    -logoSize 100 -firstLogo "$logo" -secondLogo /usr/share/games/plugins/logos/fairymax.png \
    -saveSettingsOnExit false -soundProgram /bin/true -popupExitMessage false \
    >"$work/xboard.txt" 2>&1 &
xboard=$!
window=$(timeout 30 xdotool search --sync --name '^Engine Output$' | head -n 1)
xdotool windowmove "$window" 430 0
sleep "$wait"
xwd -root -silent >"$work/screen.xwd"
kill "$xboard"
wait "$xboard" || true
EOF

xvfb-run -a -s "-screen 0 1090x520x24" \
    sh "$work/shoot.sh" "$work" "$ENGINE" "$LOGO" "$WAIT" "$ROOT/tools/filter-computer.sh"
mkdir -p "$(dirname "$OUT")"
convert "xwd:$work/screen.xwd" -strip -colors 256 "PNG8:$OUT"
echo "screenshot: $OUT"
