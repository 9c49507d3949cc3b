#!/usr/bin/env python3
"""Searching with several threads, driven over stdin/stdout.

1. Short self-play games over xboard with "cores 4" for both engines (one of them
   pondering): every move must be legal (the other engine accepts it), no engine may
   die, hang or lose on time.
2. UCI and xboard sessions with four threads: every way a search can end ("stop",
   "quit", "ponderhit", "?", "force", "new", "exit" from analysis, a depth limit)
   ends it promptly and the engine answers the next command.

--sanitizer runs fewer and slower games, for a ThreadSanitizer or AddressSanitizer
build: a report ends the engine with a non-zero exit code, which fails the run.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_selfplay  # noqa: E402

MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 9"
UCI_MOVE = re.compile(r"^bestmove ([a-h][1-8][a-h][1-8][qrbn]?)( ponder \S+)?$")
XB_MOVE = re.compile(r"^move ([a-h][1-8][a-h][1-8][qrbn]?|O-O|O-O-O)$")

# Level, base seconds, increment, moves per period, extra commands, plies.
GAMES = [
    ("0 0:03 0", 3.0, 0, 0, ["easy", "cores 4"], 70),
    ("0 0:02 1", 2.0, 1, 0, ["hard", "cores 4"], 50),
    ("10 0:02 0", 2.0, 0, 10, ["easy", "cores 4", "sd 30"], 50),
]
SANITIZER_GAMES = [
    ("0 0:20 1", 20.0, 1, 0, ["hard", "cores 4"], 24),
]


class Session(harness.Engine):
    """One engine on pipes whose lines are read in order."""

    def __init__(self, binary, args):
        super().__init__([binary] + args)

    def wait_for(self, pattern, seconds):
        """The match of the next line matching pattern within seconds, or None (lines before
        it are read and passed over)."""
        line = self.expect(pattern, seconds)
        return re.search(pattern, line) if line is not None else None

    def quiet_for(self, pattern, seconds):
        """True when no line matching pattern comes within seconds."""
        return self.wait_for(pattern, seconds) is None

    def close(self, seconds):
        try:
            return self.proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return None


class Checks(harness.Checks):
    def __init__(self, slow):
        super().__init__()
        # A sanitizer build is several times slower: every deadline grows.
        self.scale = 10 if slow else 1

    def expect(self, ok, what, session):
        if ok:
            return True
        self.failures.append(what)
        print("FAIL:", what)
        for line in session.transcript[-25:]:
            print("   ", line)
        return False


def uci_session(binary, checks):
    s_ = checks.scale
    s = Session(binary, [])
    s.send("uci")
    checks.expect(s.wait_for(r"^option name Threads type spin default 1 min 1 max 128$", 5 * s_),
                  "UCI lists the Threads option", s)
    checks.expect(s.wait_for(r"^uciok$", 5 * s_), "uciok", s)
    # The searches are the subject here, not the book's instant answers.
    s.send("setoption name OwnBook value false")
    s.send("setoption name Threads value 4")
    s.send("position fen " + MIDDLEGAME)
    s.send("isready")
    checks.expect(s.wait_for(r"^readyok$", 5 * s_), "readyok after setoption Threads", s)

    # A depth limit: the answer comes by itself, with thinking lines of the main thread only.
    # It may end on a deeper iteration that a helper finished first and the main thread took over.
    s.send("go depth 9")
    checks.expect(s.wait_for(UCI_MOVE.pattern, 30 * s_), "go depth 9 answers", s)
    infos = [l for l in s.transcript if l.startswith("< info depth")]
    depths = [int(l.split()[3]) for l in infos]
    checks.expect(depths and max(depths) >= 9 and depths == sorted(depths),
                  "thinking lines up to depth 9 in order, one thread speaking", s)

    # stop, while thinking endlessly; isready answered during the search.
    s.send("go infinite")
    time.sleep(0.5)
    s.send("isready")
    checks.expect(s.wait_for(r"^readyok$", 2 * s_), "readyok during a search", s)
    checks.expect(s.quiet_for(r"^bestmove", 0.3), "no bestmove before stop", s)
    s.send("stop")
    checks.expect(s.wait_for(UCI_MOVE.pattern, 2 * s_), "stop ends an endless search", s)

    # ponderhit turns a ponder search into a timed one.
    s.send("position startpos moves e2e4 e7e5")
    s.send("go ponder wtime 2000 btime 2000")
    time.sleep(0.3)
    checks.expect(s.quiet_for(r"^bestmove", 0.2), "pondering does not answer by itself", s)
    s.send("ponderhit")
    checks.expect(s.wait_for(UCI_MOVE.pattern, 3 * s_), "ponderhit answers on the clock", s)

    # A mate found at once ends the search while the helpers were still busy.
    s.send("position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1")
    s.send("go movetime 5000")
    m = s.wait_for(UCI_MOVE.pattern, 10 * s_)
    checks.expect(m and m.group(1) == "d1d8", "back-rank mate played", s)

    # Back to one thread: the next search runs as before.
    s.send("setoption name Threads value 1")
    s.send("position fen " + MIDDLEGAME)
    s.send("go depth 6")
    checks.expect(s.wait_for(UCI_MOVE.pattern, 20 * s_), "one thread again", s)

    # quit during a search with helpers ends the process at once and cleanly.
    s.send("setoption name Threads value 4")
    s.send("go infinite")
    time.sleep(0.3)
    s.send("quit")
    code = s.close(5 * s_)
    checks.expect(code == 0, f"quit during a 4-thread search exits with 0 (got {code})", s)


def xboard_session(binary, checks):
    s_ = checks.scale
    s = Session(binary, ["-x"])
    s.send("xboard")
    s.send("protover 2")
    checks.expect(s.wait_for(r"^feature smp=1$", 5 * s_), "xboard announces smp", s)
    s.send("option OwnBook=0")
    s.send("cores 4")
    s.send("new")
    s.send("post")
    s.send("st 30")

    # "?" makes the computer move now.
    s.send("go")
    time.sleep(0.5)
    s.send("?")
    checks.expect(s.wait_for(XB_MOVE.pattern, 2 * s_), "? moves now", s)

    # force or new during the search: no move, and the engine answers at once.
    for n, (start, pause, stop) in enumerate([("usermove e7e5", 0.5, "force"), ("go", 0.3, "new")], 1):
        s.send(start)
        time.sleep(pause)
        s.send(stop)
        s.send(f"ping {n}")
        m = s.wait_for(rf"^(pong {n}|move .*)$", 2 * s_)
        checks.expect(m and m.group(1) == f"pong {n}", f"{stop} stops the search without a move", s)

    # Analysis with helpers, left by exit.
    s.send("setboard " + MIDDLEGAME)
    s.send("analyze")
    time.sleep(0.8)
    s.send("exit")
    s.send("ping 3")
    checks.expect(s.wait_for(r"^pong 3$", 2 * s_), "exit leaves analysis", s)

    # A depth limit with helpers.
    s.send("sd 7")
    s.send("st 60")
    s.send("go")
    checks.expect(s.wait_for(XB_MOVE.pattern, 30 * s_), "sd 7 answers", s)
    s.send("quit")
    code = s.close(5 * s_)
    checks.expect(code == 0, f"xboard quit exits with 0 (got {code})", s)


def main():
    args = harness.arguments(__doc__, lambda ap: ap.add_argument("--sanitizer", action="store_true"))
    binary = args.binary
    if args.sanitizer:
        # A report ends the engine with a non-zero code.
        os.environ.setdefault("TSAN_OPTIONS", "halt_on_error=1 exitcode=66")
        os.environ.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    checks = Checks(args.sanitizer)
    uci_session(binary, checks)
    xboard_session(binary, checks)
    for i, game in enumerate(SANITIZER_GAMES if args.sanitizer else GAMES):
        checks.check(f"game {i + 1}", test_selfplay.play(binary, i + 1, game), "see above")
    return checks.report("threads")


if __name__ == "__main__":
    sys.exit(main())
