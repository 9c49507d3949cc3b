#!/usr/bin/env python3
"""qelchess in UCI mode behind the real polyglot adapter, driven over xboard protocol.

A game between polyglot+qelchess (UCI, pondering on, real clocks sent with "time" and
"otim") and qelchess in its own xboard mode, brokered move by move by this script: each
side's "move" line is handed to the other as its opponent's move. Pondering makes
polyglot send "go ponder" after every move, then "ponderhit" when the predicted reply
comes and "stop" when another does. The game must proceed: every move comes within its
time, no side calls a move illegal, and the whole game replays in qelchess without an
illegal move. A second, shorter game does the same in Fischer Random Chess, where
polyglot turns on "UCI_Chess960" and castling goes through both notations.
"""
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import realclients  # noqa: E402
from realclients import check, failures  # noqa: E402


class Engine(harness.Engine):
    """A program spoken to over xboard protocol, its output read as it comes."""

    def __init__(self, name, args, cwd):
        super().__init__(args, cwd, name=name)

    @property
    def log(self):
        return self.lines()

    def close(self):
        self.finish(timeout=10, quit="quit")


def handshake(engine, name):
    engine.send("xboard")
    engine.send("protover 2")
    line = engine.expect(r"^feature .*done=1", 20)
    check(f"{name}: feature done=1", line is not None, "\n".join(engine.log[-20:]))


def play_game(name, binary, polyglot, workdir, plies, seconds, variant=None, fen=None):
    """White: qelchess behind polyglot (UCI). Black: qelchess in xboard mode."""
    pglog = os.path.join(workdir, f"polyglot-{name}.log")
    uci = Engine("polyglot", [polyglot, "-noini", "-ec", binary, "-log", "true", "-lf", pglog], workdir)
    xb = Engine("qelchess", [binary], workdir)
    moves = []
    try:
        for e in (uci, xb):
            handshake(e, f"{name} {e.name}")
        check(f"{name}: polyglot names the engine", any('myname="QEL Chess' in l for l in uci.log),
              "\n".join(uci.log[:40]))
        check(f"{name}: the UCI engine's options reach xboard",
              any(l.startswith('feature option="Hash') or l.startswith("feature memory=1") for l in uci.log),
              "\n".join(uci.log[:80]))
        clock = {uci: seconds * 100.0, xb: seconds * 100.0}
        for e in (uci, xb):
            e.send("new")
            if variant:
                e.send(f"variant {variant}")
            if fen:
                e.send(f"setboard {fen}")
            e.send(f"level 0 0:{seconds:02d} 0")
            e.send("post")
            e.send("hard")
            e.send("force")
        side, other = uci, xb
        for ply in range(plies):
            side.send(f"time {int(clock[side])}")
            side.send(f"otim {int(clock[other])}")
            if moves:
                # The opponent's move; polyglot asked for the "usermove" prefix.
                side.send(f"usermove {moves[-1]}" if side is uci else moves[-1])
            if ply < 2:
                # Each side's first turn starts it; from then on it answers on its own.
                side.send("go")
            start = time.monotonic()
            line = side.expect(r"^(move \S+|resign|tellusererror|Illegal move|Error|1-0|0-1|1/2-1/2)",
                               clock[side] / 100.0 + 10)
            used = time.monotonic() - start
            if line is None or not line.startswith("move "):
                # A game over before the plies ran out is fine; anything else is not.
                if line and re.match(r"^(1-0|0-1|1/2-1/2|resign)", line):
                    break
                check(f"{name}: ply {ply + 1} by {side.name}", False,
                      f"got {line!r}\n" + "\n".join(side.log[-15:]))
                break
            check(f"{name}: ply {ply + 1} in time", used < clock[side] / 100.0,
                  f"{used:.2f}s used with {clock[side] / 100.0:.2f}s left")
            clock[side] -= used * 100.0
            moves.append(line.split()[1])
            side, other = other, side
        for e in (uci, xb):
            for l in e.log:
                if re.match(r"^(Illegal move|tellusererror|Error)", l):
                    failures.append(f"{name}: {e.name} said {l!r}")
    finally:
        uci.close()
        xb.close()
    try:
        with open(pglog, encoding="utf-8", errors="replace") as f:
            sent = [l for l in f if "Engine->" not in l and "Adapter->Engine" in l or "Engine <-" in l]
    except OSError:
        sent = []
    # Pondering reached the engine, and every ponder search was ended by the adapter.
    ponders = [l for l in sent if re.search(r"\bgo\b.*\bponder\b", l)]
    ends = [l for l in sent if re.search(r"\b(ponderhit|stop)\s*$", l)]
    check(f"{name}: polyglot pondered", len(ponders) >= 3, f"{len(ponders)} ponder searches")
    check(f"{name}: every ponder search ended", len(ends) >= len(ponders) - 1, f"{len(ponders)} ponder, {len(ends)} ended")
    print(f"     {name}: {len(ponders)} ponder searches, "
          f"{sum(1 for l in ends if 'ponderhit' in l)} ponder hits")
    return moves


def replay(binary, moves, workdir, variant=None, fen=None):
    """Plays the moves into qelchess in force mode; returns its output."""
    lines = ["xboard", "new"]
    if variant:
        lines.append(f"variant {variant}")
    if fen:
        lines.append(f"setboard {fen}")
    lines.append("force")
    lines += moves
    lines.append("quit")
    return harness.run(binary, lines, workdir, timeout=60)[1]


def main():
    binary = harness.arguments(__doc__).binary
    tools = realclients.find_tools(["polyglot"])
    work = tempfile.mkdtemp(prefix="qel-polyglot-")
    games = [
        ("standard", 40, 20, None, None),
        ("fischerandom", 24, 10, "fischerandom", "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1"),
    ]
    try:
        for name, plies, seconds, variant, fen in games:
            moves = play_game(name, binary, tools["polyglot"], work, plies, seconds, variant, fen)
            check(f"{name}: the game proceeds", len(moves) >= min(plies, 20), f"only {len(moves)} plies: {moves}")
            out = replay(binary, moves, work, variant, fen)
            check(f"{name}: the moves replay", "Illegal" not in out and "Error" not in out, out[-1500:])
            print(f"     {name}: {len(moves)} plies: {' '.join(moves)}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    realclients.report(f"{len(games)} games through polyglot")


if __name__ == "__main__":
    main()
