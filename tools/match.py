#!/usr/bin/env python3
"""Plays Brindlefox against another xboard engine under the real xboard GUI.

xboard runs headless (-noGUI on an Xvfb display) in match mode, alternating colours, each
engine in a folder of its own so that each keeps its own game.log. Afterwards the PGN is
read for the score and for how each game ended, and xboard's debug file for the engine's
thinking lines (the depth of the last line before each move is the depth it reached).

The run fails when any game ended other than by the rules or an adjudication (an illegal
move, a crash, a broken pipe, an unfinished game), when Brindlefox lost on time, or when
Brindlefox answered a move of the GUI with "Illegal move".

    tools/match.py --engine build/console/brindlefox --games 2

With --installed NICKNAME instead of --engine, the engine is the one installed on the machine
and registered with xboard (a plugin file in /usr/share/games/plugins/xboard or
/usr/local/share/games/plugins/xboard), started the way a user picks it from xboard's list
of engines: a first xboard run registers the installed engines in a fresh settings file in
the output folder, as xboard does when it starts, and the match runs `xboard -fe NICKNAME`
with those settings.

    tools/match.py --installed brindlefox --games 1
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time

XBOARD = "/usr/games/xboard"
FAIRYMAX = "/usr/games/fairymax"
HERE = os.path.dirname(os.path.abspath(__file__))

# How a game may end: by the rules as xboard checks them, or by a side's own claim or
# resignation that xboard accepted (-testClaims makes false claims lose).
FAIR_END = re.compile(r"adjudication|mate|stalemate|repetition|50-move|fifty|insufficient"
                      r"|material|resign|draw|wins on time|on time", re.I)
FOUL_END = re.compile(r"illegal|invalid|forfeit|exit|crash|error|disconnect|terminat"
                      r"|broken|stall|abort", re.I)
TIME_LOSS = re.compile(r"time", re.I)

THINKING = re.compile(r"^\s*(\d+)\s+-?\d+\s+\d+\s+\d+\s")
FIRST_SAYS = re.compile(r"^\d+ <first : (.*)$")
FIRST_CLOCK = re.compile(r"^\d+ >first : time (-?\d+)\s*$")
STARTED = re.compile(r'^StartChildProcess \(dir="[^"]*"\) (.*)$')


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    first = p.add_mutually_exclusive_group(required=True)
    first.add_argument("--engine", help="the brindlefox executable")
    first.add_argument("--installed", metavar="NICKNAME",
                       help="the installed engine, by its name in xboard's list of engines")
    p.add_argument("--games", type=int, default=2, help="number of games (colours alternate)")
    p.add_argument("--opponent", default=FAIRYMAX, help="the opponent's command")
    p.add_argument("--minutes", default="1", help="time per period, xboard's -tc")
    p.add_argument("--moves", type=int, default=40, help="moves per period, xboard's -mps")
    p.add_argument("--pause", type=int, default=10000,
                   help="milliseconds between games, xboard's -matchPause; it must outlast any "
                        "search of Brindlefox, which announces no ping to be waited for")
    p.add_argument("--out", default="match-out", help="folder for the PGN, logs and scratch HOME")
    p.add_argument("--print-pgn", action="store_true", help="print the PGN at the end")
    return p.parse_args()


def fresh_dir(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def registered_engines(settings):
    """xboard's list of engines in a settings file: {nickname: line}. A line is the command,
    or a quoted nickname followed by options; the nickname is the first word without its
    folder, as xboard's -fe matches it."""
    text = open(settings, encoding="utf-8", errors="replace").read() if os.path.exists(settings) else ""
    m = re.search(r"^-firstChessProgramNames \{(.*?)^\}", text, re.M | re.S)
    engines = {}
    for line in (m.group(1).splitlines() if m else []):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        word = line[1:line.index('"', 1)] if line.startswith('"') and '"' in line[1:] else line.split()[0]
        engines.setdefault(os.path.basename(word), line)
    return engines


def register_installed(out):
    """Starts xboard once with fresh settings, as a user who has just installed an engine:
    at start-up xboard adds each engine of its plugin folders to its list of engines and then
    waits; asked to end (SIGTERM), it saves its settings as on Quit (-saveDate 0: as for a
    user who has never saved any). Returns the settings file and xboard's list."""
    settings = os.path.join(out, "xboard-settings.ini")
    debug = os.path.join(out, "xboard-register-debug.txt")
    pid_file = os.path.join(out, "xboard-register.pid")
    for f in (settings, debug, pid_file):
        if os.path.exists(f):
            os.remove(f)
    xboard = [XBOARD, "-noGUI", "-ncp", "-saveDate", "0", "-saveSettingsFile", settings,
              "-saveSettingsOnExit", "true", "-debug", "-nameOfDebugFile", debug,
              "-soundProgram", "/bin/true"]
    # xboard runs in the background of a shell under xvfb-run, so that the signal reaches
    # xboard alone while its display stays up.
    command = ["xvfb-run", "-a", "sh", "-c", 'echo $$ >"$0"; exec "$@"', pid_file] + xboard
    with open(os.path.join(out, "xboard-register-output.txt"), "w") as log:
        proc = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        # The back end writes the version line once the plugin folders have been read.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and proc.poll() is None:
            if os.path.exists(debug) and os.path.exists(pid_file) and "\nVersion: " in open(
                    debug, encoding="utf-8", errors="replace").read():
                break
            time.sleep(0.1)
        if proc.poll() is None and os.path.exists(pid_file):
            os.kill(int(open(pid_file).read()), signal.SIGTERM)
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
    return settings, registered_engines(settings)


def run_xboard(args, out, first):
    engine_dir = fresh_dir(os.path.join(out, "brindlefox"))
    opponent_dir = fresh_dir(os.path.join(out, "opponent"))
    home = fresh_dir(os.path.join(out, "home"))
    pgn = os.path.join(out, "match.pgn")
    debug = os.path.join(out, "xboard-debug.txt")
    for f in (pgn, debug):
        if os.path.exists(f):
            os.remove(f)
    opponent = args.opponent
    if os.path.basename(opponent.split()[0]) == "fairymax":
        opponent = os.path.join(HERE, "filter-computer.sh") + " " + opponent
    command = [
        "xvfb-run", "-a", XBOARD, "-noGUI",
        *first, "-fd", engine_dir,
        "-scp", opponent, "-sd", opponent_dir,
        "-mg", str(args.games), "-tc", str(args.minutes), "-mps", str(args.moves),
        "-sgf", pgn, "-xexit", "-autoCallFlag", "true", "-testClaims", "true",
        "-saveSettingsOnExit", "false", "-matchPause", str(args.pause),
        "-debug", "-nameOfDebugFile", debug, "-soundProgram", "/bin/true",
    ]
    env = dict(os.environ, HOME=home)
    # A long game at 40 moves a minute lasts about ten minutes; allow for slow machines.
    limit = 900 * args.games + 120
    with open(os.path.join(out, "xboard-output.txt"), "w") as log:
        proc = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            status = proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            status = "timeout after %d s" % limit
    return status, pgn, debug, os.path.join(engine_dir, "game.log")


def read_games(pgn):
    if not os.path.exists(pgn):
        return []
    games, tags, text = [], None, []
    for line in open(pgn, encoding="utf-8", errors="replace"):
        m = re.match(r'^\[(\w+) "(.*)"\]\s*$', line)
        if m:
            if m.group(1) == "Event" and tags is not None:
                games.append((tags, " ".join(text)))
                tags, text = None, []
            if tags is None:
                tags = {}
            tags[m.group(1)] = m.group(2)
        elif tags is not None:
            text.append(line.strip())
    if tags is not None:
        games.append((tags, " ".join(text)))
    return games


def judge(tags, text):
    """(Brindlefox's points, its colour, the ending's comment, a fault or None)."""
    white, black = tags.get("White", ""), tags.get("Black", "")
    if "brindlefox" in white.lower():
        colour = "White"
    elif "brindlefox" in black.lower():
        colour = "Black"
    else:
        return 0, "?", "", "Brindlefox is neither side"
    result = tags.get("Result", "*")
    m = re.search(r"\{([^}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$", text)
    comment = m.group(1) if m else ""
    if result not in ("1-0", "0-1", "1/2-1/2"):
        return 0, colour, comment, "unfinished game"
    won = (result == "1-0") == (colour == "White")
    points = 0.5 if result == "1/2-1/2" else (1.0 if won else 0.0)
    if FOUL_END.search(comment) or not FAIR_END.search(comment):
        return points, colour, comment, "ended by: " + (comment or "no comment")
    if TIME_LOSS.search(comment) and points == 0.0 and "mate" not in comment.lower():
        return points, colour, comment, "Brindlefox lost on time"
    return points, colour, comment, None


def started_first(debug):
    """The command xboard started as the first engine, from its debug file."""
    if os.path.exists(debug):
        for line in open(debug, encoding="utf-8", errors="replace"):
            m = STARTED.match(line.rstrip("\n"))
            if m:
                return m.group(1)
    return None


def engine_depths(debug):
    """Depths reached for each move Brindlefox played, its refusals of GUI moves, and the
    lowest clock the GUI gave it (centiseconds)."""
    depths, refusals, depth, clocks = [], [], None, []
    if not os.path.exists(debug):
        return depths, refusals, None
    for line in open(debug, encoding="utf-8", errors="replace"):
        clock = FIRST_CLOCK.match(line)
        if clock:
            clocks.append(int(clock.group(1)))
        m = FIRST_SAYS.match(line.rstrip("\n"))
        if not m:
            continue
        said = m.group(1)
        if said.startswith(" ply "):
            depth = None
        elif THINKING.match(said):
            depth = int(THINKING.match(said).group(1))
        elif said.startswith("move "):
            if depth is not None:
                depths.append(depth)
            depth = None
        elif said.startswith("Illegal move"):
            refusals.append(said)
    return depths, refusals, min(clocks) if clocks else None


def main():
    args = parse_args()
    for tool in ("xvfb-run", XBOARD):
        if not shutil.which(tool):
            sys.exit("match: %s is not installed" % tool)
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    if args.installed:
        settings, engines = register_installed(out)
        if args.installed not in engines:
            sys.exit("match: xboard registered no engine named %s; its list: %s"
                     % (args.installed, ", ".join(sorted(engines)) or "none"))
        print("xboard's list of engines: %s = %s" % (args.installed, engines[args.installed]))
        first = ["-ini", settings, "-fe", args.installed]
    else:
        if not os.access(args.engine, os.X_OK):
            sys.exit("match: no engine at %s" % args.engine)
        first = ["-fcp", os.path.abspath(args.engine)]

    status, pgn, debug, game_log = run_xboard(args, out, first)
    faults = []
    if args.installed:
        print("first engine started as: %s" % started_first(debug))
    if status != 0:
        faults.append("xboard ended with status %s" % status)

    games = read_games(pgn)
    if len(games) != args.games:
        faults.append("%d of %d games in %s" % (len(games), args.games, pgn))
    score, tally = 0.0, {1.0: 0, 0.5: 0, 0.0: 0}
    opponent = "?"
    for n, (tags, text) in enumerate(games, 1):
        points, colour, comment, fault = judge(tags, text)
        score += points
        tally[points] += 1
        opponent = tags.get("Black" if colour == "White" else "White", "?")
        print("game %d: Brindlefox as %s, %s {%s}" % (n, colour, tags.get("Result", "*"), comment))
        if fault:
            faults.append("game %d: %s" % (n, fault))

    depths, refusals, lowest_clock = engine_depths(debug)
    for said in refusals:
        faults.append("Brindlefox refused a move of the GUI: " + said)

    if os.path.exists(game_log):
        lines = open(game_log, encoding="utf-8", errors="replace").read().splitlines()
        # xboard keeps one engine process for the whole match; a second start means it had
        # to restart a dead one. (At the end xboard quits at once, closing the engine's pipes
        # while it may still be writing, so the last session need not log its exit.)
        starts = lines.count("DEBUG: Brindlefox starting")
        if starts != 1:
            faults.append("game.log: %d engine starts for one match" % starts)
    else:
        faults.append("no game.log in the engine's folder")

    print("Brindlefox against %s, %d games at %d moves in %s min: +%d =%d -%d, score %g/%d"
          % (opponent, len(games), args.moves, args.minutes, tally[1.0], tally[0.5], tally[0.0],
             score, len(games)))
    if depths:
        print("average depth reached: %.2f over %d moves (from %d to %d)"
              % (sum(depths) / len(depths), len(depths), min(depths), max(depths)))
    if lowest_clock is not None:
        print("lowest clock Brindlefox was given before a move: %.2f s" % (lowest_clock / 100.0))
    print("PGN: " + pgn)
    if args.print_pgn and os.path.exists(pgn):
        sys.stdout.write(open(pgn, encoding="utf-8", errors="replace").read())
    for fault in faults:
        print("FAULT: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
