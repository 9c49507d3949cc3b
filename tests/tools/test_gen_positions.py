#!/usr/bin/env python3
"""A tiny self-play run of gen_positions: every line it writes is a FEN with
the game's result, the search's score and the game number; the lines of a
game share one result; a second run with the same seed writes the same
positions, and the file that marks the end of the run appears."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

FEN_RE = re.compile(r"^[1-8pnbrqkPNBRQK/]+ [wb] (-|[KQkqA-Ha-h]+) (-|[a-h][36]) \d+ \d+$")


def run(tool, engine, book, out, games, extra=()):
    cmd = [tool, "--engine", engine, "--book", book, "--out", out, "--games", str(games),
           "--concurrency", "2", "--nodes", "400", "--progress", "0", "--max-plies", "120",
           "--done", out + ".done", *extra]
    res = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
    if res.returncode != 0:
        sys.exit(f"gen_positions failed ({res.returncode}):\n{res.stdout}\n{res.stderr}")
    return res.stdout


def check_lines(path, games):
    with open(path) as f:
        lines = f.read().splitlines()
    if not lines:
        sys.exit("no positions written")
    results = {}
    for n, line in enumerate(lines, 1):
        fields = line.split("|")
        if len(fields) != 4:
            sys.exit(f"line {n}: {len(fields)} fields: {line}")
        fen, result, score, game = fields
        if not FEN_RE.match(fen):
            sys.exit(f"line {n}: not a FEN: {fen}")
        if result not in ("1", "0.5", "0"):
            sys.exit(f"line {n}: result {result}")
        if not re.fullmatch(r"-?\d+", score) or abs(int(score)) > 30000:
            sys.exit(f"line {n}: score {score}")
        if not re.fullmatch(r"\d+", game) or int(game) >= games:
            sys.exit(f"line {n}: game {game}")
        if results.setdefault(game, result) != result:
            sys.exit(f"line {n}: game {game} has two results")
        # The first plies after the opening are never kept.
        if int(fen.split()[5]) < 3:
            sys.exit(f"line {n}: a position from the opening: {fen}")
    return sorted(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--engine", required=True)
    ap.add_argument("--book", required=True)
    args = ap.parse_args()
    if not os.path.exists(args.book):
        print("no default book built: skipped")
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        first = os.path.join(tmp, "a.txt")
        second = os.path.join(tmp, "b.txt")
        out = run(args.tool, args.engine, args.book, first, 4)
        if "done: games 4/4" not in out:
            sys.exit(f"unexpected summary:\n{out}")
        if not os.path.exists(first + ".done"):
            sys.exit("no end marker")
        a = check_lines(first, 4)
        run(args.tool, args.engine, args.book, second, 4)
        if check_lines(second, 4) != a:
            sys.exit("the same seed gave other positions")
        # Another seed gives other openings.
        third = os.path.join(tmp, "c.txt")
        run(args.tool, args.engine, args.book, third, 4, ("--seed", "7"))
        if check_lines(third, 4) == a:
            sys.exit("another seed gave the same positions")
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
