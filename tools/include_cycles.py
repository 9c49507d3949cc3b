#!/usr/bin/env python3
"""Prints the include cycles between the engine's modules.

A module is a header and its source taken together (src/<subsystem>/<name>.{h,cpp}); module A
depends on module B when either file of A includes a header of B. Every strongly connected
component of more than one module is a cycle and is printed with one shortest loop through each
of its members, so that the offending includes can be found.

Some modules may share a cycle by design: the board, the evaluation tables its incremental sums
read, and the game record's ply stack (ALLOWED_RING). The script exits with code 1 when a cycle
passes through a module of an ACYCLIC_SUBSYSTEMS subsystem (the ground floor, the application, the search, the books and
the tablebase interface) or joins modules of two subsystems outside that ring; a cycle inside one
other subsystem is printed as a note.

Usage: include_cycles.py [--root DIR] [--quiet]
"""

import argparse
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)

# Modules that may form one ring: the position and the tables its incremental updates need.
ALLOWED_RING = {
    "board/attack", "board/bitboard", "board/board", "board/genmove", "board/hash",
    "board/magic", "board/move", "board/movelist", "board/moveseq", "board/notation",
    "board/null", "board/perft", "eval/evaldata", "eval/material", "eval/pst", "eval/pin",
    "record/game", "eval/materialfill",
}

# Subsystems whose modules must never be part of a cycle.
ACYCLIC_SUBSYSTEMS = {"base", "app", "search", "book", "tablebase"}


def is_fault(comp):
    outside = [m for m in comp if m not in ALLOWED_RING]
    if not outside:
        return False
    if any(m.split("/")[0] in ACYCLIC_SUBSYSTEMS for m in comp):
        return True
    return len({m.split("/")[0] for m in outside}) > 1 or len(outside) < len(comp)


def modules(src):
    """Maps each module name to the headers it includes (as module names)."""
    deps = collections.defaultdict(set)
    for sub in sorted(os.listdir(src)):
        subdir = os.path.join(src, sub)
        if not os.path.isdir(subdir):
            continue
        for name in sorted(os.listdir(subdir)):
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp"):
                continue
            mod = f"{sub}/{stem}"
            deps.setdefault(mod, set())
            with open(os.path.join(subdir, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for inc in INCLUDE.findall(text):
                target = os.path.splitext(inc)[0]
                if target != mod and os.path.exists(os.path.join(src, inc)):
                    deps[mod].add(target)
    return deps


def components(deps):
    """Strongly connected components (Tarjan), each as a sorted list."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        # Iterative, so a deep include chain cannot exhaust the Python stack.
        work = [(v, iter(sorted(deps[v])))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(deps[w]))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    comp.append(w)
                    if w == node:
                        break
                result.append(sorted(comp))

    for v in sorted(deps):
        if v not in index:
            visit(v)
    return [c for c in result if len(c) > 1]


def shortest_loop(deps, comp, start):
    """A shortest loop start -> ... -> start inside one component."""
    members = set(comp)
    prev = {start: None}
    queue = collections.deque([start])
    while queue:
        v = queue.popleft()
        for w in sorted(deps[v]):
            if w not in members:
                continue
            if w == start:
                path = [v]
                while prev[path[-1]] is not None:
                    path.append(prev[path[-1]])
                return list(reversed(path)) + [start]
            if w not in prev:
                prev[w] = v
                queue.append(w)
    return [start]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--quiet", action="store_true", help="print only what is wrong")
    args = parser.parse_args()
    src = os.path.join(args.root, "src")
    deps = modules(src)
    comps = components(deps)
    bad = 0
    for comp in comps:
        outside = [m for m in comp if m not in ALLOWED_RING]
        fault = is_fault(comp)
        bad += fault
        if args.quiet and not outside:
            continue
        kind = "cycle" if fault else "note: cycle inside one subsystem" if outside else "allowed cycle"
        print(f"{kind} of {len(comp)} modules: {' '.join(comp)}")
        for m in outside or comp[:1]:
            print("  " + " -> ".join(shortest_loop(deps, comp, m)))
    if not comps and not args.quiet:
        print(f"no include cycle among {len(deps)} modules")
    if bad:
        print(f"{bad} cycle(s) cross the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
