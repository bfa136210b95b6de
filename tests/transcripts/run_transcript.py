#!/usr/bin/env python3
"""Runs the engine on a transcript: input lines in, exact stdout and game.log lines out.

    run_transcript.py ENGINE TRANSCRIPT [--record]

The engine runs in a temporary folder of its own (xboard mode writes game.log there), and
input is written one line at a time: a line is sent only once every output line the
transcript lists before it has arrived, so the order of questions and answers is checked,
not only the text. The time column of thinking lines, and the time and nps figures of UCI
info lines, are masked on both sides.

Transcript lines:

    # ...            a comment
    ! xboard         send "xboard" first and expect the start-up report and the empty line
                     that starts xboard mode (so the file need not repeat them)
    ! uci            likewise for "uci": the report, the empty line and the answer to uci
    > TEXT           input: TEXT and a line end
    >| TEXT          input: TEXT without a line end (the last input only)
    < TEXT           a line on stdout ("<" alone is an empty line)
    <| TEXT          text at the very end of stdout without a line end (the last prompt)
    <~ REGEX         a line on stdout that REGEX matches as a whole
    <...             any number of stdout lines, up to one that the next "<" line matches
                     (for a search that the clock ends, whose lines vary in number); as
                     the last line, any number of lines up to the end of stdout
    <diagram BOARD   the 18-line board diagram of the FEN board field BOARD
    = TEXT           a line of game.log ("=" alone is an empty line)
    =~ REGEX         a line of game.log that REGEX matches as a whole
    ! quiet          nothing more arrives on stdout until the next input is sent
    ! eof            the inputs so far are sent and standard input is closed
    ! status N       the exit status (0 if not given)
    ! seed-log TEXT  a line already in game.log before the engine starts
    ! no-log         game.log must not exist afterwards

A TEXT that ends in "$" has the "$" removed, so trailing spaces can be written visibly.

--record runs the inputs, writing one line at a time with a pause between, and prints a
transcript draft of what came back, for writing new cases; check every line of it by hand.
"""

import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

WAIT = 60.0    # longest wait for an expected line; only a hang comes near it
QUIET = 0.3    # how long "! quiet" watches for output that should not come
REPORT = [
    "Brindlefox 2.0.0 RX", "", "Piece: 1", "Move: 2", "ExtendedMove: 4", "Transposition: 20",
    "Node: 32", "", "Compiled with options: NMP TT", "",
]
UCI_ANSWER = [
    "id name Brindlefox 2.0.0 RX", "id author the Brindlefox developers",
    "option name Hash type spin default 128 min 1 max 32768", "option name Clear Hash type button",
    "option name Threads type spin default 1 min 1 max 256",
    "option name Move Overhead type spin default 10 min 0 max 5000",
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name Ponder type check default false",
    "option name UCI_Chess960 type check default false", "uciok",
]
THINKING = re.compile(r"^[ \d]{3}\d[ \d-]{9}\d[ \d*]{9}[\d*][ \d]{9}\d {7}")
UCI_TIMES = re.compile(r" (time|nps) (\d+|\*)(?= |$)")


def mask(line):
    """The thinking line with its time column (columns 15 to 24) hidden; the UCI info line
    with its time and nps figures hidden."""
    if THINKING.match(line):
        return line[:14] + " " * 9 + "*" + line[24:]
    if line.startswith("info "):
        return UCI_TIMES.sub(r" \1 *", line)
    return line


def matches(expected, line):
    if isinstance(expected, re.Pattern):
        return expected.fullmatch(line) is not None
    return mask(expected) == mask(line)


def text_of(rest):
    rest = rest[1:] if rest.startswith(" ") else rest
    return rest[:-1] if rest.endswith("$") else rest


def diagram(board):
    rows = []
    for rank in board.split("/"):
        row = ""
        for ch in rank:
            row += " " * int(ch) if ch.isdigit() else ch
        rows.append(row)
    if len(rows) != 8 or any(len(r) != 8 for r in rows):
        raise ValueError("bad diagram board: " + board)
    sep = "     " + "+---" * 8 + "+"
    lines = []
    for i, row in enumerate(rows):
        rank = 7 - i
        cells = ""
        for file, ch in enumerate(row):
            if ch == " " and file % 2 == rank % 2:
                ch = "."
            cells += "| " + ch + " "
        lines += [sep, "   %d %s|" % (rank + 1, cells)]
    return lines + [sep, "       a   b   c   d   e   f   g   h  "]


class Transcript:
    def __init__(self, path):
        self.steps = []       # ("in", bytes) | ("line", text) | ("tail", text) | ("quiet",)
        self.log = []
        self.seed_log = []
        self.status = 0
        self.no_log = False
        self.xboard = False
        self.uci = False
        for number, raw in enumerate(open(path, encoding="utf-8").read().splitlines(), 1):
            self.parse(raw, "%s:%d" % (path, number))
        if self.xboard:
            self.steps = ([("in", b"xboard\n")] + [("line", l) for l in REPORT]
                          + [("line", "> ")] + self.steps)
        if self.uci:
            self.steps = ([("in", b"uci\n")] + [("line", l) for l in REPORT + ["> "] + UCI_ANSWER]
                          + self.steps)

    def parse(self, raw, where):
        if not raw or raw.startswith("#"):
            return
        if raw.startswith(">|"):
            self.steps.append(("in", text_of(raw[2:]).encode()))
        elif raw.startswith(">"):
            self.steps.append(("in", (text_of(raw[1:]) + "\n").encode()))
        elif raw.startswith("<~"):
            self.steps.append(("line", re.compile(text_of(raw[2:]))))
        elif raw == "<...":
            self.steps.append(("skip",))
        elif raw.startswith("=~"):
            self.log.append(re.compile(text_of(raw[2:])))
        elif raw.startswith("<diagram"):
            self.steps += [("line", l) for l in diagram(raw.split()[1])]
        elif raw.startswith("<|"):
            self.steps.append(("tail", text_of(raw[2:])))
        elif raw.startswith("<"):
            self.steps.append(("line", text_of(raw[1:])))
        elif raw.startswith("="):
            self.log.append(text_of(raw[1:]))
        elif raw == "! xboard":
            self.xboard = True
        elif raw == "! uci":
            self.uci = True
        elif raw == "! quiet":
            self.steps.append(("quiet",))
        elif raw == "! eof":
            self.steps.append(("eof",))
        elif raw == "! no-log":
            self.no_log = True
        elif raw.startswith("! status "):
            self.status = int(raw.split()[2])
        elif raw.startswith("! seed-log"):
            self.seed_log.append(text_of(raw[len("! seed-log"):]))
        else:
            raise ValueError("%s: cannot read %r" % (where, raw))


class Engine:
    """The engine process, with a thread turning its stdout into lines."""

    def __init__(self, path, folder):
        self.proc = subprocess.Popen([path], cwd=folder, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        pending = b""
        while True:
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                break
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                self.lines.put(("line", line.decode("utf-8", "replace")))
        if pending:
            self.lines.put(("tail", pending.decode("utf-8", "replace")))
        self.lines.put(("end", None))

    def send(self, data):
        try:
            self.proc.stdin.write(data)
            self.proc.stdin.flush()
        except BrokenPipeError:
            pass

    def close_input(self):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass

    def next(self, timeout):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            return None

    def finish(self):
        try:
            return self.proc.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return "hung (killed)"


def show(kind, text):
    if isinstance(text, re.Pattern):
        return "<~ " + text.pattern
    return ("<| " if kind == "tail" else "< ") + repr(text)


def check(engine_path, path):
    t = Transcript(path)
    folder = tempfile.mkdtemp(prefix="bf-transcript-")
    errors = []
    try:
        if t.seed_log:
            with open(os.path.join(folder, "game.log"), "w") as f:
                f.write("".join(l + "\n" for l in t.seed_log))
        engine = Engine(engine_path, folder)
        unsent, ended, seen, skipping = [], False, [], False
        for step in t.steps:
            if step[0] == "in":
                unsent.append(step[1])
                continue
            if step[0] == "skip":
                skipping = True
                continue
            for data in unsent:
                engine.send(data)
            unsent = []
            if step[0] == "eof":
                engine.close_input()
                continue
            if step[0] == "quiet":
                got = engine.next(QUIET)
                if got is not None and got[0] != "end":
                    errors.append("output came before the next input: " + show(*got))
                    break
                if got is not None:
                    ended = True
                continue
            if step[0] == "tail":
                engine.close_input()  # the last prompt is only complete at the end
            while True:
                got = None if ended else engine.next(WAIT)
                if got is None or got[0] == "end":
                    break
                seen.append(got)
                if not skipping or (got[0] == step[0] and matches(step[1], got[1])):
                    break
            skipping = False
            if got is None or got[0] == "end":
                ended = True
                errors.append("output ended; expected " + show(step[0], step[1]))
                break
            if got[0] != step[0] or not matches(step[1], got[1]):
                errors.append("expected " + show(step[0], step[1]) + "\n     got " + show(*got))
                break
        for data in unsent:
            engine.send(data)
        engine.close_input()
        if not errors and not ended:
            while True:
                got = engine.next(WAIT)
                if got is None or got[0] == "end":
                    break
                if skipping:
                    continue
                errors.append("unexpected output: " + show(*got))
                if len(errors) > 10:
                    break
        status = engine.finish()
        if status != t.status:
            errors.append("exit status %s, expected %s" % (status, t.status))
        stderr = engine.proc.stderr.read()
        if stderr:
            errors.append("standard error is not used, but got: %r" % stderr[:500])
        log_path = os.path.join(folder, "game.log")
        if t.no_log:
            if os.path.exists(log_path):
                errors.append("game.log was written")
        elif t.log or t.seed_log or t.xboard:
            log = open(log_path, encoding="utf-8").read().split("\n") if os.path.exists(log_path) else None
            expected = t.seed_log + t.log
            if log is None:
                errors.append("no game.log")
            elif log[-1] != "":
                errors.append("game.log does not end with a line end")
            elif len(log) - 1 != len(expected) or not all(map(matches, expected, log[:-1])):
                errors.append("game.log differs:\n" + diff(expected, log[:-1]))
        if errors and seen:
            errors.append("output up to the fault:\n" + "\n".join(show(*s) for s in seen[-8:]))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return errors


def diff(expected, got):
    out = []
    for i in range(max(len(expected), len(got))):
        e = expected[i] if i < len(expected) else "(none)"
        g = got[i] if i < len(got) else "(none)"
        same = i < len(expected) and i < len(got) and matches(e, g)
        e = e.pattern if isinstance(e, re.Pattern) else e
        out.append(("   " if same else "!! ") + "%-40r %r" % (e, g))
    return "\n".join(out)


def record(engine_path, path):
    t = Transcript(path)
    folder = tempfile.mkdtemp(prefix="bf-record-")
    lines = ["! xboard"] if t.xboard else ["! uci"] if t.uci else []
    try:
        engine = Engine(engine_path, folder)
        for step in t.steps:
            if step[0] == "eof":
                lines += drain(engine, 0.4)
                lines.append("! eof")
                engine.close_input()
            if step[0] != "in":
                continue
            lines += drain(engine, 0.4)
            text = step[1].decode()
            lines.append((">" if text.endswith("\n") else ">|") + " " + text.rstrip("\n"))
            engine.send(step[1])
        engine.close_input()
        lines += drain(engine, WAIT)
        lines.append("! status %s" % engine.finish())
        if os.path.exists(os.path.join(folder, "game.log")):
            for line in open(os.path.join(folder, "game.log")).read().splitlines():
                lines.append(visible("= ", line))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if t.xboard:
        lines = lines[:1] + lines[1 + len(REPORT) + 2:]  # the report, xboard, "> "
    if t.uci:
        lines = lines[:1] + lines[1 + len(REPORT) + 2 + len(UCI_ANSWER):]
    print("\n".join(fold_diagrams(lines)))


def visible(mark, line):
    return (mark + line + ("$" if line.endswith(" ") else "")).rstrip()


def drain(engine, timeout):
    lines = []
    while True:
        got = engine.next(timeout)
        if got is None or got[0] == "end":
            return lines
        lines.append(visible("<| " if got[0] == "tail" else "< ", mask(got[1])))


def fold_diagrams(lines):
    """Recorded diagrams as "<diagram BOARD" lines."""
    out, i = [], 0
    while i < len(lines):
        block = [l[2:] for l in lines[i:i + 18]]
        board = board_of(block)
        if board:
            out.append("<diagram " + board)
            i += 18
        else:
            out.append(lines[i])
            i += 1
    return out


def board_of(block):
    if len(block) != 18 or not block[0].startswith("     +---"):
        return None
    rows = []
    for rank in range(8):
        cells = block[1 + 2 * rank][6:].split("|")[:8]
        row, empty = "", 0
        for cell in cells:
            ch = cell[1:2]
            if ch in (" ", "."):
                empty += 1
                continue
            row += (str(empty) if empty else "") + ch
            empty = 0
        rows.append(row + (str(empty) if empty else ""))
    board = "/".join(rows)
    try:
        expected = [visible("", l)[0:] for l in diagram(board)]
    except ValueError:
        return None
    return board if [visible("", l) for l in block] == expected else None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    engine, path = sys.argv[1], sys.argv[2]
    if "--record" in sys.argv[3:]:
        record(engine, path)
        return 0
    errors = check(engine, path)
    for e in errors:
        print("FAIL: " + e)
    if not errors:
        print("ok: " + os.path.basename(path))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
