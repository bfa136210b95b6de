#!/usr/bin/env python3
"""Times xboard's Move Now, pressed as a user presses it, while Brindlefox thinks.

xboard (the real GUI, on an Xvfb screen) plays Brindlefox at a long time a move (--st
seconds). xdotool, as a user at the keyboard, gives the engine the side to move (Machine
White, Ctrl+W, or Machine Black, Ctrl+B, in turn) and --after seconds into its search
presses Move Now (Ctrl+M) in the board window; the script waits for the move and does it
again, --turns times. xboard's debug file, whose lines carry its own clock in milliseconds,
then gives for each turn the time from the `?` xboard sent to the engine's move line, and
from the start of the search (its go) to the `?`. Brindlefox's game.log shows each `>?` and
the move that followed. Prints every figure with the median and the largest; a turn whose
move did not come within 10 s of the `?`, or a move xboard refused, is a fault (exit status 1).

    tools/gui_move_now.py --engine build/console/brindlefox --turns 9

Needs Debian's xboard, Xvfb and xdotool; the logs stay in --out.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

from match import XBOARD, fresh_dir, virtual_display

LINE = re.compile(r"^(\d+) ([<>])first : (.*)$")


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog="\n".join(__doc__.splitlines()[1:]))
    p.add_argument("--engine", required=True, help="the brindlefox executable")
    p.add_argument("--turns", type=int, default=9, help="searches to cut short")
    p.add_argument("--st", type=int, default=60, help="seconds a move, xboard's -st")
    p.add_argument("--after", type=float, default=2.0, help="seconds into a search to press Move Now")
    p.add_argument("--ponder", action=argparse.BooleanOptionalAction, default=True,
                   help="xboard's -ponderNextMove (its default: on)")
    p.add_argument("--out", default="gui-move-now-out", help="folder for the logs")
    return p.parse_args()


def xdotool(display, *words):
    return subprocess.run(["xdotool", *words], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=60).stdout


def debug_lines(path):
    if not os.path.exists(path):
        return []
    out = []
    for line in open(path, encoding="utf-8", errors="replace"):
        m = LINE.match(line.rstrip("\n"))
        if m:
            out.append((int(m.group(1)), m.group(2), m.group(3)))
    return out


def main():
    args = parse_args()
    for tool in ("Xvfb", XBOARD, "xdotool"):
        if not shutil.which(tool):
            sys.exit("gui_move_now: %s is not installed" % tool)
    out = os.path.abspath(args.out)
    fresh_dir(out)
    engine_dir = fresh_dir(os.path.join(out, "brindlefox"))
    home = fresh_dir(os.path.join(out, "home"))
    debug = os.path.join(out, "xboard-debug.txt")
    command = [XBOARD, "-fcp", os.path.abspath(args.engine), "-fd", engine_dir,
               "-st", "%d:%02d" % divmod(args.st, 60), "-ponderNextMove", "true" if args.ponder else "false",
               "-saveSettingsOnExit", "false", "-soundProgram", "/bin/true",
               "-popupExitMessage", "false", "-debug", "-nameOfDebugFile", debug]
    faults = []
    with virtual_display() as display, open(os.path.join(out, "xboard-output.txt"), "w") as log:
        proc = subprocess.Popen(command, env=dict(os.environ, HOME=home, DISPLAY=display),
                                stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            board = xdotool(display, "search", "--sync", "--name", "^xboard: ").split()[0]
            # The engine's handshake first: its features come before it may play.
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and not any(
                    t[2].startswith("feature done") for t in debug_lines(debug)):
                time.sleep(0.1)
            time.sleep(1)
            for turn in range(args.turns):
                moves = sum(1 for t in debug_lines(debug) if t[1] == "<" and t[2].startswith("move "))
                xdotool(display, "key", "--window", board, "ctrl+w" if turn % 2 == 0 else "ctrl+b")
                time.sleep(args.after)
                xdotool(display, "key", "--window", board, "ctrl+m")
                deadline = time.monotonic() + 10
                while time.monotonic() < deadline and sum(
                        1 for t in debug_lines(debug) if t[1] == "<" and t[2].startswith("move ")) <= moves:
                    time.sleep(0.05)
                time.sleep(0.5)
        finally:
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, 9)
                proc.wait()

    lines = debug_lines(debug)
    answers, searched = [], []
    go_at = None
    for i, (t, way, text) in enumerate(lines):
        if way == ">" and text.split()[:1] == ["go"]:
            go_at = t
        if way == ">" and text.strip() == "?":
            move = next(((t2, x) for t2, w2, x in lines[i + 1:] if w2 == "<" and x.startswith("move ")), None)
            if move is None or move[0] - t > 10000:
                faults.append("no move within 10 s of the ? at %d ms" % t)
                continue
            answers.append(move[0] - t)
            searched.append(t - go_at if go_at is not None else None)
            print("turn %d: go at %s ms, ? at %d ms (%s ms into the search), %s at %d ms: %d ms after the ?"
                  % (len(answers), go_at, t, searched[-1], move[1], move[0], answers[-1]))
        if way == "<" and text.startswith("Illegal move"):
            faults.append("the engine refused a move: " + text)
    refused = [x for _, w, x in lines if w == "<" and "Illegal" in x]
    game_log = os.path.join(engine_dir, "game.log")
    logged = open(game_log, encoding="utf-8", errors="replace").read().splitlines() if os.path.exists(game_log) else []
    print("game.log: %d lines '>?', %d moves played ('move ...')"
          % (sum(1 for l in logged if l == ">?"), sum(1 for l in logged if l.startswith("move "))))
    if len(answers) != args.turns:
        faults.append("%d of %d turns answered after a ?" % (len(answers), args.turns))
    if answers:
        print("from ? to the move (xboard's clock, ms): median %g, largest %d, smallest %d, over %d turns"
              % (statistics.median(answers), max(answers), min(answers), len(answers)))
    for f in faults + ["xboard heard: " + r for r in refused]:
        print("FAULT: " + f)
    print("logs: " + out)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
