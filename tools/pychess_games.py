#!/usr/bin/env python3
"""Plays Brindlefox through python-chess's xboard or UCI client against Debian's stockfish.

python-chess (not a dependency of the project: put a copy on PYTHONPATH) drives Brindlefox
as a client library's user would, `chess.engine.SimpleEngine.popen_xboard` (or, with
--protocol uci, `popen_uci`), and stockfish (UCI) at a low `Skill Level`, drawn for each pair
of games from --skills. --threads N configures Brindlefox's threads the client's way: UCI's
Threads option, xboard's cores (python-chess sends cores N to an engine that offers smp).
--cpus and --opponent-cpus pin the engines to processors (taskset's list form). The script keeps
the clocks as a GUI keeps them: the wall time of each engine's reply (the whole play call)
comes off the mover's clock, then the increment is added; a reply that leaves the clock
below zero is counted over the clock and loses the game. Games start from the openings of
tools/openings.fen (each twice, colours swapped) and end by the rules as chess.Board sees
them (mate, stalemate, threefold repetition, the fifty-move rule, insufficient material)
or at --max-plies. Every move of both sides is checked against chess.Board.

Counted and printed: games and score, Brindlefox's replies, those over the clock, the
lowest clock it kept, errors (python-chess's exceptions: an illegal or unreadable move, an
engine that ended), and every warning of python-chess's chess.engine logger, "Unexpected
engine output" first. With --ponder Brindlefox plays with ponder=True (python-chess sends
hard, takes a Hint line as the ponder move and ends pondering with easy and a ping before
the next move; over UCI it sends go ponder and ponderhit or stop); the count of ponder moves
python-chess was told is printed. Brindlefox's game.log files stay in --out (use a fresh
one: the engine appends), and with --ponder the ponder searches they record (xboard) are
counted. Several games run at once with --parallel, each worker one Brindlefox process for
all its games, as a GUI keeps one; the script judges nothing.

    PYTHONPATH=/path/to/python-chess tools/pychess_games.py --engine build/console/brindlefox \\
        --games 100 --parallel 4
    PYTHONPATH=/path/to/python-chess tools/pychess_games.py --engine build/console/brindlefox \\
        --protocol uci --threads 4 --games 100 --parallel 2 --cpus 0-3+5-8 --opponent-cpus 4+9
"""

import argparse
import logging
import multiprocessing
import os
import random
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog="\n".join(__doc__.splitlines()[1:]))
    p.add_argument("--engine", required=True, help="the brindlefox executable")
    p.add_argument("--opponent", default="/usr/games/stockfish", help="a UCI engine")
    p.add_argument("--skills", default="0-3", help="the opponent's Skill Level range, A-B")
    p.add_argument("--games", type=int, default=100)
    p.add_argument("--base", type=float, default=2.0, help="seconds on each clock")
    p.add_argument("--inc", type=float, default=0.05, help="seconds added after each move")
    p.add_argument("--ponder", action="store_true", help="play Brindlefox with ponder=True")
    p.add_argument("--protocol", choices=("xboard", "uci"), default="xboard")
    p.add_argument("--threads", type=int, default=1,
                   help="Brindlefox's threads (UCI Threads, xboard cores)")
    p.add_argument("--cpus", help="Brindlefox's processors, one set for each worker in turn, "
                   "separated by '+' (e.g. 0-3+5-8); one set serves all workers")
    p.add_argument("--opponent-cpus", help="the opponent's processors, as --cpus")
    p.add_argument("--parallel", type=int, default=1, help="games at once")
    p.add_argument("--openings", default=os.path.join(HERE, "openings.fen"))
    p.add_argument("--max-plies", type=int, default=400)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--out", default="pychess-out", help="folder for the engines' game.log")
    return p.parse_args()


class Warnings(logging.Handler):
    """Every record of level WARNING or above from chess.engine."""

    def __init__(self):
        super().__init__(logging.WARNING)
        self.records = []

    def emit(self, record):
        self.records.append(record.getMessage())


def cpu_set(sets, worker):
    """The processor set of a worker (numbered from 1) from sets separated by '+'."""
    sets = sets.split("+")
    return sets[(worker - 1) % len(sets)]


def play_games(job):
    import chess
    import chess.engine

    args, worker, numbers = job
    folder = os.path.join(os.path.abspath(args.out), "worker-%d" % worker)
    os.makedirs(folder, exist_ok=True)
    warnings = Warnings()
    logging.getLogger("chess.engine").addHandler(warnings)
    fens = [l.strip() for l in open(args.openings) if l.strip() and not l.startswith("#")]
    low, high = (int(x) for x in args.skills.split("-"))
    stats = {"games": 0, "points": 0.0, "replies": 0, "over": 0, "errors": [], "lowest": None,
             "reply_times": [], "ponder_moves": 0, "results": {}, "opponent_replies": 0}
    command, opponent = [os.path.abspath(args.engine)], [args.opponent]
    if args.cpus:
        command = ["taskset", "-c", cpu_set(args.cpus, worker)] + command
    if args.opponent_cpus:
        opponent = ["taskset", "-c", cpu_set(args.opponent_cpus, worker)] + opponent
    if args.protocol == "uci":
        brindlefox = chess.engine.SimpleEngine.popen_uci(command, cwd=folder)
        brindlefox.configure({"Threads": args.threads})
    else:
        brindlefox = chess.engine.SimpleEngine.popen_xboard(command, cwd=folder)
        brindlefox.configure({"cores": args.threads})
    stockfish = chess.engine.SimpleEngine.popen_uci(opponent)
    try:
        for number in numbers:
            rng = random.Random(args.seed * 100003 + number // 2)
            skill = rng.randint(low, high)
            stockfish.configure({"Skill Level": skill})
            board = chess.Board(fens[number % len(fens)])
            engine_white = (number % 2 == 0) == board.turn  # alternate who starts
            clock = {chess.WHITE: args.base, chess.BLACK: args.base}
            game = object()
            outcome = None
            while outcome is None:
                if board.is_game_over(claim_draw=True):
                    outcome = board.outcome(claim_draw=True).result()
                    break
                if board.ply() >= args.max_plies:
                    outcome = "1/2-1/2"
                    break
                ours = board.turn == (chess.WHITE if engine_white else chess.BLACK)
                limit = chess.engine.Limit(white_clock=clock[chess.WHITE], black_clock=clock[chess.BLACK],
                                           white_inc=args.inc, black_inc=args.inc, clock_id=game)
                started = time.monotonic()
                try:
                    if ours:
                        result = brindlefox.play(board, limit, game=game, ponder=args.ponder)
                    else:
                        result = stockfish.play(board, limit, game=game)
                except (chess.engine.EngineError, chess.engine.EngineTerminatedError, ValueError) as e:
                    stats["errors"].append("game %d ply %d (%s): %r" % (number, board.ply(),
                                           "Brindlefox" if ours else "opponent", e))
                    if isinstance(e, chess.engine.EngineTerminatedError):
                        raise
                    outcome = "0-1" if ours == engine_white else "1-0"
                    break
                spent = time.monotonic() - started
                clock[board.turn] -= spent
                if ours:
                    stats["replies"] += 1
                    stats["reply_times"].append(spent)
                    if result.ponder is not None:
                        stats["ponder_moves"] += 1
                    if stats["lowest"] is None or clock[board.turn] < stats["lowest"]:
                        stats["lowest"] = clock[board.turn]
                else:
                    stats["opponent_replies"] += 1
                if result.move is None or result.move not in board.legal_moves:
                    stats["errors"].append("game %d ply %d: %s played %s" % (
                        number, board.ply(), "Brindlefox" if ours else "opponent", result.move))
                    outcome = "0-1" if board.turn == chess.WHITE else "1-0"
                    break
                if clock[board.turn] < 0:
                    if ours:
                        stats["over"] += 1
                    outcome = "0-1" if board.turn == chess.WHITE else "1-0"
                    break
                clock[board.turn] += args.inc
                board.push(result.move)
            stats["games"] += 1
            stats["results"][outcome] = stats["results"].get(outcome, 0) + 1
            if outcome != "1/2-1/2":
                stats["points"] += 1.0 if (outcome == "1-0") == engine_white else 0.0
            else:
                stats["points"] += 0.5
    except chess.engine.EngineTerminatedError:
        pass
    finally:
        for e in (brindlefox, stockfish):
            try:
                e.quit()
            except Exception as ex:  # an engine already gone
                stats["errors"].append("quit: %r" % ex)
    stats["warnings"] = warnings.records
    return stats


def main():
    args = parse_args()
    try:
        import chess.engine  # noqa: F401
    except ImportError:
        sys.exit("pychess_games: python-chess is not on PYTHONPATH")
    numbers = list(range(args.games))
    shares = [numbers[i::args.parallel] for i in range(args.parallel)]
    started = time.monotonic()
    with multiprocessing.Pool(args.parallel) as pool:
        parts = pool.map(play_games, [(args, i + 1, s) for i, s in enumerate(shares)])
    games = sum(p["games"] for p in parts)
    points = sum(p["points"] for p in parts)
    replies = sum(p["replies"] for p in parts)
    times = [t for p in parts for t in p["reply_times"]]
    lowest = min((p["lowest"] for p in parts if p["lowest"] is not None), default=None)
    errors = [e for p in parts for e in p["errors"]]
    warnings = [w for p in parts for w in p["warnings"]]
    unexpected = [w for w in warnings if "Unexpected engine output" in w]
    results = {}
    for p in parts:
        for k, v in p["results"].items():
            results[k] = results.get(k, 0) + v
    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    print("Brindlefox (%s, python-chess, %d thread%s%s) against %s, Skill Level %s, %d games at "
          "%g s + %g s, %d at once: score %g/%d (%s)"
          % (args.protocol, args.threads, "s" if args.threads > 1 else "",
             ", ponder=True" if args.ponder else "", os.path.basename(args.opponent), args.skills,
             games, args.base, args.inc, args.parallel, points, games,
             ", ".join("%s %d" % kv for kv in sorted(results.items()))))
    print("wall time: %.0f s; load average at the end %s"
          % (time.monotonic() - started, "/".join(load)))
    print("Brindlefox's replies: %d; over the clock: %d; lowest clock after a reply: %s"
          % (replies, sum(p["over"] for p in parts), "%.3f s" % lowest if lowest is not None else "-"))
    if times:
        print("reply wall time: median %.3f s, largest %.3f s" % (statistics.median(times), max(times)))
    if args.ponder:
        print("replies with a ponder move (Hint, ponder) python-chess read: %d"
              % sum(p["ponder_moves"] for p in parts))
    if args.ponder and args.protocol == "xboard":
        # What Brindlefox did with it, from its game.log files.
        logged = {"DEBUG: pondering on ": 0, "DEBUG: ponder hit": 0, "DEBUG: ponder search dropped": 0}
        for i in range(args.parallel):
            log = os.path.join(os.path.abspath(args.out), "worker-%d" % (i + 1), "game.log")
            if os.path.exists(log):
                for line in open(log, encoding="utf-8", errors="replace"):
                    for key in logged:
                        if line.startswith(key):
                            logged[key] += 1
        print("game.log: ponder searches %d, hits %d, dropped %d"
              % tuple(logged.values()))
    print("errors: %d" % len(errors))
    for e in errors[:20]:
        print("  " + e)
    print("chess.engine warnings: %d, of them \"Unexpected engine output\": %d"
          % (len(warnings), len(unexpected)))
    shown = {}
    for w in warnings:
        shown[w] = shown.get(w, 0) + 1
    for w, count in sorted(shown.items(), key=lambda kv: -kv[1])[:20]:
        print("  %dx %s" % (count, w))
    return 0


if __name__ == "__main__":
    sys.exit(main())
