#!/usr/bin/env python3
"""The engine's Syzygy probes against Debian's fathom prober (an independent reader of the same
files): on several hundred random legal 3- and 4-piece positions, both sides to move, and on en
passant positions, the console's "show syzygy" must give fathom's win/draw/loss, its distance to
zero and the same winning, drawing and losing moves; the search's own win/draw/loss probe must
agree too. Skipped (77) without fathom or without Syzygy in the build."""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import syzygy_positions  # noqa: E402

FATHOM = "/usr/games/fathom"
RANDOM_POSITIONS = 360
EP_POSITIONS = 60


def fathom(path, fen):
    """(wdl, dtz, winning, drawing, losing) from fathom, or None for mate and stalemate."""
    out = subprocess.run([FATHOM, f"--path={path}", fen], capture_output=True, text=True, timeout=30).stdout
    tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]$', out, re.M))
    if "WDL" not in tags:
        return None
    moves = [sorted(plain(m.strip()) for m in tags.get(k, "").split(",") if m.strip())
             for k in ("WinningMoves", "DrawingMoves", "LosingMoves")]
    return (tags["WDL"], int(tags["DTZ"]), *moves)


SAN = re.compile(r"^([KQRBN]?)[a-h]?[1-8]?(x?)([a-h][1-8])=?([QRBN]?)[+#]?$")


def plain(san):
    """A move as both writers agree on it: piece, capture, target and promotion. The two
    disambiguate differently (fathom may name the rank where the file would do), so moves
    are compared as multisets of these."""
    m = SAN.match(san)
    return m.group(1) + m.group(2) + m.group(3) + m.group(4) if m else san


def engine_answers(binary, path, fens, cwd):
    """FEN -> the lines "show syzygy" printed for it."""
    lines = ["xboard", f"egtpath syzygy {path}"]
    for fen in fens:
        lines += [f"setboard {fen}", "show syzygy"]
    code, out = harness.run(binary, lines, cwd, args=["-x"], quit=True, timeout=300)
    answers, current = [], None
    for line in out.split("\n"):
        if line.startswith("Syzygy:"):
            current = [line]
            answers.append(current)
        elif current is not None and line.startswith(("Winning moves:", "Drawing moves:", "Losing moves:")):
            current.append(line)
    return answers


def parse(lines):
    m = re.match(r"^Syzygy: WDL (\w+) DTZ (\d+) search (\S+)$", lines[0])
    if not m:
        return None
    groups = [sorted(plain(w) for w in l.split(":", 1)[1].split()) for l in lines[1:4]]
    return (m.group(1), int(m.group(2)), m.group(3), *groups)


def main():
    a = harness.arguments(__doc__)
    checks = harness.Checks()
    errors = checks.failures
    path = os.path.join(a.data, "syzygy")
    with tempfile.TemporaryDirectory() as cwd:
        _, uci = harness.run(a.binary, ["uci", "quit"], cwd)
        if "option name SyzygyPath " not in uci or not os.path.exists(FATHOM):
            print("skipped: no Syzygy in this build, or no fathom")
            sys.exit(77)
        fens = syzygy_positions.positions(RANDOM_POSITIONS) + syzygy_positions.en_passant_positions(EP_POSITIONS)
        answers = engine_answers(a.binary, path, fens, cwd)
        if len(answers) != len(fens):
            errors.append(f"{len(answers)} answers to {len(fens)} positions")
        compared = {"w": 0, "b": 0, "ep": 0}
        results = set()
        for fen, lines in zip(fens, answers):
            want = fathom(path, fen)
            if want is None:
                errors.append(f"{fen}: fathom gave no answer")
                continue
            if not any(want[2:]):
                # No legal move: the library calls a mate a win (of the mating side) and a
                # stalemate a draw, at distance 0.
                expected = "Syzygy: checkmate" if want[0] == "Win" else "Syzygy: stalemate"
                if lines != [expected]:
                    errors.append(f"{fen}: fathom {want[0]} without a move, the engine says {lines!r}")
                continue
            got = parse(lines) if len(lines) == 4 else None
            if got is None:
                errors.append(f"{fen}: engine said {lines!r}")
                continue
            wdl, dtz, search_wdl, win, draw, lose = got
            fwdl, fdtz, fwin, fdraw, flose = want
            if (wdl, dtz) != (fwdl, fdtz):
                errors.append(f"{fen}: engine WDL {wdl} DTZ {dtz}, fathom {fwdl} DTZ {fdtz}")
            if search_wdl != fwdl:
                errors.append(f"{fen}: search probe {search_wdl}, fathom {fwdl}")
            if (win, draw, lose) != (fwin, fdraw, flose):
                errors.append(f"{fen}: moves differ: engine {sorted(win)} {sorted(draw)} {sorted(lose)}, "
                              f"fathom {sorted(fwin)} {sorted(fdraw)} {sorted(flose)}")
            compared["ep" if fen.split()[3] != "-" else fen.split()[1]] += 1
            results.add(fwdl)
        print(f"compared {compared}, results seen {sorted(results)}")
        if compared["w"] + compared["b"] < 300 or min(compared["w"], compared["b"]) < 100 or compared["ep"] < 40:
            errors.append(f"too few positions compared: {compared}")
        if not {"Win", "Draw", "Loss"} <= results:
            errors.append(f"the positions do not cover wins, draws and losses: {sorted(results)}")
    sys.exit(checks.report("Syzygy probes agree with fathom"))


if __name__ == "__main__":
    main()
