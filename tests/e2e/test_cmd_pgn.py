#!/usr/bin/env python3
"""Black-box round trip of real tournament games through "pgnload" and "pgnsave".

Every game of every file in the test data's pgn directory is loaded one after the other
("pgnload FILE", then "pgnload next"); after each, the final position goes to an EPD file
("epdsave") and the game is appended to a PGN file of our own ("pgnsave"). That file is
then loaded back the same way: it must hold as many games, every one ending in the same
position, and reading past its end must say so exactly once.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(name, cond, detail=""):
    if not cond:
        failures.append(f"{name}: {detail}")


def run(binary, lines, cwd, timeout=600):
    data = ("\n".join(lines) + "\nquit\n").encode()
    proc = subprocess.run([binary, "-x"], input=data, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=timeout)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


def load_all(path, games, epd, save=None):
    """Commands that load `games` games of path one by one, and one read too many."""
    lines = []
    for i in range(games + 1):
        lines.append(f"pgnload {path}" if i == 0 else "pgnload next")
        if i < games:
            lines.append(f"epdsave {epd}")
            if save:
                lines.append(f"pgnsave {save}")
    return lines


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except OSError:
        return []


def count_games(path):
    with open(path, encoding="latin-1") as f:
        return sum(1 for line in f if line.startswith("[Event "))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--data", required=True)
    args = ap.parse_args()
    files = sorted(glob.glob(os.path.join(args.data, "pgn", "*.pgn")))
    check("pgn files present", len(files) > 0, args.data)
    for src in files:
        name = os.path.basename(src)
        games = count_games(src)
        tmp = tempfile.mkdtemp(prefix="qel-pgn-")
        try:
            code, out = run(args.binary, load_all(src, games, "first.epd", "copy.pgn"), tmp)
            check(name, code == 0, f"exit code {code}")
            check(name, out.count("File position exceeded") == 1,
                  f"{out.count('File position exceeded')} end-of-file messages for {games} games")
            check(name, "Error opening file" not in out, "file not opened")
            first = read(os.path.join(tmp, "first.epd"))
            check(name, len(first) == games, f"{len(first)} positions for {games} games")
            # Forfeits have no moves; every other game leaves the start position.
            moved = sum(1 for f in first if not f.startswith("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/"))
            check(name, moved >= games - 5, f"only {moved} of {games} games have moves")

            code, out = run(args.binary, load_all("copy.pgn", games, "second.epd"), tmp)
            check(name, code == 0, f"exit code {code} reading back")
            check(name, out.count("File position exceeded") == 1, "written file has another count")
            second = read(os.path.join(tmp, "second.epd"))
            check(name, second == first,
                  next((f"game {i + 1}: {a} != {b}" for i, (a, b) in enumerate(zip(first, second))
                        if a != b), f"{len(second)} positions read back"))
        finally:
            shutil.rmtree(tmp, ignore_errors=True)

    # An index skips games; "close" ends the file, after which "next" has nothing to read.
    src = files[0]
    tmp = tempfile.mkdtemp(prefix="qel-pgn-")
    try:
        lines = load_all(src, 3, "seq.epd")[:-1] + [f"pgnload {src} 2", "epdsave idx.epd",
                                                    "pgnload close", "pgnload next",
                                                    "pgnload nosuch.pgn"]
        code, out = run(args.binary, lines, tmp)
        seq, idx = read(os.path.join(tmp, "seq.epd")), read(os.path.join(tmp, "idx.epd"))
        check("index", len(seq) == 3 and idx == seq[2:3], f"{idx} against {seq}")
        check("close", out == "File position exceeded\nError opening file nosuch.pgn\n"
              "File position exceeded\n", out[-400:])
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    for f in failures:
        print("FAIL", f)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
