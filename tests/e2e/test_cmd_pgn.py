#!/usr/bin/env python3
"""Black-box round trip of real tournament games through "pgnload" and "pgnsave".

Every game of every file in the test data's pgn directory is loaded one after the other
("pgnload FILE", then "pgnload next"); after each, the final position goes to an EPD file
("epdsave") and the game is appended to a PGN file of our own ("pgnsave"). That file is
then loaded back the same way: it must hold as many games, every one ending in the same
position, and reading past its end must say so exactly once.

Debian's pgn-extract reads the written files as an independent reader: every game, no
result token at odds with its Result tag, the ratings under the standard tag names
(WhiteElo, BlackElo), and no line longer than 79 characters.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

checks = harness.Checks()
check = checks.check


def run(binary, lines, cwd, timeout=600):
    return harness.run(binary, lines, cwd, args=["-x"], quit=True, timeout=timeout)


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


def pgn_extract():
    for d in os.environ.get("PATH", "").split(os.pathsep) + ["/usr/games"]:
        path = os.path.join(d, "pgn-extract")
        if os.access(path, os.X_OK):
            return path
    return None


def extract(tool, path, cwd, criteria=None):
    """(games pgn-extract read, games it matched, its messages) for a PGN file."""
    args = [tool]
    if criteria:
        with open(os.path.join(cwd, "criteria.txt"), "w") as f:
            f.write(criteria + "\n")
        args += ["-t", os.path.join(cwd, "criteria.txt")]
    args += ["-o", os.path.join(cwd, "extracted.pgn"), path]
    proc = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    out = proc.stdout.decode("utf-8", "replace")
    m = re.search(r"(\d+) games? matched out of (\d+)", out)
    matched, total = (int(m.group(1)), int(m.group(2))) if m else (-1, -1)
    return total, matched, out


def check_independent_reader(tool, name, src, copy, games, cwd):
    """pgn-extract reads qelchess's copy as it reads the source."""
    total, matched, out = extract(tool, copy, cwd)
    check(f"{name}: pgn-extract reads every game", total == games and matched == games,
          f"{matched} of {total} games, {games} written\n{out[-600:]}")
    check(f"{name}: pgn-extract finds results consistent", "Inconsistent result" not in out, out[-600:])
    _, rated_src, _ = extract(tool, src, cwd, 'WhiteElo >= "1"')
    _, rated_copy, out = extract(tool, copy, cwd, 'WhiteElo >= "1"')
    check(f"{name}: ratings under the standard tag names", rated_copy == rated_src,
          f"{rated_copy} rated games in the copy, {rated_src} in the source\n{out[-300:]}")
    long_lines = [line for line in read(copy) if len(line) > 79]
    check(f"{name}: lines of at most 79 characters", not long_lines, f"{len(long_lines)} longer: {long_lines[:2]}")


def check_saved_results(binary, tool):
    """Results and ratings of games qelchess saves itself, read back by pgn-extract: a game
    whose tags have no Result but whose move text ends in a result keeps it; a GUI's long
    result comment goes before the token and every line stays within 79 characters."""
    tmp = tempfile.mkdtemp(prefix="qel-pgn-")
    try:
        with open(os.path.join(tmp, "untagged.pgn"), "w") as f:
            f.write('[Event "No result tag"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n'
                    '[Event "Drawn"]\n\n1. d4 d5 1/2-1/2\n\n')
        moves = ["Nf3", "Nf6", "Nc3", "Nc6", "e4", "e5", "d4", "d5", "Bb5", "Bb4", "O-O", "O-O",
                 "Bg5", "Bg4", "Re1", "Re8", "a3", "a6", "h3", "h6"]
        lines = ["pgnload untagged.pgn", "pgnsave out.pgn", "pgnload next", "pgnsave out.pgn",
                 "new", "name Fred", "force"] + moves + [
                 "rating 2400 1800",
                 "result 0-1 {Xboard adjudication: White lost on time after a very long think over a"
                 " move that would have drawn the game}",
                 "pgnsave out.pgn"]
        code, out = run(binary, lines, tmp)
        check("saved results: exit", code == 0, f"exit code {code}\n{out[-400:]}")
        path = os.path.join(tmp, "out.pgn")
        extracted = os.path.join(tmp, "extracted.pgn")
        total, matched, msg = extract(tool, path, tmp)
        check("saved results: pgn-extract reads all", total == 3 and matched == 3, msg[-600:])
        check("saved results: consistent", "Inconsistent result" not in msg, msg[-600:])
        text = "\n".join(read(extracted))
        results = [m for m in text.split("\n") if m.startswith("[Result ")]
        check("saved results: results kept", results == ['[Result "1-0"]', '[Result "1/2-1/2"]',
                                                          '[Result "0-1"]'], str(results))
        check("saved results: ratings", '[WhiteElo "1800"]' in text and '[BlackElo "2400"]' in text,
              text[-800:])
        check("saved results: comment before the token", "would have drawn the game} 0-1" in
              " ".join(read(path)), "\n".join(read(path))[-400:])
        long_lines = [line for line in read(path) if len(line) > 79]
        check("saved results: lines of at most 79 characters", not long_lines, str(long_lines))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def count_games(path):
    with open(path, encoding="latin-1") as f:
        return sum(1 for line in f if line.startswith("[Event "))


def main():
    args = harness.arguments(__doc__)
    files = sorted(glob.glob(os.path.join(args.data, "pgn", "*.pgn")))
    tool = pgn_extract()
    if tool is None:
        print("pgn-extract missing (scripts/setup.sh test installs it): its checks are skipped")
    else:
        check_saved_results(args.binary, tool)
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
            if tool:
                check_independent_reader(tool, name, src, os.path.join(tmp, "copy.pgn"), games, tmp)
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

    return checks.report("pgnload and pgnsave round trips")


if __name__ == "__main__":
    sys.exit(main())
