#!/usr/bin/env python3
"""Checks the engine's floors: every include points to the same floor or a lower one, and no
include cycle exists between modules.

The rooms (src/<room>/) stand on floors, from the ground up (LAYERS):

    base -> board -> eval -> tablebase, book, record -> search -> suite -> frontend -> app

A file may include headers of its own room, of another room on its floor, or of a lower floor;
an include that points up is printed with the file and line. A module is a header and its source
taken together (src/<room>/<name>.{h,cpp}); module A depends on module B when either file of A
includes a header of B. Every strongly connected component of more than one module is a cycle
and is printed with one shortest loop through each of its members. No cycle is allowed, inside
a room or across rooms. Tests, benchmarks and tools stand above every floor and are not checked.

Usage: include_cycles.py [--root DIR] [--quiet]; exits with 1 when anything is wrong.
"""

import argparse
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)

# The floor of each room; a room may include only rooms of its own floor or lower ones.
LAYERS = {
    "base": 0,
    "board": 1,
    "eval": 2,
    "tablebase": 3, "book": 3, "record": 3,
    "search": 4,
    "suite": 5,
    "frontend": 6,
    "app": 7,
}


def upward_includes(src):
    """Every include of a room on a higher floor (or of a room with no floor), as text lines."""
    faults = []
    for room in sorted(os.listdir(src)):
        roomdir = os.path.join(src, room)
        if not os.path.isdir(roomdir):
            continue
        if room not in LAYERS:
            faults.append(f"src/{room}/: a room with no floor (add it to LAYERS)")
            continue
        for name in sorted(os.listdir(roomdir)):
            if os.path.splitext(name)[1] not in (".h", ".cpp"):
                continue
            path = os.path.join(roomdir, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m or not os.path.exists(os.path.join(src, m.group(1))):
                    continue
                target = m.group(1).split("/")[0]
                if target not in LAYERS or LAYERS[target] > LAYERS[room]:
                    faults.append(f"src/{room}/{name}:{number}: includes {m.group(1)} "
                                  f"(floor {LAYERS.get(target, '?')} above {LAYERS[room]})")
    return faults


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
    faults = upward_includes(src)
    for fault in faults:
        print(fault)
    deps = modules(src)
    comps = components(deps)
    for comp in comps:
        print(f"cycle of {len(comp)} modules: {' '.join(comp)}")
        for m in comp:
            print("  " + " -> ".join(shortest_loop(deps, comp, m)))
    if not faults and not comps and not args.quiet:
        print(f"{len(deps)} modules on {len(set(LAYERS.values()))} floors: every include points "
              "down or level, no include cycle")
    if faults or comps:
        print(f"{len(faults)} include(s) point up, {len(comps)} cycle(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
