#!/usr/bin/env python3
"""Checks that the 32-bit and the 64-bit builds behave alike: version suffixes, perft
counts, the search signature, a whole game played through the same xboard transcript, and
the default book each build makes."""
import argparse
import os
import queue
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

PERFT = [
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4),
]


def run(binary, args, lines, cwd):
    return harness.run(binary, lines, cwd, args=args, stderr=False, timeout=300)


def perft_lines(binary, cwd):
    # Any line that arrives during a count stops it: "quit" waits for the result.
    out = []
    for fen, depth in PERFT:
        with harness.Engine([binary, "-x"], cwd) as e:
            e.send("setboard " + fen)
            e.send(f"perft {depth}")
            e.wait_for(r"^Perft\(", 300)
            e.finish(timeout=60, quit="quit")
            text = e.output()
        out += [l.split(" time=")[0] for l in text.splitlines() if l.startswith("Perft(")]
    return out


def game_moves(binary, cwd, plies=16):
    # Each "go" makes the engine move for the side to move, so it plays both sides at a
    # fixed depth; the next "go" is sent only after the previous move has arrived. The book
    # is off: its random choice would make the two games differ.
    e = harness.Engine([binary], cwd)
    for line in ("xboard", "option OwnBook=0", "new", "sd 3"):
        e.send(line)
    moves = []
    for _ in range(plies):
        e.send("go")
        while True:
            try:
                line = e.next_line(300)
            except queue.Empty:
                line = None
            if line is None:
                break
            if line.startswith("move ") or (" {" in line and line[:3] in ("1-0", "0-1", "1/2")):
                moves.append(line.strip())
                break
        if line is None or not moves[-1].startswith("move "):
            break
    e.finish(timeout=60, quit="quit")
    return moves


def book_lists(binary, cwd):
    """The default book's moves in the start position and after 1.e4 and 1.d4."""
    _, out = run(binary, ["-x"], ["new", "force", "bk", "e4", "bk", "new", "force", "d4", "bk", "quit"], cwd)
    return [l for l in out.splitlines() if "=" in l]


def console_start(binary, cwd):
    """What a console run prints before its first input line (standard output a terminal)."""
    return harness.console_start(binary, cwd)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary64", required=True)
    ap.add_argument("--binary32", required=True)
    a = ap.parse_args()
    a.binary64, a.binary32 = os.path.abspath(a.binary64), os.path.abspath(a.binary32)
    checks = harness.Checks()
    errors = checks.failures
    with tempfile.TemporaryDirectory() as cwd:
        v64 = run(a.binary64, ["--version"], [], cwd)[1].strip()
        v32 = run(a.binary32, ["--version"], [], cwd)[1].strip()
        if not v64.endswith("-64"):
            errors.append(f"64-bit version string {v64!r}")
        if not v32.endswith("-32"):
            errors.append(f"32-bit version string {v32!r}")
        if v64[:-3] != v32[:-3]:
            errors.append(f"version numbers differ: {v64!r} {v32!r}")
        magic32 = "Initializing 32 bit magics..."
        if magic32 not in console_start(a.binary32, cwd):
            errors.append("the 32-bit console run does not announce its magics")
        if magic32 in console_start(a.binary64, cwd):
            errors.append("the 64-bit console run announces 32-bit magics")
        sig64 = run(a.binary64, ["--sig"], [], cwd)[1].splitlines()[1:]
        sig32 = run(a.binary32, ["--sig"], [], cwd)[1].splitlines()[1:]
        if sig64 != sig32:
            errors.append(f"signatures differ: {sig64} {sig32}")
        p64, p32 = perft_lines(a.binary64, cwd), perft_lines(a.binary32, cwd)
        if p64 != p32 or len(p64) != len(PERFT):
            errors.append(f"perft differs: {p64} {p32}")
        g64, g32 = game_moves(a.binary64, cwd), game_moves(a.binary32, cwd)
        if g64 != g32:
            errors.append(f"games differ:\n  64: {g64}\n  32: {g32}")
        b64, b32 = book_lists(a.binary64, cwd), book_lists(a.binary32, cwd)
        if b64 != b32 or len(b64) != 3:
            errors.append(f"default books differ:\n  64: {b64}\n  32: {b32}")
    sys.exit(checks.report("32-bit and 64-bit builds agree"))


if __name__ == "__main__":
    main()
