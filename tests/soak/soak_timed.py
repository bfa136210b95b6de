#!/usr/bin/env python3
"""Timed soak: the engine plays Debian's stockfish at a low skill under real clocks.

The driver stands in for the GUI and keeps both clocks as a GUI keeps them: a reply's wall
time, from the write of the line that starts the search to the read of the move, comes off
the mover's clock, then the increment is added. UCI games give the clocks in every go
(wtime, btime, winc, binc); xboard games set `level 0 M:SS INC` and send time and otim before
each move. Games are played in every cell of protocol (uci, xboard), threads (Threads for
UCI, cores for xboard), variant (standard chess from the balanced openings of
tools/openings.fen, Chess960 from random arrangements) and control (base+increment in
seconds), each opening twice with the colours swapped. The opponent plays at a Skill Level
drawn for each pair of games; a second stockfish referees every move of both sides. Games
end by the rules (mate, stalemate) or are adjudicated as GUIs do (threefold repetition, the
fifty-move rule, material that cannot mate); a game past --max-plies is a fault.

Faults, counted by kind, each a non-zero exit status:
  illegal    a move the referee does not list, or a move where the game is over
  overtime   a reply that came after the engine's clock had run out (the game is lost)
  protocol   a line the protocol does not allow there, or a malformed one
  crash      the engine ended (its exit status or signal), or quit badly
  hang       no reply --hang-after seconds past the engine's clock
  noend      a game still going after --max-plies plies
The summary gives, per cell, the games, the engine's moves, its score, the faults, the lowest
clock the engine had after a reply (before the increment) and the replies that left it under
30 ms (a reply over the clock counts there too). It is printed and written to OUT/summary.txt,
each fault's record (the last lines exchanged) to OUT/faults.txt.

An engine that offers no Threads option (UCI) or smp feature (xboard) is told the count all
the same and may say it does not know the option; it plays those games on one thread, and
the cell's threads are starred.

    tests/soak/soak_timed.py --engine build/console/brindlefox --games 4
    tests/soak/soak_timed.py --engine build/console/brindlefox --control 0.5+0.05 --games 12 \\
        --shared-cpu 3 --protocols uci --threads 1
"""

import argparse
import multiprocessing
import os
import random
import re
import sys
import tempfile
import shutil
import time

from soak import Fault, Game, Process, Referee, START, chess960_position, uci_command, uci_options

KINDS = ["illegal", "overtime", "protocol", "crash", "hang", "noend"]
UNDER = 0.030  # a reply that leaves less than this on the clock is counted

# What an xboard engine may write while it thinks, besides its move: the thinking lines, the
# board it draws, its budget and the header above the thinking lines, comments.
XBOARD_THINKING = re.compile(
    r"^(\s*-?\d+\s+-?\d+\s+-?\d+\s+-?\d+(\s.*)?"  # ply score time nodes pv
    r"|\s*(\+---)+\+\s*|\s*[1-8] \|.*|\s*a\s+b\s+c\s+d\s+e\s+f\s+g\s+h\s*"  # the board
    r"|\s*[\d.]+ seconds alocated to play|\s*ply\s+score\s+time\s+nodes\s+pv\s*"
    r"|#.*|\s*)$")
UCI_MOVE = re.compile(r"^[a-h][1-8][a-h][1-8][qrbn]?$")
RESULT_CLAIM = re.compile(r"^(1-0|0-1|1/2-1/2) \{.*\}$")


class Control:
    def __init__(self, text):
        base, _, inc = text.partition("+")
        self.base, self.inc = float(base), float(inc or 0)
        if self.base <= 0 or self.inc < 0:
            raise ValueError(text)
        self.name = text

    def level(self):
        """The base as xboard's level writes it: minutes:seconds, at least a second."""
        seconds = max(1, round(self.base))
        return f"level 0 {seconds // 60}:{seconds % 60:02d} {self.inc:g}"


def ms(seconds):
    return max(0, int(seconds * 1000))


class Faults:
    """The faults of a game that do not end it (protocol lines); the others end it."""

    def __init__(self):
        self.found = []

    def add(self, kind, message, process):
        self.found.append((kind, message, list(process.transcript[-40:])))


class EngineFault(Exception):
    """A fault that ends the game: its kind and message."""

    def __init__(self, kind, message):
        super().__init__(message)
        self.kind = kind


def reply_line(p, start, clock, hang_after):
    """The engine's next line while it thinks on a clock that started at start."""
    left = start + clock + hang_after - time.monotonic()
    try:
        return p.readline(timeout=max(0.0, left))
    except Fault as f:
        if f.kind != "hang":
            raise
        raise Fault(f"engine: no reply {hang_after:g} s after its clock of {clock:.3f} s ran out", "hang")


class TimedEngine:
    """What the engine's two protocols share: the process, the faults that do not end a game,
    and a command whose answer must be silence."""

    def __init__(self, exe, workdir, faults, timeout):
        self.p = Process([exe], workdir, "engine", timeout)
        self.faults = faults

    def quiet(self, *lines):
        out = self.command(*lines)
        if out:
            self.faults.add("protocol", f"{' / '.join(lines)} answered {out}", self.p)

    def quit(self):
        self.p.quit()


class UciEngine(TimedEngine):
    """The engine under test in UCI mode."""

    protocol = "uci"

    def __init__(self, exe, workdir, threads, chess960, faults, timeout):
        super().__init__(exe, workdir, faults, timeout)
        self.threads_offered = any(o.startswith("option name Threads ") for o in uci_options(self.p))
        if threads != 1 or self.threads_offered:
            out = self.command(f"setoption name Threads value {threads}")
            if out and (self.threads_offered or len(out) > 1 or not out[0].startswith("info string ")):
                self.faults.add("protocol", f"setoption name Threads answered {out}", self.p)
        if chess960:
            self.quiet("setoption name UCI_Chess960 value true")

    def command(self, *lines):
        return uci_command(self.p, *lines)

    def new_game(self, game, control, threads):
        self.quiet("ucinewgame")

    def opponent_moved(self, word):
        pass

    def think(self, game, clocks, side, control, hang_after):
        """The engine's reply: (move as the referee writes it, seconds it took)."""
        moves = " moves " + " ".join(game.line) if game.line else ""
        self.p.send(("position startpos" if game.from_start else f"position fen {game.setup}") + moves)
        inc = ms(control.inc)
        self.p.send(f"go wtime {ms(clocks[0])} btime {ms(clocks[1])} winc {inc} binc {inc}")
        start = time.monotonic()
        while True:
            line = reply_line(self.p, start, clocks[side], hang_after)
            if line.startswith("bestmove"):
                break
            if not line.startswith("info ") or line.startswith("info string "):
                self.faults.add("protocol", f"{line!r} during a search", self.p)
            elif " pv " in line and not all(UCI_MOVE.match(w) for w in line.split(" pv ", 1)[1].split()):
                self.faults.add("protocol", f"a malformed pv in {line!r}", self.p)
        elapsed = self.p.stamp - start
        words = line.split()
        if not (len(words) == 2 or (len(words) == 4 and words[2] == "ponder")):
            raise EngineFault("protocol", f"malformed {line!r}")
        if len(words) == 4 and words[1] in game.legal \
                and words[3] not in game.ref.examine(game.fen, words[1])[1]:
            self.faults.add("protocol", f"an illegal ponder move in {line!r} in {game.fen}", self.p)
        return words[1], elapsed

    def final(self, game, word, clocks, control):
        """The opponent's move ended the game: nothing to tell in UCI."""

    def end_game(self, result, reason):
        pass


class XboardEngine(TimedEngine):
    """The engine under test in xboard mode, as xboard drives it: force mode until its first
    go, then the opponent's moves, each after time and otim."""

    protocol = "xboard"

    def __init__(self, exe, workdir, threads, chess960, faults, timeout):
        super().__init__(exe, workdir, faults, timeout)
        self.pings = 0
        self.p.send("xboard")
        self.p.send("protover 2")
        features = []
        while True:
            line = self.p.readline()
            if line.startswith("feature "):
                features.append(line)
                if re.search(r"\bdone=1\b", line):
                    break
        names = re.findall(r"(\w+)=", " ".join(features))
        self.threads_offered = any(re.search(r"\bsmp=1\b", f) for f in features)
        self.quiet(*[f"accepted {n}" for n in names if n != "done"])
        self.threads = threads
        self.chess960 = chess960

    def command(self, *lines):
        """Sends the lines, then a ping; the lines written before the pong."""
        for line in lines:
            self.p.send(line)
        self.pings += 1
        self.p.send(f"ping {self.pings}")
        out = []
        while (line := self.p.readline()) != f"pong {self.pings}":
            out.append(line)
        return out

    def new_game(self, game, control, threads):
        lines = ["new"] + (["variant fischerandom"] if self.chess960 else []) + ["force"]
        if not game.from_start or self.chess960:
            lines.append(f"setboard {game.setup}")
        lines += [control.level(), "nopost", "easy"]
        self.quiet(*lines)
        if threads != 1 or self.threads_offered:
            out = self.command(f"cores {threads}")
            if out and (self.threads_offered or len(out) > 1):
                self.faults.add("protocol", f"cores {threads} answered {out}", self.p)
        self.playing = False
        self.pending = []

    def opponent_moved(self, word):
        self.pending.append(word)

    def send_clocks(self, clocks, side):
        self.p.send(f"time {int(clocks[side] * 100)}")
        self.p.send(f"otim {int(clocks[1 - side] * 100)}")

    def think(self, game, clocks, side, control, hang_after):
        if self.playing:
            self.send_clocks(clocks, side)
            self.p.send(self.pending.pop())
        else:
            for word in self.pending:
                self.p.send(word)
            self.pending = []
            self.send_clocks(clocks, side)
            self.p.send("go")
            self.playing = True
        start = time.monotonic()
        while True:
            line = reply_line(self.p, start, clocks[side], hang_after)
            if line.split()[:1] == ["move"]:
                break
            if line == "resign" or RESULT_CLAIM.match(line):
                return line, self.p.stamp - start
            if not XBOARD_THINKING.match(line) and line != "offer draw":
                self.faults.add("protocol", f"{line!r} during a search", self.p)
        elapsed = self.p.stamp - start
        word = line[5:]
        if len(line.split()) != 2:
            raise EngineFault("protocol", f"malformed {line!r}")
        return game.referee_move(word), elapsed

    def final(self, game, word, clocks, control):
        """The opponent's move ended the game: the engine must say how."""
        side = game.side()
        if self.playing:
            self.send_clocks(clocks, side)
        else:
            for w in self.pending:
                self.p.send(w)
        self.pending = []
        out = [line for line in self.command(word) if not XBOARD_THINKING.match(line)]
        if out != [game.expected_result()]:
            raise EngineFault("illegal" if any(line.startswith("move ") for line in out) else "protocol",
                              f"{out} after {word}, which ends the game ({game.expected_result()!r})")

    def end_game(self, result, reason):
        self.quiet(f"result {result} {{{reason}}}")


class Opponent:
    """Debian's stockfish at a low skill, on the same clocks."""

    def __init__(self, path, chess960, timeout):
        self.p = Process([path], None, "stockfish", timeout)
        uci_options(self.p)
        uci_command(self.p, "setoption name Threads value 1", "setoption name Hash value 16",
                    *(["setoption name UCI_Chess960 value true"] if chess960 else []))

    def new_game(self, skill):
        uci_command(self.p, "ucinewgame", f"setoption name Skill Level value {skill}")

    def think(self, game, clocks, control):
        moves = " moves " + " ".join(game.line) if game.line else ""
        self.p.send(("position startpos" if game.from_start else f"position fen {game.setup}") + moves)
        inc = ms(control.inc)
        self.p.send(f"go wtime {ms(clocks[0])} btime {ms(clocks[1])} winc {inc} binc {inc}")
        start = time.monotonic()
        while not (line := self.p.readline()).startswith("bestmove"):
            pass
        move = line.split()[1]
        if move not in game.legal:
            raise Fault(f"stockfish played {move!r} in {game.fen}")
        return move, self.p.stamp - start


class Cell:
    """The figures of one protocol/threads/variant/control."""

    def __init__(self):
        self.games = 0
        self.moves = 0
        self.score = [0, 0, 0]  # the engine's wins, draws, losses
        self.faults = {k: 0 for k in KINDS}
        self.lowest = None
        self.under = 0
        self.threads_offered = True
        self.endings = {}

    def merge(self, other):
        self.games += other.games
        self.moves += other.moves
        self.score = [a + b for a, b in zip(self.score, other.score)]
        for k in KINDS:
            self.faults[k] += other.faults[k]
        if other.lowest is not None:
            self.lowest = other.lowest if self.lowest is None else min(self.lowest, other.lowest)
        self.under += other.under
        self.threads_offered &= other.threads_offered
        for e, n in other.endings.items():
            self.endings[e] = self.endings.get(e, 0) + n


def draw_reason(game):
    if game.keys.get(game.key(), 0) >= 3:
        return "Draw by repetition"
    if game.halfmoves() >= 100:
        return "Draw by fifty-move rule"
    if game.insufficient():
        return "Draw by insufficient material"
    return None


class Match:
    """One task: games of one cell, the engine started again after a crash or a hang."""

    def __init__(self, args, cell, seed):
        self.args = args
        self.protocol, self.threads, self.variant, self.control = cell
        self.chess960 = self.variant == "chess960"
        self.control = Control(self.control)
        self.rng = random.Random(seed)
        self.workdir = tempfile.mkdtemp(prefix="brindlefox-soak-timed-")
        self.figures = Cell()
        self.records = []
        self.faults = Faults()
        self.engine = None
        self.sessions = 0
        self.ref = Referee(args.stockfish, args.timeout, self.chess960)
        self.opponent = Opponent(args.stockfish, self.chess960, args.timeout)

    def start_engine(self):
        self.sessions += 1
        kind = UciEngine if self.protocol == "uci" else XboardEngine
        workdir = os.path.join(self.workdir, f"s{self.sessions}")
        os.makedirs(workdir)
        self.engine = kind(self.args.engine, workdir, self.threads, self.chess960, self.faults,
                           self.args.timeout)
        self.figures.threads_offered &= self.engine.threads_offered or self.threads == 1

    def record(self, kind, message, transcript):
        self.figures.faults[kind] += 1
        cell = f"{self.protocol} threads {self.threads} {self.variant} {self.control.name}"
        self.records.append((kind, f"{cell}: {message}", transcript))

    def take_faults(self):
        for kind, message, transcript in self.faults.found:
            self.record(kind, message, transcript)
        self.faults.found = []

    def lose_engine(self):
        if self.engine:
            self.engine.p.close()
        self.engine = None

    def play(self, fen, engine_white):
        """One game; returns how it ended."""
        args, control = self.args, self.control
        game = Game(self.ref, fen, castle_words=self.protocol == "xboard" and self.chess960)
        engine_side = 0 if engine_white else 1
        clocks = [control.base, control.base]
        self.engine.new_game(game, control, self.threads)
        result, reason = None, None
        while result is None:
            if not game.legal:
                winner = 1 - game.side() if game.check else None
                result = {0: "1-0", 1: "0-1", None: "1/2-1/2"}[winner]
                reason = game.expected_result().split("{")[1].rstrip("}") if game.check else "Stalemate"
                break
            reason = draw_reason(game)
            if reason:
                result = "1/2-1/2"
                break
            if game.played >= args.max_plies:
                raise EngineFault("noend", f"the game goes on after {game.played} plies in {game.fen}")
            side = game.side()
            if side == engine_side:
                move, took = self.engine.think(game, clocks, side, control, args.hang_after)
                left = clocks[side] - took
                self.figures.lowest = left if self.figures.lowest is None else min(self.figures.lowest, left)
                self.figures.under += left < UNDER
                if move == "resign" or RESULT_CLAIM.match(move):
                    if move != "resign":
                        # A claim stands only where the driver would adjudicate the same.
                        raise EngineFault("protocol", f"the claim {move!r} in {game.fen}")
                    result, reason = ("0-1", "White resigns") if side == 0 else ("1-0", "Black resigns")
                    break
                if move not in game.legal:
                    raise EngineFault("illegal", f"{move!r} in {game.fen} (legal: {' '.join(sorted(game.legal))})")
                self.figures.moves += 1
                if left < 0:
                    raise EngineFault("overtime", f"{move} took {took:.3f} s with {clocks[side]:.3f} s on the clock")
                clocks[side] = left + control.inc
                game.play(move)
            else:
                move, took = self.opponent.think(game, clocks, control)
                word = game.word(move)
                game.play(move)
                clocks[side] -= took
                if clocks[side] < 0:
                    result = "1-0" if side == 1 else "0-1"
                    reason = "stockfish lost on time"
                    break
                clocks[side] += control.inc
                if not game.legal:
                    self.engine.final(game, word, clocks, control)
                else:
                    self.engine.opponent_moved(word)
        self.engine.end_game(result, reason)
        points = {"1-0": 0, "0-1": 1, "1/2-1/2": None}[result]
        self.figures.score[1 if points is None else (0 if points == engine_side else 2)] += 1
        return reason

    def run(self, games):
        try:
            for g in range(games):
                if g % 2 == 0:
                    if self.chess960:
                        fen = chess960_position(self.rng.randrange(960))
                    else:
                        fen = self.rng.choice(self.args.openings) if self.args.openings else START
                    skill = self.rng.randint(*self.args.skill)
                self.opponent.new_game(skill)
                if self.engine is None:
                    try:
                        self.start_engine()
                    except Fault as f:
                        self.record(f.kind or "protocol", f"starting: {f}", list(self.engine_transcript()))
                        self.lose_engine()
                        continue
                ending = None
                try:
                    ending = self.play(fen, engine_white=g % 2 == 0)
                except EngineFault as f:
                    self.record(f.kind, str(f), list(self.engine.p.transcript[-40:]))
                    ending = f.kind
                    if f.kind in ("protocol", "illegal", "noend"):
                        # The engine is in some state the driver does not know: a new one.
                        self.engine.p.close()
                        self.engine = None
                except Fault as f:
                    if not f.args[0].startswith("engine"):
                        raise
                    kind = f.kind or "protocol"
                    err = self.engine.p.proc.stderr.read(2000) if kind == "crash" else b""
                    if err:
                        f = Fault(f"{f}; standard error: {err!r}", kind)
                    self.record(kind, str(f), list(self.engine.p.transcript[-40:]))
                    ending = kind
                    self.lose_engine()
                self.take_faults()
                self.figures.games += 1
                self.figures.endings[ending] = self.figures.endings.get(ending, 0) + 1
            if self.engine:
                try:
                    self.engine.quit()
                except Fault as f:
                    self.record(f.kind or "protocol", f"on quit: {f}", list(self.engine.p.transcript[-40:]))
                self.take_faults()
        finally:
            self.lose_engine()
            self.ref.p.close()
            self.opponent.p.close()
            shutil.rmtree(self.workdir, ignore_errors=True)
        return self.figures, self.records

    def engine_transcript(self):
        return self.engine.p.transcript[-40:] if self.engine else []


def pin_worker(cpus, counter):
    """Each worker on its processor: every process of its games inherits it."""
    if cpus:
        with counter.get_lock():
            index = counter.value
            counter.value += 1
        os.sched_setaffinity(0, {cpus[index % len(cpus)]})


def run_task(task):
    args, cell, games, seed = task
    try:
        figures, records = Match(args, cell, seed).run(games)
        return cell, vars(figures), records, None
    except (Fault, OSError) as f:
        # A program that cannot be started (or a stockfish that fails) spoils its pair of games,
        # not the run: the rest is still played and summed.
        return cell, None, [], f"{f}"


def parse_cpus(text):
    cpus = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        cpus.extend(range(int(a), int(b or a) + 1))
    return cpus


def lowest(cell):
    return "-" if cell.lowest is None else f"{cell.lowest * 1000:.1f}"


def table(cells, elapsed, shared):
    names = ["protocol", "threads", "variant", "control", "games", "moves", "+/=/-"] + KINDS + ["lowest ms", "<30ms"]
    rows = []
    total = Cell()
    for key in sorted(cells, key=lambda k: (k[0], k[1], k[2], -Control(k[3]).base)):
        c = cells[key]
        total.merge(c)
        rows.append([key[0], f"{key[1]}{'' if c.threads_offered else '*'}", key[2], key[3], c.games, c.moves,
                     "/".join(map(str, c.score))] + [c.faults[k] for k in KINDS]
                    + [lowest(c), c.under])
    rows.append(["total", "", "", "", total.games, total.moves, "/".join(map(str, total.score))]
                + [total.faults[k] for k in KINDS] + [lowest(total), total.under])
    widths = [max(len(str(r[i])) for r in rows + [names]) for i in range(len(names))]
    lines = ["  ".join(str(v).rjust(w) if i > 3 else str(v).ljust(w) for i, (v, w) in enumerate(zip(r, widths)))
             for r in [names] + rows]
    notes = [f"{elapsed:.0f} s{shared}; +/=/- is the engine's wins, draws and losses; lowest ms is the "
             "engine's lowest clock after a reply, before the increment"]
    if not all(c.threads_offered for c in cells.values()):
        notes.append("* the engine offers no Threads option (UCI) or smp feature (xboard): "
                     "told the count, it played these games on one thread")
    endings = {}
    for c in cells.values():
        for e, n in c.endings.items():
            endings[e] = endings.get(e, 0) + n
    notes.append("endings: " + ", ".join(f"{e} {n}" for e, n in sorted(endings.items())))
    return lines + notes, total


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--engine", required=True, help="the brindlefox executable")
    p.add_argument("--stockfish", default="/usr/games/stockfish", help="opponent and referee")
    p.add_argument("--games", type=int, default=10, help="games a cell (rounded up to an even number)")
    p.add_argument("--control", action="append", help="BASE+INC in seconds, a game's clock; "
                   "repeat for several (default 2+0.05 and 0.5+0.05); BASE+INC=N plays N games a cell")
    p.add_argument("--protocols", default="uci,xboard")
    p.add_argument("--threads", default="1,4", help="thread counts, comma-separated")
    p.add_argument("--variants", default="standard,chess960")
    p.add_argument("--skill", default="0-3", help="stockfish's Skill Level, a range drawn from per pair")
    p.add_argument("--parallel", type=int, default=None, help="games at once (default 4, 3 with --shared-cpu)")
    p.add_argument("--cpus", default=None, help="processors for the games in turn, as taskset's list")
    p.add_argument("--shared-cpu", type=int, default=None, help="every game on this one processor")
    p.add_argument("--openings", default=os.path.join(here, "..", "..", "tools", "openings.fen"))
    p.add_argument("--max-plies", type=int, default=1000, help="a game longer than this is a fault")
    p.add_argument("--hang-after", type=float, default=10, help="seconds past the clock that make a hang")
    p.add_argument("--timeout", type=float, default=30, help="seconds for any answer outside a search")
    p.add_argument("--seed", type=int, default=None)
    p.add_argument("--out", default="out/soak-timed", help="folder for summary.txt and faults.txt")
    args = p.parse_args()

    if not (os.path.isfile(args.stockfish) and os.access(args.stockfish, os.X_OK)):
        print(f"soak-timed: no stockfish at {args.stockfish} (Debian package stockfish)", file=sys.stderr)
        sys.exit(2)
    args.engine = os.path.abspath(args.engine)
    if args.seed is None:
        args.seed = int(time.time()) % 1000000
    lo, _, hi = args.skill.partition("-")
    args.skill = (int(lo), int(hi or lo))
    try:
        with open(args.openings) as f:
            args.openings = sorted({line.strip() for line in f if line.strip() and not line.startswith("#")})
    except OSError:
        args.openings = []
    controls = []
    for text in args.control or ["2+0.05", "0.5+0.05"]:
        clock, _, n = text.partition("=")
        Control(clock)
        controls.append((clock, int(n) if n else args.games))
    cpus = parse_cpus(args.cpus) if args.cpus else []
    if args.shared_cpu is not None:
        cpus = [args.shared_cpu]
    parallel = args.parallel or (3 if args.shared_cpu is not None else 4)
    shared = f", {parallel} games at once on processor {args.shared_cpu}" if args.shared_cpu is not None else \
        f", {parallel} games at once" + (f" on processors {args.cpus}" if cpus else "")

    # Tasks of two games (an opening with the colours swapped), the longest controls first and
    # the cells interleaved, so that a run stopped early has seen every cell.
    rng = random.Random(args.seed)
    per_cell = []
    for clock, games in controls:
        for protocol in args.protocols.split(","):
            for threads in (int(t) for t in args.threads.split(",")):
                for variant in args.variants.split(","):
                    if protocol not in ("uci", "xboard") or variant not in ("standard", "chess960"):
                        p.error(f"unknown protocol or variant: {protocol}, {variant}")
                    cell = (protocol, threads, variant, clock)
                    per_cell.append([(args, cell, 2, rng.randrange(1 << 30)) for _ in range((games + 1) // 2)])
    tasks = []
    while any(per_cell):
        for queue in per_cell:
            if queue:
                tasks.append(queue.pop(0))

    print(f"soak-timed: {len(tasks) * 2} games{shared}, seed {args.seed} (repeat with --seed {args.seed})",
          flush=True)
    os.makedirs(args.out, exist_ok=True)
    cells = {}
    records = []
    errors = []
    started = time.monotonic()
    counter = multiprocessing.Value("i", 0)
    with multiprocessing.Pool(parallel, initializer=pin_worker, initargs=(cpus, counter)) as pool:
        for done, (cell, figures, found, error) in enumerate(pool.imap_unordered(run_task, tasks), 1):
            if error:
                errors.append(error)
                continue
            part = Cell()
            vars(part).update(figures)
            cells.setdefault(cell, Cell()).merge(part)
            records.extend(found)
            for kind, message, _ in found:
                # Said as it comes, so that a long run can be looked into while it goes on.
                print(f"soak-timed: fault ({kind}) in {'/'.join(map(str, cell))}: {message}", flush=True)
            if done % 10 == 0 or found:
                faults = sum(sum(c.faults.values()) for c in cells.values())
                print(f"soak-timed: {done} of {len(tasks)} pairs of games played, {faults} faults", flush=True)
    elapsed = time.monotonic() - started

    lines, total = table(cells, elapsed, shared)
    with open(os.path.join(args.out, "summary.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(args.out, "faults.txt"), "w") as f:
        for kind, message, transcript in records:
            f.write(f"{kind}: {message}\n" + "".join(f"    {line}\n" for line in transcript))
    for line in lines:
        print("soak-timed: " + line)
    for kind, message, _ in records[:20]:
        print(f"soak-timed: FAULT ({kind}): {message}", file=sys.stderr)
    if len(records) > 20:
        print(f"soak-timed: {len(records) - 20} more faults", file=sys.stderr)
    for error in errors:
        print(f"soak-timed: ERROR (the driver or stockfish, not the engine): {error}", file=sys.stderr)
    if records:
        print(f"soak-timed: the faults' records are in {os.path.join(args.out, 'faults.txt')}", file=sys.stderr)
    sys.exit(1 if records or errors else 0)


if __name__ == "__main__":
    main()
