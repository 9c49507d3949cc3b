#!/usr/bin/env python3
"""Short form of the clock stress (bench/clock_stress.py): 30 moves under each fast control
(UCI 1 s + 0 and 0.3 s + 0.1 s, xboard level 0 0:02 0) with four busy processes sharing the
engine's core; no move may use more than its clock."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import clock_stress  # noqa: E402
import harness  # noqa: E402


SKIPPED = 77  # ctest's skip code for these scripts


def main():
    binary = harness.arguments(__doc__).binary
    if len(os.sched_getaffinity(0)) < 2:
        print("skipped: the clock stress needs two cores, one for the engine and one for the driver")
        return SKIPPED
    return clock_stress.main(["--binary", binary, "--short"])


if __name__ == "__main__":
    sys.exit(main())
