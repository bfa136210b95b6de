#!/usr/bin/env python3
"""Plays Brindlefox against an engine (itself by default) under cutechess-cli, several
cutechess-cli instances at once, each engine on processors of its own.

Each --slot is one cutechess-cli instance and names the processors of the engine and of
the opponent, ENGINE/OPPONENT in taskset's list form: "0-3/4" runs the engine on 0-3 and
the opponent on 4 (the manager itself runs on both sets), "0/0" puts both, and the
manager, on processor 0. --concurrency games run at once in each instance. The openings
are the distinct lines of --openings (tools/openings.fen holds each twice), dealt out to the
slots in turn; each slot plays its share in order, each opening twice with colours swapped,
--pairs pairs in all (the shares wrap around when there are more pairs than openings).
--threads and --opponent-threads set UCI's Threads or, with --protocol xboard, cutechess's
cores (it sends cores N to an engine that offers smp).

Printed: the score, the Elo difference of the engine over the opponent with its 95%
interval (from the pairs of games, each opening's two games one sample, and from the games
alone), how the games ended (PGN Termination, the result comments) and the forfeits (time
losses, illegal moves, crashes, stalls, unfinished games) of each side. With --depths K the
instances run with -debug and the engine's thinking output (UCI info lines, xboard thinking
lines) gives the depth of each search: the medians of the first K searches of each fresh
engine process's first game, and of its later games, per search index. --runs N plays it all
N times, one run after another, --pause seconds apart (memory freed by a run's engines and
left idle for a while costs the next run's engines more to have again).

    tools/cutechess_games.py --cutechess /path/to/cutechess-cli \\
        --engine build/console/brindlefox --threads 4 --opponent-threads 1 \\
        --tc 10+0.1 --slot 0-3/4 --slot 5-8/9 --pairs 150 --out out/threads
    tools/cutechess_games.py --cutechess /path/to/cutechess-cli \\
        --engine build/console/brindlefox --tc 40/5 --slot 0/0 --concurrency 3 \\
        --pairs 2 --maxmoves 8 --depths 3 --runs 8 --pause 15 --out out/first-searches
"""

import argparse
import math
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FORFEITS = ("time forfeit", "illegal move", "abandoned", "stalled connection", "unterminated",
            "rules infraction")


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog="\n".join(__doc__.splitlines()[1:]))
    p.add_argument("--cutechess", default="cutechess-cli", help="the cutechess-cli executable")
    p.add_argument("--engine", required=True, help="the brindlefox executable")
    p.add_argument("--opponent", help="the opponent's executable (default: --engine)")
    p.add_argument("--name", default="engine")
    p.add_argument("--opponent-name", default="opponent")
    p.add_argument("--protocol", choices=("uci", "xboard"), default="uci")
    p.add_argument("--opponent-protocol", choices=("uci", "xboard"),
                   help="the opponent's protocol (default: --protocol)")
    p.add_argument("--threads", type=int, default=1, help="the engine's threads")
    p.add_argument("--opponent-threads", type=int, default=1)
    p.add_argument("--tc", default="10+0.1", help="cutechess's tc: moves/time+increment")
    p.add_argument("--option", action="append", default=[],
                   help="NAME=VALUE: an engine option for both sides (repeatable)")
    p.add_argument("--timemargin", type=int, default=0,
                   help="milliseconds over the clock cutechess lets pass")
    p.add_argument("--slot", action="append", required=True,
                   help="ENGINE_CPUS/OPPONENT_CPUS for one cutechess-cli instance (repeatable)")
    p.add_argument("--concurrency", type=int, default=1, help="games at once in each instance")
    p.add_argument("--pairs", type=int, required=True, help="pairs of games in all")
    p.add_argument("--openings", default=os.path.join(HERE, "openings.fen"))
    p.add_argument("--restart", choices=("auto", "on", "off"), default="auto",
                   help="cutechess's restart mode (on: a fresh engine process for each game)")
    p.add_argument("--resign", help="cutechess's -resign arguments, e.g. 'movecount=5 score=1000'")
    p.add_argument("--draw", help="cutechess's -draw arguments, e.g. "
                   "'movenumber=40 movecount=8 score=10'")
    p.add_argument("--maxmoves", type=int, default=0,
                   help="adjudicate a draw after N full moves (cutechess's -maxmoves)")
    p.add_argument("--depths", type=int, default=0,
                   help="print the depth of the first K searches of each engine process's games")
    p.add_argument("--runs", type=int, default=1, help="play it all N times, one run after another")
    p.add_argument("--pause", type=float, default=0, help="seconds between runs")
    p.add_argument("--out", required=True, help="a folder for the PGN files and logs")
    return p.parse_args()


def distinct_openings(path):
    seen, lines = set(), []
    for line in open(path):
        line = line.strip()
        if line and not line.startswith("#") and line not in seen:
            seen.add(line)
            lines.append(line)
    return lines


def engine_args(name, path, protocol, threads, cpus):
    args = ["-engine", "name=" + name, "cmd=taskset", "arg=-c", "arg=" + cpus,
            "arg=" + os.path.abspath(path), "proto=" + protocol]
    if protocol == "uci":
        args.append("option.Threads=%d" % threads)
    elif threads > 1:
        args.append("option.cores=%d" % threads)
    return args


def cpu_union(a, b):
    cpus = set()
    for part in (a + "," + b).split(","):
        lo, _, hi = part.partition("-")
        cpus.update(range(int(lo), int(hi or lo) + 1))
    return ",".join(str(c) for c in sorted(cpus))


def start_slot(args, run, index, slot, openings, pairs):
    engine_cpus, _, opponent_cpus = slot.partition("/")
    folder = os.path.join(args.out, "slot-%d" % index)
    if args.runs > 1:
        folder = os.path.join(folder, "run-%d" % (run + 1))
    os.makedirs(folder, exist_ok=True)
    share = os.path.join(folder, "openings.epd")
    with open(share, "w") as f:
        for i in range(pairs):
            f.write(openings[i % len(openings)] + "\n")
    pgn = os.path.join(folder, "games.pgn")
    if os.path.exists(pgn):
        os.remove(pgn)
    command = ["taskset", "-c", cpu_union(engine_cpus, opponent_cpus), args.cutechess]
    command += engine_args(args.name, args.engine, args.protocol, args.threads, engine_cpus)
    command += engine_args(args.opponent_name, args.opponent or args.engine,
                           args.opponent_protocol or args.protocol, args.opponent_threads,
                           opponent_cpus)
    command += ["-each", "tc=" + args.tc, "timemargin=%d" % args.timemargin,
                "restart=" + args.restart, "dir=" + os.path.abspath(folder)]
    command += ["option." + o for o in args.option]
    command += ["-games", "2", "-repeat", "-rounds", str(pairs),
                "-concurrency", str(args.concurrency),
                "-openings", "file=" + share, "format=epd", "order=sequential",
                "-pgnout", pgn, "-recover"]
    if args.resign:
        command += ["-resign"] + args.resign.split()
    if args.draw:
        command += ["-draw"] + args.draw.split()
    if args.maxmoves:
        command += ["-maxmoves", str(args.maxmoves)]
    if args.depths:
        command += ["-debug", "all"]
    log = open(os.path.join(folder, "cutechess.log"), "w")
    return subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT), pgn, log.name


def read_pgn(path):
    """The games of a PGN file: their tags and their movetext."""
    games, tags, moves = [], {}, []
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        m = re.match(r'\[(\w+) "(.*)"\]$', line)
        if m:
            if moves:
                games.append((tags, " ".join(moves)))
                tags, moves = {}, []
            tags[m.group(1)] = m.group(2)
        elif line.strip():
            moves.append(line)
    if tags:
        games.append((tags, " ".join(moves)))
    return games


def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400.0 * math.log10(1.0 / score - 1.0) + 0.0  # no "-0"


def interval(samples, scale):
    """Elo and its 95% interval from per-sample scores in [0, scale]."""
    n = len(samples)
    mean = sum(samples) / n / scale
    var = sum((s / scale - mean) ** 2 for s in samples) / n
    half = 1.959964 * math.sqrt(var / n)
    return elo(mean), elo(mean - half), elo(mean + half)


def search_depths(log, name, protocol):
    """For each engine process of NAME, its games, each a list of the depths its searches
    reached (the last thinking line before the move; 0 for a move without one)."""
    processes = {}
    line_re = re.compile(r"^\d+ ([<>])%s\((\d+)\): (.*)$" % re.escape(name))
    for line in open(log, encoding="utf-8", errors="replace"):
        m = line_re.match(line.rstrip("\n"))
        if not m:
            continue
        direction, pid, text = m.groups()
        games = processes.setdefault(pid, {"games": [], "depth": 0})
        if direction == ">":
            if text in ("ucinewgame", "new"):
                games["games"].append([])
            continue
        words = text.split()
        if protocol == "uci":
            if words[:2] == ["info", "depth"] and len(words) > 2 and words[2].isdigit():
                games["depth"] = int(words[2])
            elif words[:1] == ["bestmove"] and games["games"]:
                games["games"][-1].append(games["depth"])
                games["depth"] = 0
        else:
            if len(words) >= 5 and all(re.match(r"^-?\d+$", w) for w in words[:4]):
                games["depth"] = int(words[0])
            elif words[:1] == ["move"] and games["games"]:
                games["games"][-1].append(games["depth"])
                games["depth"] = 0
    return [p["games"] for p in processes.values()]


def print_depths(title, series, k):
    print(title)
    for i in range(k):
        values = [s[i] for s in series if len(s) > i]
        if values:
            print("  search %d: median depth %g over %d searches (min %d, max %d)"
                  % (i + 1, statistics.median(values), len(values), min(values), max(values)))


def main():
    args = parse_args()
    os.makedirs(args.out, exist_ok=True)
    openings = distinct_openings(args.openings)
    slots = len(args.slot)
    shares = [openings[i::slots] for i in range(slots)]
    counts = [args.pairs // slots + (1 if i < args.pairs % slots else 0) for i in range(slots)]
    with open("/proc/loadavg") as f:
        load_before = f.read().split()[:3]
    started = time.monotonic()
    runs, failed = [], 0
    for run in range(args.runs):
        if run and args.pause:
            time.sleep(args.pause)
        batch = [start_slot(args, run, i, slot, shares[i], counts[i])
                 for i, slot in enumerate(args.slot) if counts[i]]
        for proc, _, log in batch:
            if proc.wait() != 0:
                failed += 1
                print("cutechess-cli exited with %d (see %s)" % (proc.returncode, log))
        runs += batch
    with open("/proc/loadavg") as f:
        load_after = f.read().split()[:3]

    results = {"1-0": 0, "0-1": 0, "1/2-1/2": 0, "*": 0}
    points, pairs, endings, forfeits = [], {}, {}, {args.name: [], args.opponent_name: []}
    for _, pgn, _ in runs:
        if not os.path.exists(pgn):
            continue
        games = read_pgn(pgn)
        for tags, moves in games:
            result = tags.get("Result", "*")
            results[result] = results.get(result, 0) + 1
            white = tags.get("White") == args.name
            p = {"1-0": 1.0 if white else 0.0, "0-1": 0.0 if white else 1.0}.get(result, 0.5)
            points.append(p)
            pairs.setdefault((pgn, tags.get("Round")), []).append(p)
            termination = tags.get("Termination", "normal")
            comment = re.findall(r"\{([^{}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", moves)
            why = comment[-1].split(",")[-1].strip() if comment else ""
            key = "%s: %s" % (termination, re.sub(r"^(White|Black)\b", "side", why))
            endings[key] = endings.get(key, 0) + 1
            if termination in FORFEITS or result == "*":
                # The side named in the comment is the one that forfeited.
                side = tags.get("White") if why.startswith("White") else tags.get("Black")
                forfeits.setdefault(side, []).append("%s, round %s: %s (%s)" % (
                    os.path.relpath(os.path.dirname(pgn), args.out), tags.get("Round"), why,
                    termination))
    wall = time.monotonic() - started
    pair_points = [sum(p) for p in pairs.values() if len(p) == 2]

    n = len(points)
    print("%s (%s, %d thread%s) against %s (%d thread%s), %s, %d games in %d cutechess-cli "
          "run%s (%d at once each), %.0f s" % (
              args.name, args.protocol, args.threads, "s" if args.threads > 1 else "",
              args.opponent_name, args.opponent_threads, "s" if args.opponent_threads > 1 else "",
              args.tc, n, len(runs), "s" if len(runs) > 1 else "", args.concurrency, wall))
    print("slots: %s; load average before %s, after %s" % (
        " ".join(args.slot), "/".join(load_before), "/".join(load_after)))
    if n:
        wins = sum(1 for p in points if p == 1.0)
        losses = sum(1 for p in points if p == 0.0)
        print("score of %s: %g/%d (+%d =%d -%d), %.1f%%" % (
            args.name, sum(points), n, wins, n - wins - losses, losses, 100.0 * sum(points) / n))
        e, lo, hi = interval(points, 1.0)
        print("Elo difference (games): %+.0f, 95%% interval [%+.0f, %+.0f]" % (e, lo, hi))
        if pair_points:
            e, lo, hi = interval(pair_points, 2.0)
            print("Elo difference (%d pairs of games): %+.0f, 95%% interval [%+.0f, %+.0f]"
                  % (len(pair_points), e, lo, hi))
    print("how the games ended:")
    for key, count in sorted(endings.items(), key=lambda kv: -kv[1]):
        print("  %4d  %s" % (count, key))
    for side, items in forfeits.items():
        print("forfeits of %s: %d" % (side, len(items)))
        for item in items[:20]:
            print("  " + item)
    if args.depths:
        processes = []
        for _, _, log in runs:
            processes += search_depths(log, args.name, args.protocol)
            if (args.opponent or args.engine) == args.engine and args.opponent_name != args.name:
                processes += search_depths(log, args.opponent_name,
                                           args.opponent_protocol or args.protocol)
        first = [games[0] for games in processes if games]
        later = [g for games in processes for g in games[1:]]
        print_depths("depth of each search, each engine process's first game (%d games):"
                     % len(first), first, args.depths)
        if later:
            print_depths("depth of each search, later games (%d games):" % len(later),
                         later, args.depths)
    return 1 if failed or any(forfeits.get(args.name, [])) else 0


if __name__ == "__main__":
    sys.exit(main())
