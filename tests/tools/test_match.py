#!/usr/bin/env python3
"""Tiny runs of the match runner between qelchess processes at fixed nodes:
the PGN holds every game with its result and termination, the report adds up,
and each kind of engine fault (illegal move, crash, hang, time loss) is scored
against the faulty engine, counted and named, never passed over."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OPENINGS = """\
rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1
rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1
"""


def run_match(tool, args, tmp):
    pgn = os.path.join(tmp, "games.pgn")
    if os.path.exists(pgn):
        os.remove(pgn)
    cmd = [tool, "--openings", os.path.join(tmp, "openings.epd"), "--pgn", pgn, *args]
    res = subprocess.run(cmd, capture_output=True, text=True, timeout=240)
    if res.returncode != 0:
        sys.exit(f"match failed ({res.returncode}): {' '.join(cmd)}\n{res.stdout}\n{res.stderr}")
    with open(pgn) as f:
        return res.stdout, f.read()


def check(cond, what, out):
    if not cond:
        sys.exit(f"{what}\n--- output ---\n{out}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--engine", required=True)
    args = ap.parse_args()
    engine = os.path.abspath(args.engine)
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "openings.epd"), "w") as f:
            f.write(OPENINGS)
        common = ["--each", "option.OwnBook=false", "option.Hash=4", "dir=" + tmp]

        # A clean match: both openings with both colours, a test bound and all games in the PGN.
        out, pgn = run_match(args.tool, ["--engine", "cmd=" + engine, "name=one", "--engine", "cmd=" + engine,
                                         "name=two", *common, "--nodes", "800", "--concurrency", "2",
                                         "--sprt", "elo0=0", "elo1=10", "alpha=0.05", "beta=0.05"], tmp)
        results = re.findall(r'^\[Result "([^"]+)"\]', pgn, re.M)
        check(len(results) == 4 and all(r in ("1-0", "0-1", "1/2-1/2") for r in results), "four finished games", out)
        check(pgn.count('[FEN "') == 4 and pgn.count("[Termination") == 4, "every game has its FEN and ending", out)
        m = re.search(r"^result: .*games 4: \+(\d+) =(\d+) -(\d+).*LLR (-?[\d.]+) \[-2\.94, 2\.94\]", out, re.M)
        check(m is not None and sum(map(int, m.groups()[:3])) == 4, "the report adds up to four games", out)
        check("sprt: no decision" in out, "four games decide no test", out)
        check("faults of one: none" in out and "faults of two: none" in out, "no faults in a clean match", out)
        # Colours alternate: each engine has White twice.
        whites = re.findall(r'^\[White "([^"]+)"\]', pgn, re.M)
        check(sorted(whites) == ["one", "one", "two", "two"], "each engine plays each opening with both colours", out)

        # Even engines and hypotheses far below them: the test accepts H1 soon and the match stops.
        out, pgn = run_match(args.tool, ["--engine", "cmd=" + engine, "name=one", "--engine", "cmd=" + engine,
                                         "name=two", *common, "--nodes", "300", "--concurrency", "2",
                                         "--games", "400", "--sprt", "elo0=-600", "elo1=-300"], tmp)
        m = re.search(r"^sprt: H1 accepted at game (\d+) \(LLR (\d+\.\d+)\)", out, re.M)
        check(m is not None and int(m.group(1)) < 400 and float(m.group(2)) >= 2.94, "the test decides", out)
        played = len(re.findall(r'^\[Result "', pgn, re.M))
        check(played < 400 and played <= int(m.group(1)) + 2, "the match stops once the test decides", out)

        # The same engine over xboard against itself over UCI, at a fixed depth.
        for limit in (["--depth", "3", "--concurrency", "2"],):
            out, pgn = run_match(args.tool, ["--engine", "cmd=" + engine, "name=uci", "--engine", "cmd=" + engine,
                                             "proto=xboard", "name=xboard", *common, *limit, "--games", "2"], tmp)
            results = re.findall(r'^\[Result "([^"]+)"\]', pgn, re.M)
            check(len(results) == 2 and "*" not in results, f"xboard {limit}: two finished games", out)
            check("faults of uci: none" in out and "faults of xboard: none" in out, f"xboard {limit}: no faults", out)

        faulty = os.path.join(HERE, "faulty_engine.py")
        # The fault comes at the faulty engine's second search of the run, in its first game.
        cases = [
            ("illegal", ["--nodes", "500"], [], "illegal moves", "plays an illegal move: a1a1"),
            ("crash", ["--nodes", "500"], [], "crashes", "ended"),
            ("hang", ["--nodes", "500", "--hang", "1500"], [], "hangs", "no bestmove in time"),
            ("slow", ["--tc", "0.5+0"], ["1.5"], "time losses", "loses on time"),
        ]
        for mode, limit, extra, fault, reason in cases:
            out, pgn = run_match(args.tool, ["--engine", "cmd=" + engine, "name=good", "--engine",
                                             f"cmd={sys.executable} {faulty} {engine} {mode} 2 {tmp}/{mode}.done {' '.join(extra)}",
                                             "name=bad", *common, *limit, "--games", "2"], tmp)
            check(re.search(rf"^faults of bad: 1 {fault}$", out, re.M) is not None, f"{mode}: the fault is counted", out)
            check("faults of good: none" in out, f"{mode}: the good engine has no fault", out)
            check(reason in pgn, f"{mode}: the PGN says why the game ended", out)
            # The faulty game is a loss for the faulty engine, whichever colour it had.
            m = re.search(r"^result: .*games 2: \+(\d+) =(\d+) -(\d+)", out, re.M)
            check(m is not None and int(m.group(1)) >= 1, f"{mode}: the fault is scored as a loss", out)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
