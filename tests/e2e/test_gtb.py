#!/usr/bin/env python3
"""Tablebases seen from outside: the availability lines at start-up (Debian's
directory at the end of the default path, the relative directory "gtb" before
it), and whole
endings played on from the tablebases, which must end in mate after exactly the
tablebase's number of plies."""
import argparse
import os
import pty
import select
import subprocess
import sys
import tempfile
import time

GTB = "/usr/share/gaviotatb"


def console_start(binary, cwd, args=()):
    """Start-up output of a console run (stdout a terminal), then quit."""
    master, slave = pty.openpty()
    proc = subprocess.Popen([binary, *args], cwd=cwd, stdin=subprocess.PIPE, stdout=slave, stderr=slave)
    os.close(slave)
    proc.stdin.write(b"quit\n")
    proc.stdin.flush()
    out = b""
    deadline = time.time() + 60
    while time.time() < deadline:
        r, _, _ = select.select([master], [], [], 1)
        if not r:
            if proc.poll() is not None:
                break
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    proc.wait(timeout=30)
    os.close(master)
    return out.decode(errors="replace").replace("\r", "").split("\n")


def availability(lines):
    return [l for l in lines if "GTBs" in l]


def play_out(binary, fen, cwd, egtpath=True):
    """Lets the engine play both sides from fen; returns the scores of the
    start position's tablebase list and the lines printed."""
    proc = subprocess.Popen([binary, "xboard"], cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, bufsize=1)

    def send(line):
        proc.stdin.write(line + "\n")
        proc.stdin.flush()

    def read_until(pred, timeout=60):
        got = []
        deadline = time.time() + timeout
        while time.time() < deadline:
            line = proc.stdout.readline()
            if not line:
                break
            line = line.rstrip("\n")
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
    send("quit")
    proc.wait(timeout=30)
    return scores, moves, result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--data", default=None)
    binary = os.path.abspath(ap.parse_args().binary)
    errors = []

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

    for e in errors:
        print("FAIL", e)
    if not errors:
        print("ok   test_gtb")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
