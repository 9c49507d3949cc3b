#!/usr/bin/env python3
"""Search threads: time to a fixed depth and nodes per second with 1, 2, 4 and 8 threads
on fixed middlegame positions, then a short self-play match of 4 threads against 1.

  python3 bench/threads.py --binary build/test/qelchess [--depth 15] [--games 20]
                           [--level "0 0:06 0"] [--cpus 3-10] [--repeat 3]

It first reports how many cores are idle (from /proc/stat over one second). --cpus
pins the engines to those cores (taskset), so that other load disturbs less; choose
cores that the report shows idle. A search with N threads is pinned to the first N of
them when there are that many, so that no two threads share a core. Each position is
searched by an engine of its own, from empty tables. Helper threads make the time to a depth vary from run to
run; --repeat runs every position that many times and reports the sums over all runs.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from harness import Engine  # noqa: E402

POSITIONS = [
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 9",
    "r2q1rk1/pp1nbppp/2p1pn2/3p1b2/2PP4/1PN1PN2/PB3PPP/R2QKB1R w KQ - 1 9",
    "r1bqr1k1/pp1n1pbp/2pp1np1/4p3/2PPP3/2N1BP2/PP1QN1PP/R3KB1R w KQ - 0 10",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB1NQPBP/R4RK1 w - - 0 12",
    "r2qr1k1/1b1nbppp/p2ppn2/1p6/3NPP2/1BN1B3/PPP1Q1PP/2KR3R w - - 4 13",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP1QPPP/2KR3R w - - 0 12",
]
THREADS = [1, 2, 4, 8]
INFO = re.compile(r"^info depth (\d+) .*\bnodes (\d+)")


def idle_cores():
    """Cores that were at least 90 % idle over one second."""
    def sample():
        out = {}
        with open("/proc/stat") as f:
            for line in f:
                if re.match(r"cpu\d", line):
                    parts = line.split()
                    values = list(map(int, parts[1:]))
                    out[parts[0]] = (values[3] + values[4], sum(values))
        return out
    a = sample()
    time.sleep(1.0)
    b = sample()
    idle = []
    for cpu in b:
        di = b[cpu][0] - a[cpu][0]
        dt = b[cpu][1] - a[cpu][1]
        if dt > 0 and di / dt >= 0.9:
            idle.append(int(cpu[3:]))
    return sorted(idle), len(b)


def cpu_list(text):
    """The cores of a taskset list such as 3-10 or 1,4-6."""
    cores = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            cores.extend(range(int(a), int(b) + 1))
        else:
            cores.append(int(part))
    return cores


def cores_for(cpus, threads):
    """The first `threads` cores of cpus, or all of them when there are fewer."""
    if not cpus:
        return cpus
    cores = cpu_list(cpus)
    if len(cores) > threads:
        cores = cores[:threads]
    return ",".join(map(str, cores))


def command(binary, cpus, args):
    cmd = [binary] + args
    return (["taskset", "-c", cpus] + cmd) if cpus else cmd


class Uci(Engine):
    def until(self, prefix, seen=None):
        """Reads up to the first line starting with prefix, showing each line to seen."""
        while True:
            line = self.next_line(timeout=600)
            if line is None:
                raise RuntimeError("engine ended")
            if seen is not None:
                seen(line)
            if line.startswith(prefix):
                return line


def fresh_engine(binary, cpus, threads):
    """An engine whose tables hold nothing of the positions timed: the evaluation cache
    outlives "ucinewgame", so every timed search gets a process of its own. A first
    search from the start position creates the helper threads and lets the table's
    zeroing map its memory, so that neither is timed."""
    e = Uci(command(binary, cpus, []))
    e.send("uci")
    e.until("uciok")
    for opt in ("OwnBook value false", "Hash value 128", f"Threads value {threads}"):
        e.send("setoption name " + opt)
    e.send("position startpos")
    e.send("go depth 1")
    e.until("bestmove")
    e.send("ucinewgame")
    return e


def timed_search(binary, cpus, threads, fen, depth):
    """Seconds to depth and the nodes reported, in an engine of its own."""
    e = fresh_engine(binary, cpus, threads)
    e.send("position fen " + fen)
    e.send("isready")
    e.until("readyok")
    last = {"nodes": 0}

    def seen(line):
        m = INFO.match(line)
        if m:
            last["nodes"] = int(m.group(2))
    start = time.monotonic()
    e.send(f"go depth {depth}")
    e.until("bestmove", seen)
    spent = time.monotonic() - start
    e.finish(timeout=30, quit="quit")
    return spent, last["nodes"]


def time_to_depth(binary, cpus, depth, repeat, detail):
    print(f"Time to depth {depth} (s) and nodes per second, {len(POSITIONS)} positions"
          f"{f' x {repeat} runs' if repeat > 1 else ''}, Hash 128")
    # The thread counts take turns on each position, so that a change in the
    # machine's other load falls on all of them alike.
    times = {t: [[] for _ in POSITIONS] for t in THREADS}
    nodes = {t: 0 for t in THREADS}
    for p, fen in enumerate(POSITIONS):
        for _ in range(repeat):
            for threads in THREADS:
                spent, n = timed_search(binary, cores_for(cpus, threads), threads, fen, depth)
                times[threads][p].append(spent)
                nodes[threads] += n
    base = sum(map(sum, times[THREADS[0]]))
    for threads in THREADS:
        total = sum(map(sum, times[threads]))
        pinned = cores_for(cpus, threads)
        print(f"  threads {threads}: time {total:7.2f}  ratio {total / base:5.2f}  "
              f"nps {nodes[threads] / total / 1e6:6.2f} M" + (f"  (cores {pinned})" if pinned else ""))
        if detail:
            print("    per position: " + "  ".join("/".join(f"{t:.1f}" for t in ts) for ts in times[threads]))
    sys.stdout.flush()
    return times


# Self-play: the match runner referees; a game is adjudicated when both sides' scores
# agree on a large advantage, or drawn after MAX_PLIES.
MAX_PLIES = 200
WIN_SCORE = 700


def match_tool(binary, given):
    """The match runner: as given, or beside the engine binary."""
    path = given or os.path.join(os.path.dirname(binary), "match")
    if not os.path.exists(path):
        sys.exit(f"no match runner at {path} (build the target match, or give --match)")
    return path


def match(binary, runner, cpus, games, level):
    """4 threads against 1 through the match runner: UCI, the level's clock, random book
    openings from the start position, colours alternating; a win is adjudicated once both
    engines see WIN_SCORE for two moves each, a draw after MAX_PLIES."""
    m = re.match(r"\S+ (\d+):(\d+)", level)
    base = int(m.group(1)) * 60 + int(m.group(2))
    print(f"Self-play, 4 threads against 1, level {level}, {games} games (random book openings)")
    prefix = f"taskset -c {cpus} " if cpus else ""
    with tempfile.TemporaryDirectory(prefix="qel-threads-") as tmp:
        openings = os.path.join(tmp, "start.epd")
        with open(openings, "w") as f:
            f.write("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n")
        cmd = [runner, "--engine", f"cmd={prefix}{binary}", "name=4 threads", "option.Threads=4",
               "--engine", f"cmd={prefix}{binary}", "name=1 thread", "option.Threads=1",
               "--each", "dir=" + tmp, "--openings", openings, "--tc", str(base), "--games", str(games),
               "--resign", f"score={WIN_SCORE}", "moves=2", "--maxmoves", str(MAX_PLIES // 2), "--quiet"]
        res = subprocess.run(cmd, capture_output=True, text=True)
    for line in res.stdout.splitlines():
        if line.startswith(("result:", "faults of")):
            print("  " + line)
    if res.returncode != 0:
        print(res.stderr)
    sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--depth", type=int, default=15)
    ap.add_argument("--games", type=int, default=20)
    ap.add_argument("--level", default="0 0:06 0")
    ap.add_argument("--cpus", default=None, help="taskset core list, e.g. 3-10")
    ap.add_argument("--threads", default="1,2,4,8", help="thread counts to time, e.g. 1,4")
    ap.add_argument("--skip-match", action="store_true")
    ap.add_argument("--match", default=None, help="the match runner (default: beside --binary)")
    ap.add_argument("--repeat", type=int, default=1, help="runs of each position")
    ap.add_argument("--detail", action="store_true", help="print each position's times")
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    idle, total = idle_cores()
    print(f"Cores: {total}, idle now (>= 90 % over 1 s): {len(idle)} {idle}")
    if args.cpus:
        print(f"Engines pinned to cores {args.cpus}")
    THREADS[:] = [int(t) for t in args.threads.split(",")]
    time_to_depth(binary, args.cpus, args.depth, max(1, args.repeat), args.detail)
    if not args.skip_match:
        match(binary, match_tool(binary, args.match), args.cpus, args.games, args.level)


if __name__ == "__main__":
    main()
