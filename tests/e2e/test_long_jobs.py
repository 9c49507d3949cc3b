#!/usr/bin/env python3
"""Long counts listen: console perft and perftdiv and UCI "go perft" stop at the next input
line, print "Interrupted!" and what was counted so far, and drop that line; "quit" and the
end of input end the program. UCI "isready" is answered during the count, which goes on.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

checks = harness.Checks()
check = checks.check

# Each of these takes minutes to finish.
XBOARD = ["xboard", "new"]
UCI = ["uci", "position startpos"]

# (name, lines before the count, the count, what interrupts it: a line or None for the end of
#  input, whether the program ends, a line expected after "Interrupted!", a line sent
#  afterwards and what it must answer)
CASES = [
    ("perft, a command", XBOARD, "perft 9", "ping 1", False, r"^Perft\(9\)=[0-9]+ time=", "ping 2", "pong 2"),
    ("perft, quit", XBOARD, "perft 9", "quit", True, r"^Perft\(9\)=[0-9]+ time=", None, None),
    ("perft, end of input", XBOARD, "perft 9", None, True, r"^Perft\(9\)=[0-9]+ time=", None, None),
    ("perftdiv, a command", XBOARD, "perftdiv 9", "ping 1", False, r"^Interrupted!$", "ping 2", "pong 2"),
    ("perftdiv, quit", XBOARD, "perftdiv 9", "quit", True, r"^Interrupted!$", None, None),
    ("go perft, stop", UCI, "go perft 9", "stop", False, r"^Nodes searched: [0-9]+$", "isready", "readyok"),
    ("go perft, quit", UCI, "go perft 9", "quit", True, r"^Nodes searched: [0-9]+$", None, None),
    ("go perft, end of input", UCI, "go perft 9", None, True, r"^Nodes searched: [0-9]+$", None, None),
]


def run_case(binary, tmp, case):
    name, before, count, interrupter, ends, after, next_line, answer = case
    with harness.Engine([binary], tmp) as e:
        for line in before:
            e.send(line)
        e.send(count)
        time.sleep(1.0)
        start = time.monotonic()
        if interrupter is None:
            e.close_input()
        else:
            e.send(interrupter)
        stopped = e.wait_for(r"^Interrupted!$", 20)
        check(f"{name}: stops at once", stopped is not None and time.monotonic() - start < 10, e.output()[-300:])
        if stopped is None:
            e.proc.kill()
            return
        check(f"{name}: counts so far", e.wait_for(after, 10, start=stopped) is not None, e.output()[-300:])
        if ends:
            try:
                code = e.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                code = None
            check(f"{name}: the program ends", code == 0, f"exit code {code}")
            return
        e.send(next_line)
        check(f"{name}: the next line is answered", e.wait_for("^" + answer + "$", 10) is not None,
              e.output()[-300:])
        code = e.finish(timeout=20, quit="quit")
        out = e.output()
        check(f"{name}: the interrupting line is not executed", "pong 1" not in out and "bestmove" not in out,
              out[-300:])
        check(f"{name}: exit", code == 0, f"exit code {code}")


def test_isready_during_go_perft(binary, tmp):
    """UCI GUIs wait for readyok: it comes during the count, which goes on until "stop"."""
    with harness.Engine([binary], tmp) as e:
        for line in UCI + ["go perft 9"]:
            e.send(line)
        time.sleep(0.5)
        e.send("isready")
        check("isready during go perft: answered", e.wait_for("^readyok$", 10) is not None, e.output()[-300:])
        check("isready during go perft: the count goes on", e.wait_for("^Interrupted!$", 1) is None,
              e.output()[-300:])
        e.send("stop")
        check("isready during go perft: stop ends it", e.wait_for("^Interrupted!$", 10) is not None,
              e.output()[-300:])
        check("isready during go perft: exit", e.finish(timeout=20, quit="quit") == 0)


def main():
    a = harness.arguments(__doc__)
    tmp = tempfile.mkdtemp(prefix="qel-longjobs-")
    try:
        for case in CASES:
            run_case(a.binary, tmp, case)
        test_isready_during_go_perft(a.binary, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return checks.report("long jobs listen")


if __name__ == "__main__":
    sys.exit(main())
