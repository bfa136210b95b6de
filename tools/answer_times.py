#!/usr/bin/env python3
"""Measures how long the engine takes, in wall time, from a go to its move line.

The engine runs in xboard mode in a scratch folder; for each of --moves turns the script
sends the control's commands, then go, and times the answer. With --interrupt move-now it
sends ? (Move Now) --after seconds into each search instead and times the move from there;
with --interrupt quit it sends quit and times the end of the process (a fresh engine each
turn). With --shared N the engine
and N - 1 busy processes share one processor (taskset), as when a machine runs several
games at once. Prints every figure and the minimum, median and maximum; it judges nothing.

    tools/answer_times.py --engine build/console/brindlefox --control "st 1" --shared 3
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--engine", required=True)
    p.add_argument("--control", default="st 1", help="commands sent before every go, ';' between")
    p.add_argument("--moves", type=int, default=10, help="turns to time")
    p.add_argument("--shared", type=int, default=1, help="processes on the engine's processor")
    p.add_argument("--cpu", default="1", help="the processor for --shared")
    p.add_argument("--interrupt", choices=["move-now", "quit"],
                   help="? or quit during each search, timed from there")
    p.add_argument("--after", type=float, default=0.5, help="seconds into the search for --interrupt")
    args = p.parse_args()
    if args.interrupt and args.control == "st 1":
        args.control = "st 30"

    pin = ["taskset", "-c", args.cpu] if args.shared > 1 else []
    busy = [subprocess.Popen(pin + [sys.executable, "-c", "while True: pass"])
            for _ in range(args.shared - 1)]
    folder = tempfile.mkdtemp(prefix="answer-times-")

    def start_engine():
        return subprocess.Popen(pin + [os.path.abspath(args.engine)], cwd=folder, text=True,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=1)

    engine = start_engine()

    def send(line):
        engine.stdin.write(line + "\n")
        engine.stdin.flush()

    times = []
    try:
        if args.interrupt == "quit":
            for _ in range(args.moves):
                engine.kill()
                engine.wait()
                engine = start_engine()
                for command in ["xboard", "new"] + [c.strip() for c in args.control.split(";")]:
                    send(command)
                send("go")
                time.sleep(args.after)
                start = time.monotonic()
                send("quit")
                engine.wait(timeout=60)
                times.append(time.monotonic() - start)
            report(args, "quit to the end of the process", times)
            return
        send("xboard")
        send("new")
        send("force")  # the engine answers only the go
        for _ in range(args.moves):
            for command in args.control.split(";"):
                send(command.strip())
            # Everything before the go has been done (new clears the 128 MiB table).
            send("ping 1")
            while engine.stdout.readline().strip() != "pong 1":
                pass
            start = time.monotonic()
            send("go")
            if args.interrupt == "move-now":
                time.sleep(args.after)
                start = time.monotonic()
                send("?")
            while True:
                line = engine.stdout.readline()
                if not line:
                    sys.exit("the engine ended")
                if line.startswith("move ") or line.startswith("result "):
                    break
            times.append(time.monotonic() - start)
            send("force")
            if line.startswith("result "):
                send("new")
                send("force")
        send("quit")
        engine.wait(timeout=10)
    finally:
        for b in busy:
            b.kill()
        engine.kill()
    report(args, "? to move" if args.interrupt else "go to move", times)


def report(args, what, times):
    print("control %r, %d turns, %d process(es) on one processor" % (args.control, len(times), args.shared))
    print(what + ", milliseconds: " + " ".join("%.2f" % (t * 1000) for t in times))
    print("min %.2f  median %.2f  max %.2f" % (min(times) * 1000, statistics.median(times) * 1000,
                                               max(times) * 1000))


if __name__ == "__main__":
    main()
