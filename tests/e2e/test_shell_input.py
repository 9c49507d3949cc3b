#!/usr/bin/env python3
"""Black-box checks of the input thread: whole long lines, binary input, trimming, quit.

Each scenario starts qelchess in a fresh directory with the log on and reads the log
afterwards: the "PEEK: " lines show exactly what the engine was handed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

STAMP = r"[0-9]{10}\.[0-9]{6}: "


def run(binary, data, timeout=60):
    tmp = tempfile.mkdtemp(prefix="qel-input-")
    try:
        with open(os.path.join(tmp, "log.ini"), "w") as f:
            f.write("Log=true\nLogFile=run.log\n")
        proc = subprocess.run([binary, "-x", "-c", "log.ini"], input=data, cwd=tmp,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        try:
            with open(os.path.join(tmp, "run.log"), "rb") as f:
                log = f.read().decode("utf-8", "replace")
        except OSError:
            log = ""
        return proc.returncode, proc.stdout, log
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def peeks(log):
    return [m.group(1) for m in re.finditer("^" + STAMP + r"PEEK: (.*)$", log, re.M)]


def check(name, cond, detail=""):
    if not cond:
        raise AssertionError(f"{name}: {detail}")


def test_long_lines_arrive_whole(binary):
    for n in (4095, 4096, 5000, 200000):
        code, _, log = run(binary, b"x" * n + b"\nquit\n")
        check("exit", code == 0, f"exit code {code} for a line of {n}")
        lines = [p for p in peeks(log) if p.startswith("x")]
        check(f"line of {n}", len(lines) >= 1 and all(len(p) == n for p in lines),
              f"pieces of lengths {[len(p) for p in lines]}")


def test_trailing_blanks_and_line_ends_are_removed(binary):
    code, _, log = run(binary, b"   go   \r\n\t\n   \nquit\n")
    check("exit", code == 0, str(code))
    p = peeks(log)
    check("trimmed", "   go" in p, repr(p))
    check("blank lines become empty", p.count("") >= 2, repr(p))


def test_binary_input_does_not_crash(binary):
    junk = bytes((i * 7919 + 13) % 256 for i in range(100000))
    code, out, _ = run(binary, junk + b"\nquit\n")
    check("exit", code == 0, f"exit code {code}, output {out[-200:]!r}")


def test_quit_stops_reading(binary):
    code, _, log = run(binary, b"first\nquit now\nnever read\n")
    check("exit", code == 0, str(code))
    p = peeks(log)
    check("first line", "first" in p, repr(p))
    check("quit line", "quit now" in p, repr(p))
    check("nothing after quit", "never read" not in p, repr(p))
    check("quit flag logged", re.search("^" + STAMP + r"DEBUG: Set   0x1$", log, re.M) is not None, log[-500:])


def test_end_of_input_without_line_end(binary):
    code, _, log = run(binary, b"partial")
    check("exit", code == 0, str(code))
    p = peeks(log)
    check("partial line delivered", "partial" in p, repr(p))
    check("then quit", p and p[-1] == "quit", repr(p))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--data", default=None)
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    failed = 0
    for name, fn in sorted(globals().items()):
        if name.startswith("test_") and callable(fn):
            try:
                fn(binary)
                print(f"ok   {name}")
            except (AssertionError, subprocess.TimeoutExpired) as e:
                failed += 1
                print(f"FAIL {name}: {e}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
