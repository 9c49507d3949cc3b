#!/usr/bin/env python3
"""Drives the qelchess binary with a transcript file and checks what it prints.

A transcript is a small text file, one directive per line:

    # comment
    @args -x -c my.ini     command-line arguments (shell words; $DATA and $TMP expand)
    @pty                   standard output is a pseudo-terminal (a console run)
    @exit 0                expected exit code (default 0)
    @timeout 60            seconds before the run is killed (default 60)
    @file NAME             create NAME in the run directory with the lines up to @end
    @end
    > LINE                 send LINE on standard input
    @sleep 0.5             pause before sending the next line
    @wait REGEX            pause until an output line after the previous wait's line matches REGEX
    @eof                   close standard input here (default: after the last line)
    < TEXT                 an output line equal to TEXT follows, in order
    = TEXT                 the very next output line after the last match equals TEXT
    ~ REGEX                an output line matching REGEX follows, in order
    ! TEXT                 no output line contains TEXT
    @check-file NAME REGEX after the run, a line of file NAME matches REGEX
    @64 = TEXT             an expectation (any of < = ~ !) for the 64-bit build only; @32 likewise
                           (the 32-bit build has no Syzygy tablebases, so no Syzygy options)

$BITS in an expectation stands for the binary's word size (32 or 64, read from its ELF header),
$HASHMAX for the largest "Hash" in MB of that word size (32768 or 1536).

Every run happens in a fresh temporary directory. Expectations are checked in order
against the whole output once the program has ended; @wait only steers the timing.
"""
import argparse
import os
import re
import shlex
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


class Transcript:
    def __init__(self, path, data):
        self.args, self.pty, self.exit, self.timeout = [], False, 0, 60.0
        self.files, self.steps, self.checks, self.file_checks = {}, [], [], []
        self.data = data
        lines = open(path, encoding="utf-8").read().split("\n")
        i = 0
        while i < len(lines):
            line = lines[i]
            i += 1
            if not line or line.startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            if word == "@args":
                self.args = shlex.split(rest)
            elif word == "@pty":
                self.pty = True
            elif word == "@exit":
                self.exit = int(rest)
            elif word == "@timeout":
                self.timeout = float(rest)
            elif word == "@file":
                body = []
                while i < len(lines) and lines[i] != "@end":
                    body.append(lines[i])
                    i += 1
                i += 1
                self.files[rest] = "\n".join(body) + "\n"
            elif word in (">", "@sleep", "@wait", "@eof"):
                self.steps.append((word, rest))
            elif word in ("<", "=", "~", "!"):
                self.checks.append((word, rest, None))
            elif word in ("@64", "@32"):
                kind, _, text = rest.partition(" ")
                if kind not in ("<", "=", "~", "!"):
                    raise SystemExit(f"{path}:{i}: {word} needs an expectation: {line!r}")
                self.checks.append((kind, text, word[1:]))
            elif word == "@check-file":
                name, _, regex = rest.partition(" ")
                self.file_checks.append((name, regex))
            else:
                raise SystemExit(f"{path}:{i}: unknown directive {line!r}")

    def expand(self, text, tmp):
        return text.replace("$DATA", self.data).replace("$TMP", tmp)


def run(binary, t):
    tmp = tempfile.mkdtemp(prefix="qel-e2e-")
    try:
        for name, body in t.files.items():
            with open(os.path.join(tmp, name), "w", encoding="utf-8") as f:
                f.write(t.expand(body, tmp))
        args = [binary] + [t.expand(a, tmp) for a in t.args]
        engine = harness.Engine(args, tmp, pty=t.pty, env=dict(os.environ, LOGNAME="tester"))
        deadline = time.monotonic() + t.timeout
        waited = 0
        for kind, rest in t.steps:
            if kind == ">":
                if not engine.send(t.expand(rest, tmp)):
                    break
            elif kind == "@sleep":
                engine.sleep(float(rest))
            elif kind == "@wait":
                # Only whole lines after the previous wait's match count: a line still being
                # written, or one an earlier wait already saw, could end the wait too early.
                hit = engine.wait_for(rest, max(0.0, deadline - time.monotonic()), start=waited)
                if hit is not None:
                    waited = hit + 1
            elif kind == "@eof":
                engine.close_input()
        code = engine.finish(timeout=max(0.0, deadline - time.monotonic()))
        out = engine.output()
        if code is None:
            return [f"timed out after {t.timeout}s"], out
        return check(t, out, code, tmp), out
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def elf_bits(binary):
    with open(binary, "rb") as f:
        header = f.read(5)
    return "32" if header[4:5] == b"\x01" else "64"


def check(t, out, code, tmp):
    errors = []
    bits = elf_bits(t.binary)
    hash_max = "32768" if bits == "64" else "1536"
    lines = out.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if code != t.exit:
        errors.append(f"exit code {code}, expected {t.exit}")
    pos = 0
    for kind, rest, only in t.checks:
        if only is not None and only != bits:
            continue
        rest = rest.replace("$BITS", bits).replace("$HASHMAX", hash_max)
        if kind == "!":
            hit = next((l for l in lines if rest in l), None)
            if hit is not None:
                errors.append(f"unexpected output containing {rest!r}: {hit!r}")
            continue
        if kind == "=":
            if pos < len(lines) and lines[pos] == rest:
                pos += 1
            else:
                got = lines[pos] if pos < len(lines) else "<end of output>"
                errors.append(f"expected next line {rest!r}, got {got!r}")
            continue
        rx = re.compile(rest) if kind == "~" else None
        for j in range(pos, len(lines)):
            if (rx.search(lines[j]) if rx else lines[j] == rest):
                pos = j + 1
                break
        else:
            errors.append(f"missing (after line {pos}) {kind} {rest!r}")
    for name, regex in t.file_checks:
        path = os.path.join(tmp, name)
        try:
            content = open(path, encoding="utf-8", errors="replace").read().split("\n")
        except OSError:
            errors.append(f"file {name} was not written")
            continue
        if not any(re.search(regex, l) for l in content):
            errors.append(f"file {name}: no line matches {regex!r}")
    return errors


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--data", default=os.path.join(os.path.dirname(__file__), "../data"))
    ap.add_argument("transcripts", nargs="+")
    a = ap.parse_args()
    failed = 0
    for path in a.transcripts:
        t = Transcript(path, os.path.abspath(a.data))
        t.binary = os.path.abspath(a.binary)
        errors, out = run(os.path.abspath(a.binary), t)
        if errors:
            failed += 1
            print(f"FAIL {path}")
            for e in errors:
                print("  " + e)
            print("---- output ----")
            print(out)
            print("----------------")
        else:
            print(f"ok   {path}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
