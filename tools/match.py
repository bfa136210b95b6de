#!/usr/bin/env python3
"""Plays Brindlefox against another xboard engine under the real xboard GUI.

xboard runs headless (-noGUI on an Xvfb display) in match mode, alternating colours, each
engine in a folder of its own so that each keeps its own game.log. Afterwards the PGN is
read for the score and for how each game ended, and xboard's debug file for the engine's
thinking lines (the depth of the last line before each move is the depth it reached).

Several xboard instances can play at once (--parallel), all of them on given processors
(--cpus, through taskset), as on a laptop where engines share a processor with each other
and with other work. --positions starts the games from a file of FEN lines, --inc adds an
increment, and an opponent that is Brindlefox itself (or a wrapper around it) makes a
self-play match, scored with a confidence interval. --uci plays Brindlefox in UCI mode
through Debian's polyglot, which speaks xboard's protocol to the GUI and UCI to the engine.
--opponent-uci does the same for the opponent, with --opponent-option setting its UCI options.
--variant fischerandom plays Chess960, xboard drawing a new starting position for each game.
xboard has both engines ponder unless told otherwise; --no-ponder stops them, --ponder says it
outright. The run counts Brindlefox's ponder searches and how they ended: in xboard mode from
game.log (pondering on, ponder hit, ponder search dropped), with --uci from polyglot's go
ponder and ponderhit.

The run fails when any game ended other than by the rules or an adjudication (an illegal
move, a false claim, a crash, a broken pipe, an unfinished game), when Brindlefox lost on
time, or when Brindlefox answered a move of the GUI with "Illegal move".

    tools/match.py --engine build/console/brindlefox --games 2
    tools/match.py --engine build/console/brindlefox --games 12 --parallel 3 --cpus 2 \
                   --minutes 0:10 --out out/shared

With --installed NICKNAME instead of --engine, the engine is the one installed on the machine
and registered with xboard (a plugin file in /usr/share/games/plugins/xboard or
/usr/local/share/games/plugins/xboard), started the way a user picks it from xboard's list
of engines: a first xboard run registers the installed engines in a fresh settings file in
the output folder, as xboard does when it starts, and the match runs `xboard -fe NICKNAME`
with those settings.

    tools/match.py --installed brindlefox --games 1

Chess960 against Debian's stockfish at a low skill level (the one Debian engine that plays it):

    tools/match.py --engine build/console/brindlefox --games 12 --parallel 6 \
                   --variant fischerandom --opponent /usr/games/stockfish --opponent-uci \
                   --opponent-option "Skill Level=1"
"""

import argparse
import contextlib
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

XBOARD = "/usr/games/xboard"
FAIRYMAX = "/usr/games/fairymax"
POLYGLOT = "/usr/games/polyglot"
HERE = os.path.dirname(os.path.abspath(__file__))
STARTING = threading.Lock()  # held while an xboard instance starts

# How a game may end: by the rules as xboard checks them, or by a side's own claim or
# resignation that xboard accepted (-testClaims makes false claims lose).
FAIR_END = re.compile(r"adjudication|mate|stalemate|repetition|50-move|fifty|insufficient"
                      r"|material|resign|draw|wins on time|on time", re.I)
FOUL_END = re.compile(r"illegal|invalid|forfeit|exit|crash|error|disconnect|terminat"
                      r"|broken|stall|abort", re.I)
TIME_LOSS = re.compile(r"time", re.I)

# A thinking line: depth, score (polyglot signs positive ones, +26), time, nodes.
THINKING = re.compile(r"^\s*(\d+)\s+[-+]?\d+\s+\d+\s+\d+\s")
FIRST_SAYS = re.compile(r"^\d+ <first : (.*)$")
FIRST_CLOCK = re.compile(r"^\d+ >first : time (-?\d+)\s*$")
STARTED = re.compile(r'^StartChildProcess \(dir="[^"]*"\) (.*)$')
# polyglot's log: the ponder searches it started, and those the opponent's move turned into
# the engine's own search.
PONDER_GO = re.compile(r" Adapter->Engine: go .*\bponder\b")
PONDERHIT = re.compile(r" Adapter->Engine: ponderhit$")
# game.log in xboard mode: the same, and the ponder searches a move other than the expected
# one (or a command that needs the position) dropped.
XBOARD_PONDER = re.compile(r"^DEBUG: pondering on ")
XBOARD_HIT = re.compile(r"^DEBUG: ponder hit$")
XBOARD_DROPPED = re.compile(r"^DEBUG: ponder search dropped$")


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    first = p.add_mutually_exclusive_group(required=True)
    first.add_argument("--engine", help="the brindlefox executable")
    first.add_argument("--installed", metavar="NICKNAME",
                       help="the installed engine, by its name in xboard's list of engines")
    p.add_argument("--games", type=int, default=2, help="number of games (colours alternate)")
    p.add_argument("--opponent", default=FAIRYMAX, help="the opponent's command")
    p.add_argument("--opponent-uci", action="store_true",
                   help="the opponent is a UCI engine: it plays behind polyglot (log: "
                        "polyglot.log in the opponent's folder)")
    p.add_argument("--opponent-option", action="append", default=[], metavar="NAME=VALUE",
                   help="a UCI option for the opponent, such as \"Skill Level=1\" (with "
                        "--opponent-uci; may be given again)")
    p.add_argument("--variant", default=None,
                   help="xboard's -variant, such as fischerandom (Chess960: a random starting "
                        "position for each game)")
    p.add_argument("--minutes", default="1", help="time per period, xboard's -tc")
    p.add_argument("--moves", type=int, default=40, help="moves per period, xboard's -mps")
    p.add_argument("--inc", default=None, help="increment in seconds, xboard's -inc")
    p.add_argument("--st", default=None,
                   help="time a move instead of a clock, xboard's -st (minutes or minutes:seconds)")
    p.add_argument("--pause", type=int, default=1000,
                   help="milliseconds between games, xboard's -matchPause (xboard also waits "
                        "for each engine's answer to ping before a game)")
    p.add_argument("--parallel", type=int, default=1,
                   help="xboard instances playing at once; the games are shared out among them")
    p.add_argument("--cpus", default=None,
                   help="processors for the instances, as taskset's list (\"2\" puts every "
                        "instance and both its engines on processor 2; \"2,3\" alternates)")
    p.add_argument("--positions", default=None,
                   help="a file of FEN lines: each game starts from the next one (write each "
                        "twice for both colours)")
    p.add_argument("--draw-after", type=int, default=0,
                   help="xboard adjudicates a draw after this many moves, whoever is thinking")
    p.add_argument("--uci", action="store_true",
                   help="Brindlefox in UCI mode behind polyglot, whose log (polyglot.log in the "
                        "engine's folder) stands in for game.log")
    p.add_argument("--ponder", action=argparse.BooleanOptionalAction, default=None,
                   help="both engines think on the opponent's time, or neither (xboard's "
                        "-ponderNextMove, which sends hard or easy; without either option, "
                        "xboard's own default: on). Brindlefox ponders after hard in xboard "
                        "mode; with --uci polyglot turns hard into go ponder and ponderhit")
    p.add_argument("--out", default="match-out", help="folder for the PGN, logs and scratch HOME")
    p.add_argument("--print-pgn", action="store_true", help="print the PGN at the end")
    args = p.parse_args()
    if args.parallel < 1 or args.games < args.parallel:
        p.error("--parallel must be from 1 to --games")
    if args.uci and not args.engine:
        p.error("--uci needs --engine")
    if args.opponent_option and not args.opponent_uci:
        p.error("--opponent-option needs --opponent-uci")
    if any("=" not in o for o in args.opponent_option):
        p.error("--opponent-option takes NAME=VALUE")
    return args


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


@contextlib.contextmanager
def virtual_display(cpu=None):
    """An Xvfb server on a display number it picks itself (-displayfd), so that several
    matches can start at once: xvfb-run -a can hand two of them the same number."""
    read_end, write_end = os.pipe()
    command = (["taskset", "-c", cpu] if cpu else []) + [
        "Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"]
    server = subprocess.Popen(command, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as announced:
        number = announced.readline().strip().decode()
    try:
        if not number.isdigit():
            sys.exit("match: Xvfb did not start")
        yield ":" + number
    finally:
        server.terminate()
        server.wait()


def register_installed(out):
    """Starts xboard once with fresh settings, as a user who has just installed an engine:
    at start-up xboard adds each engine of its plugin folders to its list of engines and then
    waits; asked to end (SIGTERM), it saves its settings as on Quit (-saveDate 0: as for a
    user who has never saved any). Returns the settings file and xboard's list."""
    settings = os.path.join(out, "xboard-settings.ini")
    debug = os.path.join(out, "xboard-register-debug.txt")
    for f in (settings, debug):
        if os.path.exists(f):
            os.remove(f)
    xboard = [XBOARD, "-noGUI", "-ncp", "-saveDate", "0", "-saveSettingsFile", settings,
              "-saveSettingsOnExit", "true", "-debug", "-nameOfDebugFile", debug,
              "-soundProgram", "/bin/true"]
    with virtual_display() as display, \
            open(os.path.join(out, "xboard-register-output.txt"), "w") as log:
        proc = subprocess.Popen(xboard, env=dict(os.environ, DISPLAY=display), stdout=log,
                                stderr=subprocess.STDOUT, start_new_session=True)
        # The back end writes the version line once the plugin folders have been read.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and proc.poll() is None:
            if os.path.exists(debug) and "\nVersion: " in open(
                    debug, encoding="utf-8", errors="replace").read():
                break
            time.sleep(0.1)
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
    return settings, registered_engines(settings)


def run_xboard(args, out, games, first, cpu=None, positions=None):
    engine_dir = fresh_dir(os.path.join(out, "brindlefox"))
    opponent_dir = fresh_dir(os.path.join(out, "opponent"))
    home = fresh_dir(os.path.join(out, "home"))
    pgn = os.path.join(out, "match.pgn")
    debug = os.path.join(out, "xboard-debug.txt")
    for f in (pgn, debug):
        if os.path.exists(f):
            os.remove(f)
    engine_log = os.path.join(engine_dir, "game.log")
    if args.uci:
        engine_log = os.path.join(engine_dir, "polyglot.log")
        first = ["-fcp", "%s -noini -ec %s -ed %s -log true -lf %s"
                 % (POLYGLOT, os.path.abspath(args.engine), engine_dir, engine_log)]
    opponent = args.opponent
    if args.opponent_uci:
        # polyglot's own settings file: the UCI options go to the engine at start-up, and in
        # Chess960 polyglot sets UCI_Chess960 and translates castling itself.
        ini = os.path.join(opponent_dir, "polyglot.ini")
        with open(ini, "w") as f:
            f.write("[PolyGlot]\nEngineCommand = %s\nLog = true\nLogFile = %s\n[Engine]\n"
                    % (opponent, os.path.join(opponent_dir, "polyglot.log")))
            for option in args.opponent_option:
                name, value = option.split("=", 1)
                f.write("%s = %s\n" % (name.strip(), value.strip()))
        opponent = "%s %s" % (POLYGLOT, ini)
    elif os.path.basename(opponent.split()[0]) == "fairymax":
        opponent = os.path.join(HERE, "filter-computer.sh") + " " + opponent
    command = ["taskset", "-c", cpu] if cpu else []
    command += [
        XBOARD, "-noGUI",
        *first, "-fd", engine_dir,
        "-scp", opponent, "-sd", opponent_dir,
        "-mg", str(games), "-tc", str(args.minutes), "-mps", str(args.moves),
        "-sgf", pgn, "-xexit", "-autoCallFlag", "true", "-testClaims", "true",
        "-saveSettingsOnExit", "false", "-matchPause", str(args.pause),
        "-debug", "-nameOfDebugFile", debug, "-soundProgram", "/bin/true",
    ]
    if args.inc is not None:
        command += ["-inc", str(args.inc)]
    if args.variant:
        command += ["-variant", args.variant]
    if args.st is not None:
        command += ["-st", str(args.st)]
    if positions:
        command += ["-lpf", positions, "-lpi", "-1"]
    if args.draw_after:
        command += ["-adjudicateDrawMoves", str(args.draw_after)]
    if args.ponder is not None:
        command += ["-ponderNextMove", "true" if args.ponder else "false"]
    # A long game at 40 moves a minute lasts about ten minutes; allow for slow machines.
    limit = 900 * games + 120
    with virtual_display(cpu) as display, \
            open(os.path.join(out, "xboard-output.txt"), "w") as log:
        env = dict(os.environ, HOME=home, DISPLAY=display)
        with STARTING:
            proc = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT,
                                    start_new_session=True)
            # xboard seeds the draw of a variant's starting positions from the clock's
            # seconds: instances started within one second would play the same positions.
            if args.variant:
                time.sleep(1.5)
        try:
            status = proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            status = "timeout after %d s" % limit
    return status, pgn, debug, engine_log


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


def judge(tags, text, first_is_white):
    """(Brindlefox's points, its colour, the ending's comment, a fault or None). Brindlefox
    is the first engine: the side named so, or, when both sides are (self-play), the side
    xboard gives the first engine, White in a match's odd games."""
    named = [c for c in ("White", "Black") if "brindlefox" in tags.get(c, "").lower()]
    if not named:
        return 0, "?", "", "Brindlefox is neither side"
    colour = named[0] if len(named) == 1 else ("White" if first_is_white else "Black")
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


def elo(score, tally, n):
    """The score as an Elo difference with its 95% interval, from the games' own spread."""
    def to_elo(p):
        p = min(max(p, 1e-6), 1 - 1e-6)
        return -400 * math.log10(1 / p - 1)
    mean = score / n
    variance = sum(count * (points - mean) ** 2 for points, count in tally.items()) / n
    margin = 1.96 * math.sqrt(variance / n)
    return to_elo(mean), to_elo(mean - margin), to_elo(mean + margin)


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


def split_positions(path, out, parallel, games):
    """One position file per instance: instance i plays positions i*g .. i*g+g-1, so the
    instances together play the file's games in order."""
    fens = [l.strip() for l in open(path, encoding="utf-8") if l.strip() and not l.startswith("#")]
    files, start = [], 0
    for i, count in enumerate(games):
        part = [fens[(start + k) % len(fens)] for k in range(count)]
        start += count
        name = os.path.join(out, "positions-%d.fen" % (i + 1)) if parallel > 1 else \
            os.path.join(out, "positions.fen")
        with open(name, "w") as f:
            f.write("\n".join(part) + "\n")
        files.append(name)
    return files


def main():
    args = parse_args()
    tools = ("Xvfb", XBOARD) + (("taskset",) if args.cpus else ())
    tools += (POLYGLOT,) if args.uci or args.opponent_uci else ()
    for tool in tools:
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

    # The games shared out; every instance's share even where it can be, so that colours
    # alternate within each.
    n = args.parallel
    games = [args.games // n + (1 if i < args.games % n else 0) for i in range(n)]
    cpus = args.cpus.split(",") if args.cpus else [None]
    positions = split_positions(args.positions, out, n, games) if args.positions else [None] * n
    folders = [out if n == 1 else os.path.join(out, "instance-%d" % (i + 1)) for i in range(n)]
    results = [None] * n

    def play(i):
        os.makedirs(folders[i], exist_ok=True)
        results[i] = run_xboard(args, folders[i], games[i], first, cpus[i % len(cpus)],
                                positions[i])

    threads = [threading.Thread(target=play, args=(i,)) for i in range(n)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    faults = []
    score, tally, number = 0.0, {1.0: 0, 0.5: 0, 0.0: 0}, 0
    opponent, depths, lowest, openings = "?", [], [], []
    pondered = hits = dropped = 0
    for i, (status, pgn, debug, game_log) in enumerate(results):
        where = "" if n == 1 else "instance %d: " % (i + 1)
        if args.installed:
            print("%sfirst engine started as: %s" % (where, started_first(debug)))
        if status != 0:
            faults.append("%sxboard ended with status %s" % (where, status))
        played = read_games(pgn)
        if len(played) != games[i]:
            faults.append("%s%d of %d games in %s" % (where, len(played), games[i], pgn))
        for k, (tags, text) in enumerate(played):
            number += 1
            points, colour, comment, fault = judge(tags, text, k % 2 == 0)
            score += points
            tally[points] += 1
            opponent = tags.get("Black" if colour == "White" else "White", "?")
            print("game %d: Brindlefox as %s, %s {%s}" % (number, colour, tags.get("Result", "*"),
                                                         comment))
            if args.variant:
                openings.append(tags.get("FEN", "the standard start"))
                print("    from %s" % openings[-1])
            if fault:
                faults.append("game %d: %s" % (number, fault))

        found, refusals, lowest_clock = engine_depths(debug)
        depths += found
        if lowest_clock is not None:
            lowest.append(lowest_clock)
        for said in refusals:
            faults.append("%sBrindlefox refused a move of the GUI: %s" % (where, said))

        if os.path.exists(game_log):
            lines = open(game_log, encoding="utf-8", errors="replace").read().splitlines()
            # xboard keeps one engine process for the whole match; a second start means it
            # had to restart a dead one. (At the end xboard quits at once, closing the
            # engine's pipes while it may still be writing, so the last session need not
            # log its exit.)
            # Behind polyglot, each start of the engine shows as its answer to uci.
            start = "Engine->Adapter: uciok" if args.uci else "DEBUG: Brindlefox starting"
            starts = sum(1 for line in lines if line.endswith(start))
            if starts != 1:
                faults.append("%s%s: %d engine starts for one match"
                              % (where, os.path.basename(game_log), starts))
            started_re, hit_re = (PONDER_GO, PONDERHIT) if args.uci else (XBOARD_PONDER, XBOARD_HIT)
            pondered += sum(1 for line in lines if started_re.search(line))
            hits += sum(1 for line in lines if hit_re.search(line))
            dropped += sum(1 for line in lines if XBOARD_DROPPED.search(line))
        else:
            faults.append("%sno %s in the engine's folder" % (where, os.path.basename(game_log)))

    if args.st is not None:
        control = "%s min a move" % args.st
    elif args.inc is not None:
        control = "%s min + %s s" % (args.minutes, args.inc)
    else:
        control = "%d moves in %s min" % (args.moves, args.minutes)
    print("Brindlefox against %s, %d games at %s: +%d =%d -%d, score %g/%d"
          % (opponent, number, control, tally[1.0], tally[0.5], tally[0.0], score, number))
    if number:
        diff, low, high = elo(score, tally, number)
        print("Elo difference: %+.0f (95%% interval %+.0f to %+.0f)" % (diff, low, high))
    if args.variant:
        print("%s: %d different starting positions in %d games"
              % (args.variant, len(set(openings)), len(openings)))
    if n > 1 or args.cpus:
        print("%d xboard instances at once%s" % (n, " on processors " + args.cpus if args.cpus else ""))
    if depths:
        print("average depth reached: %.2f over %d moves (from %d to %d)"
              % (sum(depths) / len(depths), len(depths), min(depths), max(depths)))
    if lowest:
        print("lowest clock Brindlefox was given before a move: %.2f s" % (min(lowest) / 100.0))
    if args.uci:
        print("ponder searches: %d, ended by ponderhit: %d" % (pondered, hits))
    elif pondered or args.ponder:
        # A ponder search neither hit nor dropped was under way when a game ended (xboard
        # sends result or new, or quits) or ended with the engine.
        print("ponder searches: %d, hits: %d, misses (dropped): %d, others (under way at a "
              "game's end): %d" % (pondered, hits, dropped, pondered - hits - dropped))
    forfeits = sum(1 for f in faults if re.match(r"game \d+:", f))
    print("forfeits: %d" % forfeits)
    for i, (status, pgn, debug, game_log) in enumerate(results):
        print("PGN: " + pgn)
        if args.print_pgn and os.path.exists(pgn):
            sys.stdout.write(open(pgn, encoding="utf-8", errors="replace").read())
    for fault in faults:
        print("FAULT: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
