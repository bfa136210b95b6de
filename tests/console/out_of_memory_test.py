#!/usr/bin/env python3
"""When the transposition table cannot be had, the engine says so on standard output and
exits with a failure status, for each command that builds a Board; in UCI mode a Hash the
memory cannot hold is refused and the engine goes on with the table it has."""
import os
import resource
import subprocess
import sys
import tempfile

REPORT_LINES = 10
MESSAGE = "Error (out of memory): transposition table"


def limit_memory(mib):
    # By default room for the program itself, not for the 128 MiB table.
    limit = mib * 1024 * 1024
    return lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def run(engine, text, limit=96):
    with tempfile.TemporaryDirectory() as folder:
        return subprocess.run([engine], input=text, capture_output=True, text=True,
                              cwd=folder, preexec_fn=limit_memory(limit), timeout=60)


def main():
    engine = os.path.abspath(sys.argv[1])
    failures = 0
    cases = [
        ("divide 1\nquit\n", "> " + MESSAGE),
        ("perft\nquit\n", "> " + MESSAGE),
        ("xboard\nnew\nquit\n", "> " + MESSAGE),
        ("uci\nisready\nquit\n", "> " + MESSAGE),
    ]
    for text, last in cases:
        result = run(engine, text)
        lines = result.stdout.splitlines()
        ok = (result.returncode == 1 and len(lines) == REPORT_LINES + 1
              and lines[-1] == last and result.stderr == "")
        if not ok:
            failures += 1
            print(f"FAIL {text!r}: status {result.returncode}, last line {lines[-1:]!r}, "
                  f"stderr {result.stderr[:200]!r}")
        else:
            print(f"ok   {text!r}")
    # The console itself still works where no Board is needed.
    result = run(engine, "version\nquit\n")
    if result.returncode != 0 or "> Brindlefox 2.0.0 RX" not in result.stdout:
        failures += 1
        print("FAIL version under the same limit")
    # A Hash the memory cannot hold leaves the table as it was, and the engine plays on.
    result = run(engine, "uci\nsetoption name Hash value 1\nsetoption name Hash value 4096\n"
                         "isready\nposition startpos\ngo depth 3\nquit\n", limit=512)
    lines = result.stdout.splitlines()
    refusal = "info string no memory for a Hash of 4096 MiB; it stays at 1 MiB"
    if (result.returncode != 0 or refusal not in lines or "readyok" not in lines
            or not any(l.startswith("bestmove ") for l in lines)):
        failures += 1
        print(f"FAIL Hash beyond the memory: status {result.returncode}, {lines[-4:]!r}")
    else:
        print("ok   Hash beyond the memory")
    print(f"{len(cases) + 2 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
