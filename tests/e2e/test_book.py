#!/usr/bin/env python3
"""Black-box tests of the opening books with the tournament games in tests/data.

- "book add" of every PGN file there builds a native book; adding the file again doubles
  every counter of the file's records and adds no entry.
- "book convert" writes a Polyglot book whose entries are the native records, converted
  (castling as king takes rook, promotions coded), weighted and sorted by key; the
  reference Polyglot tool ("polyglot dump-book") reads it, and the move shares it shows
  along its lines agree with the weights that "bk" lists for the native book.
- A book made by the reference tool ("polyglot make-book") serves as "BookFile": "bk"
  agrees with the tool's own dump, "hint" names the best move, and in a console game
  the first replies are book moves ("BookMove!").
- With no usable book the engine says so once and thinks.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
POLYGLOT = shutil.which("polyglot") or "/usr/games/polyglot"
CASTLING = 0x200000
PG_CASTLE = {262: 263, 258: 256, 3902: 3903, 3898: 3896}
PG_PROMO = [0, 0, 1, 2, 3, 4]


checks = harness.Checks()
check = checks.check


def run(binary, lines, cwd, timeout=600):
    return harness.run(binary, lines, cwd, args=["-x"], quit=True, timeout=timeout)[1].replace("\r", "\n")


def run_console(binary, steps, cwd, timeout=120):
    """A console run on a terminal; each step is (line, regex to wait for or None)."""
    deadline = time.monotonic() + timeout
    with harness.Engine([binary], cwd, pty=True, env=dict(os.environ, LOGNAME="tester")) as e:
        for line, wait in steps + [("quit", None)]:
            before = len(e.lines())
            e.send(line)
            if wait:
                e.wait_for(wait, max(0.0, deadline - time.monotonic()), start=before)
        e.finish(timeout=max(1.0, deadline - time.monotonic()))
        return e.output()


def stats(output):
    """The statistics lines of each "book add" in the output, in order."""
    names = {"Games compiled": "games", "Positions scanned": "scanned",
             "New & unique added": "new", "Duplicates not added": "dup"}
    runs, current = [], {}
    for line in output.split("\n"):
        for label, key in names.items():
            m = re.match(rf"^{re.escape(label)}: (\d+)", line)
            if m:
                current[key] = int(m.group(1))
        if line.startswith("Duplicates not added"):
            runs.append(current)
            current = {}
    return runs


def native_records(path):
    data = open(path, "rb").read()
    assert data[:5] == b"QelCx", path
    (count,) = struct.unpack(">I", data[5:9])
    records = {}
    for at in range(9, len(data) - 17, 18):
        w, l, d, key, move = struct.unpack(">HHHQI", data[at:at + 18])
        records[(key, move)] = (w, l, d)
    return count, records


def pg_entries(path, skip=0):
    data = open(path, "rb").read()[skip:]
    return [struct.unpack(">QHHI", data[at:at + 16]) for at in range(0, len(data) - 15, 16)]


def weight(w, l, d):
    total = (w + l + d) or 1
    return (100 * (w + d // 2)) // total + w // 2


def pg_move(move):
    if move & CASTLING:
        return PG_CASTLE.get(move & 0x7FFF)
    promo = (move >> 12) & 7
    if move == 0 or promo == 1 or promo > 5 or (move & 0xFFF) >> 6 == move & 0x3F:
        return None
    return (move & 0xFFF) + PG_PROMO[promo] * 4096


def bare(san):
    return san.rstrip("+#")


def bk_lists(output):
    """Every list printed by "bk": {SAN: weight}."""
    lists = []
    for line in output.split("\n"):
        if line.startswith(" ") and "=" in line:
            lists.append({bare(m): int(w) for m, w in re.findall(r"(\S+)=(\d+)", line)})
    return lists


def dump_lines(bin_path, color, cwd, limit):
    """Lines of "polyglot dump-book": lists of (SAN, percent or None)."""
    out = os.path.join(cwd, f"dump-{color}.txt")
    subprocess.run([POLYGLOT, "dump-book", "-bin", bin_path, "-color", color, "-out", out],
                   cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=True)
    lines = []
    for text in open(out, encoding="latin-1").read().split("\n")[1:]:
        m = re.match(r"^\d+: (.*)$", text)
        if not m:
            continue
        plies = []
        for tok in m.group(1).split():
            if re.match(r"^\d+\.$", tok) or tok.startswith("{cycle"):
                continue
            pm = re.match(r"^(.*?)\{(\d+)%\}$", tok)
            plies.append((bare(pm.group(1)), int(pm.group(2))) if pm else (bare(tok), None))
        lines.append(plies)
    return lines[:limit]


def check_dump_against_bk(name, binary, bin_path, bookfile, cwd, limit=4):
    """Every move share that the reference tool shows along its lines matches the
    weights that "bk" lists for bookfile in the same position."""
    compared = 0
    for color in ("white", "black"):
        for line in dump_lines(bin_path, color, cwd, limit):
            cmds = [f"option BookFile={bookfile}", "new", "force"]
            asked = []
            for san, pct in line:
                if pct is not None:
                    cmds.append("bk")
                    asked.append((san, pct))
                cmds.append(san)
            lists = bk_lists(run(binary, cmds, cwd))
            if not check(name, len(lists) == len(asked), f"{color} line {line[:6]}: {len(lists)} bk lists"):
                continue
            for (san, pct), weights in zip(asked, lists):
                total = sum(weights.values())
                ok = san in weights and total > 0 and abs(100 * weights[san] / total - pct) <= 1
                check(name, ok, f"{color} {san}{{{pct}%}} against bk {weights}")
                compared += 1
    check(name, compared > 10, f"only {compared} shares compared")


def test_add_twice_and_convert(binary, data, tmp):
    for pgn in sorted(os.listdir(os.path.join(data, "pgn"))):
        name = f"add {pgn}"
        path = os.path.join(data, "pgn", pgn)
        book = os.path.join(tmp, pgn + ".dat")
        once = os.path.join(tmp, pgn + ".once.dat")
        out = run(binary, [f"book add {path} {book}"], tmp)
        check(name, "Created new book" in out, out[-300:])
        shutil.copy(book, once)
        out2 = run(binary, [f"book add {path} {book}"], tmp)
        check(name, "Opened existing book!" in out2, out2[:300])
        s1, s2 = stats(out), stats(out2)
        if not check(name, len(s1) == 1 and len(s2) == 1, f"{s1} {s2}"):
            continue
        s1, s2 = s1[0], s2[0]
        check(name, s1["games"] > 10 and s1["scanned"] == s1["new"] + s1["dup"], str(s1))
        check(name, s2["new"] == 0 and s2["dup"] == s2["scanned"] == s1["scanned"], f"{s1} {s2}")
        check(name, f"Read {s1['new']} book positions" in out2, out2[:300])
        count1, rec1 = native_records(once)
        count2, rec2 = native_records(book)
        check(name, count1 == len(rec1) == s1["new"] and count2 == len(rec2), f"{count1} {len(rec1)} {s1}")
        check(name, rec1.keys() == rec2.keys(), "entries differ")
        doubled = all(rec2[k] == tuple(2 * c for c in v) for k, v in rec1.items())
        check(name, doubled, "counters not doubled")

        # Conversion: header, then the convertible records as sorted entries.
        name = f"convert {pgn}"
        dst = os.path.join(tmp, pgn + ".bin")
        out = run(binary, [f"book convert {once} {dst}"], tmp)
        check(name, "Conversion finished" in out, out[-300:])
        raw = open(dst, "rb").read()
        text = b"".join(raw[r * 16 + 8:r * 16 + 16] for r in range(6))
        keys0 = all(raw[r * 16:r * 16 + 8] == b"\0" * 8 for r in range(6))
        check(name, keys0 and text == b"@PG@\n1.0\n2\n1\nnormal\nCreated by QelChess.".ljust(48, b"\0"), repr(raw[:96]))
        entries = pg_entries(dst, skip=96)
        keys = [e[0] for e in entries]
        check(name, keys == sorted(keys), "entries not sorted")
        want = sorted((k, pg_move(m), weight(*c)) for (k, m), c in rec1.items() if k and pg_move(m) is not None)
        check(name, sorted((k, m, w) for k, m, w, _ in entries) == want, "entries differ from the native book")
        check(name, any(m in (263, 256, 3903, 3896) for _, m, _, _ in entries), "no castling entry")
        if pgn.startswith("WorldChamp") or pgn.startswith("tatamast"):
            check_dump_against_bk(name, binary, dst, once, tmp)


def test_reference_book(binary, data, tmp):
    pgn = os.path.join(data, "pgn", "Capablanca.pgn")
    book = os.path.join(tmp, "capa.bin")
    subprocess.run([POLYGLOT, "make-book", "-pgn", pgn, "-bin", book], cwd=tmp,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=True)
    check_dump_against_bk("reference book", binary, book, book, tmp)

    # "hint" names the best of the moves "bk" lists.
    out = run(binary, [f"option BookFile={book}", "new", "bk", "hint"], tmp)
    lists = bk_lists(out)
    hint = re.search(r"^Hint: (\S+)", out, re.M)
    if check("hint", len(lists) == 1 and hint, out[-300:]):
        best = max(lists[0].values())
        lan = {"e4": "e2e4", "d4": "d2d4", "c4": "c2c4", "Nf3": "g1f3"}
        check("hint", any(lan.get(m) == hint.group(1) and w == best for m, w in lists[0].items()),
              f"{hint.group(1)} against {lists[0]}")

    # A console game: the replies come from the book, and are among its moves.
    out = run_console(binary, [(f"option BookFile={book}", None), ("new", None), ("st 1", None),
                               ("e4", r"^My move is"), ("bk", None)], tmp)
    check("console reference book", "BookMove!" in out and "Thinking..." not in out, out[-600:])
    reply = re.search(r"^My move is : (\S+)", out, re.M)
    first = bk_lists(run(binary, [f"option BookFile={book}", "new", "force", "e4", "bk"], tmp))
    check("console reference book", reply and first and bare(reply.group(1)) in first[0],
          f"{reply and reply.group(1)} against {first}")


def test_no_book(binary, tmp):
    for name, book in (("missing", "nothing.bin"), ("unsorted", "unsorted.bin")):
        with open(os.path.join(tmp, "unsorted.bin"), "wb") as f:
            f.write(struct.pack(">QHHI", 9, 796, 1, 0) + struct.pack(">QHHI", 3, 796, 1, 0))
        out = run_console(binary, [(f"option BookFile={book}", None), ("new", None), ("st 1", None),
                                   ("e4", r"^My move is"), ("d4", r"^My move is")], tmp)
        check(f"no book {name}", out.count("Unable to find a qelchess or a polyglot book...") == 1, out[-800:])
        check(f"no book {name}", out.count("Thinking...") == 2 and "BookMove!" not in out, out[-800:])


def main():
    a = harness.arguments(__doc__)
    binary, data = a.binary, a.data
    if not os.path.exists(POLYGLOT):
        print("FAIL: the reference tool polyglot is not installed (scripts/setup.sh installs it)")
        sys.exit(1)
    tmp = tempfile.mkdtemp(prefix="qel-book-")
    try:
        test_add_twice_and_convert(binary, data, tmp)
        test_reference_book(binary, data, tmp)
        test_no_book(binary, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    sys.exit(checks.report("book tests"))


if __name__ == "__main__":
    main()
