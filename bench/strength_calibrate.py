#!/usr/bin/env python3
"""Calibration of the strength limit: short matches of qelchess at several UCI_Elo settings
against Debian's fairymax and phalanx, over the xboard protocol, with the score printed per
setting. qelchess also referees: it reports mates and draws after every move it is told.

    python3 bench/strength_calibrate.py --binary build/release/qelchess
    python3 bench/strength_calibrate.py --binary B --elos 1000,2400 --games 4 --seconds 10

Games alternate colours; each side has --seconds of sudden-death time; a game that reaches
--max-plies is a draw. --smoke plays one short game per opponent, as a check that the
script and the engines work together.
"""
import argparse
import concurrent.futures
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

OPPONENTS = {"fairymax": ["/usr/games/fairymax"], "phalanx": ["/usr/games/phalanx"]}
RESULT = re.compile(r"^(1-0|0-1|1/2-1/2) \{")
MOVE = re.compile(r"^move (\S+)")


class Player:
    def __init__(self, argv, cwd):
        self.p = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.q = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.p.stdout:
            self.q.put(line.strip())
        self.q.put(None)

    def send(self, *lines):
        for line in lines:
            self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def line(self, timeout):
        return self.q.get(timeout=max(0.01, timeout))

    def drain(self):
        out = []
        while True:
            try:
                line = self.q.get_nowait()
            except queue.Empty:
                return out
            if line is not None:
                out.append(line)

    def close(self):
        try:
            self.send("quit")
            self.p.stdin.close()
        except OSError:
            pass
        try:
            self.p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.p.kill()


def handshake(player):
    player.send("xboard", "protover 2")
    end = time.time() + 3
    while time.time() < end:
        try:
            line = player.line(end - time.time())
        except queue.Empty:
            break
        if line is None or "done=1" in line:
            break


def play(binary, opponent, elo, qel_white, seconds, max_plies):
    """One game; returns qelchess's score (1, 0.5, 0) and a word on how it ended."""
    tmp = tempfile.mkdtemp(prefix="qel-calib-")
    qel = Player([binary, "-x"], tmp)
    opp = Player(OPPONENTS[opponent], tmp)
    try:
        for pl in (qel, opp):
            handshake(pl)
        qel.send("option UCI_LimitStrength=1", f"option UCI_Elo={elo}")
        cs = int(seconds * 100)
        for pl in (qel, opp):
            pl.send("new", "easy", "nopost", f"level 0 0:{int(seconds):02d} 0")
        white, black = (qel, opp) if qel_white else (opp, qel)
        clocks = [seconds, seconds]
        engines = [white, black]
        white.send(f"time {cs}", f"otim {cs}", "go")
        side = 0
        for ply in range(max_plies):
            mover, other = engines[side], engines[1 - side]
            start = time.time()
            move = None
            while move is None:
                left = clocks[side] - (time.time() - start) + 5
                try:
                    line = mover.line(left)
                except queue.Empty:
                    return (0.0 if mover is qel else 1.0), "time"
                if line is None:
                    return (0.0 if mover is qel else 1.0), "crash"
                m = MOVE.match(line)
                if m:
                    move = m.group(1)
                elif RESULT.match(line) or line.startswith("resign") or "resigns" in line:
                    return referee(line, qel_white, mover is qel)
            clocks[side] -= time.time() - start
            if clocks[side] < 0:
                return (0.0 if mover is qel else 1.0), "time"
            mine, theirs = int(clocks[1 - side] * 100), int(clocks[side] * 100)
            other.send(f"time {max(mine, 1)}", f"otim {max(theirs, 1)}", move)
            # qelchess tells the end of the game right after the move that ends it.
            time.sleep(0.002)
            for line in qel.drain() + ([] if qel is mover else []):
                if RESULT.match(line):
                    return referee(line, qel_white, False)
                if line.startswith("Illegal move"):
                    return 0.5, "illegal " + move
                m = MOVE.match(line)
                if m:
                    # Our own answer arrived already: hand it back to the queue's order.
                    qel.q.put(line)
            side = 1 - side
        return 0.5, "plies"
    finally:
        qel.close()
        opp.close()
        shutil.rmtree(tmp, ignore_errors=True)


def referee(line, qel_white, qel_said):
    if line.startswith("resign") or "resigns" in line:
        return (0.0 if qel_said else 1.0), "resign"
    token = line.split()[0]
    if token == "1/2-1/2":
        return 0.5, "draw"
    white_won = token == "1-0"
    return (1.0 if white_won == qel_white else 0.0), "mate"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True)
    ap.add_argument("--elos", default="1000,1700,2400")
    ap.add_argument("--opponents", default="fairymax,phalanx")
    ap.add_argument("--games", type=int, default=8, help="games per setting and opponent")
    ap.add_argument("--seconds", type=float, default=10, help="sudden-death time per side")
    ap.add_argument("--max-plies", type=int, default=300)
    ap.add_argument("--parallel", type=int, default=2)
    ap.add_argument("--smoke", action="store_true")
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    elos = [int(e) for e in a.elos.split(",")]
    opponents = a.opponents.split(",")
    if a.smoke:
        elos, a.games, a.max_plies, a.seconds = elos[:1], 1, 16, 5
    jobs = [(o, e, g) for o in opponents for e in elos for g in range(a.games)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(a.parallel) as pool:
        futures = {pool.submit(play, binary, o, e, g % 2 == 0, a.seconds, a.max_plies): (o, e, g)
                   for o, e, g in jobs}
        for f in concurrent.futures.as_completed(futures):
            o, e, g = futures[f]
            score, how = f.result()
            results.setdefault((o, e), []).append((score, how))
            print(f"  {o:9s} Elo {e}: game {g + 1} {score:.1f} ({how})", flush=True)
    print("\nopponent  UCI_Elo  games  score   W  D  L")
    for o in opponents:
        for e in elos:
            r = results.get((o, e), [])
            w = sum(1 for s, _ in r if s == 1)
            d = sum(1 for s, _ in r if s == 0.5)
            total = sum(s for s, _ in r)
            print(f"{o:9s} {e:7d}  {len(r):5d}  {100 * total / max(1, len(r)):4.0f}%  {w:2d} {d:2d} {len(r) - w - d:2d}")
    bad = [h for r in results.values() for _, h in r if h in ("crash",) or h.startswith("illegal")]
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
