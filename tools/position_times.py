#!/usr/bin/env python3
"""Measures what a UCI position command costs Brindlefox: a batch of the same command, sent
at once and closed by isready, timed to readyok, and the engine's processor time over the
batch, each divided by the batch's commands. The commands: position startpos with an
80-move game, startpos alone, a FEN, and the 80-move game refused at its last move (tried
in full, then left). A batch of stop (a command that does nothing outside a search) gives
what reading and dispatching a line costs. Prints the minimum, median and maximum of the
rounds in microseconds; it judges nothing.

    tools/position_times.py --engine build/console/brindlefox --cpu 3
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

# A game of 80 plies, each move legal where it stands.
GAME = ("b1c3 d7d5 b2b4 e7e5 a2a3 b8c6 b4b5 c6d4 e2e3 c8g4 g1e2 g4e2 f1e2 d4e2 d1e2 g8f6 "
        "e1g1 f8d6 f2f4 e8g8 d2d4 e5f4 e3f4 a7a6 b5a6 a8a6 c1b2 c7c5 d4c5 d6c5 g1h1 a6a8 "
        "a1d1 d8b6 c3b5 b6e6 e2d3 e6e3 b2f6 e3d3 d1d3 g7f6 d3d5 c5a3 b5a3 a8a3 d5f5 a3c3 "
        "f1f2 c3c6 f5b5 c6c7 b5b2 f6f5 h2h3 f7f6 h3h4 f8f7 h4h5 g8g7 g2g3 h7h6 f2h2 g7h8 "
        "h2f2 f7h7 h1h2 c7f7 c2c4 h8g7 c4c5 g7g8 h2h3 g8h8 f2h2 h8g7 b2f2 g7g8 h3h4 g8h8")
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

COMMANDS = [
    ("startpos, 80 moves", "position startpos moves " + GAME),
    ("startpos", "position startpos"),
    ("fen Kiwipete", "position fen " + KIWIPETE),
    ("80 moves, the last refused", "position startpos moves " + GAME.rsplit(" ", 1)[0] + " h8h1"),
    ("stop (reading a line)", "stop"),
]


def processor_ticks(pid):
    """User plus system time of the process, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engine", default="build/console/brindlefox")
    parser.add_argument("--cpu", type=int, help="pin the engine to this processor")
    parser.add_argument("--batch", type=int, default=2000, help="commands per round")
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()

    pin = ["taskset", "-c", str(args.cpu)] if args.cpu is not None else []
    folder = tempfile.mkdtemp(prefix="position-times-")
    proc = subprocess.Popen(pin + [os.path.abspath(args.engine)], cwd=folder, text=True,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=1)

    def send(text):
        proc.stdin.write(text)
        proc.stdin.flush()

    def until(line):
        while True:
            got = proc.stdout.readline()
            if not got:
                sys.exit("the engine ended")
            if got.rstrip("\n") == line:
                return

    send("uci\n")
    until("uciok")
    ticks_per_second = os.sysconf("SC_CLK_TCK")
    print(f"{'command':28} {'wall us':>24} {'processor us':>24}   (min median max)")
    for name, command in COMMANDS:
        walls, cpus = [], []
        batch = (command + "\n") * args.batch + "isready\n"
        for _ in range(args.rounds):
            ticks = processor_ticks(proc.pid)
            start = time.monotonic()
            # Written from a thread: the answers to refused commands fill the pipe back.
            writer = threading.Thread(target=send, args=(batch,))
            writer.start()
            until("readyok")
            writer.join()
            walls.append((time.monotonic() - start) / args.batch * 1e6)
            cpus.append((processor_ticks(proc.pid) - ticks) / ticks_per_second / args.batch * 1e6)

        def figures(values):
            return f"{min(values):7.1f} {statistics.median(values):7.1f} {max(values):7.1f}"

        print(f"{name:28} {figures(walls):>24} {figures(cpus):>24}")
    send("quit\n")
    proc.wait()


if __name__ == "__main__":
    main()
