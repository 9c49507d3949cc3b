#!/usr/bin/env python3
"""Tablebases seen from outside: the availability lines at start-up (Debian's
directory at the end of the default path, the relative directory "gtb" before
it), and whole
endings played on from the tablebases, which must end in mate after exactly the
tablebase's number of plies."""
import os
import queue
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

GTB = "/usr/share/gaviotatb"


def console_start(binary, cwd, args=()):
    """Start-up output of a console run (stdout a terminal), then quit."""
    return harness.console_start(binary, cwd, args).split("\n")


def availability(lines):
    return [l for l in lines if "GTBs" in l]


def play_out(binary, fen, cwd, egtpath=True):
    """Lets the engine play both sides from fen; returns the scores of the
    start position's tablebase list and the lines printed."""
    engine = harness.Engine([binary, "xboard"], cwd)
    send = engine.send

    def read_until(pred, timeout=60):
        got = []
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                line = engine.next_line(max(0.0, deadline - time.time()))
            except queue.Empty:
                break
            if line is None:
                break
            got.append(line)
            if pred(line):
                return got
        raise AssertionError(f"timed out; got {got!r}")

    send("new")
    if egtpath:
        send(f"egtpath gaviota {GTB}/gtb4")
    send("force")
    send(f"setboard {fen}")
    scores = []
    if egtpath:
        send("bk")
        scores = [int(w.split("=")[1]) for w in read_until(lambda l: "=" in l)[-1].split()]
    moves, result = 0, None
    while result is None and moves < 200:
        send("go")
        for line in read_until(lambda l: l.startswith("move ")):
            pass
        moves += 1
        send("ping %d" % moves)
        for line in read_until(lambda l: l.startswith("pong ")):
            if line.startswith(("1-0", "0-1", "1/2-1/2")):
                result = line
    engine.finish(timeout=30, quit="quit")
    return scores, moves, result


def main():
    binary = harness.arguments(__doc__).binary
    checks = harness.Checks()
    errors = checks.failures

    complete = ["3-pc GTBs complete", "No 4-pc GTBs available", "No 5-pc GTBs available"]
    with tempfile.TemporaryDirectory() as tmp:
        # The default path ends in Debian's directory: an engine started anywhere finds them.
        got = availability(console_start(binary, tmp))
        if got != complete:
            errors.append(f"start-up in an empty directory: {got!r}")
        # The default path starts with "gtb", relative to where the engine starts; a
        # directory there that holds only part of the 3-piece files is completed by
        # the directories after it.
        os.mkdir(os.path.join(tmp, "gtb"))
        os.symlink(f"{GTB}/gtb4/kqk.gtb.cp4", os.path.join(tmp, "gtb", "kqk.gtb.cp4"))
        got = availability(console_start(binary, tmp))
        if got != complete:
            errors.append(f"start-up with one file in ./gtb: {got!r}")

    # Whole endings: the side to move wins in N plies, and mate comes on ply N.
    endings = [
        "8/8/8/4k3/8/8/8/4K2Q w - - 0 1",   # KQK
        "8/8/8/3k4/8/8/8/R3K3 w - - 0 1",   # KRK
        "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1",  # KPK, through a promotion
        "8/8/8/8/8/8/1k2K3/6q1 b - - 0 1",  # black wins
    ]
    kqk_plies = None
    with tempfile.TemporaryDirectory() as tmp:
        for fen in endings:
            try:
                scores, moves, result = play_out(binary, fen, tmp)
            except AssertionError as e:
                errors.append(f"{fen}: {e}")
                continue
            plies = 10000 - max(scores)
            if fen == endings[0]:
                kqk_plies = plies
            want = "0-1 {Black Mates}" if " b " in fen else "1-0 {White Mates}"
            if result != want or moves != plies:
                errors.append(f"{fen}: {result!r} after {moves} plies, tablebase says mate in {plies}")

        # A GUI run starts the reader only with its first search: nothing asked for the
        # tablebases before, yet the default path's 3-piece files play the mate just as fast.
        fen = endings[0]
        try:
            _, moves, result = play_out(binary, fen, tmp, egtpath=False)
            want = kqk_plies if kqk_plies is not None else moves
            if result != "1-0 {White Mates}" or moves != want:
                errors.append(f"{fen} on the default path: {result!r} after {moves} plies, want mate in {want}")
        except AssertionError as e:
            errors.append(f"{fen} on the default path: {e}")

    return checks.report("test_gtb")


if __name__ == "__main__":
    sys.exit(main())
