#!/usr/bin/env python3
"""Nodes per second with a Syzygy path set against none, on positions with many pieces, where
the tables are never probed: the cost of the tests each node makes to find that out.

  python3 bench/syzygy_nps.py --binary build/release/qelchess [--cpu 12] [--runs 5] [--depth 13]

Each run searches every position to a fixed depth in an engine of its own (one thread, empty
tables), pinned to one core (taskset); runs with and without the path take turns, and the median
of the runs of each kind is reported, with the node counts, which must be equal.
"""
import argparse
import os
import re
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402
from threads import POSITIONS, idle_cores  # noqa: E402

FINAL = re.compile(r"^info depth (\d+) .*\btime (\d+) nodes (\d+)")


def run(binary, cpu, depth, path):
    """Total nodes and milliseconds over the positions."""
    nodes = ms = 0
    for fen in POSITIONS:
        lines = ["uci", "setoption name OwnBook value false"]
        if path:
            lines.append(f"setoption name SyzygyPath value {path}")
        lines += ["isready", f"position fen {fen}", f"go depth {depth}"]
        e = harness.Engine(["taskset", "-c", str(cpu), binary], None)
        for line in lines:
            e.send(line)
        e.wait_for(r"^bestmove", 600)
        e.finish(timeout=30, quit="quit")
        last = [FINAL.match(l) for l in e.lines() if FINAL.match(l)][-1]
        nodes += int(last.group(3))
        ms += int(last.group(2))
    return nodes, ms


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True)
    ap.add_argument("--cpu", type=int, default=None)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--depth", type=int, default=13)
    ap.add_argument("--path", default=os.path.join(HERE, "..", "tests", "data", "syzygy"))
    a = ap.parse_args()
    if a.cpu is None:
        idle, _ = idle_cores()
        a.cpu = idle[-1] if idle else os.cpu_count() - 1
    cpu = a.cpu
    print(f"core {cpu}, depth {a.depth}, {len(POSITIONS)} positions, {a.runs} runs of each kind")
    rates = {"none": [], "syzygy": []}
    counts = {"none": set(), "syzygy": set()}
    for i in range(a.runs):
        for kind in ("none", "syzygy") if i % 2 == 0 else ("syzygy", "none"):
            nodes, ms = run(os.path.abspath(a.binary), cpu, a.depth, os.path.abspath(a.path) if kind == "syzygy" else "")
            rates[kind].append(nodes / (ms / 1000.0))
            counts[kind].add(nodes)
            print(f"run {i + 1} {kind:7s} {nodes} nodes {ms} ms {nodes / ms / 1000.0:.3f} Mnps")
    for kind in rates:
        print(f"{kind:7s} median {statistics.median(rates[kind]) / 1e6:.3f} Mnps  "
              f"(runs: {', '.join(f'{r / 1e6:.3f}' for r in rates[kind])})")
    ratio = statistics.median(rates["syzygy"]) / statistics.median(rates["none"])
    print(f"syzygy / none = {ratio:.3f}; node counts {'equal' if counts['none'] == counts['syzygy'] else 'DIFFER'}: "
          f"{sorted(counts['none'])} {sorted(counts['syzygy'])}")
    return 0 if counts["none"] == counts["syzygy"] else 1


if __name__ == "__main__":
    sys.exit(main())
