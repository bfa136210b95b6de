#!/usr/bin/env python3
"""Writes a file of balanced opening positions for self-play matches, each line twice so
that both sides play it with either colour.

Each opening is grown from the start position one ply at a time: Debian's stockfish ranks
the moves (MultiPV at a shallow depth) and one of those within a small margin of the best
is picked at random. An opening is kept when stockfish scores its last position close to
even. The same seed gives the same file.

    tools/make_openings.py --count 100 --plies 8 --out tools/openings.fen
"""

import argparse
import random
import re
import subprocess

STOCKFISH = "/usr/games/stockfish"


class Stockfish:
    def __init__(self):
        self.p = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise SystemExit("stockfish ended")
            lines.append(line.rstrip("\n"))
            if line.startswith(prefix):
                return lines

    def ranked(self, moves, depth, width):
        """(score, move) of the best `width` moves after `moves`, best first."""
        self.send("setoption name MultiPV value %d" % width)
        self.send("position startpos moves " + " ".join(moves))
        self.send("go depth %d" % depth)
        best = {}
        for line in self.wait("bestmove"):
            m = re.search(r" depth (\d+) .*multipv (\d+) score (cp|mate) (-?\d+) .* pv (\S+)", line)
            if m and int(m.group(1)) == depth:
                score = int(m.group(4)) if m.group(3) == "cp" else 100000 * (1 if int(m.group(4)) > 0 else -1)
                best[int(m.group(2))] = (score, m.group(5))
        return [best[k] for k in sorted(best)]

    def fen(self, moves):
        self.send("position startpos moves " + " ".join(moves))
        self.send("d")
        for line in self.wait("Checkers"):
            if line.startswith("Fen: "):
                return line[5:]
        raise SystemExit("no FEN from stockfish")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--count", type=int, default=100)
    p.add_argument("--plies", type=int, default=8)
    p.add_argument("--margin", type=int, default=30, help="centipawns behind the best move")
    p.add_argument("--balance", type=int, default=50, help="largest final score kept")
    p.add_argument("--seed", type=int, default=2026)
    p.add_argument("--out", default="tools/openings.fen")
    args = p.parse_args()
    rng = random.Random(args.seed)
    sf = Stockfish()
    openings = []
    while len(openings) < args.count:
        moves = []
        for _ in range(args.plies):
            ranked = sf.ranked(moves, 8, 5)
            close = [m for s, m in ranked if s >= ranked[0][0] - args.margin]
            moves.append(rng.choice(close))
        final = sf.ranked(moves, 12, 1)
        if not final or abs(final[0][0]) > args.balance:
            continue
        fen = sf.fen(moves)
        if fen not in openings:
            openings.append(fen)
    with open(args.out, "w") as f:
        for fen in openings:
            f.write(fen + "\n" + fen + "\n")


if __name__ == "__main__":
    main()
