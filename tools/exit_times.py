#!/usr/bin/env python3
"""Times how long an engine takes to end once its manager ends a game.

Two modes. `wrap LOG -- COMMAND...` is given to a GUI or a tournament manager as the
engine's command: it starts COMMAND with its standard output and error left as they are (so
the engine talks to the manager directly), passes every line of its own input on to the
engine's, and appends to LOG a record of each line's arrival and of the engine's exit (wall
time, microseconds). `report LOG...` reads such records and prints, for every run of the
engine, the time from the first game-ending line (result, force or new after a move, quit)
to its exit, and from quit to its exit, with the median and the largest; a run that ended
without quit (its input closed) is timed from the end of its input. It judges nothing.

    tools/exit_times.py wrap /tmp/exits.log -- build/console/brindlefox
    cutechess-cli -engine cmd="tools/exit_times.py wrap /tmp/exits.log -- $PWD/build/console/brindlefox" \\
        proto=xboard restart=on ... ; tools/exit_times.py report /tmp/exits.log
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import threading
import time


def now_us():
    return time.clock_gettime_ns(time.CLOCK_REALTIME) // 1000


def wrap(log, command):
    # Signals a manager sends go to the engine, which decides what they mean.
    run = "%d-%d" % (os.getpid(), now_us())
    records = open(log, "a", buffering=1)
    lock = threading.Lock()

    def record(kind, text=""):
        with lock:
            records.write(json.dumps({"run": run, "t": now_us(), "kind": kind, "text": text}) + "\n")

    engine = subprocess.Popen(command, stdin=subprocess.PIPE)
    for sig in (signal.SIGINT, signal.SIGTERM):
        signal.signal(sig, lambda s, _f: engine.send_signal(s))
    record("start", " ".join(command))

    def relay():
        source = sys.stdin.buffer
        try:
            for line in iter(source.readline, b""):
                record("in", line.decode("utf-8", "replace").rstrip("\r\n"))
                engine.stdin.write(line)
                engine.stdin.flush()
        except (BrokenPipeError, OSError):
            pass
        record("eof")
        try:
            engine.stdin.close()
        except (BrokenPipeError, OSError):
            pass

    threading.Thread(target=relay, daemon=True).start()
    status = engine.wait()
    record("exit", str(status))
    records.close()
    return status if status >= 0 else 128 - status


def runs_of(logs):
    runs = {}
    for path in logs:
        for line in open(path, encoding="utf-8", errors="replace"):
            try:
                r = json.loads(line)
            except ValueError:
                continue
            runs.setdefault(r["run"], []).append(r)
    return [sorted(v, key=lambda r: r["t"]) for _, v in sorted(runs.items(), key=lambda kv: kv[1][0]["t"])]


def is_move(text):
    w = text.split()
    return len(w) == 1 and len(w[0]) in (4, 5) and w[0][0] in "abcdefgh" and w[0][1] in "12345678"


def report(logs):
    ends, quits, unfinished = [], [], 0
    for n, run in enumerate(runs_of(logs), 1):
        exit_at = next((r["t"] for r in run if r["kind"] == "exit"), None)
        if exit_at is None:
            unfinished += 1
            print("run %d: no exit recorded" % n)
            continue
        moved = False
        game_end = quit_at = eof_at = None
        for r in run:
            word = r["text"].split()[0] if r["text"].split() else ""
            if r["kind"] == "in" and (is_move(r["text"]) or word in ("go", "usermove")):
                moved = True
            if r["kind"] == "in" and game_end is None and moved and word in ("result", "force", "new", "quit"):
                game_end = r
            if r["kind"] == "in" and word == "quit" and quit_at is None:
                quit_at = r["t"]
            if r["kind"] == "eof" and eof_at is None:
                eof_at = r["t"]
        asked = quit_at if quit_at is not None else eof_at
        line = "run %d:" % n
        if game_end is not None:
            ends.append((exit_at - game_end["t"]) / 1e6)
            line += " %r to exit %.4f s;" % (game_end["text"][:30], ends[-1])
        if asked is not None:
            quits.append((exit_at - asked) / 1e6)
            line += " %s to exit %.4f s" % ("quit" if quit_at is not None else "end of input", quits[-1])
        print(line)
    for name, figures in (("game's end to exit", ends), ("quit to exit", quits)):
        if figures:
            print("%s: %d runs, median %.4f s, largest %.4f s, smallest %.4f s"
                  % (name, len(figures), statistics.median(figures), max(figures), min(figures)))
    if unfinished:
        print("runs without a recorded exit: %d" % unfinished)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter,
                                epilog="\n".join(__doc__.splitlines()[1:]))
    sub = p.add_subparsers(dest="mode", required=True)
    w = sub.add_parser("wrap", help="run the engine, recording its input and its exit")
    w.add_argument("log")
    w.add_argument("command", nargs=argparse.REMAINDER)
    r = sub.add_parser("report", help="print the times from the records")
    r.add_argument("logs", nargs="+")
    args = p.parse_args()
    if args.mode == "wrap":
        command = args.command[1:] if args.command[:1] == ["--"] else args.command
        if not command:
            p.error("wrap needs the engine's command after --")
        return wrap(args.log, command)
    report(args.logs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
