"""Helpers for the tests that run qelchess under real chess programs (xboard, polyglot,
phalanx): finding or installing the Debian tools, reading back the games they
saved through qelchess's own PGN reader, and collecting the failed checks."""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

PACKAGES = {"xboard": "xboard", "polyglot": "polyglot", "fairymax": "fairymax", "phalanx": "phalanx",
            "xvfb-run": "xvfb", "xauth": "xauth"}
SEARCH_PATH = os.environ.get("PATH", "") + os.pathsep + "/usr/games" + os.pathsep + "/usr/local/games"

# Every failed check of the run, reported together at the end.
checks = harness.Checks()
failures = checks.failures
check = checks.check


def report(summary):
    """Prints every failure and exits 1; with none, prints "ok" and the summary."""
    sys.exit(checks.report(summary))


def which(name):
    return shutil.which(name, path=SEARCH_PATH)


def find_tools(names):
    """Paths of the named programs. A missing one is installed with apt-get when this
    user may do so; when that is impossible the test is skipped (exit 0)."""
    missing = [n for n in names if which(n) is None]
    if missing:
        packages = sorted({PACKAGES[n] for n in missing})
        sudo = [] if os.geteuid() == 0 else ["sudo", "-n"]
        cmd = sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + packages
        try:
            subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600,
                           env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        except (OSError, subprocess.SubprocessError):
            pass
        missing = [n for n in names if which(n) is None]
        if missing:
            print(f"skipped: cannot install {' '.join(sorted({PACKAGES[n] for n in missing}))}")
            sys.exit(0)
    return {n: which(n) for n in names}


def strip_comments(text):
    """PGN movetext without comments, variations and NAGs."""
    text = re.sub(r"\{[^}]*\}", " ", text)
    text = re.sub(r";[^\n]*", " ", text)
    while re.search(r"\([^()]*\)", text):
        text = re.sub(r"\([^()]*\)", " ", text)
    return re.sub(r"\$\d+", " ", text)


def split_games(pgn):
    """(tags, list of SAN moves, result) of every game in a PGN text."""
    games = []
    tags, body = {}, []

    def flush():
        if not tags and not "".join(body).strip():
            return
        words = strip_comments(" ".join(body)).split()
        result = "*"
        moves = []
        for w in words:
            if w in ("1-0", "0-1", "1/2-1/2", "*"):
                result = w
            elif re.fullmatch(r"\d+\.+", w):
                continue
            else:
                moves.append(re.sub(r"^\d+\.+", "", w))
        games.append((dict(tags), [m for m in moves if m], result))

    for line in pgn.splitlines():
        m = re.match(r'\s*\[(\w+)\s+"(.*)"\]\s*$', line)
        if m:
            if body and "".join(body).strip():
                flush()
                tags.clear()
                body.clear()
            tags[m.group(1)] = m.group(2)
        else:
            body.append(line)
    flush()
    return games


def reload_games(binary, pgn_path, count, workdir):
    """Loads each game of pgn_path in qelchess ("pgnload") and saves it again
    ("pgnsave"); returns (saved games, qelchess output)."""
    out_path = os.path.join(workdir, "reloaded.pgn")
    if os.path.exists(out_path):
        os.remove(out_path)
    lines = ["xboard"]
    for i in range(count):
        lines.append(f"pgnload {pgn_path}" if i == 0 else "pgnload next")
        lines.append(f"pgnsave {out_path}")
    lines.append("quit")
    code, output = harness.run(binary, lines, workdir, timeout=120)
    try:
        with open(out_path, encoding="latin-1") as f:
            saved = split_games(f.read())
    except OSError:
        saved = []
    return saved, output, code
