#!/usr/bin/env python3
"""Stress run: the engine plays itself over xboard at a few seconds per game.

A small referee stands in for the GUI: it sends each engine the clocks ("time",
"otim") before every move, measures how long the engine takes to answer and charges
its clock, passes the move to the other engine, and adds the increment or, at the end
of a period, the next period's time. It fails the run when an engine answers with
anything but a legal move (the other engine rejects it), dies, or runs out of time.
"""
import os
import queue
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

MOVE = re.compile(r"^move (\S+)$")
RESULT = re.compile(r"^(1-0|0-1|1/2-1/2) \{")
# Each game: xboard level arguments, base seconds, increment, moves per period, extra
# commands, and the plies after which the game is stopped.
GAMES = [
    ("0 0:04 0", 4.0, 0, 0, ["easy"], 160),
    ("40 0:05 0", 5.0, 0, 40, ["hard"], 120),
    ("0 0:02 1", 2.0, 1, 0, ["easy"], 60),
    ("0 0:03 0", 3.0, 0, 0, ["hard"], 160),
    ("10 0:02 0", 2.0, 0, 10, ["easy"], 100),
    # A depth limit under a clock still answers to the clock.
    ("0 0:01 1", 1.0, 1, 0, ["easy", "sd 30"], 50),
    # A whole game in one second: the last moves are made with a few hundred ms left.
    ("0 0:01 0", 1.0, 0, 0, ["easy"], 160),
]
# What the referee itself adds between measuring and delivering (pipes, thread switches).
REFEREE_SLACK = 0.02


class Engine(harness.Engine):
    """One side of the game: the engine in xboard mode, its lines read as they come."""

    def __init__(self, binary, cwd, name):
        super().__init__([binary, "-x"], cwd, name=name)

    def quit(self):
        return self.finish(timeout=10, quit="quit")


def fail(message, engines):
    print("FAIL:", message)
    for e in engines:
        print(f"---- {e.name} (last lines) ----")
        for line in e.transcript[-40:]:
            print(line)
    return False


def play(binary, number, game):
    level, base, inc, per_period, extra, max_plies = game
    tmp = tempfile.mkdtemp(prefix="qel-selfplay-")
    engines = [Engine(binary, tmp, "white"), Engine(binary, tmp, "black")]
    try:
        for e in engines:
            for cmd in ["xboard", "protover 2", "new", "level " + level, "post"] + extra:
                e.send(cmd)
        engines[0].send("force")
        engines[1].send("force")
        clocks = [base, base]
        result = None
        last_move = None
        least = base
        for ply in range(max_plies):
            side = ply % 2
            mover, other = engines[side], engines[1 - side]
            mover.send(f"time {int(clocks[side] * 100)}")
            mover.send(f"otim {int(clocks[1 - side] * 100)}")
            start = time.monotonic()
            if ply < 2:
                # The first move of each engine: "go" makes it play the side to move.
                if last_move is not None:
                    mover.send(last_move)
                mover.send("go")
            else:
                mover.send(last_move)
            move = None
            while move is None:
                left = clocks[side] - (time.monotonic() - start)
                try:
                    line = mover.next_line(timeout=max(0.05, left + 2.0))
                except queue.Empty:
                    return fail(f"game {number}: {mover.name} did not move within its clock", engines)
                if line is None:
                    return fail(f"game {number}: {mover.name} ended (exit {mover.proc.poll()})", engines)
                if line.startswith("Illegal move") or line.startswith("Error"):
                    return fail(f"game {number}: {mover.name} rejected a move: {line}", engines)
                m = MOVE.match(line)
                if m:
                    move = m.group(1)
                elif RESULT.match(line):
                    result = line
                    break
            spent = time.monotonic() - start - REFEREE_SLACK
            if move is None:
                break
            clocks[side] -= spent
            if clocks[side] < 0:
                return fail(f"game {number}: {mover.name} lost on time at ply {ply} "
                            f"({clocks[side]:.3f} s after spending {spent:.3f} s)", engines)
            least = min(least, clocks[side])
            clocks[side] += inc
            # Both sides start a new period after the last move of the period.
            if per_period and ply % (2 * per_period) == 2 * per_period - 1:
                clocks[0] += base
                clocks[1] += base
            if not re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?|O-O|O-O-O", move):
                return fail(f"game {number}: {mover.name} played a malformed move {move!r}", engines)
            last_move = move
            # A result printed right after the move ends the game.
            for line in mover.drain():
                if line is None:
                    return fail(f"game {number}: {mover.name} ended after its move", engines)
                if RESULT.match(line):
                    result = line
            if result:
                other.send(move)
                break
        # The other engine must accept the final move and agree on the result.
        time.sleep(0.3)
        for e in engines:
            e.send("ping 77")
        for e in engines:
            deadline = time.monotonic() + 10
            while True:
                try:
                    line = e.next_line(timeout=max(0.05, deadline - time.monotonic()))
                except queue.Empty:
                    return fail(f"game {number}: {e.name} did not answer ping", engines)
                if line is None:
                    return fail(f"game {number}: {e.name} died", engines)
                if line.startswith("Illegal move"):
                    return fail(f"game {number}: {e.name} rejected a move: {line}", engines)
                if line == "pong 77":
                    break
        for e in engines:
            code = e.quit()
            if code != 0:
                return fail(f"game {number}: {e.name} exit code {code}", engines)
        print(f"game {number} ({level}): {ply + 1} plies, {result or 'unfinished'}, "
              f"least time left {least:.3f} s")
        return True
    finally:
        for e in engines:
            if e.proc.poll() is None:
                e.proc.kill()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    args = harness.arguments(__doc__, lambda ap: ap.add_argument("--games", type=int, default=len(GAMES)))
    checks = harness.Checks()
    for i in range(args.games):
        checks.check(f"game {i + 1}", play(args.binary, i + 1, GAMES[i % len(GAMES)]), "see above")
    return checks.report(f"{args.games} self-play games")


if __name__ == "__main__":
    sys.exit(main())
