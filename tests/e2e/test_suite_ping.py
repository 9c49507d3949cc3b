#!/usr/bin/env python3
"""A ping during "solve" and "solvests" is answered within 100 ms (a GUI pinging to see
whether the engine is alive would otherwise wait for the whole suite), and the suite then
searches every record to its end.
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

RECORDS = [
    '2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id "1"; c0 "Qg6=10";',
    '5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - bm Rg3; id "2"; c0 "Rg3=10";',
    'r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq - bm Bxc6; id "3"; c0 "Bxc6=10";',
    '2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - - bm Rxh7; id "4"; c0 "Rxh7=10";',
]
LIMIT = 0.1


def main():
    a = harness.arguments(__doc__)
    checks = harness.Checks()
    with tempfile.TemporaryDirectory(prefix="qel-ping-") as tmp:
        with open(os.path.join(tmp, "suite.epd"), "w") as f:
            f.write("\n".join(RECORDS) + "\n")
        for command in ("solve", "solvests"):
            with harness.Engine([a.binary, "-x"], tmp) as e:
                e.send("st 3")
                e.send(f"{command} suite.epd")
                times = []
                start = 0
                # One ping in each of the first three records' searches (the next record
                # starts right after a pong); the fourth runs its course.
                for n in range(1, 4):
                    time.sleep(0.7)
                    sent = time.monotonic()
                    e.send(f"ping {n}")
                    hit = e.wait_for(rf"^pong {n}$", 10, start)
                    times.append(time.monotonic() - sent if hit is not None else None)
                    start = hit or start
                done = e.wait_for(r"^Total nodes = ", 30, start)
                code = e.finish(quit="quit")
                out = e.lines()
            checks.check(f"{command}: every pong came", None not in times, times)
            late = [t for t in times if t is not None and t > LIMIT]
            checks.check(f"{command}: pong within {LIMIT * 1000:.0f} ms", not late,
                         f"answer times {['%.3f' % t for t in times if t is not None]}")
            checks.check(f"{command}: the suite searched every record", done is not None and
                         any(l == f"Correct={c} Total=4" for l in out for c in range(5)), out[-12:])
            checks.check(f"{command}: exit code 0", code == 0, code)
            print(f"{command}: pong after {', '.join('%.1f ms' % (t * 1000) for t in times if t)}")
    sys.exit(checks.report("ping during a test suite"))


if __name__ == "__main__":
    main()
