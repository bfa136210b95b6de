#!/usr/bin/env python3
"""Soak test: the engine plays itself through the xboard protocol, with a referee.

Two engine processes (the real executable over pipes, each in a scratch directory of its own
so that each keeps its own game.log) play complete games against each other at sd 2-4, from
the start position, from random openings and from set-up positions. Between moves the driver
interleaves undo, remove, force, go, new, setboard (good and refused), ping, level, time,
otim, sd, moves of its own and move-shaped probes, the way a GUI or a person might.

Every engine move, every result line and every probe's answer is checked against Stockfish
(UCI: "go perft 1" lists the legal moves, "d" gives the position and the checkers), which
shares no code with the engine. Long games are driven past 1000 plies with pieces shuffled
back and forth in force mode, the engines searching after every move and playing now and then.

With --protocol uci the two engines speak UCI instead: every move comes from a go (depth,
nodes, movetime, clock, infinite then stop, searchmoves, MultiPV, ponder then ponderhit or stop)
after a position command that gives the game as a GUI does, and between moves the driver asks
for go perft 1 (the referee's legal moves, exactly), sends refused positions, takes moves back,
and checks every bestmove, ponder move and info pv against the referee. Long games give the
engine the whole game, past 1000 moves, in one position command.

With --threads N both engines search with N threads (UCI's Threads, xboard's cores).

With --chess960 the games start from random Chess960 arrangements (and set-up Chess960
positions), the referee and the engines in Chess960: UCI_Chess960 with castling as the king
taking its own rook, or in xboard variant fischerandom after new, castling as O-O and O-O-O.

Exit status 0 when every game finished cleanly, 1 on the first fault (with a record of it).
"""

import argparse
import multiprocessing
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
# A thinking line: depth, score, time, nodes, then the variation.
PONDER_THINKING = re.compile(r"^ *\d+ +-?\d+ +\d+ +\d+( |$)")

# The UCI engines' Threads, set by --threads before the workers start.
THREADS = 1

# Set-up positions: the usual perft positions, endgames, promotions, castling and en passant.
POSITIONS = [
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
    "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1",
    "8/8/8/8/8/8/6k1/4K2R w K - 0 1",
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
    "8/P7/8/8/8/8/8/k6K w - - 0 1",
    "8/k1P5/8/1K6/8/8/8/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
    "8/8/8/4k3/8/8/8/4KQ2 w - - 0 1",
    "8/8/8/4k3/8/8/8/4KR2 w - - 0 1",
    "8/5k2/8/8/8/8/2B5/1K4N1 w - - 0 1",
    "8/8/4k3/8/2p5/8/2P5/4K3 w - - 0 1",
    "3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2",
    "k7/8/1K6/8/8/8/8/1Q6 w - - 0 1",
    "7k/8/8/8/8/8/8/KNB5 w - - 0 1",
]

# Texts the engine must refuse with "tellusererror Illegal position".
REFUSED = [
    "8/8/8/8/8/8/8/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
    "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
    "4k3/8/8/8/8/8/8/4RK2 w - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
    "garbage",
]

IGNORED_WORDS = ["hard", "easy", "post", "nopost", "random", "computer", "white", "black",
                 "accepted", "rejected", "e7e8k", "O-O", "Nf3", "xyzzy", "E2E4", "e2e4e4"]

# Chess960 set-ups whose castling is out of the ordinary: king and rook side by side, the king
# already on its target (g1, g8), the rook's target holding the king (d1), a rook that shields
# the king's target from an enemy rook (b1 against a1: O-O-O illegal), castling through an
# attacked square (f1), onto one (c1), out of check (f8), and king and rook changing places.
POSITIONS_960 = [
    "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
    "nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w GBgb - 0 1",
    "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1",
    "rk5r/p1pppppp/8/8/8/8/PPPPPP1P/R2K3R w HAha - 0 1",
    "4k3/8/8/8/8/8/8/rR2K3 w B - 0 1",
    "r3k2r/8/8/8/2b5/8/8/1R2K1R1 w GB - 0 1",
    "2r1k1r1/8/8/8/8/8/8/RK5R w HAgc - 0 1",
    "4rkr1/8/8/8/8/8/4P3/3RKR2 b DFeg - 0 1",
    "b1rkr3/8/8/8/8/8/2P5/2RKRB2 w ECec - 0 1",
]

FILES = "abcdefgh"


def chess960_position(number):
    """Chess960 start position number 0-959 (518 is the standard one), castling field in
    Shredder-FEN: the rooks' files, king's side first."""
    rank = [""] * 8
    number, light = divmod(number, 4)
    rank[2 * light + 1] = "B"
    number, dark = divmod(number, 4)
    rank[2 * dark] = "B"
    number, queen = divmod(number, 6)
    free = [f for f in range(8) if not rank[f]]
    rank[free.pop(queen)] = "Q"
    knights = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)][number]
    for i in reversed(knights):
        rank[free.pop(i)] = "N"
    # Rook, king, rook in the three squares left: the king always between its rooks.
    for f, piece in zip(free, "RKR"):
        rank[f] = piece
    rooks = "".join(FILES[f].upper() for f in reversed([free[0], free[2]]))
    back = "".join(rank)
    return f"{back.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{back} w {rooks}{rooks.lower()} - 0 1"


def home_rank(fen, colour):
    """The first rank of White ("w") or Black ("b"), one character per file, "." empty."""
    row = fen.split()[0].split("/")[7 if colour == "w" else 0]
    return "".join("." * int(ch) if ch.isdigit() else ch for ch in row)


def xfen(fen):
    """The FEN with its castling rights as X-FEN writes them: K, Q, k or q for the outermost
    rook on that side of the king, the rook's file only where another rook stands further out."""
    fields = fen.split()
    if fields[2] == "-" or not all(ch.lower() in FILES for ch in fields[2]):
        return fen
    field = ""
    for ch in fields[2]:
        white = ch.isupper()
        rank = home_rank(fen, "w" if white else "b")
        rook, king = ("R", rank.index("K")) if white else ("r", rank.index("k"))
        f = FILES.index(ch.lower())
        outside = rank[f + 1:] if f > king else rank[:f]
        letter = ch if rook in outside else ("K" if f > king else "Q")
        field += letter if white else letter.lower()
    fields[2] = field
    return " ".join(fields)


def shredder(fen):
    """A standard FEN's castling rights as the rooks' files (KQkq as HAha), a form only
    Chess960 reads."""
    fields = fen.split()
    fields[2] = fields[2].translate(str.maketrans("KQkq", "HAha"))
    return " ".join(fields)


def is_castling(fen, move):
    """Whether the move (in the referee's words) castles: a king's two-square step, or the king
    taking its own rook as Chess960 writes it."""
    side = fen.split()[1]
    rank = home_rank(fen, side)
    home = "1" if side == "w" else "8"
    if move[1] != home or move[3] != home or rank[FILES.index(move[0])] != ("K" if side == "w" else "k"):
        return False
    target = rank[FILES.index(move[2])]
    return target == ("R" if side == "w" else "r") or abs(FILES.index(move[2]) - FILES.index(move[0])) == 2


def castling_words(fen, legal):
    """xboard's words for the Chess960 castling moves among the legal ones (the referee writes
    them as the king taking its rook): {"O-O": "b1h1", "O-O-O": "b1a1"}."""
    words = {}
    for m in legal:
        if len(m) == 4 and is_castling(fen, m):
            words["O-O" if m[2] > m[0] else "O-O-O"] = m
    return words


def shown(text):
    """Text as the UCI side quotes it back in an info string: at most 60 characters."""
    safe = "".join(ch if " " <= ch <= "~" else "?" for ch in text[:60])
    return safe + "..." if len(text) > 60 else safe


class Fault(Exception):
    """A fault; kind "crash" or "hang" where a process ended or went silent (the timed soak
    counts faults by kind)."""

    def __init__(self, message, kind=None):
        super().__init__(message)
        self.kind = kind


def exit_text(status):
    """A process's exit status in words: "exit status 1", "killed by SIGSEGV"."""
    if status < 0:
        try:
            return f"killed by {signal.Signals(-status).name}"
        except ValueError:
            return f"killed by signal {-status}"
    return f"exit status {status}"


class Process:
    """A child process spoken to in lines, with a deadline on every read."""

    def __init__(self, argv, cwd, name, timeout):
        self.name = name
        self.timeout = timeout
        self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0)
        self.buffer = b""
        self.stamp = None  # when the last line read arrived (time.monotonic())
        self.transcript = []  # the last lines sent and received, for a fault report

    def send(self, line):
        self.note("> " + line)
        try:
            self.proc.stdin.write((line + "\n").encode("latin-1"))
            self.proc.stdin.flush()
        except BrokenPipeError:
            status = self.proc.poll()
            ended = f" ({exit_text(status)})" if status is not None else ""
            raise Fault(f"{self.name}: broken pipe while sending {line!r}{ended}", "crash")

    def note(self, text):
        self.transcript.append(text)
        del self.transcript[:-60]

    def readline(self, timeout=None):
        """The next line, waiting at most the timeout (by default the process's) for it."""
        timeout = self.timeout if timeout is None else timeout
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Fault(f"{self.name}: no answer within {timeout:.3g} s", "hang")
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                self.stamp = time.monotonic()
                chunk = os.read(self.proc.stdout.fileno(), 65536)
                if not chunk:
                    raise Fault(f"{self.name}: output ended ({exit_text(self.proc.wait())})", "crash")
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        text = line.decode("latin-1")
        self.note("< " + text)
        return text

    def quit(self):
        """Sends quit: the process must end at once, with status 0, silent on standard error."""
        self.send("quit")
        try:
            status = self.proc.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            raise Fault(f"{self.name}: did not exit on quit", "hang")
        if status != 0:
            raise Fault(f"{self.name}: {exit_text(status)} on quit", "crash")
        err = self.proc.stderr.read()
        if err:
            raise Fault(f"{self.name}: wrote to standard error: {err[:200]!r}")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def uci_options(p):
    """Sends uci to a UCI process: the option lines of its answer, up to uciok."""
    p.send("uci")
    options = []
    while (line := p.readline()) != "uciok":
        if line.startswith("option "):
            options.append(line)
    return options


def uci_command(p, *lines):
    """Sends the lines, then isready, and returns everything written before readyok."""
    for line in lines:
        p.send(line)
    p.send("isready")
    out = []
    while (line := p.readline()) != "readyok":
        out.append(line)
    return out


class Referee:
    """Stockfish as the judge of legality, through UCI."""

    def __init__(self, path, timeout, chess960=False):
        self.p = Process([path], None, "stockfish", timeout)
        uci_options(self.p)
        # In Chess960 its castling words are the king taking its own rook, as UCI's Chess960
        # has them, and its FENs name the rooks by file.
        uci_command(self.p, *(["setoption name UCI_Chess960 value true"] if chess960 else []))
        self.cache = {}

    def examine(self, fen, move=None):
        """The position after the move: (fen, legal moves, in check)."""
        key = (fen, move)
        if key in self.cache:
            return self.cache[key]
        self.p.send(f"position fen {fen}" + (f" moves {move}" if move else ""))
        self.p.send("d")
        newfen, checkers = None, None
        while checkers is None:
            line = self.p.readline()
            if line.startswith("Fen: "):
                newfen = line[5:]
            elif line.startswith("Checkers:"):
                checkers = line[9:].strip()
        self.p.send("go perft 1")
        legal = set()
        while True:
            line = self.p.readline()
            if line.startswith("Nodes searched"):
                break
            if ": " in line:
                legal.add(line.split(":")[0])
        result = (newfen, legal, bool(checkers))
        if len(self.cache) > 20000:
            self.cache.clear()
        self.cache[key] = result
        return result

    def divide(self, fen, depth):
        """Each legal move's count of leaves at the depth, and the total."""
        self.p.send(f"position fen {fen}")
        self.p.send(f"go perft {depth}")
        counts = {}
        while True:
            line = self.p.readline()
            if line.startswith("Nodes searched: "):
                return counts, int(line.split(": ")[1])
            if ": " in line:
                move, count = line.split(": ")
                counts[move] = int(count)


class Engine:
    """One engine process in xboard mode, and the mode the driver knows it to be in."""

    def __init__(self, exe, workdir, name, timeout):
        self.dir = workdir
        os.makedirs(workdir, exist_ok=True)
        self.p = Process([exe], workdir, name, timeout)
        self.name = name
        self.pings = 0
        self.ponder_searches = 0
        self.force = True  # an xboard session starts in force mode
        self.p.send("xboard")
        self.p.send("protover 2")
        # The features come at once; the verdicts may follow whenever.
        self.expect_line("feature setboard=1")
        self.expect_line("feature ping=1")
        self.expect_line("feature variants=\"normal,fischerandom\"")
        self.expect_line("feature myname=\"Brindlefox 2.0.0 RX\"")
        self.expect_line("feature memory=1")
        self.expect_line("feature exclude=1")
        self.expect_line("feature sigint=0")
        self.expect_line("feature sigterm=0")
        self.expect_line("feature option=\"Move Overhead -spin 0 0 5000\"")
        self.expect_line("feature smp=1")
        self.expect_line("feature done=1")
        self.p.send("accepted setboard")
        self.p.send("accepted ping")
        self.p.send("accepted done")
        if THREADS > 1:
            self.p.send(f"cores {THREADS}")
        self.command("")  # through the start-up lines

    def expect_line(self, wanted):
        while True:
            line = self.p.readline()
            if line == wanted:
                return
            if line.startswith("feature"):
                raise Fault(f"{self.name}: expected {wanted!r}, got {line!r}")

    def command(self, *lines):
        """Sends the lines, then a ping, and returns everything written before the pong."""
        for line in lines:
            if line:
                self.p.send(line)
                if line in ("new", "go"):
                    self.force = False
                elif line == "force":
                    self.force = True
        self.pings += 1
        self.p.send(f"ping {self.pings}")
        out = []
        while True:
            line = self.p.readline()
            if line == f"pong {self.pings}":
                return self.without_pondering(out)
            out.append(line)

    def without_pondering(self, out):
        """The lines without what pondering wrote (after hard, which the driver sends among its
        words): a Hint: line naming a legal reply, then a ponder search's header and thinking
        lines, which come before a pong since pondering answers a ping at once."""
        kept, pondering = [], False
        for line in out:
            if line.startswith("Hint: "):
                self.ponder_searches += 1
                pondering = True
            elif pondering and (line.startswith(" ply ") or PONDER_THINKING.match(line)):
                pass
            else:
                pondering = False
                kept.append(line)
        return kept

    def quit(self):
        self.p.quit()
        with open(os.path.join(self.dir, "game.log"), encoding="latin-1") as log:
            last = log.read().rstrip("\n").split("\n")[-1]
        if last != "DEBUG: exiting":
            raise Fault(f"{self.name}: game.log ends with {last!r}")


class UciEngine:
    """One engine process in UCI mode."""

    def __init__(self, exe, workdir, name, timeout, chess960, ponder):
        self.dir = workdir
        os.makedirs(workdir, exist_ok=True)
        self.p = Process([exe], workdir, name, timeout)
        self.name = name
        options = uci_options(self.p)
        if "option name UCI_Chess960 type check default false" not in options:
            raise Fault(f"{name}: no UCI_Chess960 among the options {options}")
        self.fen = START  # the position the engine holds, as the referee writes it
        lines = [f"setoption name Ponder value {'true' if ponder else 'false'}"]
        if THREADS > 1:
            lines.append(f"setoption name Threads value {THREADS}")
        if chess960:
            lines.append("setoption name UCI_Chess960 value true")
        out = self.command(*lines)
        if out:
            raise Fault(f"{name}: {out} after the options")

    def command(self, *lines):
        return uci_command(self.p, *lines)

    def until(self, prefix):
        """The lines up to the first that starts with the prefix, and that line."""
        out = []
        while True:
            line = self.p.readline()
            if line.startswith(prefix):
                return out, line
            out.append(line)

    def quit(self):
        self.p.quit()
        # Without debug on, UCI keeps no log.
        if os.path.exists(os.path.join(self.dir, "game.log")):
            raise Fault(f"{self.name}: wrote a game.log without debug on")


def answers(out):
    """The engine's verdicts among its output lines: moves, results, errors."""
    found = []
    for line in out:
        if line.startswith(("move ", "result ", "Illegal move", "Error", "tellusererror")):
            found.append(line)
    return found


class Stats:
    def __init__(self):
        self.games = 0
        self.abandoned = 0
        self.plies = 0
        self.refereed = 0
        self.user_moves = 0
        self.probes = 0
        self.results = 0
        self.events = 0
        self.longest = 0
        self.past_thousand = 0
        self.retried = 0  # long games that ended early and were played again
        self.castles = 0  # castling moves played, by the engines or the driver
        self.perfts = 0  # go perft answers checked against the referee
        self.refusals = 0  # positions and moves refused as they must be
        self.ponders = 0  # UCI: ponder searches ended by ponderhit or stop; xboard: searches begun
        self.endings = {}

    def merge(self, other):
        for k, v in vars(other).items():
            if k == "longest":
                self.longest = max(self.longest, v)
            elif k == "endings":
                for e, n in v.items():
                    self.endings[e] = self.endings.get(e, 0) + n
            else:
                setattr(self, k, getattr(self, k) + v)


class Game:
    """The driver's own record of the game: positions from the referee, never the engine."""

    def __init__(self, ref, fen, castle_words=False):
        self.ref = ref
        self.castle_words = castle_words  # xboard's Chess960: castling travels as O-O, O-O-O
        self.played = 0  # moves made in this game, the driver's and the engines', undone or not
        self.castled = 0
        self.reset(fen)

    def reset(self, fen):
        self.from_start = fen == START  # a UCI position may then say startpos
        fen, self.legal, self.check = self.ref.examine(fen)
        self.fen = fen
        self.setup = fen
        self.line = []  # the moves since the last setup, in the referee's words
        self.history = []  # (fen, legal, check) before each move since the last setup
        self.keys = {self.key(): 1}

    def castles(self):
        """The legal castling moves by the engines' words for them, where those differ."""
        return castling_words(self.fen, self.legal) if self.castle_words else {}

    def engine_moves(self):
        """The legal moves as the engines must write them."""
        castles = self.castles()
        return (self.legal - set(castles.values())) | set(castles)

    def accepted(self):
        """The words an engine must take as moves: the engine's own, and in xboard's Chess960
        also castling as the king taking its rook."""
        return self.legal | set(self.castles())

    def word(self, move):
        """The referee's move as the engines get it."""
        for word, m in self.castles().items():
            if m == move:
                return word
        return move

    def referee_move(self, word):
        return self.castles().get(word, word)

    def key(self):
        return " ".join(self.fen.split()[:4])

    def side(self):
        return 0 if self.fen.split()[1] == "w" else 1

    def halfmoves(self):
        return int(self.fen.split()[4])

    def play(self, move):
        self.history.append((self.fen, self.legal, self.check))
        self.line.append(move)
        self.castled += is_castling(self.fen, move)
        self.fen, self.legal, self.check = self.ref.examine(self.fen, move)
        k = self.key()
        self.keys[k] = self.keys.get(k, 0) + 1
        self.played += 1

    def take_back(self):
        if not self.history:
            return False
        k = self.key()
        self.keys[k] -= 1
        self.fen, self.legal, self.check = self.history.pop()
        self.line.pop()
        return True

    def insufficient(self):
        pieces = [c for c in self.fen.split()[0] if c.isalpha() and c not in "kK"]
        return not pieces or (len(pieces) == 1 and pieces[0] in "nNbB")

    def expected_result(self):
        if self.check:
            return "result 1-0 {White mates}" if self.side() == 1 else "result 0-1 {Black mates}"
        return "result 1/2-1/2"


class Soak:
    """What the drivers of both protocols share: the referee, where games begin, the shuffle
    of long games, and the loop that plays a game to its end."""

    def __init__(self, exe, stockfish, workdir, seed, timeout, chess960):
        self.rng = random.Random(seed)
        self.exe = exe
        self.workdir = workdir
        self.timeout = timeout
        self.chess960 = chess960
        self.ref = Referee(stockfish, timeout, chess960)
        self.stats = Stats()
        self.engines = None
        self.sessions = 0
        self.start_engines()

    def fail(self, message):
        raise Fault(message)

    def start_engines(self):
        """Both engines afresh, the old ones quit first."""
        if self.engines:
            for e in self.engines:
                self.stats.ponders += getattr(e, "ponder_searches", 0)
                e.quit()
                e.p.close()
        self.sessions += 1
        self.engines = [self.open_engine(os.path.join(self.workdir, f"s{self.sessions}-{c}"), f"engine-{c}")
                        for c in ("white", "black")]
        self.pending = [None, None]

    def first_position(self):
        """Where a game from the start begins: in Chess960 one of the 960 arrangements, now and
        then the standard one (whose castling Chess960 writes as the king taking its rook)."""
        if not self.chess960:
            return START
        return START if self.rng.random() < 0.05 else chess960_position(self.rng.randrange(960))

    def setup_position(self, kind):
        if kind == "position":
            return self.rng.choice(POSITIONS_960 if self.chess960 else POSITIONS)
        return self.random_position()

    def random_position(self):
        start = self.first_position()
        game = Game(self.ref, start)
        for _ in range(self.rng.randint(10, 60)):
            if not game.legal:
                break
            game.play(self.rng.choice(sorted(game.legal)))
        if not game.legal:
            return start
        return game.fen

    def driver_move(self, game):
        """A move of the driver's own; in Chess960 castling whenever it may, half the time, so
        that the arrangements' castling gets played and answered."""
        if self.chess960 and self.rng.random() < 0.5:
            castles = [m for m in sorted(game.legal) if is_castling(game.fen, m)]
            if castles:
                return self.rng.choice(castles)
        return self.rng.choice(sorted(game.legal))

    def play_game(self, long_game=False, last_try=True):
        """Plays one game; False for a long game that a refereed result ended before 1000
        plies when another try is to follow (every 97th ply the engine plays its own move
        in the shuffled position, and now and then it mates)."""
        rng = self.rng
        # Long games start with all the pieces, so that there is material to shuffle.
        kind = rng.choice(["start", "opening"] if long_game else ["start", "opening", "opening", "position", "random"])
        game = self.start_game(kind)
        target = rng.randint(1050, 1300) if long_game else 0
        self.shuffled = [None, None]
        cap = target + 80 if long_game else 500
        while True:
            if long_game and game.played < target:
                # Shuffle phase: the driver moves pieces back and forth, and lets the engine
                # to move play every so often.
                if not game.legal:
                    ending = self.finish(game)
                    break
                if game.played % 97 == 96:
                    ending = self.shuffle_ply(game)
                    if ending:
                        break
                else:
                    self.shuffle_move(game, self.reversible_move(game))
                    self.stats.user_moves += 1
                continue
            if self.synced() and rng.random() < 0.06:
                self.probe(game)
            if self.synced() and rng.random() < 0.15:
                self.random_event(game, long_game)
                if not game.legal and self.synced():
                    ending = self.finish(game)
                    break
            ending = self.engine_ply(game)
            if ending:
                break
            if not long_game and self.synced():
                if game.keys.get(game.key(), 0) >= 3:
                    ending = "repetition"
                    break
                if game.halfmoves() >= 100:
                    ending = "fifty moves"
                    break
                if game.insufficient():
                    ending = "insufficient material"
                    break
            if game.played >= cap:
                ending = "ply cap"
                break
        self.wind_down()
        plies = game.played
        self.stats.games += 1
        self.stats.plies += plies
        self.stats.castles += game.castled
        self.stats.longest = max(self.stats.longest, plies)
        self.stats.past_thousand += plies > 1000
        name = ending.split(" {")[0] if ending.startswith("result") else ending
        self.stats.endings[name] = self.stats.endings.get(name, 0) + 1
        if long_game and plies <= 1000:
            if ending.startswith("result") and not last_try:
                self.stats.retried += 1
                return False
            self.fail(f"a long game ended after {plies} plies ({ending}) in {game.fen}")
        return True

    def wind_down(self):
        """Whatever a game leaves running when it ends."""

    def reversible_move(self, game):
        board = game.fen.split()[0]
        squares = {}
        rank = 7
        for row in board.split("/"):
            f = 0
            for ch in row:
                if ch.isdigit():
                    f += int(ch)
                else:
                    squares["abcdefgh"[f] + str(rank + 1)] = ch
                    f += 1
            rank -= 1
        # Back and forth: a piece that stepped away steps back, so the position stays close
        # to where the shuffle began and neither king wanders into a mate.
        side = game.side()
        back = self.shuffled[side]
        if back and back in game.legal:
            self.shuffled[side] = None
            return back
        quiet = [m for m in sorted(game.legal)
                 if len(m) == 4 and squares.get(m[:2], "p").lower() in "nbrq" and m[2:4] not in squares]
        move = self.rng.choice(quiet or sorted(game.legal))
        self.shuffled[side] = move[2:4] + move[:2]
        return move


class Driver(Soak):
    """The games through the xboard protocol."""

    def open_engine(self, workdir, name):
        return Engine(self.exe, workdir, name, self.timeout)

    def new_game(self, fen):
        return Game(self.ref, fen, castle_words=self.chess960)

    def fen_text(self, fen):
        """A FEN as setboard gets it: in Chess960 the rooks' files, or X-FEN's KQkq."""
        return xfen(fen) if self.chess960 and self.rng.random() < 0.3 else fen

    def check_quiet(self, engine, out, what):
        verdicts = answers(out)
        if verdicts:
            self.fail(f"{engine.name}: unexpected answer to {what}: {verdicts}")

    # -- one engine's output after it was given a move or a go -------------------------

    def take_verdict(self, engine, out, what, game):
        """Checks an engine's verdict against the referee; returns 'move X', a result, or None."""
        verdicts = answers(out)
        if len(verdicts) > 1:
            self.fail(f"{engine.name}: several answers to {what}: {verdicts}")
        if not verdicts:
            if not engine.force:
                self.fail(f"{engine.name}: no move in playing mode after {what}")
            if not game.legal:
                self.fail(f"{engine.name}: no result line in a final position after {what}")
            return None
        v = verdicts[0]
        if v.startswith("result "):
            if game.legal:
                self.fail(f"{engine.name}: {v!r} with legal moves {sorted(game.legal)} in {game.fen}")
            if v != game.expected_result():
                self.fail(f"{engine.name}: {v!r}, the referee says {game.expected_result()!r} in {game.fen}")
            self.stats.results += 1
            return v
        if v.startswith("move "):
            if engine.force:
                self.fail(f"{engine.name}: moved in force mode after {what}")
            move = v[5:]
            self.stats.refereed += 1
            if move not in game.engine_moves():
                self.fail(f"{engine.name}: illegal engine move {move} in {game.fen}")
            return v
        self.fail(f"{engine.name}: {v!r} after {what} in {game.fen}")

    def deliver(self, game, move, to):
        """The move has been played on the driver's game; now the other engine gets it."""
        e = self.engines[to]
        out = e.command(move)
        # A playing engine answers at once; its move waits in pending for its turn.
        self.pending[to] = self.take_verdict(e, out, move, game)

    def force_move(self, game, move):
        """A move of the driver's own, given to both engines in force mode."""
        for e in self.engines:
            if not e.force:
                e.command("force")
        word = game.word(move)
        game.play(move)
        for e in self.engines:
            self.take_verdict(e, e.command(word), word, game)

    # -- events between moves ---------------------------------------------------------

    def synced(self):
        return self.pending == [None, None]

    def both(self, *lines):
        for e in self.engines:
            self.check_quiet(e, e.command(*lines), " / ".join(lines))

    def random_event(self, game, long_game):
        r = self.rng.random()
        self.stats.events += 1
        if r < 0.10:
            self.both("undo")
            game.take_back()
        elif r < 0.18:
            self.both("remove")
            game.take_back()
            game.take_back()
        elif r < 0.35:
            if not game.legal:
                return
            for e in self.engines:
                e.command("force")
            self.force_move(game, self.driver_move(game))
            self.stats.user_moves += 1
        elif r < 0.50:
            self.probe(game)
        elif r < 0.58:
            e = self.rng.choice(self.engines)
            n = self.rng.choice([0, -1, 7, 2147483647, -2147483648, self.rng.randrange(1 << 30)])
            if n == e.pings + 1:
                n = -n - 2  # not the number of the ping that command adds itself
            out = e.command(f"ping {n}")
            if out != [f"pong {n}"]:
                self.fail(f"{e.name}: ping {n} answered {out}")
        elif r < 0.66:
            e = self.rng.choice(self.engines)
            level = self.rng.choice(["level 40 5 0", "level 0 2 0", "level 40 1:30 0", "level 60 10 0",
                                     "level 0 3 12", "level 20 5: 0", "level 40 :90 0"])
            self.check_quiet(e, e.command(level), level)
        elif r < 0.74:
            e = self.rng.choice(self.engines)
            t = self.rng.randrange(6000, 100000)
            self.check_quiet(e, e.command(f"time {t}", f"otim {self.rng.randrange(-5, 100000)}"), "time")
        elif r < 0.80:
            e = self.rng.choice(self.engines)
            self.check_quiet(e, e.command(f"sd {self.rng.randint(2, 4)}"), "sd")
        elif r < 0.86:
            e = self.rng.choice(self.engines)
            # In Chess960 O-O is a move.
            words = [w for w in IGNORED_WORDS if not (self.chess960 and w == "O-O")]
            self.check_quiet(e, e.command(*self.rng.sample(words, 3)), "ignored words")
        elif r < 0.93:
            self.refused_setboard(game)
        else:
            # The same position set up again: the engines forget the game's history.
            self.both("force", "setboard " + self.fen_text(game.fen))
            game.reset(game.fen)

    def probe(self, game):
        """A move-shaped word to the engine to move, in force mode: refused unless legal."""
        e = self.engines[game.side()]
        files, ranks = "abcdefgh", "12345678"
        if self.chess960 and self.rng.random() < 0.15:
            word = self.rng.choice(["O-O", "O-O-O"])
        elif game.legal and self.rng.random() < 0.3:
            base = self.rng.choice(sorted(game.legal))
            word = base[:2] + self.rng.choice(files) + self.rng.choice(ranks)  # same piece, another target
        else:
            word = "".join(self.rng.choice(s) for s in (files, ranks, files, ranks))
        e.command("force")
        out = e.command(word)
        self.stats.probes += 1
        if word in game.accepted():
            game.play(game.referee_move(word))
            self.take_verdict(e, out, word, game)
            self.stats.user_moves += 1
            o = self.engines[game.side()]  # the side to move has flipped to the other engine's
            o.command("force")
            self.take_verdict(o, o.command(word), word, game)
        elif answers(out) != [f"Illegal move: {word}"]:
            self.fail(f"{e.name}: probe {word} (illegal in {game.fen}) answered {answers(out)}")

    def refused_setboard(self, game):
        refused = REFUSED
        if not self.chess960 and game.fen.split()[2] != "-":
            refused = REFUSED + [shredder(game.fen)]  # the rooks' files, which only Chess960 reads
        fen = self.rng.choice(refused)
        for e in self.engines:
            out = answers(e.command("force", "setboard " + fen))
            if out != ["tellusererror Illegal position"]:
                self.fail(f"{e.name}: setboard {fen} answered {out}")
            if game.legal:
                move = game.word(self.rng.choice(sorted(game.legal)))
                out = answers(e.command(move))
                if out != [f"Illegal move: {move}"]:
                    self.fail(f"{e.name}: {move} after a refused setboard answered {out}")
            out = answers(e.command("go"))
            if out != ["Error (illegal position): go"]:
                self.fail(f"{e.name}: go after a refused setboard answered {out}")
            e.command("force")
        self.stats.refusals += 1
        # Back to the game's position, as a GUI would after the refusal.
        self.both("setboard " + self.fen_text(game.fen))
        game.reset(game.fen)

    # -- games ------------------------------------------------------------------------

    def start_game(self, kind):
        rng = self.rng
        self.pending = [None, None]
        for e in self.engines:
            # xboard sends the variant after new; it lasts until the next new.
            self.check_quiet(e, e.command("new", "variant fischerandom" if self.chess960 else "",
                                          f"sd {rng.randint(2, 4)}",
                                          rng.choice(["level 40 5 0", "level 0 5 0", "level 40 0:40 0"]),
                                          f"time {rng.randrange(20000, 60000)}", f"otim {rng.randrange(20000, 60000)}"),
                             "new game")
        if kind in ("start", "opening"):
            fen = self.first_position()
            if self.chess960:
                self.both("force", "setboard " + self.fen_text(fen))
            game = self.new_game(fen)
            if kind == "start":
                return game
            self.both("force")
            for _ in range(rng.randint(1, 10)):
                if not game.legal:
                    break
                self.force_move(game, self.driver_move(game))
                self.stats.user_moves += 1
            return game
        fen = self.setup_position(kind)
        self.both("force", "setboard " + self.fen_text(fen))
        return self.new_game(fen)

    def engine_ply(self, game):
        """The engine to move plays (or says the game is over). Returns a result or None."""
        side = game.side()
        e, o = self.engines[side], self.engines[1 - side]
        if self.pending[side]:
            verdict, self.pending[side] = self.pending[side], None
        else:
            out = e.command("go")
            verdict = self.take_verdict(e, out, "go", game)
        if verdict.startswith("result "):
            return verdict
        move = verdict[5:]
        game.play(game.referee_move(move))
        if self.rng.random() < 0.25 and not o.force:
            o.command("force")
        self.deliver(game, move, 1 - side)
        if self.pending[1 - side] and self.pending[1 - side].startswith("result "):
            verdict, self.pending[1 - side] = self.pending[1 - side], None
            return verdict
        return None

    def shuffle_ply(self, game):
        self.engines[game.side()].command("force")
        ending = self.engine_ply(game)
        for e in self.engines:
            e.command("force")
        self.pending = [None, None]
        return ending

    def shuffle_move(self, game, move):
        self.force_move(game, move)

    def finish(self, game):
        """A final position reached by the driver's own move: the engine to move must say so."""
        e = self.engines[game.side()]
        return self.take_verdict(e, e.command("go"), "go", game)


class UciDriver(Soak):
    """The games through UCI: each engine gets the game in a position command before its go."""

    def start_engines(self):
        self.ponder = self.rng.random() < 0.5  # the Ponder option of this session's engines
        super().start_engines()
        # pending holds a search's (info lines, bestmove line) taken at a ponderhit.
        self.pondering = [None, None]  # (expected move, position, info lines so far)

    def open_engine(self, workdir, name):
        return UciEngine(self.exe, workdir, name, self.timeout, self.chess960, self.ponder)

    def synced(self):
        return self.pending == [None, None] and self.pondering == [None, None]

    def quiet(self, e, out, what):
        if out:
            self.fail(f"{e.name}: unexpected answer to {what}: {out}")

    def fen_text(self, fen):
        """A FEN as a GUI writes it: in Chess960 the rooks' files, or X-FEN's KQkq."""
        return xfen(fen) if self.chess960 and self.rng.random() < 0.3 else fen

    def position_command(self, game, extra=(), full=False):
        """The game as a GUI gives it, with the extra moves after it: from its setup (or
        startpos) with the moves since, or now and then as the position reached."""
        if not full and game.line and self.rng.random() < 0.2:
            base, line = "fen " + self.fen_text(game.fen), list(extra)
        else:
            base = "startpos" if game.from_start and self.rng.random() < 0.7 else "fen " + self.fen_text(game.setup)
            line = game.line + list(extra)
        return f"position {base}" + (" moves " + " ".join(line) if line else "")

    def set_position(self, e, game, extra=(), full=False):
        command = self.position_command(game, extra, full)
        self.quiet(e, e.command(command), command)
        e.fen = game.fen
        for move in extra:
            e.fen = self.ref.examine(e.fen, move)[0]

    def limits(self):
        """A go's limits: a depth, nodes, a time per move, or a clock."""
        rng = self.rng
        r = rng.random()
        if r < 0.6:
            return f"depth {rng.randint(1, 4)}"
        if r < 0.72:
            return f"nodes {rng.randint(100, 4000)}"
        if r < 0.8:
            return f"movetime {rng.randint(5, 40)}"
        text = f"wtime {rng.randint(100, 3000)} btime {rng.randint(100, 3000)}"
        if rng.random() < 0.5:
            text += f" winc {rng.randint(0, 50)} binc {rng.randint(0, 50)}"
        if rng.random() < 0.3:
            text += f" movestogo {rng.randint(1, 40)}"
        return text

    def go_command(self, game):
        """The go, the moves its answer may be, the info strings it must bring, and whether it
        waits for stop."""
        rng = self.rng
        r = rng.random()
        if r < 0.05:
            return "go infinite", None, [], True
        if r < 0.12 and game.legal:
            # searchmoves: a few legal moves, and now and then a word that is no legal move.
            chosen = rng.sample(sorted(game.legal), rng.randint(1, min(3, len(game.legal))))
            chosen = chosen if rng.random() < 0.8 else []
            wrong = [w for w in self.wrong_words(game) if len(w) == 4][:rng.randint(0, 1) if chosen else 1]
            words = chosen + wrong
            rng.shuffle(words)
            expected = [f"go: searchmoves: {w} is not a legal move here; left out" for w in words if w in wrong]
            if not chosen:
                expected.append("go: searchmoves names no legal move; searching every move")
            return f"go depth {rng.randint(1, 4)} searchmoves " + " ".join(words), set(chosen or game.legal), expected, False
        return "go " + self.limits(), None, [], False

    def wrong_words(self, game):
        """Move words that are no legal move here, most likely first: castling in the other
        game's form (the king's two squares in Chess960, the king taking its rook in
        standard chess), O-O, then a random word."""
        words = []
        home = "1" if game.side() == 0 else "8"
        for m in sorted(game.legal):
            if is_castling(game.fen, m):
                if self.chess960:
                    words.append(m[:2] + ("g" if m[2] > m[0] else "c") + home)
                else:
                    words.append(m[:2] + ("h" if m[2] > m[0] else "a") + home)
        self.rng.shuffle(words)
        while True:
            word = "".join(self.rng.choice(s) for s in (FILES, "12345678", FILES, "12345678"))
            if word not in game.legal:
                break
        words += ["O-O", word] if self.rng.random() < 0.2 else [word]
        return [w for w in words if w not in game.legal]

    def check_line(self, e, root, moves, line):
        fen = root
        for move in moves:
            _, legal, _ = self.ref.examine(fen)
            if move not in legal:
                self.fail(f"{e.name}: illegal move {move} in {line!r} from {root} (in {fen})")
            fen = self.ref.examine(fen, move)[0]

    def check_search(self, e, fen, infos, best, allowed=None, expected=()):
        """Checks a search's output in the position; the best move and ponder move, or
        (None, None) where there is no legal move."""
        _, legal, check = self.ref.examine(fen)
        strings = [line[12:] for line in infos if line.startswith("info string ")]
        if strings != list(expected):
            self.fail(f"{e.name}: info strings {strings}, expected {list(expected)}, in {fen}")
        for line in infos:
            if not line.startswith("info "):
                self.fail(f"{e.name}: {line!r} during a search in {fen}")
            if " pv " in line:
                self.check_line(e, fen, line.split(" pv ", 1)[1].split(), line)
        words = best.split()
        if words[0] != "bestmove" or not (len(words) == 2 or (len(words) == 4 and words[2] == "ponder")):
            self.fail(f"{e.name}: {best!r} in {fen}")
        if not legal:
            want = "info depth 0 score " + ("mate 0" if check else "cp 0")
            if words != ["bestmove", "0000"] or want not in infos:
                self.fail(f"{e.name}: {best!r} (after {infos[-3:]}) without a legal move in {fen}")
            return None, None
        if words[1] not in (allowed or legal):
            self.fail(f"{e.name}: illegal bestmove {words[1]} in {fen}"
                      + (f" (searchmoves {sorted(allowed)})" if allowed else ""))
        ponder = words[3] if len(words) == 4 else None
        if ponder and ponder not in self.ref.examine(fen, words[1])[1]:
            self.fail(f"{e.name}: illegal ponder move in {best!r} in {fen}")
        return words[1], ponder

    # -- pondering: an engine that named a reply searches on it while the other thinks --

    def start_ponder(self, side, move, game):
        e = self.engines[side]
        self.set_position(e, game, extra=[move])
        e.p.send("go ponder " + self.limits())
        self.pondering[side] = (move, e.fen, [])

    def end_ponder(self, side, played):
        """The opponent played: ponderhit when it was the move pondered on, stop otherwise."""
        move, fen, infos = self.pondering[side]
        self.pondering[side] = None
        e = self.engines[side]
        self.stats.ponders += 1
        if self.rng.random() < 0.3:
            # A GUI may ask whether the engine is ready while it ponders.
            e.p.send("isready")
            out, _ = e.until("readyok")
            infos = infos + out
        e.p.send("ponderhit" if played == move else "stop")
        out, best = e.until("bestmove")
        if played == move:
            self.pending[side] = (infos + out, best)  # the engine's move, checked in its turn
        else:
            self.check_search(e, fen, infos + out, best)

    def wind_down(self):
        for side in (0, 1):
            if self.pondering[side]:
                self.end_ponder(side, None)

    # -- games ------------------------------------------------------------------------

    def start_game(self, kind):
        rng = self.rng
        self.pending = [None, None]
        for e in self.engines:
            if rng.random() < 0.9:
                self.quiet(e, e.command("ucinewgame"), "ucinewgame")
                e.fen = START
        if kind in ("start", "opening"):
            game = Game(self.ref, self.first_position())
            if kind == "opening":
                for _ in range(rng.randint(1, 10)):
                    if not game.legal:
                        break
                    game.play(self.driver_move(game))
                    self.stats.user_moves += 1
            return game
        return Game(self.ref, self.setup_position(kind))

    def engine_ply(self, game, full=False):
        """The engine to move plays (or, with no legal move, answers 0000). Returns a result
        or None."""
        side = game.side()
        e = self.engines[side]
        if self.pending[side]:
            (infos, best), self.pending[side] = self.pending[side], None
            allowed, expected = None, []
        else:
            self.set_position(e, game, full=full)
            go, allowed, expected, endless = self.go_command(game)
            e.p.send(go)
            if endless:
                time.sleep(self.rng.uniform(0, 0.03))
                e.p.send("stop")
            infos, best = e.until("bestmove")
        move, ponder = self.check_search(e, game.fen, infos, best, allowed, expected)
        if move is None:
            self.stats.results += 1
            return game.expected_result()
        self.stats.refereed += 1
        game.play(move)
        if self.pondering[1 - side]:
            self.end_ponder(1 - side, move)
        if ponder and game.legal and not full and self.rng.random() < 0.15:
            self.start_ponder(side, ponder, game)
        elif self.rng.random() < 0.05:
            # A GUI may ask whether the engine is ready at any time.
            self.quiet(e, e.command(), "isready")
        return None

    def shuffle_ply(self, game):
        return self.engine_ply(game, full=True)

    def shuffle_move(self, game, move):
        game.play(move)

    def finish(self, game):
        return self.engine_ply(game)

    # -- events between moves ---------------------------------------------------------

    def perft(self, e, fen, depth=1):
        """go perft on the engine's position, against the referee's counts."""
        e.p.send(f"go perft {depth}")
        out, last = e.until("Nodes: ")
        counts = {}
        for line in out:
            move, _, count = line.partition(": ")
            if not count.isdigit() or move in counts:
                self.fail(f"{e.name}: {line!r} in go perft {depth} in {fen}")
            counts[move] = int(count)
        want, total = self.ref.divide(fen, depth)
        if counts != want or last != f"Nodes: {total}":
            wrong = sorted(set(counts.items()) ^ set(want.items()))
            self.fail(f"{e.name}: go perft {depth} differs from the referee in {fen}: {wrong[:10]}, {last}")
        self.stats.perfts += 1

    def probe(self, game):
        """A move that is no legal move, at the end of the game's position command: refused,
        and the engine's position stays as it was."""
        e = self.engines[game.side()] if self.rng.random() < 0.7 else self.rng.choice(self.engines)
        words = self.wrong_words(game)
        word = words[0] if self.rng.random() < 0.7 else words[-1]
        command = self.position_command(game, extra=[word])
        k = len(command.split(" moves ", 1)[1].split())
        out = e.command(command)
        want = [f"info string position refused, illegal move {shown(word)} (move {k} of the list); "
                "the position stays as it was"]
        if out != want:
            self.fail(f"{e.name}: {command!r} answered {out}")
        self.stats.probes += 1
        self.stats.refusals += 1
        self.perft(e, e.fen)

    def refused_fen(self, e, fen):
        out = e.command("position fen " + fen)
        want = [f"info string position refused, illegal FEN {shown(fen)}; the position stays as it was"]
        if out != want:
            self.fail(f"{e.name}: position fen {fen} answered {out}")
        self.stats.refusals += 1

    def random_event(self, game, long_game):
        rng = self.rng
        r = rng.random()
        e = self.engines[game.side()] if rng.random() < 0.7 else rng.choice(self.engines)
        self.stats.events += 1
        if r < 0.2:
            self.set_position(e, game)
            self.perft(e, game.fen, 2 if rng.random() < 0.15 else 1)
        elif r < 0.32:
            # Moves taken back: the next position command is a shorter game.
            for _ in range(rng.randint(1, 2)):
                game.take_back()
        elif r < 0.4:
            self.probe(game)
        elif r < 0.48:
            self.refused_fen(e, rng.choice(REFUSED))
            self.perft(e, e.fen)
        elif r < 0.56:
            # A FEN in the other game's castling form.
            rights = game.fen.split()[2] != "-"
            if self.chess960:
                self.quiet(e, e.command("setoption name UCI_Chess960 value false"), "UCI_Chess960 false")
                if rights:
                    self.refused_fen(e, game.fen)
                else:
                    self.quiet(e, e.command("position fen " + game.fen), "a Chess960 FEN without rights")
                    e.fen = game.fen
                    self.perft(e, e.fen)
                self.quiet(e, e.command("setoption name UCI_Chess960 value true"), "UCI_Chess960 true")
                self.perft(e, e.fen)
            elif rights:
                self.refused_fen(e, shredder(game.fen))
                self.perft(e, e.fen)
        elif r < 0.66:
            if game.legal:
                game.play(self.driver_move(game))
                self.stats.user_moves += 1
        elif r < 0.74:
            line = f"setoption name MultiPV value {rng.randint(1, 4)}"
            self.quiet(e, e.command(line), line)
        elif r < 0.8:
            line = rng.choice([f"setoption name Hash value {rng.randint(1, 32)}", "setoption name Clear Hash"])
            self.quiet(e, e.command(line), line)
        elif r < 0.86:
            # A GUI may start a new game at any time; the next position command says which.
            self.quiet(e, e.command("ucinewgame"), "ucinewgame")
            e.fen = START
        elif r < 0.92:
            out = e.command("uci")
            if out[-1:] != ["uciok"] or "option name UCI_Chess960 type check default false" not in out:
                self.fail(f"{e.name}: uci again answered {out}")
        else:
            self.quiet(e, e.command(), "isready")


def worker(args):
    index, games, long_games, exe, stockfish, seed, timeout, protocol, chess960 = args
    workdir = tempfile.mkdtemp(prefix=f"brindlefox-soak-{index}-")
    driver = None
    try:
        kind = UciDriver if protocol == "uci" else Driver
        driver = kind(exe, stockfish, workdir, seed * 1000 + index, timeout, chess960)
        for g in range(games + long_games):
            if g and g % 25 == 0:
                driver.start_engines()  # quit and start again, as a GUI does between matches
            if g < games:
                driver.play_game()
                continue
            for attempt in range(3):
                if driver.play_game(long_game=True, last_try=attempt == 2):
                    break
        for e in driver.engines:
            driver.stats.ponders += getattr(e, "ponder_searches", 0)
            e.quit()
        return ("ok", vars(driver.stats))
    except Fault as fault:
        record = [str(fault)]
        if driver and driver.engines:
            for e in driver.engines:
                record.append(f"--- last lines of {e.name} ({e.dir}) ---")
                record.extend(e.p.transcript)
        return ("fault", record)
    finally:
        if driver:
            if driver.engines:
                for e in driver.engines:
                    e.p.close()
            driver.ref.p.close()
        if driver is not None and os.environ.get("SOAK_KEEP") is None:
            shutil.rmtree(workdir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", required=True, help="the brindlefox executable")
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--games", type=int, default=200, help="ordinary games")
    parser.add_argument("--long-games", type=int, default=3, help="games driven past 1000 plies")
    parser.add_argument("--jobs", type=int, default=max(1, min(8, (os.cpu_count() or 2) - 1)))
    parser.add_argument("--seed", type=int, default=None, help="drawn from the clock when not given")
    parser.add_argument("--timeout", type=float, default=120, help="seconds allowed for any one answer")
    parser.add_argument("--protocol", choices=["xboard", "uci"], default="xboard")
    parser.add_argument("--chess960", action="store_true", help="games from random Chess960 positions")
    parser.add_argument("--threads", type=int, default=1, help="both engines' search threads (UCI Threads, xboard cores)")
    args = parser.parse_args()
    global THREADS
    THREADS = args.threads

    if not (os.path.isfile(args.stockfish) and os.access(args.stockfish, os.X_OK)):
        print(f"soak: no referee at {args.stockfish} (Debian package stockfish): skipped")
        sys.exit(77)
    exe = os.path.abspath(args.engine)
    if args.seed is None:
        args.seed = int(time.time()) % 1000000
    game = "Chess960" if args.chess960 else "standard chess"
    print(f"soak: {game} through {args.protocol}, seed {args.seed} (repeat with --seed {args.seed})", flush=True)
    jobs = max(1, min(args.jobs, args.games + args.long_games))
    tasks = []
    for i in range(jobs):
        games = args.games // jobs + (1 if i < args.games % jobs else 0)
        long_games = args.long_games // jobs + (1 if i < args.long_games % jobs else 0)
        tasks.append((i, games, long_games, exe, args.stockfish, args.seed, args.timeout, args.protocol,
                      args.chess960))

    started = time.monotonic()
    total = Stats()
    faults = []
    with multiprocessing.Pool(jobs) as pool:
        for status, payload in pool.imap_unordered(worker, tasks):
            if status == "ok":
                part = Stats()
                vars(part).update(payload)
                total.merge(part)
            else:
                faults.append(payload)
    elapsed = time.monotonic() - started

    endings = ", ".join(f"{k} {v}" for k, v in sorted(total.endings.items()))
    print(f"soak: {total.games} games ({endings}), {total.plies} plies, longest {total.longest} plies, "
          f"{total.past_thousand} past 1000 plies")
    print(f"soak: {total.refereed} engine moves and {total.results} results refereed, "
          f"{total.user_moves} moves of the driver, {total.probes} probes, {total.events} events, {elapsed:.0f} s")
    print(f"soak: {total.castles} castling moves, {total.perfts} go perft answers checked, "
          f"{total.refusals} refusals, {total.ponders} ponder searches")
    for record in faults:
        print("soak: FAULT: " + record[0], file=sys.stderr)
        for line in record[1:]:
            print("    " + line, file=sys.stderr)
    if total.retried:
        print(f"soak: {total.retried} long game(s) ended early by a result and were played again")
    wanted = args.games + args.long_games + total.retried
    if faults or total.games != wanted:
        print(f"soak: {len(faults)} failed, {total.games} of {wanted} games finished", file=sys.stderr)
        sys.exit(1)
    print(f"soak: {total.games} passed, 0 failed")


if __name__ == "__main__":
    main()
