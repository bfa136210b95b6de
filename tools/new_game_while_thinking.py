#!/usr/bin/env python3
"""Shows, in the real xboard GUI, what happens to a move still under way when the user
starts a new game: xboard must drop it rather than play it into the new game.

xboard runs with its window on an Xvfb display, the engine playing White at 40 moves in
40 minutes (a search of many seconds). While the engine thinks on its first move, the
script presses Ctrl+N (New Game) and at once Ctrl+W (Machine White), so that the engine is
to play the new game's first move while the old game's move is still under way. A
screenshot once the engine has answered twice, and xboard's debug file, go to the output
folder; the script prints xboard's lines about the engine: what it did with the stale
move, and the moves it took.

    tools/new_game_while_thinking.py --engine build/console/brindlefox --out out/new-game

Needs xboard, xvfb, xdotool and imagemagick (import).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

XBOARD = "/usr/games/xboard"


def wait_for(path, pattern, start, timeout):
    """The first line of the file after line `start` that matches, and its number."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path):
            lines = open(path, encoding="utf-8", errors="replace").read().splitlines()
            for n in range(start, len(lines)):
                if re.search(pattern, lines[n]):
                    return n, lines[n]
        time.sleep(0.2)
    sys.exit("no line matching %r in %s" % (pattern, path))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--engine", required=True)
    p.add_argument("--out", default="out/new-game")
    p.add_argument("--display", default=":91")
    args = p.parse_args()
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    for d in ("engine", "home"):
        os.makedirs(os.path.join(out, d))
    debug = os.path.join(out, "xboard-debug.txt")
    env = dict(os.environ, DISPLAY=args.display, HOME=os.path.join(out, "home"))
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "640x560x24"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    xboard = subprocess.Popen(
        [XBOARD, "-fcp", os.path.abspath(args.engine), "-fd", os.path.join(out, "engine"),
         "-tc", "40", "-mps", "40", "-initialMode", "MachineWhite", "-debug",
         "-nameOfDebugFile", debug, "-saveSettingsOnExit", "false", "-soundProgram", "/bin/true"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def key(keys):
        window = subprocess.run(["xdotool", "search", "--name", "xboard"], env=env,
                                capture_output=True, text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", window], env=env, stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", "key", keys], env=env, stderr=subprocess.DEVNULL)

    def shot(name):
        subprocess.run(["import", "-window", "root", os.path.join(out, name)], env=env)

    try:
        n, _ = wait_for(debug, r">first : go$", 0, 30)
        time.sleep(3)
        key("ctrl+n")  # New Game, while the engine is thinking
        time.sleep(1)
        key("ctrl+w")  # Machine White: the engine is to play the new game's first move
        n, _ = wait_for(debug, r"<first : move ", n, 120)
        wait_for(debug, r"<first : (move |Illegal)", n + 1, 120)
        time.sleep(2)
        shot("new-game.png")
    finally:
        xboard.terminate()
        xvfb.terminate()
    for line in open(debug, encoding="utf-8", errors="replace"):
        if re.search(r"first : (new|ping|go|force|undo|move |pong|Illegal)|[Ii]gnoring|[Ii]llegal|undo",
                     line):
            print(line.rstrip())
    print("screenshot: %s/new-game.png" % out)


if __name__ == "__main__":
    main()
