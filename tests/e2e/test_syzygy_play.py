#!/usr/bin/env python3
"""Endings played out by the engine against itself with the Syzygy tables (and Gaviota's 3-piece
files on the default path beside them): every won position of the list ends in the winner's mate
with no fifty-move draw on the way, each move keeping the win by the tables; every drawn position
stays drawn for 40 plies, whoever moves. The tables' verdict after each move is read with "show
syzygy", whose answers the oracle test compares with fathom. Skipped (77) without Syzygy."""
import os
import queue
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# Won for the side to move: (what it is, FEN, the winner's mate line).
WON = [
    ("KQvKR", "1K6/1Q6/3k4/8/2r5/8/8/8 w - - 0 1", "1-0 {White Mates}"),
    ("KQvKP on the seventh", "8/4Q3/6K1/8/8/8/1p6/1k6 w - - 0 1", "1-0 {White Mates}"),
    ("KRvKN", "8/8/3n4/8/7K/2R5/8/6k1 w - - 0 1", "1-0 {White Mates}"),
    ("KBNvK", "6N1/8/8/5kB1/K7/8/8/8 w - - 0 1", "1-0 {White Mates}"),
    ("KPvK", "8/8/8/4k3/8/8/3PK3/8 w - - 0 1", "1-0 {White Mates}"),
    ("KPPvK", "8/8/8/4kP2/7K/8/2P5/8 w - - 0 1", "1-0 {White Mates}"),
    ("KvKQ, black wins", "8/8/8/8/8/2K5/8/6kq b - - 0 1", "0-1 {Black Mates}"),
]
DRAWN = [
    ("KRvKR", "4k3/r7/8/8/8/8/7R/4K3 b - - 0 1"),
    ("KBvKN", "8/1n6/8/5k2/K7/8/5B2/8 w - - 0 1"),
    ("KQvKQ", "3q4/8/3k4/8/8/3K4/8/3Q4 w - - 0 1"),
    ("KPvK opposition", "8/8/8/8/4k3/8/4P3/4K3 w - - 0 1"),
    ("KRvKB", "8/8/8/3k4/3b4/8/3RK3/8 w - - 0 1"),
]
DRAWN_PLIES = 40
MAX_PLIES = 260
SHOW = re.compile(r"^Syzygy: WDL (\w+) DTZ (\d+)")


class Game:
    def __init__(self, binary, cwd, path, fen, limits=("sd 7", "st 2"), env=None):
        self.e = harness.Engine([binary, "xboard"], cwd, env=env)
        for line in ("xboard", "protover 2", "new", "option OwnBook=0", f"egtpath syzygy {path}", "force",
                     f"setboard {fen}", *limits):
            self.e.send(line)

    def read_until(self, pred, timeout=60):
        got = []
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                line = self.e.next_line(max(0.0, deadline - time.time()))
            except queue.Empty:
                break
            if line is None:
                break
            got.append(line)
            if pred(line):
                return got
        raise AssertionError(f"timed out; got {got[-5:]!r}")

    def verdict(self):
        """The tables' WDL and DTZ of the position now, for the side to move."""
        self.e.send("show syzygy")
        self.e.send("ping 0")
        lines = self.read_until(lambda l: l.startswith("pong 0"))
        for l in lines:
            m = SHOW.match(l)
            if m:
                return m.group(1), int(m.group(2))
            if l.startswith("Syzygy: "):
                return l[len("Syzygy: "):], 0
        return None, 0

    def move(self, n):
        """Lets the engine move for the side to move; the result line if the game ended."""
        self.e.send("go")
        self.read_until(lambda l: l.startswith("move "))
        self.e.send("force")
        self.e.send(f"ping {n}")
        result = None
        for line in self.read_until(lambda l: l.startswith(f"pong {n}")):
            if line.startswith(("1-0", "0-1", "1/2-1/2")):
                result = line
        return result

    def close(self, timeout=30):
        """The engine's exit code (None when it had to be killed)."""
        return self.e.finish(timeout=timeout, quit="quit")


def main():
    a = harness.arguments(__doc__)
    checks = harness.Checks()
    errors = checks.failures
    path = os.path.join(a.data, "syzygy")
    with tempfile.TemporaryDirectory() as cwd:
        _, uci = harness.run(a.binary, ["uci", "quit"], cwd)
        if "option name SyzygyPath " not in uci:
            print("skipped: no Syzygy in this build")
            sys.exit(77)
        for name, fen, mate in WON:
            g = Game(a.binary, cwd, path, fen)
            try:
                plies, result = 0, None
                while result is None and plies < MAX_PLIES:
                    wdl, _ = g.verdict()
                    # The winner to move wins, the loser to move loses: no move gave the win away.
                    want = "Win" if plies % 2 == 0 else "Loss"
                    if wdl not in (want, "checkmate"):
                        errors.append(f"{name}: after {plies} plies the tables say {wdl}, not {want}")
                        break
                    result = g.move(plies + 1)
                    plies += 1
                if result != mate:
                    errors.append(f"{name}: {result!r} after {plies} plies, expected {mate!r}")
                else:
                    print(f"{name}: {mate} after {plies} plies")
            except AssertionError as err:
                errors.append(f"{name}: {err}")
            finally:
                g.close()
        for name, fen in DRAWN:
            g = Game(a.binary, cwd, path, fen)
            try:
                for ply in range(DRAWN_PLIES):
                    wdl, _ = g.verdict()
                    if wdl != "Draw":
                        errors.append(f"{name}: after {ply} plies the tables say {wdl}")
                        break
                    result = g.move(ply + 1)
                    if result is not None and not result.startswith("1/2-1/2"):
                        errors.append(f"{name}: {result!r} after {ply + 1} plies")
                        break
                    if result is not None:
                        print(f"{name}: {result} after {ply + 1} plies")
                        break
                else:
                    print(f"{name}: held for {DRAWN_PLIES} plies")
            except AssertionError as err:
                errors.append(f"{name}: {err}")
            finally:
                g.close()
    sys.exit(checks.report("Syzygy endings played out"))


if __name__ == "__main__":
    main()
