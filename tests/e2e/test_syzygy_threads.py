#!/usr/bin/env python3
"""Syzygy probes on four search threads: self-play over xboard with "cores 4" from 4-piece
starts, where nearly every capture leads the search into the tables on every thread at once.
Every game must go on move after move and the engine must quit cleanly. With --sanitizer (for
the ThreadSanitizer build) a race report ends the engine with a non-zero exit code, which fails
the run. Skipped (77) without Syzygy."""
import os
import random
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import syzygy_positions  # noqa: E402
import test_syzygy_play  # noqa: E402

FOUR_PIECES = ["KQvKR", "KRvKR", "KPvKP", "KQvKQ", "KRvKP", "KBvKP", "KNvKP", "KQvKP"]


def main():
    a = harness.arguments(__doc__, lambda ap: ap.add_argument("--sanitizer", action="store_true"))
    env = dict(os.environ)
    if a.sanitizer:
        env.setdefault("TSAN_OPTIONS", "halt_on_error=1 exitcode=66")
    checks = harness.Checks()
    errors = checks.failures
    path = os.path.join(a.data, "syzygy")
    plies = 16 if a.sanitizer else 30
    limits = ("cores 4", "st 1") if a.sanitizer else ("cores 4", "st 0.2")
    timeout = 120 if a.sanitizer else 30
    rng = random.Random(4)
    with tempfile.TemporaryDirectory() as cwd:
        _, uci = harness.run(a.binary, ["uci", "quit"], cwd, env=env, timeout=timeout)
        if "option name SyzygyPath " not in uci:
            print("skipped: no Syzygy in this build")
            sys.exit(77)
        for table in FOUR_PIECES:
            fen = syzygy_positions.fen_of(syzygy_positions.random_position(rng, table, True), True)
            g = test_syzygy_play.Game(a.binary, cwd, path, fen, limits, env)
            played, result = 0, None
            try:
                while result is None and played < plies:
                    g.e.send("go")
                    g.read_until(lambda l: l.startswith("move "), timeout)
                    g.e.send("force")
                    played += 1
                    g.e.send(f"ping {played}")
                    for line in g.read_until(lambda l: l.startswith(f"pong {played}"), timeout):
                        if line.startswith(("1-0", "0-1", "1/2-1/2")):
                            result = line
            except AssertionError as err:
                errors.append(f"{table} from {fen}: {err}")
            code = g.close(timeout)
            if code != 0:
                errors.append(f"{table} from {fen}: exit code {code} after {played} plies\n"
                              + "\n".join(g.e.lines()[-30:]))
            else:
                print(f"{table}: {played} plies, {result or 'game goes on'}")
    sys.exit(checks.report("Syzygy on four threads"))


if __name__ == "__main__":
    main()
