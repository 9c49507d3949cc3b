#!/usr/bin/env python3
"""Clock stress: the engine plays games against itself move by move under fast time controls,
driven over UCI or xboard by this script from another core, optionally with busy processes sharing
the engine's core. Every game starts with a fresh clock; the driver keeps the clocks, measuring
each move from the command that starts it to the line that answers it. Reports, per control and
load, the worst share of the clock a move used and every move that used more than its clock.

  clock_stress.py --binary build/test/qelchess            # every control, idle and loaded
  clock_stress.py --binary B --moves 150 --load 4 --control uci-1+0
  clock_stress.py --binary B --short                      # the short form run by the tests

Exit code 1 when a move went over its clock.
"""
import argparse
import os
import subprocess
import sys
import time

CONTROLS = {
    # name: (dialect, base seconds, increment seconds)
    "uci-1+0": ("uci", 1.0, 0.0),
    "uci-0.3+0.1": ("uci", 0.3, 0.1),
    "xboard-level-0-0:02-0": ("xboard", 2.0, 0.0),
}
MAX_MOVES_PER_SIDE = 80


class Engine:
    def __init__(self, binary, core, cwd):
        cmd = [binary]
        if core is not None:
            cmd = ["taskset", "-c", str(core)] + cmd
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=cwd,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait_for(self, pred, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            line = line.strip()
            if pred(line):
                return line
        raise RuntimeError("no answer")

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=10)
        except Exception:
            self.proc.kill()
            self.proc.wait()


class Result:
    def __init__(self):
        self.moves = 0
        self.worst = 0.0
        self.worst_move = ""
        self.over = []

    def add(self, game, ply, used, clock):
        self.moves += 1
        if os.environ.get("CLOCK_STRESS_TRACE"):
            print(f"  game {game} ply {ply}: used {used * 1000:.1f} ms of {clock * 1000:.1f} ms")
        share = used / clock if clock > 0 else float("inf")
        if share > self.worst:
            self.worst = share
            self.worst_move = f"game {game} ply {ply}: {used * 1000:.1f} ms of {clock * 1000:.1f} ms"
        if used > clock:
            self.over.append(f"game {game} ply {ply}: used {used * 1000:.1f} ms with {clock * 1000:.1f} ms left")


def uci_game(engine, base, inc, game, result, moves_left):
    engine.send("ucinewgame")
    engine.send("isready")
    engine.wait_for(lambda l: l == "readyok")
    clocks = [base, base]
    moves = []
    for ply in range(2 * MAX_MOVES_PER_SIDE):
        if moves_left() <= 0:
            return
        side = ply % 2
        engine.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        wt, bt = int(clocks[0] * 1000), int(clocks[1] * 1000)
        start = time.monotonic()
        engine.send(f"go wtime {wt} btime {bt} winc {int(inc * 1000)} binc {int(inc * 1000)}")
        line = engine.wait_for(lambda l: l.startswith("bestmove"))
        used = time.monotonic() - start
        result.add(game, ply + 1, used, clocks[side])
        clocks[side] += inc - used
        move = line.split()[1] if len(line.split()) > 1 else "0000"
        if move in ("0000", "(none)") or clocks[side] < 0:
            return
        moves.append(move)


def xboard_game(engine, base, game, result, moves_left):
    engine.send("new")
    engine.send("force")
    engine.send("level 0 0:%02d 0" % int(base) if base >= 1 else "level 0 0:01 0")
    engine.send("ping 1")
    engine.wait_for(lambda l: l == "pong 1")
    clocks = [base, base]
    for ply in range(2 * MAX_MOVES_PER_SIDE):
        if moves_left() <= 0:
            return
        side = ply % 2
        # In force mode "time" is the clock of the side to move, which "go" makes the engine's.
        engine.send(f"time {int(clocks[side] * 100)}")
        engine.send(f"otim {int(clocks[1 - side] * 100)}")
        start = time.monotonic()
        engine.send("go")
        line = engine.wait_for(lambda l: l.startswith("move ") or l.startswith(("1-0", "0-1", "1/2-1/2")))
        used = time.monotonic() - start
        if not line.startswith("move "):
            return
        result.add(game, ply + 1, used, clocks[side])
        clocks[side] -= used
        engine.send("force")
        if clocks[side] < 0:
            return


def run_control(binary, name, moves, load, engine_core, cwd):
    dialect, base, inc = CONTROLS[name]
    busy = []
    if load:
        for _ in range(load):
            busy.append(subprocess.Popen(["taskset", "-c", str(engine_core), "yes"], stdout=subprocess.DEVNULL))
    result = Result()
    engine = Engine(binary, engine_core, cwd)
    try:
        if dialect == "uci":
            engine.send("uci")
            engine.wait_for(lambda l: l == "uciok")
            if os.environ.get("CLOCK_STRESS_LOG"):
                engine.send("setoption name Log value true")
        else:
            engine.send("xboard")
            engine.send("protover 2")
            engine.wait_for(lambda l: l.startswith("feature done=1"))
            engine.send("easy")
            if os.environ.get("CLOCK_STRESS_LOG"):
                engine.send("option Log=1")
        game = 0
        while result.moves < moves:
            game += 1
            left = lambda: moves - result.moves
            if dialect == "uci":
                uci_game(engine, base, inc, game, result, left)
            else:
                xboard_game(engine, base, game, result, left)
    finally:
        engine.close()
        for p in busy:
            p.kill()
            p.wait()
    return result


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True)
    ap.add_argument("--control", action="append", choices=sorted(CONTROLS), help="default: all")
    ap.add_argument("--moves", type=int, default=150, help="moves per control and load")
    ap.add_argument("--load", type=int, action="append", help="busy processes on the engine's core (default 0 and 4)")
    ap.add_argument("--short", action="store_true", help="30 moves per control, 4 busy processes")
    a = ap.parse_args(argv)
    binary = os.path.abspath(a.binary)
    cores = sorted(os.sched_getaffinity(0))
    if len(cores) < 2:
        print("clock stress needs two cores: one for the engine, one for the driver")
        return 1
    engine_core, driver_core = cores[-1], cores[0]
    os.sched_setaffinity(0, {driver_core})
    controls = a.control or list(CONTROLS)
    loads = a.load if a.load is not None else [0, 4]
    moves = a.moves
    if a.short:
        loads, moves = (a.load or [4]), 30
    cwd = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"qel-clock-{os.getpid()}")
    os.makedirs(cwd, exist_ok=True)
    bad = 0
    for name in controls:
        for load in loads:
            r = run_control(binary, name, moves, load, engine_core, cwd)
            print(f"{name:24s} load {load}: {r.moves} moves, worst share of the clock {r.worst * 100:.1f} % "
                  f"({r.worst_move}), {len(r.over)} over the clock")
            for o in r.over:
                print("  OVER " + o)
            bad += len(r.over)
    try:
        if os.environ.get("CLOCK_STRESS_LOG"):
            raise OSError("log kept in " + cwd)
        for f in os.listdir(cwd):
            os.remove(os.path.join(cwd, f))
        os.rmdir(cwd)
    except OSError:
        pass
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
