#!/usr/bin/env python3
"""Black-box tests of "annotate": a small file of games is annotated by the binary, and the
output is checked as a reader of it would: the blunders carry $4 with the engine's line and
the refutation, every move its evaluation, the input's tags and comments survive, a broken
game is reported and skipped; pgn-extract and the engine's own pgnload read the output move
for move equal to the input; every SVG curve is well-formed (xmllint) and renders to a PNG of
the drawing's size (rsvg-convert). A typed line stops a long run cleanly; the end of input does
not. An output that cannot be written fails before any search; an input with no readable game,
or no file of games at all, leaves the output as it was; the curves of an earlier run with more
games are removed.
"""
import os
import queue
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

checks = harness.Checks()
check = checks.check


# Game 1: 3... Nf6 allows Qxf7#, and 4. Qe2 misses it: two blunders. It also carries a
# comment before the first move, one after a move, a glyph and a variation of its own.
# Game 2 stops at an illegal king move; the text after the error is part of it.
# Game 3 (Legal's mate): 5... Bxd1 allows a mate in two, which the game then shows.
GAMES = """[Event "Club game"]
[Site "Here"]
[Date "2024.01.02"]
[Round "1"]
[White "Anna <A&B>"]
[Black "Bert \xe9"]
[Result "1-0"]
[Annotator "Somebody"]
[Opening "Queen's sortie"]

{An early queen sortie.} 1. e4 e5 2. Qh5 Nc6 3. Bc4 {threatens mate} Nf6 $2 (3... g6 4. Qf3)
4. Qe2 Be7 5. Nf3 O-O 1-0

[Event "Broken"]
[White "X"]
[Black "Y"]
[Result "*"]

1. e4 e5 2. Ke3 Nf6 3. d4 *

[Event "Legal"]
[Site "Paris"]
[Date "1750.??.??"]
[Round "?"]
[White "Legal"]
[Black "Saint Brie"]
[Result "1-0"]

1. e4 e5 2. Nf3 d6 3. Bc4 Bg4 4. Nc3 g6 5. Nxe5 Bxd1 6. Bxf7+ Ke7 7. Nd5# 1-0
"""


def run(binary, lines, cwd, wait_for=None, timeout=120, pty_run=False):
    """Sends lines; with wait_for, keeps the input open until a line matching it appears."""
    with harness.Engine([binary, "-x"], cwd, pty=pty_run) as e:
        for line in lines:
            e.send(line)
        if wait_for:
            e.wait_for(wait_for, timeout)
        code = e.finish(timeout=timeout, quit="quit")
        return code, e.output(raw=True)


def read(path, encoding="utf-8"):
    with open(path, encoding=encoding, errors="replace") as f:
        return f.read()


def games_of(text):
    """Splits PGN text into (tag lines, move text) per game."""
    games, tags, moves = [], [], []
    for line in text.splitlines():
        if line.startswith("["):
            if moves:
                games.append((tags, " ".join(moves)))
                tags, moves = [], []
            tags.append(line)
        elif line.strip():
            moves.append(line.strip())
    if tags or moves:
        games.append((tags, " ".join(moves)))
    return games


def saved_moves(binary, tmp, pgn, games):
    """The move text of each game of pgn after pgnload and pgnsave (no comments)."""
    lines = []
    for i in range(games):
        lines.append(f"pgnload {pgn}" if i == 0 else "pgnload next")
        lines.append(f"pgnsave saved-{os.path.basename(pgn)}")
    code, out = run(binary, lines, tmp)
    path = os.path.join(tmp, f"saved-{os.path.basename(pgn)}")
    os.rename(path, path + ".done")
    return [moves for _, moves in games_of(read(path + ".done"))], out


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def test_annotation(binary, tmp):
    with open(os.path.join(tmp, "in.pgn"), "w", encoding="latin-1") as f:
        f.write(GAMES)
    code, out = run(binary, ["annotate in.pgn out.pgn 0.1"], tmp, wait_for=r"Annotated \d+ games")
    check("exit", code == 0, f"exit code {code}\n{out}")
    check("broken game reported once, with its move", "Game 2 of 3 skipped: illegal move 2. Ke3" in out, out)
    check("no follow-on errors", "Illegal move" not in out and out.count("skipped:") == 1, out)
    check("summary", re.search(r"Annotated 2 games \(1 skipped\) in [\d.]+ s: 25 positions", out), out)
    check("one line per game", re.search(r"^Game 1 of 3: Anna <A&B> - Bert .* 1-0, 5 moves", out, re.M), out)
    check("no temporary file left", sorted(os.listdir(tmp)) == ["in.pgn", "out-1.svg", "out-3.svg", "out.pgn"],
          str(os.listdir(tmp)))
    text = read(os.path.join(tmp, "out.pgn"), "latin-1")
    games = games_of(text)
    check("games written", len(games) == 2, text)
    if len(games) != 2:
        return
    (tags1, moves1), (tags3, moves3) = games

    # Tags: kept, in their order; the Annotator tag replaced by the engine's.
    for tag in ['[Event "Club game"]', '[Site "Here"]', '[Date "2024.01.02"]', '[White "Anna <A&B>"]',
                '[Result "1-0"]', '[Opening "Queen\'s sortie"]']:
        check("tag kept", tag in tags1, f"{tag} in {tags1}")
    check("black name bytes kept", '[Black "Bert \xe9"]' in tags1, str(tags1))
    annotators = [t for t in tags1 if t.startswith("[Annotator ")]
    check("annotator", len(annotators) == 1 and re.match(r'\[Annotator "QEL Chess [^"]+-(32|64)"\]', annotators[0]),
          str(annotators))
    check("date kept", '[Date "1750.??.??"]' in tags3, str(tags3))

    # Comments of the input stay with their moves; its variation and glyph give way.
    check("opening comment", "{An early queen sortie.}" in text, text)
    check("comment after its move", re.search(r"3\. Bc4 \{threatens mate\} \{[-+]?\d+\.\d\d/\d+\}", moves1), moves1)
    check("input variation dropped", "(3... g6 4. Qf3)" not in moves1, moves1)
    check("input glyph replaced by the mark", "$2 $4" not in moves1, moves1)

    # Every move but the mating one has its evaluation and depth.
    evals = re.findall(r"\{(?:[-+]\d+\.\d\d|0\.00|#-?\d+)/\d+\}", moves3)
    check("evaluations", len(evals) == 12, f"{len(evals)} in {moves3}")
    # A mate is written with the depth that found it, not the depth the search went on to.
    mate = re.search(r"6\. Bxf7\+ \{#1/(\d+)\}", moves3)
    check("mate announced", mate, moves3)
    if mate:
        check("mate depth is the one that found it", 1 <= int(mate.group(1)) <= 4, mate.group(0))

    # The blunders: $4, the engine's better line, and how the blunder is punished.
    blunder = re.search(r"3\.\.\. Nf6 \$4 \{#1/\d+\} \((3\.\.\. [^)]*)\) \((3\.\.\. Nf6 4\. Qxf7#)\)", moves1)
    check("blunder allowing mate", blunder, moves1)
    if blunder:
        check("better line avoids the mate", not blunder.group(1).startswith("3... Nf6"), blunder.group(1))
    check("missed mate", re.search(r"4\. Qe2 \$4 \{[-+]?\d+\.\d\d/\d+\} \(4\. Qxf7#\)", moves1), moves1)
    legal = re.search(r"5\.\.\. Bxd1 \$4 \{#2/\d+\} \((5\.\.\. [^)]*)\) 6\. Bxf7\+", moves3)
    check("blunder punished in the game", legal, moves3)
    if legal:
        check("no refutation line when the game shows it", "(5... Bxd1" not in moves3, moves3)
    check("no marks once decided", not re.search(r"Ke7 \$", moves3), moves3)

    # Independent reader: pgn-extract must accept the whole file, variations included.
    pe = shutil.which("pgn-extract") or "/usr/games/pgn-extract"
    proc = subprocess.run([pe, "-s", "--nocomments", "--novars", "--nonags", "-Wsan", "out.pgn"], cwd=tmp,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    check("pgn-extract exit", proc.returncode == 0, proc.stderr.decode("latin-1"))
    check("pgn-extract silent", proc.stderr.strip() == b"", proc.stderr.decode("latin-1"))
    expected = ["1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qe2 Be7 5. Nf3 O-O 1-0",
                "1. e4 e5 2. Nf3 d6 3. Bc4 Bg4 4. Nc3 g6 5. Nxe5 Bxd1 6. Bxf7+ Ke7 7. Nd5# 1-0"]
    extracted = [moves for _, moves in games_of(proc.stdout.decode("latin-1"))]
    check("pgn-extract moves", extracted == expected, str(extracted))

    # The engine's own reader: out.pgn loads to the same moves as the input's good games.
    with open(os.path.join(tmp, "good.pgn"), "w", encoding="latin-1") as f:
        parts = GAMES.split("[Event ")
        f.write("[Event " + parts[1] + "[Event " + parts[3])
    ours, log = saved_moves(binary, tmp, "out.pgn", 2)
    theirs, _ = saved_moves(binary, tmp, "good.pgn", 2)
    check("pgnload reads the output", "Illegal" not in log and "exceeded" not in log, log)
    check("pgnload moves", ours == theirs and len(ours) == 2, f"{ours} vs {theirs}")

    # The curves: well-formed XML, rendered at the drawing's size, names escaped, marks labelled.
    for name in ["out-1.svg", "out-3.svg"]:
        path = os.path.join(tmp, name)
        proc = subprocess.run(["xmllint", "--noout", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        check(f"{name} well-formed", proc.returncode == 0, proc.stdout.decode())
        png = path + ".png"
        proc = subprocess.run(["rsvg-convert", "-o", png, path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        check(f"{name} renders", proc.returncode == 0, proc.stdout.decode())
        check(f"{name} size", os.path.exists(png) and png_size(png) == (720, 360),
              str(png_size(png)) if os.path.exists(png) else "no png")
    svg = read(os.path.join(tmp, "out-1.svg"))
    check("players escaped", "Anna &lt;A&amp;B&gt;" in svg and "Bert \u00e9" in svg, svg[:400])
    check("result shown", "1-0</text>" in svg, svg[:400])
    check("marks labelled", "3... Nf6??" in svg and "4. Qe2??" in svg, svg)
    check("points", len(re.search(r'points="([^"]*)"', svg).group(1).split()) == 10, svg)


def test_interrupted(binary, tmp):
    # Ten copies of a long game: a line sent after the first game ends the run there.
    game = ("[Event \"Long\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n"
            "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 h6 7. Bh4 b6 8. cxd5 exd5 *\n\n")
    with open(os.path.join(tmp, "long.pgn"), "w") as f:
        f.write(game * 10)
    e = harness.Engine([binary, "-x"], tmp)
    e.send("annotate long.pgn part.pgn 0.05")
    try:
        first = e.next_line(120) or ""
    except queue.Empty:
        first = ""
    e.send("ping 7")
    code = e.finish(timeout=120, quit="quit")
    out = e.output(raw=True)
    check("interrupted exit", code == 0, out)
    check("first game done", first.startswith("Game 1 of 10: A - B *, 8 moves"), out)
    check("stopped", re.search(r"Annotation stopped by input: 1 of 10 games annotated in full"
                               r"(, the last one written in part)?$", out, re.M), out)
    check("the line that stopped it is still answered", "pong 7" in out, out)
    text = read(os.path.join(tmp, "part.pgn"))
    n = text.count("[Event ")
    check("partial output", 1 <= n <= 2, text)
    # Positions are searched from the end: the game cut short keeps its first moves bare.
    games = games_of(text)
    if len(games) == 2:
        check("cut game written from its end", games[1][1].startswith("1. d4 d5 2. c4 e6 3. Nc3"), games[1][1])
    proc = subprocess.run(["/usr/games/pgn-extract", "-s", "part.pgn"], cwd=tmp, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    check("partial output readable", proc.returncode == 0 and proc.stderr.strip() == b"", proc.stderr.decode())


def test_quit_stops_and_writes(binary, tmp):
    # "quit" during the run: the run stops after the position being searched, writes what is
    # done, and the engine then ends.
    game = ("[Event \"Long\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n"
            "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 6. Be3 e5 7. Nb3 Be6 8. f3 Be7 *\n\n")
    with open(os.path.join(tmp, "long.pgn"), "w") as f:
        f.write(game * 10)
    e = harness.Engine([binary, "-x"], tmp)
    e.send("annotate long.pgn part.pgn 0.05")
    try:
        e.next_line(120)
    except queue.Empty:
        pass
    e.send("quit")
    code = e.finish(timeout=120)
    out = e.output(raw=True)
    check("quit exit", code == 0, out)
    check("quit stops the run", re.search(r"Annotation stopped by input: [01] of 10 games annotated in full", out), out)
    check("quit writes", os.path.exists(os.path.join(tmp, "part.pgn")) and
          read(os.path.join(tmp, "part.pgn")).count("[Annotator ") in (1, 2), out)


def test_console_status(binary, tmp):
    # In a console run one status line is rewritten in place; no per-game lines.
    with open(os.path.join(tmp, "in.pgn"), "w", encoding="latin-1") as f:
        f.write(GAMES.split("[Event ")[0] + "[Event " + GAMES.split("[Event ")[3])
    with harness.Engine([binary], tmp, pty=True) as e:
        e.send("annotate in.pgn con.pgn 0.02")
        e.wait_for(r"Annotated", 60)
        e.finish(timeout=60, quit="quit")
        text = e.output(raw=True)
    check("status line", re.search(r"\rGame 1 of 1, position 14 of 14, about 0 s left", text), repr(text[-600:]))
    check("status rewritten in place", text.count("\rGame 1 of 1, position ") == 14, repr(text[-600:]))
    check("no per-game line", "Game 1 of 1: " not in text, repr(text[-600:]))
    check("console summary", re.search(r"Annotated 1 games \(0 skipped\) in [\d.]+ s: 14 positions", text),
          repr(text[-600:]))


def test_tablebase(binary, tmp):
    # Positions the tablebases know get their exact scores, even from a very short search: the
    # mate distances below are the tablebases' (bk gives the same); a search alone of that length
    # sees only a large material lead. The game stays won: no marks, though 1... Kd5 hastens the
    # mate by two moves.
    with open(os.path.join(tmp, "kqk.pgn"), "w") as f:
        f.write('[Event "KQK"]\n[SetUp "1"]\n[FEN "8/8/8/4k3/8/8/8/KQ6 w - - 0 1"]\n[Result "*"]\n\n'
                "1. Qb2+ Kd5 2. Qd2+ Kc4 3. Kb2 Kb5 *\n")
    lines = ["egtpath gaviota /usr/share/gaviotatb/gtb4", "annotate kqk.pgn tb.pgn 0.02"]
    code, out = run(binary, lines, tmp, wait_for=r"Annotated \d+ games")
    check("tablebase run", code == 0 and "7 positions, 0 $6, 0 $2, 0 $4" in out, out)
    moves = " ".join(read(os.path.join(tmp, "tb.pgn")).split("\n\n")[1].split())
    want = (r"1\. Qb2\+ \{#10/\d+\} 1\.\.\. Kd5 \{#8/\d+\} 2\. Qd2\+ \{#9/\d+\} "
            r"2\.\.\. Kc4 \{#6/\d+\} 3\. Kb2 \{#6/\d+\} 3\.\.\. Kb5 \{#5/\d+\} \*$")
    check("tablebase scores", re.match(want, moves), moves)


SHORT = "[Event \"S\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n"


def test_piped_run_finishes(binary, tmp):
    # A script pipes the command and closes its input at once: the run still annotates every
    # game, and the program then ends.
    with open(os.path.join(tmp, "in.pgn"), "w") as f:
        f.write(SHORT * 3)
    code, out = harness.run(binary, ["annotate in.pgn out.pgn 0.05"], tmp, timeout=120)
    check("piped: exit", code == 0, out)
    check("piped: every game", "Annotated 3 games (0 skipped)" in out and "stopped" not in out, out)
    text = read(os.path.join(tmp, "out.pgn"))
    check("piped: annotated", text.count("[Annotator ") == 3 and len(re.findall(r"1\. f3 \S* ?\{", text)) == 3, text)


def test_unwritable_output_fails_at_once(binary, tmp):
    # An output that cannot be written is found before any position is searched.
    long_game = ("[Event \"Long\"]\n[Result \"*\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O "
                 "6. Nf3 h6 7. Bh4 b6 8. cxd5 exd5 *\n\n")
    with open(os.path.join(tmp, "in.pgn"), "w") as f:
        f.write(long_game * 5)
    os.mkdir(os.path.join(tmp, "adir"))
    cases = [("missing directory", "nodir/out.pgn", "No such file or directory"),
             ("a directory", "adir", "Is a directory"),
             ("a link loop", "loop.pgn", "Too many levels of symbolic links")]
    os.symlink("loop2.pgn", os.path.join(tmp, "loop.pgn"))
    os.symlink("loop.pgn", os.path.join(tmp, "loop2.pgn"))
    if os.geteuid() != 0:
        os.mkdir(os.path.join(tmp, "ro"))
        os.chmod(os.path.join(tmp, "ro"), 0o555)
        cases.append(("read-only directory", "ro/out.pgn", "Permission denied"))
    for name, out_name, why in cases:
        start = time.monotonic()
        code, out = harness.run(binary, ["xboard", f"annotate in.pgn {out_name} 2", "ping 1"], tmp, timeout=60)
        took = time.monotonic() - start
        check(f"unwritable ({name}): message", f"Error: cannot write {out_name}: {why}" in out, out)
        check(f"unwritable ({name}): at once", took < 10 and "Game 1 of" not in out and "Annotated" not in out,
              f"{took:.1f} s\n{out}")
        check(f"unwritable ({name}): protocol goes on", "pong 1" in out, out)


def test_output_kept_without_games(binary, tmp):
    # Nothing readable: the output of an earlier run and its curves stay as they were.
    with open(os.path.join(tmp, "good.pgn"), "w") as f:
        f.write(SHORT * 2)
    harness.run(binary, ["annotate good.pgn out.pgn 0.02"], tmp, timeout=120)
    before = read(os.path.join(tmp, "out.pgn"))
    inputs = {
        "empty.pgn": "",
        "comments.pgn": "% nothing here\n; nor here\n",
        "broken.pgn": "[Event \"X\"]\n\n1. e4 e5 2. Ke3 *\n",
        "badfen.pgn": "[Event \"F\"]\n[SetUp \"1\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 e5 *\n",
    }
    for name, content in inputs.items():
        with open(os.path.join(tmp, name), "w") as f:
            f.write(content)
        code, out = harness.run(binary, [f"annotate {name} out.pgn 0.02"], tmp, timeout=60)
        check(f"no game ({name}): said so", f"No game to annotate in {name}: out.pgn is left as it was" in out, out)
        check(f"no game ({name}): output untouched", read(os.path.join(tmp, "out.pgn")) == before, name)
        check(f"no game ({name}): curves kept", os.path.exists(os.path.join(tmp, "out-2.svg")), name)
    code, out = harness.run(binary, ["annotate badfen.pgn out.pgn 0.02"], tmp, timeout=60)
    check("illegal FEN skipped", re.search(r"^Game 1 of 1 skipped: Illegal FEN tag \(white must have exactly one "
                                           r"king\): 8/8/8/8/8/8/8/8 w - - 0 1$", out, re.M), out)


def test_refused_inputs(binary, tmp):
    # A directory, a device or a pipe is no file of games.
    os.mkfifo(os.path.join(tmp, "fifo"))
    for name in [".", "/dev/null", "fifo"]:
        code, out = harness.run(binary, [f"annotate {name} out.pgn 0.02", "ping 1"], tmp, timeout=60)
        check(f"refused input {name}", f"Error: {name} is not a regular file" in out and "pong 1" in out, out)
    check("refused input: nothing written", not os.path.exists(os.path.join(tmp, "out.pgn")))


def test_stale_curves_removed(binary, tmp):
    # A run over fewer games removes the curves the earlier run drew for the games now missing.
    with open(os.path.join(tmp, "in.pgn"), "w") as f:
        f.write(SHORT * 4)
    harness.run(binary, ["annotate in.pgn out.pgn 0.02"], tmp, timeout=120)
    check("four curves", all(os.path.exists(os.path.join(tmp, f"out-{n}.svg")) for n in range(1, 5)))
    with open(os.path.join(tmp, "mine-7.svg"), "w") as f:
        f.write("not ours")
    with open(os.path.join(tmp, "in.pgn"), "w") as f:
        f.write(SHORT + "[Event \"B\"]\n\n1. e4 e5 2. Ke3 *\n\n")
    code, out = harness.run(binary, ["annotate in.pgn out.pgn 0.02"], tmp, timeout=120)
    check("stale curves: said so", "Removed 3 curves of an earlier run" in out, out)
    left = sorted(f for f in os.listdir(tmp) if f.endswith(".svg"))
    check("stale curves: removed", left == ["mine-7.svg", "out-1.svg"], str(left))


def main():
    args = harness.arguments(__doc__)
    for test in [test_annotation, test_interrupted, test_quit_stops_and_writes, test_console_status,
                 test_tablebase, test_piped_run_finishes, test_unwritable_output_fails_at_once,
                 test_output_kept_without_games, test_refused_inputs, test_stale_curves_removed]:
        tmp = tempfile.mkdtemp(prefix="qel-annotate-")
        try:
            test(args.binary, tmp)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    return checks.report("annotate")


if __name__ == "__main__":
    sys.exit(main())
