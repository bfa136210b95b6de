#!/usr/bin/env python3
"""Measures the resident memory of Brindlefox in UCI mode at several thread counts: one table
whatever the count, and a Board for each helper thread.

For each count (--threads, by default 1 and 8) the engine starts afresh in a scratch folder, is
given Threads and the default Hash, searches the start position for --seconds (default 3) so
that every thread runs and the table fills, and its resident size (VmRSS) and peak (VmHWM) are
read from /proc before it quits. Prints the figures; it judges nothing.

    tools/thread_memory.py --engine build/console/brindlefox --threads 1,8,14
"""

import argparse
import os
import subprocess
import tempfile
import time


def status_kib(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError("no " + field)


def measure(engine_path, threads, seconds):
    folder = tempfile.mkdtemp(prefix="thread-memory-")
    proc = subprocess.Popen([os.path.abspath(engine_path)], cwd=folder, text=True,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=1)

    def send(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()

    def until(prefix):
        while not proc.stdout.readline().startswith(prefix):
            pass

    send("uci")
    until("uciok")
    send("setoption name Threads value %d" % threads)
    send("position startpos")
    send("go movetime %d" % int(seconds * 1000))
    until("bestmove")
    rss, peak = status_kib(proc.pid, "VmRSS"), status_kib(proc.pid, "VmHWM")
    threads_now = len(os.listdir("/proc/%d/task" % proc.pid))
    send("quit")
    proc.wait()
    return rss, peak, threads_now


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--engine", required=True)
    p.add_argument("--threads", default="1,8")
    p.add_argument("--seconds", type=float, default=3.0)
    args = p.parse_args()
    print("resident memory after a %.1f s search of the start position, Hash 128 MiB" % args.seconds)
    for threads in [int(t) for t in args.threads.split(",")]:
        rss, peak, tasks = measure(args.engine, threads, args.seconds)
        print("Threads %3d: resident %7.1f MiB, peak %7.1f MiB, %d threads in the process"
              % (threads, rss / 1024, peak / 1024, tasks))


if __name__ == "__main__":
    main()
