#!/usr/bin/env python3
"""Black-box checks of the input thread: whole long lines, binary input, trimming, quit.

Each scenario starts qelchess in a fresh directory with the log on and reads the log
afterwards: the "PEEK: " lines show exactly what the engine was handed.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

STAMP = r"[0-9]{10}\.[0-9]{6}: "


def run(binary, data, timeout=60):
    tmp = tempfile.mkdtemp(prefix="qel-input-")
    try:
        with open(os.path.join(tmp, "log.ini"), "w") as f:
            f.write("Log=true\nLogFile=run.log\n")
        code, out = harness.run(binary, cwd=tmp, args=["-x", "-c", "log.ini"], data=data, timeout=timeout,
                                raw=True)
        try:
            with open(os.path.join(tmp, "run.log"), "rb") as f:
                log = f.read().decode("utf-8", "replace")
        except OSError:
            log = ""
        return code, out, log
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


def control_bytes(out):
    """The control bytes of raw output other than the line end."""
    return sorted(set(b for b in out if (b < 0x20 and b != 0x0a) or b == 0x7f))


def test_long_lines_keep_the_protocol(binary):
    """Whatever the length of a line, its reply ends with its line end and the next command
    is answered on a line of its own."""
    for n in (4000, 4070, 4094, 4095, 4096, 4097, 8191, 65535, 65536, 65537, 200000):
        cases = [
            ("unknown command", b"x" * n, b"Error (unknown command): x"),
            ("option", b"option " + b"x" * n, b"Error (unknown option): x"),
            ("ping", b"ping " + b"7" * n, b"pong 7"),
            ("level", b"level " + b"9" * n, b"Error (incorrect number of parameters):level 9"),
        ]
        for name, line, reply in cases:
            code, out, _ = run(binary, b"xboard\n" + line + b"\nping 3\nquit\n")
            lines = out.split(b"\n")
            check(f"{name} of {n}: exit", code == 0, str(code))
            check(f"{name} of {n}: reply on a line of its own", any(l.startswith(reply) for l in lines),
                  repr(out[:100]))
            check(f"{name} of {n}: next reply on a line of its own", b"pong 3" in lines, repr(out[-100:]))


def test_no_control_byte_reaches_the_protocol(binary):
    """An echoed line is made printable: control bytes are written out, never sent raw."""
    for line in (b"\x01\x02\x1b[2Jhello\x07", b"e4\x00e5", b"ping \x1b]0;title\x07",
                 b"option \x1b=\x7f", b"\xff\xfe\x80bad"):
        code, out, _ = run(binary, b"xboard\n" + line + b"\nping 3\nquit\n")
        check(f"{line!r}: exit", code == 0, str(code))
        check(f"{line!r}: no raw control byte", not control_bytes(out), repr(out))
        check(f"{line!r}: answered", b"pong 3" in out.split(b"\n"), repr(out))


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
    harness.run_test_functions(globals(), "input lines", (AssertionError, subprocess.TimeoutExpired))


if __name__ == "__main__":
    main()
