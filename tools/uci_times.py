#!/usr/bin/env python3
"""Measures Brindlefox in UCI mode: wall time from stop to bestmove, from isready to readyok
while it searches, from go movetime 1000 to bestmove, and from quit to the end of the process
while it searches; with --perft, from stop to the answer during go perft 9 and from the end of
input to the end of the process during one; with --cost, the processor time of UCI go depth searches against xboard sd
searches of the same benchmark positions, which make the same moves, so that the difference
is what reading input during the search costs.

--threads N runs every search with Threads N. With --ends, each turn starts the engine afresh,
searches (go infinite) and then ends the search with stop, quit or the end of input, in turn:
wall time to bestmove and to the end of the process. With --perft-threads 1,4,8 the time of
go perft --perft-depth (7) at each thread count and its speed-up over the first. With --first,
each turn starts the engine afresh and times uci to uciok and then the first search, go depth
--first-depth (9) from the start position, to bestmove: what the table's pages, had from the
kernel at start-up, cost the handshake and the first search.

The engine runs in a scratch folder. With --shared N it and N - 1 busy processes share one
processor (taskset), as when a machine runs several games at once. Prints every figure with
the minimum, median and maximum; it judges nothing.

    tools/uci_times.py --engine build/console/brindlefox --shared 3
    tools/uci_times.py --engine build/console/brindlefox --cost --rounds 5 \
        --bench build/bench/search_bench
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
POSITIONS = os.path.join(HERE, "..", "bench", "search_positions.h")


class Engine:
    def __init__(self, path, pin):
        self.folder = tempfile.mkdtemp(prefix="uci-times-")
        self.proc = subprocess.Popen(pin + [os.path.abspath(path)], cwd=self.folder, text=True,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=1)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def until(self, test):
        """Lines up to the first that test accepts; returns them all."""
        seen = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                sys.exit("the engine ended")
            seen.append(line.rstrip("\n"))
            if test(seen[-1]):
                return seen

    def timed(self, line, test):
        start = time.monotonic()
        self.send(line)
        self.until(test)
        return time.monotonic() - start

    def processor_now(self):
        """The process's user and system time so far."""
        with open("/proc/%d/stat" % self.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def processor_seconds(self):
        """Waits for the end of the process: its user and system time."""
        _, _, usage = os.wait4(self.proc.pid, 0)
        return usage.ru_utime + usage.ru_stime


def summary(name, figures, unit="ms", scale=1000.0):
    values = [f * scale for f in figures]
    print("%-28s %s" % (name + " (" + unit + "):", " ".join("%.2f" % v for v in values)))
    print("%-28s min %.2f  median %.2f  max %.2f" % ("", min(values), statistics.median(values),
                                                      max(values)))


def started(args, pin, threads=None):
    """A fresh engine in UCI mode, with its thread count set."""
    engine = Engine(args.engine, pin)
    engine.send("uci")
    engine.until(lambda l: l == "uciok")
    threads = args.threads if threads is None else threads
    if threads > 1:
        engine.send("setoption name Threads value %d" % threads)
    return engine


def latencies(args, pin):
    engine = started(args, pin)
    is_best = lambda l: l.startswith("bestmove ")
    engine.send("isready")
    engine.until(lambda l: l == "readyok")
    stops, readies, movetimes = [], [], []
    for turn in range(args.turns):
        engine.send("position startpos" + (" moves e2e4" if turn % 2 else ""))
        engine.send("go infinite")
        engine.until(lambda l: l.startswith("info depth"))
        time.sleep(0.3)
        readies.append(engine.timed("isready", lambda l: l == "readyok"))
        time.sleep(0.2)
        stops.append(engine.timed("stop", is_best))
        movetimes.append(engine.timed("go movetime 1000", is_best))
    engine.send("go infinite")
    engine.until(lambda l: l.startswith("info depth"))
    time.sleep(0.3)
    start = time.monotonic()
    engine.send("quit")
    engine.proc.wait()
    quit_time = time.monotonic() - start
    print("UCI answer times, %d turns, %d process(es) on one processor"
          % (args.turns, args.shared))
    summary("stop to bestmove", stops)
    summary("isready to readyok", readies)
    summary("movetime 1000 to bestmove", movetimes, "s", 1.0)
    print("%-28s %.2f" % ("quit to the end (ms):", quit_time * 1000))


def perft_latencies(args, pin):
    """go perft 9 runs for minutes: stop ends it with an info string, the end of input ends
    the program."""
    stops, ends = [], []
    for _ in range(args.turns):
        engine = started(args, pin)
        engine.send("go perft 9")
        time.sleep(0.3)
        stops.append(engine.timed("stop", lambda l: l == "info string perft stopped"))
        engine.send("go perft 9")
        time.sleep(0.3)
        start = time.monotonic()
        engine.proc.stdin.close()
        engine.proc.wait()
        ends.append(time.monotonic() - start)
    print("UCI go perft 9, %d turns, %d process(es) on one processor" % (args.turns, args.shared))
    summary("stop to the info string", stops)
    summary("end of input to the exit", ends)


def end_latencies(args, pin):
    """stop, quit and the end of input, each ending a search of its own engine."""
    best, ended = {"stop": [], "end of input": []}, {"quit": [], "end of input": []}
    for turn in range(args.turns):
        for way in ("stop", "quit", "end of input"):
            engine = started(args, pin)
            engine.send("position startpos" + (" moves e2e4" if turn % 2 else ""))
            engine.send("go infinite")
            engine.until(lambda l: l.startswith("info depth"))
            time.sleep(0.5)
            start = time.monotonic()
            if way == "stop":
                engine.send("stop")
            elif way == "quit":
                engine.send("quit")
            else:
                engine.proc.stdin.close()
            if way != "quit":
                engine.until(lambda l: l.startswith("bestmove "))
                best[way].append(time.monotonic() - start)
            if way == "stop":
                engine.send("quit")
            engine.proc.wait()
            if way != "stop":
                ended[way].append(time.monotonic() - start)
    print("Ends of a search, %d turns, Threads %d, %d process(es) on one processor"
          % (args.turns, args.threads, args.shared))
    for way, figures in best.items():
        summary(way + " to bestmove", figures)
    for way, figures in ended.items():
        summary(way + " to the exit", figures)


def perft_speedup(args, pin):
    counts = [int(c) for c in args.perft_threads.split(",")]
    times = {}
    for threads in counts:
        for _ in range(args.turns):
            engine = started(args, pin, threads)
            engine.send("isready")
            engine.until(lambda l: l == "readyok")
            times.setdefault(threads, []).append(
                engine.timed("go perft %d" % args.perft_depth, lambda l: l.startswith("Nodes: ")))
            engine.send("quit")
            engine.proc.wait()
    print("go perft %d from the start position, %d turns" % (args.perft_depth, args.turns))
    first = statistics.median(times[counts[0]])
    for threads in counts:
        summary("%d thread(s)" % threads, times[threads], "s", 1.0)
        print("%-28s x%.2f" % ("", first / statistics.median(times[threads])))


def first_search(args, pin):
    handshakes, searches = [], []
    for _ in range(args.turns):
        engine = Engine(args.engine, pin)
        handshakes.append(engine.timed("uci", lambda l: l == "uciok"))
        if args.threads > 1:
            engine.send("setoption name Threads value %d" % args.threads)
        engine.send("position startpos")
        searches.append(engine.timed("go depth %d" % args.first_depth,
                                     lambda l: l.startswith("bestmove ")))
        engine.send("quit")
        engine.proc.wait()
    print("A fresh engine, %d turns, Threads %d, %d process(es) on one processor"
          % (args.turns, args.threads, args.shared))
    summary("uci to uciok", handshakes)
    summary("first go depth %d" % args.first_depth, searches)


def benchmark_positions(depth_change):
    rows = re.findall(r'\{"([^"]+)",\s*"([^"]+)",\s*(\d+)\}', open(POSITIONS).read())
    return [(name, fen, int(depth) + depth_change) for name, fen, depth in rows]


def uci_run(args, pin, positions):
    engine = Engine(args.engine, pin)
    engine.send("uci")
    engine.until(lambda l: l == "uciok")
    if args.warm:
        engine.send("go depth 9")
        engine.until(lambda l: l.startswith("bestmove "))
        start = engine.processor_now()
    nodes = 0
    for _, fen, depth in positions:
        engine.send("ucinewgame")
        engine.send("position fen " + fen)
        engine.send("go depth %d" % depth)
        lines = engine.until(lambda l: l.startswith("bestmove "))
        last = [l for l in lines if l.startswith("info depth")][-1]
        nodes += int(re.search(r" nodes (\d+)", last).group(1))
    return finish(args, engine, start if args.warm else 0), nodes


def xboard_run(args, pin, positions):
    engine = Engine(args.engine, pin)
    engine.send("xboard")
    if args.warm:
        for line in ("force", "sd 9", "st 100000", "go"):
            engine.send(line)
        engine.until(lambda l: l.startswith("move "))
        engine.send("new")
        start = engine.processor_now()
    nodes = 0
    thinking = re.compile(r"^\s*\d+\s+-?\d+\s+\d+\s+(\d+)\s")
    for _, fen, depth in positions:
        engine.send("setboard " + fen)
        engine.send("force")
        engine.send("sd %d" % depth)
        engine.send("st 100000")
        engine.send("go")
        lines = engine.until(lambda l: l.startswith("move ") or l.startswith("result "))
        nodes += int([thinking.match(l).group(1) for l in lines if thinking.match(l)][-1])
    return finish(args, engine, start if args.warm else 0), nodes


def finish(args, engine, start):
    """Processor time of the whole process, or with --warm from start to the last answer."""
    end = engine.processor_now() if args.warm else 0
    engine.send("quit")
    whole = engine.processor_seconds()
    return end - start if args.warm else whole


def bench_rate(args, pin):
    """The search benchmark's rate on the same positions and depths: fresh Boards, the searches
    alone timed. Its count (moves made) runs about 1% under the thinking lines'."""
    out = subprocess.run(pin + [args.bench, str(-args.depth_change)], capture_output=True,
                         text=True, check=True).stdout
    total = [l for l in out.splitlines() if l.startswith("total")][0]
    return float(re.findall(r"([\d.]+) M nodes/s", total)[0])


def cost(args, pin):
    positions = benchmark_positions(args.depth_change)
    uci, xboard, ratios, benches = [], [], [], []
    # Each round runs every path once, so that each ratio compares runs close in time.
    of_bench = {"xboard": [], "UCI": []}
    for _ in range(args.rounds):
        x, x_nodes = xboard_run(args, pin, positions)
        u, u_nodes = uci_run(args, pin, positions)
        # After a warm-up search xboard's killers differ (new keeps them), and so its tree.
        if u_nodes != x_nodes and not args.warm:
            sys.exit("the two searches differ: %d nodes in UCI mode, %d in xboard mode"
                     % (u_nodes, x_nodes))
        xboard.append(x)
        uci.append(u)
        ratios.append(u / x)
        if args.bench:
            benches.append(bench_rate(args, pin))
            of_bench["xboard"].append(x_nodes / x / 1e6 / benches[-1])
            of_bench["UCI"].append(u_nodes / u / 1e6 / benches[-1])
    print("%d benchmark positions at their depth %+d, %d nodes in the last thinking lines, "
          "%d rounds" % (len(positions), args.depth_change, u_nodes, args.rounds))
    summary("xboard sd, processor", xboard, "s", 1.0)
    summary("UCI go depth, processor", uci, "s", 1.0)
    summary("UCI / xboard", ratios, "ratio", 1.0)
    if args.bench:
        summary("benchmark", benches, "M nodes/s", 1.0)
        for name, figures in of_bench.items():
            summary(name + " / benchmark", figures, "rate ratio", 1.0)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--engine", required=True)
    p.add_argument("--turns", type=int, default=10, help="searches to time")
    p.add_argument("--shared", type=int, default=1, help="processes on the engine's processor")
    p.add_argument("--cpu", default="1", help="the processor for --shared and --cost")
    p.add_argument("--cost", action="store_true",
                   help="processor time of go depth against sd instead of answer times")
    p.add_argument("--perft", action="store_true",
                   help="stop and the end of input during go perft 9 instead of a search")
    p.add_argument("--rounds", type=int, default=5, help="--cost: runs of each, alternating")
    p.add_argument("--bench", help="--cost: the search benchmark to set the rates beside")
    p.add_argument("--warm", action="store_true",
                   help="--cost: time from after a first search, which has the table's pages "
                        "from the kernel, as the benchmark does before its clock starts")
    p.add_argument("--depth-change", type=int, default=-1,
                   help="--cost: the benchmark's depths changed by this much")
    p.add_argument("--threads", type=int, default=1, help="Threads for every search")
    p.add_argument("--ends", action="store_true",
                   help="stop, quit and the end of input ending a search, instead")
    p.add_argument("--perft-threads", help="go perft at these thread counts (1,4,8), instead")
    p.add_argument("--perft-depth", type=int, default=7, help="--perft-threads: the depth")
    p.add_argument("--first", action="store_true",
                   help="the handshake and the first search of a fresh engine, instead")
    p.add_argument("--first-depth", type=int, default=9, help="--first: the search's depth")
    args = p.parse_args()

    pin = ["taskset", "-c", args.cpu] if args.shared > 1 or args.cost else []
    busy = [subprocess.Popen(pin + [sys.executable, "-c", "while True: pass"])
            for _ in range(args.shared - 1)]
    try:
        if args.cost:
            cost(args, pin)
        elif args.perft:
            perft_latencies(args, pin)
        elif args.ends:
            end_latencies(args, pin)
        elif args.perft_threads:
            perft_speedup(args, pin)
        elif args.first:
            first_search(args, pin)
        else:
            latencies(args, pin)
    finally:
        for b in busy:
            b.kill()


if __name__ == "__main__":
    main()
