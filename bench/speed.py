#!/usr/bin/env python3
"""Speed of qelchess beside Debian's engines, in one run on pinned cores.

Prints three measurements:
  1. start-up: milliseconds from process start to "feature done=1" (xboard) and to
     "uciok" (UCI), median of 9 runs each;
  2. nodes per second over fixed positions, one thread each, for qelchess, glaurung and
     toga2 searching side by side (each on its own core), with qelchess's ratio;
  3. perft of the start position at depth 6 for qelchess with and without its hash,
     beside stockfish's "go perft 6", with the ratio of the times.

The machine may be shared: the cores are picked among the least busy ones (or given
with --cores) and the load average is printed with the figures, so that they can be
read in their conditions.

  python3 bench/speed.py --binary build/release/qelchess [--movetime 4000] [--cores 12,13,14]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

POSITIONS = [
    # The engine's own benchmark positions, a middlegame with queens off and an ending.
    "r2q1rk1/pbpn1pp1/1p2pn1p/3p4/2PP3B/P1Q1PP2/1P4PP/R3KBNR w KQ - 0 11",
    "r2q1rk1/pbp1bppp/1p2pn2/8/3P1B2/2PB1N2/PP2QPPP/R4RK1 b - - 0 11",
    "r1bq1rk1/4bppp/p2ppn2/1p4B1/3QP2P/2N2P2/PPP3P1/2KR1B1R w - b6 0 12",
    "r3r1k1/pp3pbp/2p3p1/4n3/4P3/2N1BP2/PP4PP/2KR1B1R b - - 3 16",
    "8/5pk1/6p1/3P3p/1p5P/1P3KP1/8/8 w - - 0 45",
]

PEERS = ["glaurung", "toga2"]


def find(name):
    return shutil.which(name) or (f"/usr/games/{name}" if os.path.exists(f"/usr/games/{name}") else None)


def core_busy(sample=1.0):
    """Fraction of time each core was busy over `sample` seconds."""
    def read():
        out = {}
        with open("/proc/stat") as f:
            for line in f:
                if line.startswith("cpu") and line[3].isdigit():
                    parts = line.split()
                    vals = list(map(int, parts[1:]))
                    idle = vals[3] + vals[4]
                    out[int(parts[0][3:])] = (sum(vals), idle)
        return out
    a = read()
    time.sleep(sample)
    b = read()
    busy = {}
    for c in a:
        total = b[c][0] - a[c][0]
        idle = b[c][1] - a[c][1]
        busy[c] = 1.0 - idle / total if total else 0.0
    return busy


class Engine:
    """An engine child process pinned to one core, read line by line."""

    def __init__(self, argv, core, cwd):
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1, cwd=cwd,
                                     preexec_fn=lambda: os.sched_setaffinity(0, {core}))

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def until(self, pred, lines=None):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("engine closed its output")
            line = line.rstrip("\n")
            if lines is not None:
                lines.append(line)
            if pred(line):
                return line

    def close(self):
        try:
            self.send("quit")
            self.proc.stdin.close()
        except (BrokenPipeError, ValueError):
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


def startup_ms(argv, core, cwd, greeting, answer):
    """Milliseconds from spawning the engine to its answer line."""
    t0 = time.perf_counter()
    e = Engine(argv, core, cwd)
    for line in greeting:
        e.send(line)
    e.until(lambda l: l.startswith(answer))
    t = (time.perf_counter() - t0) * 1000.0
    e.close()
    return t


def uci_open(argv, core, cwd, options):
    e = Engine(argv, core, cwd)
    e.send("uci")
    e.until(lambda l: l.strip() == "uciok")
    for name, value in options:
        e.send(f"setoption name {name} value {value}")
    e.send("isready")
    e.until(lambda l: l.strip() == "readyok")
    return e


def search_nodes(argv, core, cwd, options, movetime, result):
    """Total nodes and milliseconds of a fixed-time search of every position."""
    e = uci_open(argv, core, cwd, options)
    nodes = 0
    elapsed = 0.0
    for fen in POSITIONS:
        e.send("ucinewgame")
        e.send("isready")
        e.until(lambda l: l.strip() == "readyok")
        e.send(f"position fen {fen}")
        last = {}
        t0 = time.perf_counter()
        e.send(f"go movetime {movetime}")
        lines = []
        e.until(lambda l: l.startswith("bestmove"), lines)
        wall = (time.perf_counter() - t0) * 1000.0
        for line in lines:
            words = line.split()
            if words[:1] == ["info"] and "nodes" in words:
                last["nodes"] = int(words[words.index("nodes") + 1])
        nodes += last.get("nodes", 0)
        elapsed += wall
    e.close()
    result["nodes"] = nodes
    result["ms"] = elapsed


def perft_qelchess(binary, core, cwd, depth, hash_on, runs, result):
    e = Engine([binary, "-x"], core, cwd)
    e.send("new")
    e.send("force")
    e.send("hash on" if hash_on else "hash off")
    times = []
    for _ in range(runs):
        # The hash is cleared by the command itself, so every run starts afresh.
        e.send("ping 1")
        e.until(lambda l: l.startswith("pong"))
        t0 = time.perf_counter()
        e.send(f"perft {depth}")
        line = e.until(lambda l: l.startswith(f"Perft({depth})="))
        times.append(time.perf_counter() - t0)
        result["count"] = line.split("=")[1].split()[0]
    e.close()
    result["s"] = statistics.median(times)


def perft_stockfish(binary, core, cwd, depth, runs, result):
    e = uci_open([binary], core, cwd, [("Threads", 1)])
    e.send("position startpos")
    times = []
    for _ in range(runs):
        e.send("isready")
        e.until(lambda l: l.strip() == "readyok")
        t0 = time.perf_counter()
        e.send(f"go perft {depth}")
        line = e.until(lambda l: l.startswith("Nodes searched"))
        times.append(time.perf_counter() - t0)
        result["count"] = line.split(":")[1].strip()
    e.close()
    result["s"] = statistics.median(times)


def side_by_side(jobs):
    threads = [threading.Thread(target=f, args=a) for f, a in jobs]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default="build/release/qelchess")
    ap.add_argument("--cores", help="comma-separated cores to pin to (default: the least busy)")
    ap.add_argument("--movetime", type=int, default=4000, help="ms per position in the nps test")
    ap.add_argument("--startup-runs", type=int, default=9)
    ap.add_argument("--perft-depth", type=int, default=6)
    ap.add_argument("--perft-runs", type=int, default=3)
    ap.add_argument("--skip", default="", help="comma-separated sections to skip: startup,nps,perft")
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        sys.exit(f"no engine binary at {binary}")
    skip = set(filter(None, args.skip.split(",")))
    peers = {n: find(n) for n in PEERS}
    stockfish = find("stockfish")

    if args.cores:
        cores = [int(c) for c in args.cores.split(",")]
    else:
        busy = core_busy()
        cores = sorted(busy, key=lambda c: busy[c])[:4]
        print("core load (busy fraction over 1 s): " +
              " ".join(f"{c}:{busy[c]:.2f}" for c in sorted(busy)))
    while len(cores) < 4:
        cores.append(cores[-1])
    print(f"pinned cores: {cores[:4]}; load average: {open('/proc/loadavg').read().split()[:3]}")
    print(f"engine: {binary}")

    cwd = tempfile.mkdtemp(prefix="qelspeed")
    if "startup" not in skip:
        n = args.startup_runs
        xb = [startup_ms([binary, "-x"], cores[0], cwd, ["xboard", "protover 2"], "feature done=1")
              for _ in range(n)]
        uci = [startup_ms([binary], cores[0], cwd, ["uci"], "uciok") for _ in range(n)]
        print(f"\nstart-up (median of {n}): feature done=1 {statistics.median(xb):.1f} ms, "
              f"uciok {statistics.median(uci):.1f} ms "
              f"(min {min(xb):.1f} / {min(uci):.1f}, max {max(xb):.1f} / {max(uci):.1f})")
        for name, path in peers.items():
            if path:
                t = [startup_ms([path], cores[0], cwd, ["uci"], "uciok") for _ in range(n)]
                print(f"  {name}: uciok {statistics.median(t):.1f} ms")

    if "nps" not in skip:
        results = {"qelchess": {}}
        jobs = [(search_nodes, ([binary], cores[0], cwd, [("Hash", 64)], args.movetime, results["qelchess"]))]
        for i, (name, path) in enumerate(peers.items()):
            if path:
                results[name] = {}
                jobs.append((search_nodes, ([path], cores[1 + i], cwd, [("Hash", 64), ("Threads", 1)],
                                            args.movetime, results[name])))
        side_by_side(jobs)
        print(f"\nnodes per second, {len(POSITIONS)} positions x {args.movetime} ms, one thread each, side by side:")
        q = results["qelchess"]
        q_nps = q["nodes"] / q["ms"] * 1000.0
        for name, r in results.items():
            nps = r["nodes"] / r["ms"] * 1000.0
            ratio = "" if name == "qelchess" else f"  qelchess/{name} = {q_nps / nps:.2f}"
            print(f"  {name:9s} {nps / 1e6:6.3f} Mnps ({r['nodes']} nodes){ratio}")

    if "perft" not in skip:
        d = args.perft_depth
        r_nohash, r_hash, r_sf = {}, {}, {}
        jobs = [(perft_qelchess, (binary, cores[0], cwd, d, False, args.perft_runs, r_nohash)),
                (perft_qelchess, (binary, cores[1], cwd, d, True, args.perft_runs, r_hash))]
        if stockfish:
            jobs.append((perft_stockfish, (stockfish, cores[2], cwd, d, args.perft_runs, r_sf)))
        side_by_side(jobs)
        print(f"\nperft {d} of the start position (median of {args.perft_runs}, side by side):")
        print(f"  qelchess without hash {r_nohash['s']:.3f} s ({r_nohash['count']})")
        print(f"  qelchess with hash    {r_hash['s']:.3f} s ({r_hash['count']})")
        if r_sf:
            print(f"  stockfish             {r_sf['s']:.3f} s ({r_sf['count']})")
            print(f"  ratio to stockfish: without hash {r_nohash['s'] / r_sf['s']:.2f}, "
                  f"with hash {r_hash['s'] / r_sf['s']:.2f}")
    print(f"\nload average after the run: {open('/proc/loadavg').read().split()[:3]}")
    shutil.rmtree(cwd, ignore_errors=True)


if __name__ == "__main__":
    main()
