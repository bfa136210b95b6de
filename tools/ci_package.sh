#!/usr/bin/env bash
# The package stage of CI: builds the Debian package from scratch (make package), checks it
# with lintian, installs it with dpkg -i, plays one game in the real xboard GUI through the
# installed engine, started by its name in xboard's list of engines (tools/match.py
# --installed), removes it with dpkg -r and checks that nothing of it is left. Needs root
# (dpkg) and the packages .ci/run installs (lintian, dpkg-dev, file, xboard, xvfb, fairymax).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
OUT=out/package
PKG_BUILD=build-package
NAME=brindlefox
rm -rf "$OUT"
mkdir -p "$OUT"

installed() { dpkg-query -W -f='${db:Status-Abbrev}' "$NAME" 2>/dev/null | grep -q '^.i'; }

echo "== package: make package in a fresh $PKG_BUILD"
rm -rf "$PKG_BUILD"
make package PKG_BUILD="$PKG_BUILD" >"$OUT/make-package.log" 2>&1 \
    || { tail -n 40 "$OUT/make-package.log"; exit 1; }
debs=("$PKG_BUILD"/${NAME}_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package: no single .deb in $PKG_BUILD"; exit 1; }
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "${NAME}_${version}_${arch}.deb" ] \
    || { echo "package: $deb is not named ${NAME}_${version}_${arch}.deb"; exit 1; }
echo "package: $deb"
dpkg-deb -f "$deb" Depends Section

# Errors and warnings fail; every tag down to pedantic is shown, with the overrides the
# package ships and their reasons.
echo "== package: lintian"
lintian --fail-on error,warning --display-info --pedantic --show-overrides "$deb" 2>&1 \
    | { grep -v 'running with root privileges' || true; } | tee "$OUT/lintian.txt"
echo "lintian: $(grep -c -E '^[EWIPX]: ' "$OUT/lintian.txt" || true) tags," \
     "$(grep -c -E '^O: ' "$OUT/lintian.txt" || true) overridden"

if installed; then
    echo "package: $NAME was installed before this stage; removing it first"
    dpkg -r "$NAME"
fi
trap 'installed && dpkg -r "$NAME" >/dev/null 2>&1 || true' EXIT

echo "== package: dpkg -i"
dpkg -i "$deb"
dpkg -L "$NAME" >"$OUT/files.txt"
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }
for path in /usr/games/$NAME /usr/share/man/man6/$NAME.6.gz \
            /usr/share/games/plugins/xboard/$NAME.eng /usr/share/games/plugins/logos/$NAME.png \
            /usr/share/doc/$NAME/README.md /usr/share/doc/$NAME/copyright \
            /usr/share/doc/$NAME/changelog.gz; do
    grep -qxF "$path" "$OUT/files.txt" && [ -f "$path" ] || fault "$path is not installed"
done
eng=/usr/share/games/plugins/xboard/$NAME.eng
cat "$eng"
command=$(sed -n 2p "$eng")
header=$(sed -n 1p packaging/$NAME.eng.in)
[ "$(sed -n 1p "$eng")" = "$header" ] || fault "$eng does not start with xboard's header line '$header'"
[ "$command" = "/usr/games/$NAME" ] || fault "$eng names '$command', not /usr/games/$NAME"
[ -x "$command" ] || fault "$command is not executable"
[ "$(man -w 6 "$NAME" 2>/dev/null)" = "/usr/share/man/man6/$NAME.6.gz" ] || fault "man 6 $NAME finds no page"

echo "== package: one game in xboard at 40 moves in 30 s, the engine picked by name from xboard's list"
python3 tools/match.py --installed "$NAME" --games 1 --minutes 0:30 --out "$OUT/match" | tee "$OUT/match.txt" \
    || fault "the game through the installed engine failed"
grep -qxF "first engine started as: $command" "$OUT/match.txt" \
    || fault "xboard did not start the installed $command"

echo "== package: dpkg -r"
dpkg -r "$NAME"
if installed; then
    fault "$NAME is still installed"
fi
# Each path the package had must be gone, but for folders that other packages own too.
left=0
while read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        if [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then
            continue
        fi
        fault "left after dpkg -r: $path"
        left=$((left + 1))
    fi
done <"$OUT/files.txt"
echo "after dpkg -r: $(wc -l <"$OUT/files.txt") paths checked, $left left behind"

[ "$faults" -eq 0 ] || { echo "package: $faults faults"; exit 1; }
echo "package: built, lintian clean, installed, played, removed"
