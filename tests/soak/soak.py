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

Exit status 0 when every game finished cleanly, 1 on the first fault (with a record of it).
"""

import argparse
import multiprocessing
import os
import random
import select
import shutil
import subprocess
import sys
import tempfile
import time

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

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


class Fault(Exception):
    pass


class Process:
    """A child process spoken to in lines, with a deadline on every read."""

    def __init__(self, argv, cwd, name, timeout):
        self.name = name
        self.timeout = timeout
        self.proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0)
        self.buffer = b""
        self.transcript = []  # the last lines sent and received, for a fault report

    def send(self, line):
        self.note("> " + line)
        try:
            self.proc.stdin.write((line + "\n").encode("latin-1"))
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise Fault(f"{self.name}: broken pipe while sending {line!r}")

    def note(self, text):
        self.transcript.append(text)
        del self.transcript[:-60]

    def readline(self):
        deadline = time.monotonic() + self.timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Fault(f"{self.name}: no answer within {self.timeout} s")
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 65536)
                if not chunk:
                    raise Fault(f"{self.name}: output ended (exit status {self.proc.wait()})")
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        text = line.decode("latin-1")
        self.note("< " + text)
        return text

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


class Referee:
    """Stockfish as the judge of legality, through UCI."""

    def __init__(self, path, timeout):
        self.p = Process([path], None, "stockfish", timeout)
        self.p.send("uci")
        while self.p.readline() != "uciok":
            pass
        self.p.send("isready")
        while self.p.readline() != "readyok":
            pass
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


class Engine:
    """One engine process in xboard mode, and the mode the driver knows it to be in."""

    def __init__(self, exe, workdir, name, timeout):
        self.dir = workdir
        os.makedirs(workdir, exist_ok=True)
        self.p = Process([exe], workdir, name, timeout)
        self.name = name
        self.pings = 0
        self.force = True  # an xboard session starts in force mode
        self.p.send("xboard")
        self.p.send("protover 2")
        # The features come at once; the verdicts may follow whenever.
        self.expect_line("feature setboard=1")
        self.expect_line("feature ping=1")
        self.expect_line("feature variants=\"normal,fischerandom\"")
        self.expect_line("feature done=1")
        self.p.send("accepted setboard")
        self.p.send("accepted ping")
        self.p.send("accepted done")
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
                return out
            out.append(line)

    def quit(self):
        self.p.send("quit")
        try:
            status = self.p.proc.wait(timeout=self.p.timeout)
        except subprocess.TimeoutExpired:
            raise Fault(f"{self.name}: did not exit on quit")
        if status != 0:
            raise Fault(f"{self.name}: exit status {status} on quit")
        err = self.p.proc.stderr.read()
        if err:
            raise Fault(f"{self.name}: wrote to standard error: {err[:200]!r}")
        with open(os.path.join(self.dir, "game.log"), encoding="latin-1") as log:
            last = log.read().rstrip("\n").split("\n")[-1]
        if last != "DEBUG: exiting":
            raise Fault(f"{self.name}: game.log ends with {last!r}")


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

    def __init__(self, ref, fen):
        self.ref = ref
        self.played = 0  # moves made in this game, the driver's and the engines', undone or not
        self.reset(fen)

    def reset(self, fen):
        fen, self.legal, self.check = self.ref.examine(fen)
        self.fen = fen
        self.history = []  # (fen, legal, check) before each move since the last setup
        self.keys = {self.key(): 1}

    def key(self):
        return " ".join(self.fen.split()[:4])

    def side(self):
        return 0 if self.fen.split()[1] == "w" else 1

    def halfmoves(self):
        return int(self.fen.split()[4])

    def play(self, move):
        self.history.append((self.fen, self.legal, self.check))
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
        return True

    def insufficient(self):
        pieces = [c for c in self.fen.split()[0] if c.isalpha() and c not in "kK"]
        return not pieces or (len(pieces) == 1 and pieces[0] in "nNbB")

    def expected_result(self):
        if self.check:
            return "result 1-0 {White mates}" if self.side() == 1 else "result 0-1 {Black mates}"
        return "result 1/2-1/2"


class Driver:
    def __init__(self, exe, stockfish, workdir, seed, timeout):
        self.rng = random.Random(seed)
        self.exe = exe
        self.workdir = workdir
        self.timeout = timeout
        self.ref = Referee(stockfish, timeout)
        self.stats = Stats()
        self.engines = None
        self.sessions = 0
        self.start_engines()

    def start_engines(self):
        if self.engines:
            for e in self.engines:
                e.quit()
                e.p.close()
        self.sessions += 1
        self.engines = [Engine(self.exe, os.path.join(self.workdir, f"s{self.sessions}-{c}"), f"engine-{c}",
                               self.timeout) for c in ("white", "black")]
        self.pending = [None, None]

    def fail(self, message):
        raise Fault(message)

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
            if move not in game.legal:
                self.fail(f"{engine.name}: illegal engine move {move} in {game.fen}")
            return v
        self.fail(f"{engine.name}: {v!r} after {what} in {game.fen}")

    def deliver(self, game, move, to):
        """The move has been played on the driver's game; now the other engine gets it."""
        e = self.engines[to]
        out = e.command(move)
        # A playing engine answers at once; its move waits in pending for its turn.
        self.pending[to] = self.take_verdict(e, out, move, game)

    # -- events between moves ---------------------------------------------------------

    def synced(self):
        return self.pending == [None, None]

    def both(self, *lines):
        for e in self.engines:
            self.check_quiet(e, e.command(*lines), " / ".join(lines))

    def random_event(self, game, long_game):
        r = self.rng.random()
        white, black = self.engines
        self.stats.events += 1
        if r < 0.10:
            self.both("undo")
            game.take_back()
        elif r < 0.18:
            self.both("remove")
            game.take_back()
            game.take_back()
        elif r < 0.35:
            # A move of the driver's own, with both engines in force mode.
            if not game.legal:
                return
            move = self.rng.choice(sorted(game.legal))
            for e in self.engines:
                e.command("force")
            game.play(move)
            self.stats.user_moves += 1
            for e in self.engines:
                self.take_verdict(e, e.command(move), move, game)
        elif r < 0.50:
            self.probe(game)
        elif r < 0.58:
            e = self.rng.choice(self.engines)
            n = self.rng.choice([0, -1, 7, 2147483647, -2147483648, self.rng.randrange(1 << 30)])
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
            self.check_quiet(e, e.command(*self.rng.sample(IGNORED_WORDS, 3)), "ignored words")
        elif r < 0.93:
            self.refused_setboard(game)
        else:
            # The same position set up again: the engines forget the game's history.
            self.both("force", "setboard " + game.fen)
            game.reset(game.fen)

    def probe(self, game):
        """A move-shaped word to the engine to move, in force mode: refused unless legal."""
        e = self.engines[game.side()]
        files, ranks = "abcdefgh", "12345678"
        if game.legal and self.rng.random() < 0.3:
            base = self.rng.choice(sorted(game.legal))
            word = base[:2] + self.rng.choice(files) + self.rng.choice(ranks)  # same piece, another target
        else:
            word = "".join(self.rng.choice(s) for s in (files, ranks, files, ranks))
        e.command("force")
        out = e.command(word)
        self.stats.probes += 1
        if word in game.legal:
            game.play(word)
            self.take_verdict(e, out, word, game)
            self.stats.user_moves += 1
            o = self.engines[game.side()]  # the side to move has flipped to the other engine's
            o.command("force")
            self.take_verdict(o, o.command(word), word, game)
        elif answers(out) != [f"Illegal move: {word}"]:
            self.fail(f"{e.name}: probe {word} (illegal in {game.fen}) answered {answers(out)}")

    def refused_setboard(self, game):
        fen = self.rng.choice(REFUSED)
        for e in self.engines:
            out = answers(e.command("force", "setboard " + fen))
            if out != ["tellusererror Illegal position"]:
                self.fail(f"{e.name}: setboard {fen} answered {out}")
            if game.legal:
                move = self.rng.choice(sorted(game.legal))
                out = answers(e.command(move))
                if out != [f"Illegal move: {move}"]:
                    self.fail(f"{e.name}: {move} after a refused setboard answered {out}")
            out = answers(e.command("go"))
            if out != ["Error (illegal position): go"]:
                self.fail(f"{e.name}: go after a refused setboard answered {out}")
            e.command("force")
        # Back to the game's position, as a GUI would after the refusal.
        self.both("setboard " + game.fen)
        game.reset(game.fen)

    # -- games ------------------------------------------------------------------------

    def start_game(self, kind):
        rng = self.rng
        self.pending = [None, None]
        for e in self.engines:
            self.check_quiet(e, e.command("new", f"sd {rng.randint(2, 4)}",
                                          rng.choice(["level 40 5 0", "level 0 5 0", "level 40 0:40 0"]),
                                          f"time {rng.randrange(20000, 60000)}", f"otim {rng.randrange(20000, 60000)}"),
                             "new game")
        if kind == "start":
            return Game(self.ref, START)
        if kind == "opening":
            game = Game(self.ref, START)
            self.both("force")
            for _ in range(rng.randint(1, 10)):
                if not game.legal:
                    break
                move = rng.choice(sorted(game.legal))
                game.play(move)
                self.stats.user_moves += 1
                for e in self.engines:
                    self.take_verdict(e, e.command(move), move, game)
            return game
        fen = rng.choice(POSITIONS) if kind == "position" else self.random_position()
        self.both("force", "setboard " + fen)
        return Game(self.ref, fen)

    def random_position(self):
        game = Game(self.ref, START)
        for _ in range(self.rng.randint(10, 60)):
            if not game.legal:
                break
            game.play(self.rng.choice(sorted(game.legal)))
        if not game.legal:
            return START
        return game.fen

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
        game.play(move)
        if self.rng.random() < 0.25 and not o.force:
            o.command("force")
        self.deliver(game, move, 1 - side)
        if self.pending[1 - side] and self.pending[1 - side].startswith("result "):
            verdict, self.pending[1 - side] = self.pending[1 - side], None
            return verdict
        return None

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
                # Shuffle phase: the driver moves pieces back and forth with both engines in
                # force mode, and lets the engine to move play every so often.
                if not game.legal:
                    ending = self.finish(game)
                    break
                if game.played % 97 == 96:
                    self.engines[game.side()].command("force")
                    ending = self.engine_ply(game)
                    for e in self.engines:
                        e.command("force")
                    self.pending = [None, None]
                    if ending:
                        break
                else:
                    move = self.reversible_move(game)
                    for e in self.engines:
                        if not e.force:
                            e.command("force")
                    game.play(move)
                    self.stats.user_moves += 1
                    for e in self.engines:
                        self.take_verdict(e, e.command(move), move, game)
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
        plies = game.played
        self.stats.games += 1
        self.stats.plies += plies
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

    def finish(self, game):
        """A final position reached by the driver's own move: the engine to move must say so."""
        e = self.engines[game.side()]
        return self.take_verdict(e, e.command("go"), "go", game)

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


def worker(args):
    index, games, long_games, exe, stockfish, seed, timeout = args
    workdir = tempfile.mkdtemp(prefix=f"brindlefox-soak-{index}-")
    driver = None
    try:
        driver = Driver(exe, stockfish, workdir, seed * 1000 + index, timeout)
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
    args = parser.parse_args()

    if not (os.path.isfile(args.stockfish) and os.access(args.stockfish, os.X_OK)):
        print(f"soak: no referee at {args.stockfish} (Debian package stockfish): skipped")
        sys.exit(77)
    exe = os.path.abspath(args.engine)
    if args.seed is None:
        args.seed = int(time.time()) % 1000000
    print(f"soak: seed {args.seed} (repeat with --seed {args.seed})", flush=True)
    jobs = max(1, min(args.jobs, args.games + args.long_games))
    tasks = []
    for i in range(jobs):
        games = args.games // jobs + (1 if i < args.games % jobs else 0)
        long_games = args.long_games // jobs + (1 if i < args.long_games % jobs else 0)
        tasks.append((i, games, long_games, exe, args.stockfish, args.seed, args.timeout))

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
