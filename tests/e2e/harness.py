"""The one end-to-end harness of the black-box tests: it starts the qelchess binary (or a
real chess program), on pipes or on a terminal, collects what it prints, and gathers the
failed checks for one report at the end.

    import harness
    a = harness.arguments(__doc__)              # --binary (absolute), --data (tests/data)
    code, out = harness.run(a.binary, ["xboard", "perft 3"], cwd, quit=True)
    with harness.Engine([a.binary], cwd, pty=True) as e:    # a console run
        e.send("e4")
        e.wait_for(r"^My move is")              # index of the matching line, or None
    checks = harness.Checks()
    checks.check("name", cond, "detail shown when cond is false")
    sys.exit(checks.report("summary"))          # prints FAIL lines or "ok   summary"
"""
import argparse
import os
import pty as ptys
import queue
import re
import subprocess
import sys
import threading
import time

# The test data of the repository (the WAC suite, the tournament games).
DATA = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))


def arguments(description=None, extra=None):
    """The command line every black-box script takes: --binary (made absolute) and --data
    (the test data directory, absolute). extra(parser) may add more."""
    ap = argparse.ArgumentParser(description=description,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", required=True)
    ap.add_argument("--data", default=DATA)
    if extra:
        extra(ap)
    a = ap.parse_args()
    a.binary = os.path.abspath(a.binary)
    a.data = os.path.abspath(a.data)
    return a


def run_test_functions(namespace, title, errors=(AssertionError,)):
    """Runs every test_NAME(binary) function of a script's namespace, in name order, on the
    binary its command line names; one that raises one of errors counts as a failed check.
    Exits with the report of the checks."""
    binary = arguments(namespace.get("__doc__")).binary
    checks = Checks()
    for name, fn in sorted(namespace.items()):
        if name.startswith("test_") and callable(fn):
            try:
                fn(binary)
            except errors as err:
                checks.check(name, False, repr(err))
    sys.exit(checks.report(title))


def normalise(text):
    """Terminal and Windows line ends as plain newlines."""
    return text.replace("\r\n", "\n").replace("\r", "\n")


def run(binary, lines=(), cwd=None, args=(), quit=False, data=None, timeout=60, env=None,
        preexec_fn=None, stderr=True, raw=False, encoding="utf-8"):
    """Runs the program once on pipes: the input is `data` (bytes or text) or the lines (one
    per line, then "quit" with quit=True). Returns (exit code, output): standard output with
    standard error merged in (stderr=False drops it), decoded unless raw. Raises
    subprocess.TimeoutExpired when the program outlives timeout."""
    if data is None:
        data = "".join(l + "\n" for l in list(lines) + (["quit"] if quit else []))
    if isinstance(data, str):
        data = data.encode()
    p = subprocess.run([binary, *args], input=data, cwd=cwd, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT if stderr else subprocess.DEVNULL, timeout=timeout,
                       env=env, preexec_fn=preexec_fn)
    return p.returncode, p.stdout if raw else p.stdout.decode(encoding, "replace")


class Engine:
    """A running program: standard input a pipe, standard output (with standard error) a pipe
    or, with pty=True, a terminal, so that the engine makes a console run. A thread collects
    the output; lines are read from it as they complete."""

    def __init__(self, args, cwd=None, pty=False, env=None, name=None):
        self.name = name or os.path.basename(args[0])
        self.transcript = []  # "> " sent and "< " received lines, for failure reports
        if pty:
            master, slave = ptys.openpty()
            self.proc = subprocess.Popen(args, cwd=cwd, stdin=subprocess.PIPE, stdout=slave,
                                         stderr=subprocess.STDOUT, env=env)
            os.close(slave)
            self._fd = master
        else:
            self.proc = subprocess.Popen(args, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.STDOUT, env=env)
            self._fd = self.proc.stdout.fileno()
        self._pty = pty
        self._raw = bytearray()
        self._lock = threading.Lock()
        self._lines = queue.Queue()  # complete lines in order, None at the end of the output
        self._eof = threading.Event()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._fd, 65536)
            except OSError:  # a terminal whose other side has gone
                chunk = b""
            if not chunk:
                break
            with self._lock:
                self._raw.extend(chunk)
            pending += chunk
            *done, pending = re.split(rb"\r?\n", pending)
            for line in done:
                self._lines.put(line.decode("utf-8", "replace").rstrip("\r"))
        if pending:
            self._lines.put(pending.decode("utf-8", "replace").rstrip("\r"))
        self._lines.put(None)
        self._eof.set()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.finish(timeout=10)

    def send(self, line):
        """Sends one line; False when the program no longer reads."""
        self.transcript.append("> " + line)
        return self.send_raw((line + "\n").encode())

    def send_raw(self, data):
        try:
            self.proc.stdin.write(data)
            self.proc.stdin.flush()
            return True
        except (BrokenPipeError, OSError, ValueError):
            return False

    def close_input(self):
        try:
            self.proc.stdin.close()
        except (BrokenPipeError, OSError):
            pass

    def output(self, raw=False):
        """Everything printed so far, line ends normalised (raw: as printed, a terminal's
        carriage returns included)."""
        with self._lock:
            text = self._raw.decode("utf-8", "replace")
        return text if raw else normalise(text)

    def lines(self):
        """The complete lines printed so far."""
        return self.output().split("\n")[:-1]

    def wait_for(self, pattern, timeout=60, start=0):
        """Waits until a complete line from index `start` on matches pattern; its index, or
        None at the timeout or when the output ends without one."""
        rx = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            lines = self.lines()
            hit = next((j for j in range(start, len(lines)) if rx.search(lines[j])), None)
            if hit is not None:
                return hit
            if self._eof.is_set() or time.monotonic() > deadline:
                return None
            self._eof.wait(0.02)

    def sleep(self, seconds):
        time.sleep(seconds)

    def next_line(self, timeout):
        """The next line in order, None at the end of the output; raises queue.Empty when
        none comes within timeout."""
        line = self._lines.get(timeout=timeout)
        if line is not None:
            self.transcript.append("< " + line)
        return line

    def expect(self, pattern, timeout):
        """The next line matching pattern (lines before it are passed over), or None after
        timeout or at the end of the output."""
        rx = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.next_line(left)
            except queue.Empty:
                return None
            if line is None:
                return None
            if rx.search(line):
                return line

    def drain(self):
        """The lines already printed and not yet read, without waiting (None marks the end)."""
        out = []
        while True:
            try:
                line = self.next_line(0)
            except queue.Empty:
                return out
            out.append(line)
            if line is None:
                return out

    def finish(self, timeout=60, quit=None):
        """Sends `quit` (when given), closes the input and waits for the program to end and its
        output to be read. Returns the exit code, or None when it had to be killed."""
        if quit:
            self.send(quit)
        self.close_input()
        code = None
        try:
            code = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self._eof.wait(5 if code is not None else 1)
        if self._pty and self._eof.is_set():
            os.close(self._fd)
            self._pty = False
        return code


def console_start(binary, cwd, args=(), env=None, timeout=60):
    """What a console run (standard output a terminal) prints when its only input is "quit"."""
    with Engine([binary, *args], cwd, pty=True, env=env) as e:
        e.finish(timeout=timeout, quit="quit")
        return e.output()


class Checks:
    """The failed checks of a run, reported together at the end."""

    def __init__(self):
        self.failures = []

    def check(self, name, cond, detail=""):
        if not cond:
            self.failures.append(f"{name}: {detail}")
        return cond

    def report(self, summary):
        """Prints every failure, or "ok   summary"; the exit code for the script."""
        for f in self.failures:
            print("FAIL", f)
        if self.failures:
            print(f"{len(self.failures)} failures: {summary}")
            return 1
        print(f"ok   {summary}")
        return 0
