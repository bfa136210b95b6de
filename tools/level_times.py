#!/usr/bin/env python3
"""Measures the time the engine spends on each move by move number under an xboard level.

The script stands in for the GUI: it plays --games games between the engine and an opponent
(another xboard engine, by default the engine itself, so that both sides are measured), keeps
each side's clock as xboard does for `level MPS BASE INC` (the base again after every MPS
moves of a side, the increment after every move), sends time and otim before each move, and
times each answer from the write of the move (or go) to the engine's move line. Every game
starts from the start position or from the next FEN line of --positions (with setboard),
both engines in force mode, each starting with a go, as xboard plays its engines;
colours alternate. A game ends with a result line from either side, a side's flag (its clock
below zero after a move), or --max-moves moves a side.

Prints, for each game, how it ended and the engine's lowest clock; then a table of the
engine's own move number (its first move in the game is 1) to the median seconds it took over
all games and colours, with the minimum, maximum and number of moves. It judges nothing.

    tools/level_times.py --engine build/console/brindlefox --level "40 0:40 0" --games 3
    tools/level_times.py --engine build/console/brindlefox --opponent /usr/games/fairymax
"""

import argparse
import os
import queue
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RESULT = re.compile(r"^(1-0|0-1|1/2-1/2|resign|result\b)")


class Engine:
    """An xboard engine in a scratch folder, with a thread that stamps each line it writes."""

    def __init__(self, command, pin):
        self.folder = tempfile.mkdtemp(prefix="level-times-")
        self.proc = subprocess.Popen(pin + command, cwd=self.folder, text=True, bufsize=1,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put((time.monotonic(), line.rstrip("\n")))
        self.lines.put((time.monotonic(), None))

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        return time.monotonic()

    def next_line(self, wait):
        try:
            return self.lines.get(timeout=wait)
        except queue.Empty:
            return None, ""

    def drain(self):
        while not self.lines.empty():
            self.lines.get()

    def quit(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()


def parse_level(text):
    mps, base, inc = text.split()
    minutes, _, seconds = base.partition(":")
    return int(mps), 60 * float(minutes) + float(seconds or 0), float(inc)


def play(engines, names, fen, level_text, max_moves):
    """One game, engines[0] White. Returns (how it ended, {name: [(move number, seconds,
    clock before)]})."""
    mps, base, inc = parse_level(level_text)
    for e in engines:
        e.send("new")
        e.send("level " + level_text)
        e.send("easy")
        e.send("force")
        if fen:
            e.send("setboard " + fen)
    white_first = not fen or fen.split()[1] == "w"
    clocks = [base, base]
    done = [0, 0]
    times = {names[0]: [], names[1]: []}
    side = 0 if white_first else 1
    last_move = None
    # Both engines answer a ping before the first move, as a GUI waits for them.
    for e in engines:
        e.send("ping 7")
        while e.next_line(30)[1] not in ("pong 7", None):
            pass
    while done[side] < max_moves:
        mover, other = engines[side], engines[1 - side]
        if done[side] == 0 and last_move:
            mover.send(last_move)  # in force mode, as xboard starts an engine that plays Black
        mover.send("time %d" % max(0, round(clocks[side] * 100)))
        mover.send("otim %d" % max(0, round(clocks[1 - side] * 100)))
        start = mover.send(last_move if done[side] else "go")
        move = None
        while move is None:
            for e in (mover, other):
                stamp, line = e.next_line(0.005 if e is other else 0.05)
                if line is None:
                    return "an engine ended", times
                if RESULT.match(line):
                    return line, times
                if e is mover and line.startswith("move "):
                    move, took = line.split()[1], stamp - start
            if move is None and time.monotonic() - start > clocks[side] + 30:
                return "%s did not move" % names[side], times
        done[side] += 1
        times[names[side]].append((done[side], took, clocks[side]))
        clocks[side] -= took
        if clocks[side] < 0:
            return "%s lost on time" % names[side], times
        clocks[side] += inc
        if mps and done[side] % mps == 0:
            clocks[side] += base
        last_move = move
        side = 1 - side
    return "%d moves a side" % max_moves, times


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--engine", required=True)
    p.add_argument("--opponent", default=None, help="the opponent's command (default: --engine)")
    p.add_argument("--level", default="40 0:40 0", help="the level command's arguments")
    p.add_argument("--games", type=int, default=2)
    p.add_argument("--positions", default=None, help="a file of FEN lines, one a game")
    p.add_argument("--max-moves", type=int, default=120, help="moves a side before a game stops")
    p.add_argument("--cpu", default=None, help="a processor to pin both engines to (taskset)")
    args = p.parse_args()

    pin = ["taskset", "-c", args.cpu] if args.cpu else []
    engine_cmd = [os.path.abspath(args.engine)]
    opponent_cmd = shlex.split(args.opponent) if args.opponent else engine_cmd
    fens = []
    if args.positions:
        fens = [l.strip() for l in open(args.positions) if l.strip() and not l.startswith("#")]
    players = [Engine(engine_cmd, pin), Engine(opponent_cmd, pin)]
    for e in players:
        e.send("xboard")
        e.send("protover 2")
    time.sleep(1)  # time for the features (and a 128 MiB table) before the first game
    for e in players:
        e.drain()

    by_number = {}
    try:
        for g in range(args.games):
            white = g % 2
            order = [players[white], players[1 - white]]
            names = ["engine" if white == 0 else "opponent", "opponent" if white == 0 else "engine"]
            fen = fens[g % len(fens)] if fens else None
            ended, times = play(order, names, fen, args.level, args.max_moves)
            for e in players:
                e.send("force")
            own = times["engine"]
            for number, took, _ in own:
                by_number.setdefault(number, []).append(took)
            if args.opponent is None:
                for number, took, _ in times["opponent"]:
                    by_number.setdefault(number, []).append(took)
            lowest = min((c - t for _, t, c in own), default=float("nan"))
            print("game %d: engine as %s, %d moves, ended: %s; engine's lowest clock after a move %.2f s"
                  % (g + 1, "White" if white == 0 else "Black", len(own), ended, lowest))
            sys.stdout.flush()
            for e in players:
                e.drain()
    finally:
        for e in players:
            e.quit()

    print("level %s, %d games%s: the engine's seconds a move by its move number"
          % (args.level, args.games, " (both sides)" if args.opponent is None else ""))
    print("move  median     min     max   moves")
    for number in sorted(by_number):
        t = by_number[number]
        print("%4d  %6.3f  %6.3f  %6.3f  %5d"
              % (number, statistics.median(t), min(t), max(t), len(t)))


if __name__ == "__main__":
    main()
