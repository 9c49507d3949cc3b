#!/usr/bin/env python3
"""What GUIs and analysis scripts read off the UCI info lines, driven over stdin/stdout.

- hashfull: every info line with a score carries it; it starts near 0 on an empty table,
  rises as the search fills the table and stays within 0-1000.
- go nodes N: the nodes reported stop at N with 1, 2 and 4 threads, within the overshoot the
  README states (1 % + 512 per thread).
- MultiPV above 1 searches in a book position (the book would answer at once), and prints
  every line at the depth asked for.
- UCI_ShowWDL: off, no line carries "wdl"; on, every score line does, with three per-mille
  figures summing to 1000, the win chance following the score.
- Hash: the largest size is offered (32768 MB in 64-bit builds); a size above the machine's
  physical memory is refused with a message before anything is allocated, and the old table
  stays.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

INFO = re.compile(r"^info depth (\d+) seldepth \d+ (?:multipv (\d+) )?time \d+ nodes (\d+) nps \d+ "
                  r"hashfull (\d+) tbhits \d+ score (cp|mate) (-?\d+)(?: (upperbound|lowerbound))?"
                  r"(?: wdl (\d+) (\d+) (\d+))? pv ")
MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 9"


def uci(binary, lines, timeout=120):
    """The output of a UCI session of lines; each "go" is answered before the next line."""
    with harness.Engine([binary]) as e:
        for line in ["uci"] + lines + ["isready"]:
            e.send(line)
            if line.startswith("go"):
                assert e.expect(r"^bestmove", timeout) is not None, f"no bestmove for {line}"
        assert e.expect(r"^readyok", timeout) is not None
        code = e.finish(quit="quit")
        assert code == 0, f"exit code {code}"
        return e.lines()


def info_lines(lines):
    return [l for l in lines if l.startswith("info depth")]


def test_hashfull_rises_from_an_empty_table_and_stays_in_range(binary):
    lines = uci(binary, ["setoption name Hash value 16", "ucinewgame",
                         f"position fen {MIDDLEGAME}", "go depth 14"])
    infos = info_lines(lines)
    assert infos, lines[-20:]
    fills = []
    for l in infos:
        m = INFO.match(l)
        assert m, f"info line without hashfull in its place: {l}"
        fills.append(int(m.group(4)))
    assert all(0 <= f <= 1000 for f in fills), fills
    assert fills[0] <= 5, f"first line on an empty table shows {fills[0]}"
    assert fills[-1] > fills[0] and fills[-1] >= 20, f"no rise: {fills}"
    # The last line before bestmove carries it too.
    last = max(i for i, l in enumerate(lines) if l.startswith("bestmove"))
    assert INFO.match(lines[last - 1]), lines[last - 1]


def test_node_limit_counts_the_nodes_of_every_thread(binary):
    limit = 50000
    for threads in (1, 2, 4):
        allowed = limit + limit // 100 + 512 * threads
        for position in ("startpos", f"fen {MIDDLEGAME}"):
            lines = uci(binary, [f"setoption name Threads value {threads}", "setoption name OwnBook value false",
                                 f"position {position}", f"go nodes {limit}"])
            infos = info_lines(lines)
            assert infos, lines[-10:]
            nodes = int(INFO.match(infos[-1]).group(3))
            assert any(l.startswith("bestmove") for l in lines), lines[-5:]
            assert limit <= nodes <= allowed, f"Threads {threads}, {position}: {nodes} nodes for {limit}"
            if threads == 1:
                # One thread stops at its first node past the limit, as it always did.
                assert nodes < limit + limit // 100, f"{nodes} nodes with one thread"


def test_several_lines_search_a_book_position(binary):
    # The start position is in the default book: with one line the book answers at once.
    lines = uci(binary, ["position startpos", "go depth 8"])
    assert not info_lines(lines), info_lines(lines)[:3]
    lines = uci(binary, ["setoption name MultiPV value 3", "position startpos", "go depth 8"])
    end = max(i for i, l in enumerate(lines) if l.startswith("bestmove"))
    at8 = {}
    for l in lines[:end]:
        m = INFO.match(l)
        if m and m.group(1) == "8" and m.group(2):
            at8[int(m.group(2))] = l
    assert sorted(at8) == [1, 2, 3], f"multipv lines at depth 8: {sorted(at8)}: {lines[end - 6:end + 1]}"
    first_moves = {at8[k].split(" pv ")[1].split()[0] for k in at8}
    assert len(first_moves) == 3, first_moves


def test_wdl_only_when_asked_for(binary):
    lines = uci(binary, [f"position fen {MIDDLEGAME}", "go depth 8"])
    assert info_lines(lines) and not any(" wdl " in l for l in lines), info_lines(lines)[-1]
    # A position where White is a rook up: the win chance is high and grows with the score.
    lines = uci(binary, ["setoption name UCI_ShowWDL value true",
                         "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1", "go depth 6",
                         f"position fen {MIDDLEGAME}", "go depth 8",
                         "position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 4"])
    infos = info_lines(lines)
    assert infos
    seen = []
    for l in infos:
        m = INFO.match(l)
        assert m and m.group(8) is not None, f"score line without wdl: {l}"
        w, d, lo = int(m.group(8)), int(m.group(9)), int(m.group(10))
        assert w + d + lo == 1000, l
        if m.group(5) == "mate":
            assert (w, d, lo) == ((1000, 0, 0) if int(m.group(6)) > 0 else (0, 0, 1000)), l
        else:
            seen.append((int(m.group(6)), w, lo))
    # Black to move, a rook down: mostly a loss; White to move in the middlegame: balanced.
    assert any(s < -300 and lo > 500 for s, w, lo in seen), seen
    assert any(abs(s) < 60 and w < 500 and lo < 500 for s, w, lo in seen), seen
    for (s1, w1, _), (s2, w2, _) in zip(sorted(seen), sorted(seen)[1:]):
        assert s1 == s2 or w1 <= w2 + 1, (s1, w1, s2, w2)


def physical_mb():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) // 1024
    return 0


def test_hash_maximum_and_a_size_above_the_machine(binary):
    lines = uci(binary, [])
    bits = 64 if harness_bits(binary) == 64 else 32
    want = "option name Hash type spin default 48 min 3 max " + ("32768" if bits == 64 else "1536")
    assert want in lines, [l for l in lines if "Hash" in l]
    # The table of N MB is the largest power of two of 24-byte slots that fits into N MB.
    mb = 3
    while mb * 2 <= (32768 if bits == 64 else 1536):
        mb *= 2
    table = (1 << ((mb << 20) // 24).bit_length() - 1) * 24 >> 20
    if table <= physical_mb():
        print(f"note: a {table} MB table fits into this machine; refusal not checked")
        return
    lines = uci(binary, ["setoption name Hash value 16", f"setoption name Hash value {mb}",
                         "setoption name OwnBook value false", "position startpos", "go depth 6"])
    refused = [l for l in lines if "refused" in l]
    assert refused and refused[0].startswith(f"info string Transposition table of {table} MB refused: "
                                             "more than the machine's memory"), lines[:5] + refused
    assert "info string Keeping the transposition table of 12 MB" in lines, refused
    # The engine searches on with the old table.
    assert any(l.startswith("bestmove") for l in lines), lines[-5:]


def harness_bits(binary):
    with open(binary, "rb") as f:
        return 32 if f.read(5)[4:5] == b"\x01" else 64


if __name__ == "__main__":
    harness.run_test_functions(globals(), "UCI info lines for GUIs")
