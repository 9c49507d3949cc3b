#!/usr/bin/env python3
"""Calibration of the strength limit: short matches of qelchess at several UCI_Elo settings
against Debian's fairymax and phalanx, over the xboard protocol, with the score printed per
setting. The match runner (build target match) plays and referees the games.

    python3 bench/strength_calibrate.py --binary build/release/qelchess
    python3 bench/strength_calibrate.py --binary B --elos 1000,2400 --games 4 --seconds 10

Games alternate colours; each side has --seconds of sudden-death time; a game that reaches
--max-plies is a draw. --smoke plays one short game per opponent, as a check that the
script and the engines work together.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

OPPONENTS = {"fairymax": "/usr/games/fairymax", "phalanx": "/usr/games/phalanx"}
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n"
RESULT = re.compile(r"^result: .*games (\d+): \+(\d+) =(\d+) -(\d+)")
FAULTS = re.compile(r"^faults of (.*): (.*)$")


def play(runner, binary, opponent, elo, games, seconds, max_plies, parallel):
    """One row of the table through the match runner: qelchess (xboard, its default book,
    limited to elo) against the opponent at sudden death, colours alternating. Returns
    (wins, draws, losses, faults) from qelchess's view."""
    with tempfile.TemporaryDirectory(prefix="qel-calib-") as tmp:
        openings = os.path.join(tmp, "start.epd")
        with open(openings, "w") as f:
            f.write(START)
        cmd = [runner, "--engine", f"cmd={binary} -x", "proto=xboard", f"name=qelchess {elo}",
               "option.UCI_LimitStrength=1", f"option.UCI_Elo={elo}",
               "--engine", f"cmd={OPPONENTS[opponent]}", "proto=xboard", f"name={opponent}",
               "--each", "dir=" + tmp, "--openings", openings, "--tc", f"{seconds:g}", "--games", str(games),
               "--maxmoves", str(max_plies // 2), "--concurrency", str(parallel), "--quiet"]
        res = subprocess.run(cmd, capture_output=True, text=True)
    wdl, faults = None, []
    for line in res.stdout.splitlines():
        m = RESULT.match(line)
        if m:
            wdl = tuple(int(x) for x in m.groups()[1:])
        m = FAULTS.match(line)
        if m and m.group(2) != "none":
            faults.append(f"{m.group(1)}: {m.group(2)}")
    if wdl is None:
        sys.exit(f"the match runner failed:\n{res.stdout}\n{res.stderr}")
    return wdl + (faults,)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True)
    ap.add_argument("--match", default=None, help="the match runner (default: beside --binary)")
    ap.add_argument("--elos", default="1000,1700,2400")
    ap.add_argument("--opponents", default="fairymax,phalanx")
    ap.add_argument("--games", type=int, default=8, help="games per setting and opponent")
    ap.add_argument("--seconds", type=float, default=10, help="sudden-death time per side")
    ap.add_argument("--max-plies", type=int, default=300)
    ap.add_argument("--parallel", type=int, default=2)
    ap.add_argument("--smoke", action="store_true")
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    runner = a.match or os.path.join(os.path.dirname(binary), "match")
    if not os.path.exists(runner):
        sys.exit(f"no match runner at {runner} (build the target match, or give --match)")
    elos = [int(e) for e in a.elos.split(",")]
    opponents = a.opponents.split(",")
    if a.smoke:
        elos, a.games, a.max_plies, a.seconds = elos[:1], 1, 16, 5
    print("opponent  UCI_Elo  games  score   W  D  L  faults")
    bad = False
    for o in opponents:
        for e in elos:
            w, d, l, faults = play(runner, binary, o, e, a.games, a.seconds, a.max_plies, a.parallel)
            n = w + d + l
            print(f"{o:9s} {e:7d}  {n:5d}  {100 * (w + d / 2) / max(1, n):4.0f}%  {w:2d} {d:2d} {l:2d}  "
                  f"{'; '.join(faults) or 'none'}", flush=True)
            bad = bad or any("crashes" in f or "illegal" in f for f in faults)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
