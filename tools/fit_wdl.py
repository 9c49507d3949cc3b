#!/usr/bin/env python3
"""Fits the win/draw/loss model of "UCI_ShowWDL" (eval/wdl.*) on positions of the engine's
own games, and checks it on games held out of the fit.

Input: lines FEN|RESULT|SCORE|GAME, as the self-play position generator writes them:
RESULT the game's result from White's view (1, 0.5, 0), SCORE the search's score in
centipawns from White's view (mates as +-30000, left out here: the model gives them
1000/0/0 or 0/0/1000), GAME the game's number. Games whose number is a multiple of
--holdout (default 5) are held out of the fit.

Model, per material bucket (knights and bishops 1, rooks 2, queens 4, both sides, at most
24; buckets of 4, the last 20-24): White wins with chance 1 / (1 + exp(-(s - c) / k)),
loses with 1 / (1 + exp(-(-s - c) / k)), draws otherwise. c and k are fitted by maximum
likelihood (Nelder-Mead on c and log k).

Check: held-out positions in buckets of 100 cp of the score; in every bucket with at
least --min-count (200) positions, the mean predicted score W + D/2 must lie within
--tolerance (0.05) of the mean result. Prints the parameters as the engine's C++ table,
the check table, and exits with 1 when the check fails.

    python3 tools/fit_wdl.py positions.txt
"""
import argparse
import math
import sys
from collections import defaultdict

BUCKETS, WIDTH, MATERIAL_MAX = 6, 4, 24
MATE_SCORE = 30000
WEIGHT = {"n": 1, "b": 1, "r": 2, "q": 4}


def material(fen):
    count = 0
    for ch in fen.split(" ", 1)[0]:
        count += WEIGHT.get(ch.lower(), 0)
    return min(count, MATERIAL_MAX)


def bucket_of(m):
    return min(m // WIDTH, BUCKETS - 1)


def logistic(x):
    if x < -700:
        return 0.0
    return 1.0 / (1.0 + math.exp(-x))


def chances(c, k, s):
    w = logistic((s - c) / k)
    lo = logistic((-s - c) / k)
    return w, max(0.0, 1.0 - w - lo), lo


def read(path, holdout):
    """(training, held out): training maps bucket -> score -> [wins, draws, losses];
    held out is a list of (bucket, score, result)."""
    train = [defaultdict(lambda: [0, 0, 0]) for _ in range(BUCKETS)]
    held = []
    games = set()
    skipped = 0
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.rstrip("\n").split("|")
            if len(parts) != 4:
                skipped += 1
                continue
            fen, result, score, game = parts
            try:
                result, score, game = float(result), int(score), int(game)
            except ValueError:
                skipped += 1
                continue
            if result not in (0.0, 0.5, 1.0) or abs(score) >= MATE_SCORE:
                skipped += 1
                continue
            b = bucket_of(material(fen))
            games.add(game)
            if game % holdout == 0:
                held.append((b, score, result))
            else:
                outcome = 0 if result == 1.0 else 1 if result == 0.5 else 2
                train[b][score][outcome] += 1
    return train, held, games, skipped


def neg_log_likelihood(table, c, k):
    total = 0.0
    for s, (nw, nd, nl) in table.items():
        w, d, lo = chances(c, k, s)
        for n, p in ((nw, w), (nd, d), (nl, lo)):
            if n:
                total -= n * math.log(max(p, 1e-12))
    return total


def nelder_mead(f, start, step, iterations=300):
    n = len(start)
    simplex = [list(start)]
    for i in range(n):
        p = list(start)
        p[i] += step[i]
        simplex.append(p)
    values = [f(p) for p in simplex]
    for _ in range(iterations):
        order = sorted(range(n + 1), key=lambda i: values[i])
        simplex = [simplex[i] for i in order]
        values = [values[i] for i in order]
        centroid = [sum(p[j] for p in simplex[:-1]) / n for j in range(n)]
        worst = simplex[-1]
        reflected = [centroid[j] + (centroid[j] - worst[j]) for j in range(n)]
        fr = f(reflected)
        if fr < values[0]:
            expanded = [centroid[j] + 2 * (centroid[j] - worst[j]) for j in range(n)]
            fe = f(expanded)
            simplex[-1], values[-1] = (expanded, fe) if fe < fr else (reflected, fr)
        elif fr < values[-2]:
            simplex[-1], values[-1] = reflected, fr
        else:
            contracted = [centroid[j] + 0.5 * (worst[j] - centroid[j]) for j in range(n)]
            fc = f(contracted)
            if fc < values[-1]:
                simplex[-1], values[-1] = contracted, fc
            else:
                best = simplex[0]
                simplex = [best] + [[best[j] + 0.5 * (p[j] - best[j]) for j in range(n)] for p in simplex[1:]]
                values = [values[0]] + [f(p) for p in simplex[1:]]
        if max(values) - min(values) < 1e-7 * (1 + abs(values[0])):
            break
    i = min(range(n + 1), key=lambda i: values[i])
    return simplex[i]


def fit(table):
    if sum(sum(v) for v in table.values()) == 0:
        return None

    def f(p):
        c, logk = p
        if c <= 0:
            return 1e18
        return neg_log_likelihood(table, c, math.exp(logk))

    c, logk = nelder_mead(f, [150.0, math.log(100.0)], [50.0, 0.5])
    return c, math.exp(logk)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("positions")
    ap.add_argument("--holdout", type=int, default=5, help="hold out games whose number is a multiple of this")
    ap.add_argument("--min-count", type=int, default=200)
    ap.add_argument("--tolerance", type=float, default=0.05)
    a = ap.parse_args()

    train, held, games, skipped = read(a.positions, a.holdout)
    trained = sum(sum(sum(v) for v in t.values()) for t in train)
    held_games = sum(1 for g in games if g % a.holdout == 0)
    print(f"{len(games)} games: {trained} positions of {len(games) - held_games} games fitted, "
          f"{len(held)} positions of {held_games} games held out (numbered a multiple of {a.holdout}); "
          f"{skipped} lines left out (mates, malformed)")
    params = []
    for b in range(BUCKETS):
        p = fit(train[b])
        n = sum(sum(v) for v in train[b].values())
        if p is None:
            sys.exit(f"bucket {b}: no positions")
        params.append(p)
        low = b * WIDTH
        high = MATERIAL_MAX if b == BUCKETS - 1 else low + WIDTH - 1
        print(f"bucket {b} (material {low}-{high}): {n} positions, centre {p[0]:.1f} cp, scale {p[1]:.1f} cp")

    print("\nC++ table (eval/wdl.cpp):")
    for c, k in params:
        print(f"    {{{c:.1f}, {k:.1f}}},")

    cells = defaultdict(lambda: [0, 0.0, 0.0])
    for b, s, result in held:
        w, d, _ = chances(*params[b], s)
        cell = cells[math.floor(s / 100)]
        cell[0] += 1
        cell[1] += w + d / 2
        cell[2] += result
    print(f"\nHeld-out check (buckets of 100 cp with at least {a.min_count} positions):")
    print("| score (cp) | positions | predicted W + D/2 | observed | difference |")
    print("|---|---|---|---|---|")
    worst = 0.0
    failed = []
    for key in sorted(cells):
        n, predicted, observed = cells[key]
        if n < a.min_count:
            continue
        predicted /= n
        observed /= n
        diff = predicted - observed
        worst = max(worst, abs(diff))
        if abs(diff) > a.tolerance:
            failed.append(key)
        print(f"| {key * 100} to {key * 100 + 99} | {n} | {predicted:.3f} | {observed:.3f} | {diff:+.3f} |")
    print(f"\nlargest difference {worst:.3f} (tolerance {a.tolerance})")
    if failed:
        print("check FAILED in buckets starting at " + ", ".join(str(k * 100) for k in failed))
        sys.exit(1)
    print("check passed")


if __name__ == "__main__":
    main()
