#!/usr/bin/env python3
"""Black-box runs of the engine against hostile files: writes that fail half-way
(a file-size limit standing in for a full disk, /dev/full), inputs that never end
(/dev/zero), a book conversion aimed at a file that is no book, damaged tablebase
files and an endless tablebase path. Each run must keep the old files, say what
went wrong and keep answering the protocol.
"""
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


checks = harness.Checks()
check = checks.check


def run(binary, cwd, lines, args=(), fsize=None, timeout=60):
    """Runs the engine on the given input lines; fsize limits the size of every file it
    writes (bytes). The engine is started with SIGXFSZ at its default action (which ends
    the process): it must ignore the signal itself, so that a write past the limit fails
    with EFBIG and is reported."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
        if fsize is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))
    return harness.run(binary, lines, cwd, args=args, timeout=timeout, preexec_fn=limit, encoding="latin-1")


def run_waiting(binary, cwd, first, wait_for, rest, timeout=120):
    """Sends the lines of first, waits until a line containing wait_for is printed (a
    command that ends at any new input, such as solve, must not see the next line too
    early), then sends rest and returns the whole output."""
    with harness.Engine([binary], cwd) as e:
        for line in first:
            e.send(line)
        e.wait_for(re.escape(wait_for), timeout)
        for line in rest:
            e.send(line)
        code = e.finish(timeout=timeout)
        return code, e.output()


def leftovers(cwd, name):
    return [f for f in os.listdir(cwd) if f.startswith(name + ".")]


def test_failed_rewrites(binary, tmp):
    """The player database and the settings file survive a write that cannot finish."""
    players = "".join(f"opponent{i:03d} {i} {400 - i} 3\n" for i in range(400))
    with open(os.path.join(tmp, "players.dat"), "w") as f:
        f.write(players)
    # 7 KiB of players cannot be written under a 4 KiB limit.
    rc, out = run(binary, tmp, ["xboard", "option PlayerLog=1", "name newcomer", "result 1-0",
                                "ping 7", "quit"], fsize=4096)
    check("players.dat under a size limit: exit", rc == 0, f"exit code {rc}")
    check("players.dat under a size limit: message",
          "tellusererror Error: cannot write players.dat: File too large" in out, out[-400:])
    check("players.dat under a size limit: protocol goes on", "pong 7" in out, out[-400:])
    with open(os.path.join(tmp, "players.dat")) as f:
        check("players.dat under a size limit: old file kept", f.read() == players, "file changed")
    check("players.dat under a size limit: no temporary file left", not leftovers(tmp, "players.dat"),
          str(leftovers(tmp, "players.dat")))
    # Without the limit the same game is recorded, the file rewritten whole.
    rc, out = run(binary, tmp, ["xboard", "option PlayerLog=1", "name newcomer", "result 1-0", "quit"])
    with open(os.path.join(tmp, "players.dat")) as f:
        lines = f.read().splitlines()
    check("players.dat rewrite", len(lines) == 401 and "newcomer 0 1 0" in lines, f"{len(lines)} lines")

    # The settings file, saved over xboard and over UCI.
    rc, out = run(binary, tmp, ["xboard", "option Hash=64", "option Save", "quit"])
    ini = os.path.join(tmp, "qelchess.ini")
    with open(ini) as f:
        saved = f.read()
    check("settings saved", "Hash=64" in saved, saved[:200])
    cases = [
        ("xboard", ["xboard", "option Hash=32", "option Save", "ping 3", "quit"],
         "tellusererror Error: cannot write qelchess.ini: File too large", "pong 3"),
        ("UCI", ["uci", "setoption name Hash value 32", "setoption name Save", "isready", "quit"],
         "info string Error: cannot write qelchess.ini: File too large", "readyok"),
    ]
    for dialect, lines, message, answer in cases:
        rc, out = run(binary, tmp, lines, fsize=len(saved) // 2)
        check(f"settings under a size limit ({dialect}): message", message in out, out[-400:])
        check(f"settings under a size limit ({dialect}): protocol goes on", answer in out, out[-400:])
        with open(ini) as f:
            check(f"settings under a size limit ({dialect}): old file kept", f.read() == saved, "file changed")
        check(f"settings under a size limit ({dialect}): no temporary file", not leftovers(tmp, "qelchess.ini"),
              str(leftovers(tmp, "qelchess.ini")))
    # A settings file reached through a link: the file is replaced, the link stays.
    os.symlink("qelchess.ini", os.path.join(tmp, "linked.ini"))
    run(binary, tmp, ["xboard", "option SaveSettingsFile=linked.ini", "option Hash=16", "option Save", "quit"])
    check("settings through a link: link kept", os.path.islink(os.path.join(tmp, "linked.ini")))
    with open(ini) as f:
        check("settings through a link: target rewritten", "Hash=16" in f.read())


def test_appending_writers(binary, tmp):
    """pgnsave, epdsave, SaveGames and Save report a device that takes no data."""
    cases = [
        ("pgnsave", ["xboard", "pgnsave /dev/full", "ping 1", "quit"], "xboard"),
        ("epdsave", ["xboard", "epdsave /dev/full", "ping 1", "quit"], "xboard"),
        ("SaveGames", ["xboard", "option GameFile=/dev/full", "option SaveGames=1", "result 1-0",
                       "ping 1", "quit"], "xboard"),
        ("Save", ["xboard", "option SaveSettingsFile=/dev/full", "option Save", "ping 1", "quit"], "xboard"),
        ("Save over UCI", ["uci", "setoption name SaveSettingsFile value /dev/full", "setoption name Save",
                           "isready", "quit"], "uci"),
    ]
    for name, lines, dialect in cases:
        rc, out = run(binary, tmp, lines)
        prefix = "info string " if dialect == "uci" else "tellusererror "
        check(f"{name} to /dev/full: message",
              prefix + "Error: cannot write /dev/full: No space left on device" in out, out[-300:])
        check(f"{name} to /dev/full: protocol goes on", ("readyok" if dialect == "uci" else "pong 1") in out,
              out[-300:])
    check("/dev/full is still a device", os.path.exists("/dev/full") and not os.path.isfile("/dev/full"))
    # A PGN file cut short by a size limit is reported, the part before it kept.
    pgn = os.path.join(tmp, "games.pgn")
    with open(pgn, "w") as f:
        f.write("x" * 100)
    rc, out = run(binary, tmp, ["xboard", "new", "e4", "e5", "force", "pgnsave games.pgn", "ping 2", "quit"],
                  fsize=120)
    check("pgnsave under a size limit: message",
          "tellusererror Error: cannot write games.pgn: File too large" in out, out[-300:])
    with open(pgn) as f:
        check("pgnsave under a size limit: earlier content kept", f.read().startswith("x" * 100))


def test_size_limit_on_every_writer(binary, data, tmp):
    """Under a file-size limit every writer reports the failed write and the engine answers;
    an append is cut back to its old length, so that a games file holds only whole games."""
    shutil.copy(os.path.join(data, "pgn", "WorldChamp1886.pgn"), os.path.join(tmp, "games.pgn"))
    run(binary, tmp, ["book add games.pgn big.bin", "quit"], timeout=120)
    old = "[Event \"old\"]\n\n1. e4 *\n\n" * 40
    game = ["new", "force", "e4", "e5"]
    cases = [
        # (writer, file, old content or None, lines, size limit)
        ("pgnsave", "saved.pgn", old, game + ["pgnsave saved.pgn"], len(old) + 100),
        ("SaveGames", "auto.pgn", old, ["option GameFile=auto.pgn", "option SaveGames=1"] + game + ["result 1-0"],
         len(old) + 100),
        ("epdsave", "pos.epd", "x" * 100 + "\n", ["epdsave pos.epd"], 120),
        ("book add", "added.bin", None, ["book add games.pgn added.bin"], 4096),
        ("book convert", "conv.bin", None, ["book convert big.bin conv.bin"], 4096),
        ("player database", "players.dat", "Ann 1 2 3\n" * 300,
         ["option PlayerLog=1", "name Bob", "result 1-0"], 3000),
        ("settings", "limited.ini", None, ["option SaveSettingsFile=limited.ini", "option Save"], 200),
    ]
    for writer, name, content, lines, fsize in cases:
        path = os.path.join(tmp, name)
        if content is None:
            if os.path.exists(path):
                os.remove(path)
        else:
            with open(path, "w") as f:
                f.write(content)
        rc, out = run(binary, tmp, ["xboard"] + lines + ["ping 4", "quit"], fsize=fsize, timeout=120)
        check(f"{writer} under a size limit: not killed", rc == 0, f"exit code {rc}: {out[-300:]}")
        check(f"{writer} under a size limit: message", "File too large" in out, out[-300:])
        check(f"{writer} under a size limit: answers", "pong 4" in out, out[-300:])
        if content is None:
            check(f"{writer} under a size limit: no file", not os.path.exists(path), str(os.listdir(tmp)))
        else:
            with open(path) as f:
                check(f"{writer} under a size limit: file as it was", f.read() == content, "file changed")
        check(f"{writer} under a size limit: no temporary file", not leftovers(tmp, name), str(leftovers(tmp, name)))


def book_is_whole(path):
    """A native book file that holds its magic, its count and as many records as it says."""
    with open(path, "rb") as f:
        data = f.read()
    return len(data) >= 9 and data[:5] == b"QelCx" and len(data) == 9 + 18 * int.from_bytes(data[5:9], "big")


def test_killed_writers(binary, data, tmp):
    """Writers killed at random moments leave the old file or the complete new one, never a
    half; the next write removes any temporary file a kill left behind."""
    games = os.path.join(tmp, "all.pgn")
    with open(games, "wb") as out:
        for name in ("Capablanca.pgn", "London1851.pgn", "tatamast22.pgn"):
            with open(os.path.join(data, "pgn", name), "rb") as f:
                out.write(f.read())
    run(binary, tmp, ["book add all.pgn base.bin", "quit"], timeout=120)
    run(binary, tmp, ["book convert base.bin whole.pg", "quit"], timeout=120)
    with open(os.path.join(tmp, "base.bin"), "rb") as f:
        base = f.read()
    with open(os.path.join(tmp, "whole.pg"), "rb") as f:
        polyglot_size = len(f.read())
    players = "".join(f"opponent{i:04d} {i} {3000 - i} 3\n" for i in range(3000))

    def reset_new(name):
        if os.path.exists(os.path.join(tmp, name)):
            os.remove(os.path.join(tmp, name))

    def reset_to(name, content):
        def reset(_):
            with open(os.path.join(tmp, name), "wb" if isinstance(content, bytes) else "w") as f:
                f.write(content)
        return reset

    def new_book_ok(path):
        return not os.path.exists(path) or book_is_whole(path)

    def old_book_ok(path):
        with open(path, "rb") as f:
            data = f.read()
        return data == base or (book_is_whole(path) and len(data) >= len(base))

    def polyglot_ok(path):
        return not os.path.exists(path) or os.path.getsize(path) == polyglot_size

    def players_ok(path):
        with open(path) as f:
            lines = f.read().splitlines()
        return len(lines) in (3000, 3001) and all(len(l.split()) == 4 for l in lines)

    game = ("[Event \"Long\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 "
            "4. Bg5 Be7 5. e3 O-O 6. Nf3 h6 7. Bh4 b6 8. cxd5 exd5 *\n\n")
    with open(os.path.join(tmp, "annotate.pgn"), "w") as f:
        f.write(game * 2)

    def reset_annotated(name):
        # What a writer killed without the help of unnamed files would leave.
        reset_new(name)
        with open(os.path.join(tmp, name + ".qelchess-Zz9Yy8"), "w") as f:
            f.write("half")

    def annotated_ok(path):
        if not os.path.exists(path):
            return True
        with open(path) as f:
            return f.read().count("[Annotator ") == 2

    writers = [
        # (writer, target, reset, input lines, check of the target after a kill)
        ("annotate", "out.pgn", reset_annotated, ["annotate annotate.pgn out.pgn 0.01"], annotated_ok),
        ("book add to a new book", "new.bin", reset_new, ["book add all.pgn new.bin"], new_book_ok),
        ("book add to a book", "old.bin", reset_to("old.bin", base), ["book add all.pgn old.bin"], old_book_ok),
        ("book convert", "conv.pg", reset_new, ["book convert base.bin conv.pg"], polyglot_ok),
        ("player database", "players.dat", reset_to("players.dat", players),
         ["xboard", "option PlayerLog=1", "name newcomer", "result 1-0"], players_ok),
    ]
    rng = random.Random(28)
    for writer, target, reset, lines, ok in writers:
        path = os.path.join(tmp, target)
        reset(target)
        killed_in = "".join(l + "\n" for l in lines).encode()
        # A line typed during an annotation would stop it: the end of its input ends the run.
        data_in = killed_in + (b"" if writer == "annotate" else b"quit\n")
        start = time.monotonic()
        subprocess.run([binary, "-x"], input=data_in, cwd=tmp, stdout=subprocess.DEVNULL, timeout=120)
        full = time.monotonic() - start
        check(f"killed {writer}: a whole run writes it", os.path.exists(path) and ok(path), writer)
        bad = []
        for k in range(25):
            reset(target)
            p = subprocess.Popen([binary, "-x"], stdin=subprocess.PIPE, cwd=tmp, stdout=subprocess.DEVNULL)
            p.stdin.write(killed_in)
            p.stdin.flush()
            time.sleep(rng.uniform(0, full * 1.2))
            p.kill()
            p.wait()
            p.stdin.close()
            if not ok(path):
                bad.append(k)
        check(f"killed {writer}: old file or whole new one", not bad, f"half files after kills {bad}")
        # The next write finds whatever a kill left beside the target and removes it.
        subprocess.run([binary, "-x"], input=data_in, cwd=tmp, stdout=subprocess.DEVNULL, timeout=120)
        check(f"killed {writer}: no temporary file left", not leftovers(tmp, target), str(leftovers(tmp, target)))


def test_links_for_every_writer(binary, data, tmp):
    """Every writer follows a symbolic link: through a link to a file the file is written and
    the link kept, through a dangling link the file it names is created, and a loop of links
    is refused with a message (the engine goes on)."""
    shutil.copy(os.path.join(data, "pgn", "WorldChamp1886.pgn"), os.path.join(tmp, "games.pgn"))
    run(binary, tmp, ["book add games.pgn src.bin", "quit"], timeout=120)
    game = ["new", "force", "e4", "e5"]
    writers = [
        # (writer, input lines with NAME for the link, check of the written file)
        ("player database", ["option PlayerLogFile=NAME", "option PlayerLog=1", "name Bob", "result 1-0"],
         lambda t: "Bob 0 1 0" in t),
        ("settings", ["option SaveSettingsFile=NAME", "option Hash=16", "option Save"], lambda t: "Hash=16" in t),
        ("book add", ["book add games.pgn NAME"], lambda t: t.startswith("QelCx")),
        ("book convert", ["book convert src.bin NAME"], lambda t: len(t) > 0 and len(t) % 16 == 0),
        ("pgnsave", game + ["pgnsave NAME"], lambda t: "1. e4 e5" in t),
        ("SaveGames", ["option GameFile=NAME", "option SaveGames=1"] + game + ["result 1-0"],
         lambda t: "1. e4 e5" in t),
        ("epdsave", ["epdsave NAME"], lambda t: "rnbqkbnr/pppppppp" in t),
        ("annotate", ["annotate short.pgn NAME 0.01"], lambda t: "[Annotator" in t),
    ]
    with open(os.path.join(tmp, "short.pgn"), "w") as f:
        f.write('[Event "short"]\n[Result "1-0"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n')
    for writer, lines, written in writers:
        for kind in ("link to a file", "dangling link", "loop"):
            d = tempfile.mkdtemp(dir=tmp)
            for f in ("games.pgn", "src.bin", "short.pgn"):
                shutil.copy(os.path.join(tmp, f), d)
            link, target = os.path.join(d, "out.lnk"), os.path.join(d, "target.file")
            if kind == "link to a file":
                open(target, "w").close()
            os.symlink("out.lnk" if kind == "loop" else "target.file", link)
            rc, out = run(binary, d, ["xboard"] + [l.replace("NAME", "out.lnk") for l in lines] + ["ping 6", "quit"],
                          timeout=120)
            name = f"{writer} through a {kind}"
            check(f"{name}: answers", rc == 0 and "pong 6" in out, out[-300:])
            check(f"{name}: link kept", os.path.islink(link), str(os.listdir(d)))
            if kind == "loop":
                check(f"{name}: refused with a message",
                      "Too many levels of symbolic links" in out or "Cannot write to file out.lnk" in out, out[-300:])
                check(f"{name}: nothing else written",
                      sorted(os.listdir(d)) == ["games.pgn", "out.lnk", "short.pgn", "src.bin"], str(os.listdir(d)))
            else:
                text = ""
                if os.path.isfile(target):
                    with open(target, "rb") as f:
                        text = f.read().decode("latin-1")
                check(f"{name}: the file it names written", written(text), text[:200])
                # (annotate draws its curve beside the name it was given)
                extra = [f for f in os.listdir(d) if not f.endswith(".svg")]
                check(f"{name}: nothing else written",
                      sorted(extra) == ["games.pgn", "out.lnk", "short.pgn", "src.bin", "target.file"], str(os.listdir(d)))


def test_binary_pgn_input(binary, data, tmp):
    """A binary file named as PGN (a book added to itself) is refused with one message
    naming the file and the offset; no raw control byte reaches the protocol stream and the
    book stays as it was."""
    shutil.copy(os.path.join(data, "pgn", "WorldChamp1886.pgn"), os.path.join(tmp, "games.pgn"))
    run(binary, tmp, ["book add games.pgn my.bin", "quit"], timeout=120)
    with open(os.path.join(tmp, "my.bin"), "rb") as f:
        book = f.read()
    for lines in (["xboard", "book add my.bin my.bin", "ping 1", "quit"],
                  ["xboard", "pgnload my.bin", "ping 1", "quit"]):
        code, out = harness.run(binary, lines, tmp, raw=True, timeout=120)
        text = out.decode("latin-1")
        check(f"{lines[1]}: answers", code == 0 and "pong 1" in text, text[-300:])
        raw = sorted(set(b for b in out if (b < 0x20 and b not in (0x0a, 0x0d)) or b == 0x7f))
        check(f"{lines[1]}: no raw control byte", not raw, repr(raw))
        check(f"{lines[1]}: refused once", text.count("my.bin is no PGN file: control byte") == 1, text[-500:])
        check(f"{lines[1]}: a few lines, not thousands", text.count("\n") < 40, f"{text.count(chr(10))} lines")
    with open(os.path.join(tmp, "my.bin"), "rb") as f:
        check("book added to itself: left as it was", f.read() == book)


def test_endless_inputs(binary, tmp):
    """Every reader given /dev/zero returns with a message and the engine answers."""
    message = "Error: stopped reading /dev/zero after"
    cases = [
        ("epdload", [], ["xboard", "epdload /dev/zero", "ping 1", "quit"]),
        ("-c", ["-c", "/dev/zero"], ["xboard", "ping 1", "quit"]),
        ("player database", [], ["xboard", "option PlayerLogFile=/dev/zero", "option PlayerLog=1",
                                 "result 1-0", "ping 1", "quit"]),
    ]
    for name, args, lines in cases:
        start = time.monotonic()
        try:
            rc, out = run(binary, tmp, lines, args=args, timeout=120)
        except subprocess.TimeoutExpired:
            check(f"{name} on /dev/zero", False, "no answer in 120 s")
            continue
        check(f"{name} on /dev/zero: message", message in out, out[-300:])
        check(f"{name} on /dev/zero: answers", "pong 1" in out, out[-300:])
        check(f"{name} on /dev/zero: exit", rc == 0, f"exit code {rc}")
        check(f"{name} on /dev/zero: time", time.monotonic() - start < 60, f"{time.monotonic() - start:.1f} s")
    # solve ends at the next input line: that line waits until the run is over.
    try:
        rc, out = run_waiting(binary, tmp, ["xboard", "solve /dev/zero"], "Total nodes", ["ping 1", "quit"])
        check("solve on /dev/zero: message", message in out, out[-300:])
        check("solve on /dev/zero: answers", "pong 1" in out and rc == 0, out[-300:])
    except subprocess.TimeoutExpired:
        check("solve on /dev/zero", False, "no answer in 120 s")
    # A regular file is read whole, however long its lines: an EPD file whose
    # first line is 200 KiB of blanks still yields its second position.
    with open(os.path.join(tmp, "long.epd"), "w") as f:
        f.write(" " * 200000 + "\n")
        f.write("4k3/8/8/8/8/8/8/4K2R w K - bm O-O; id \"two\";\n")
    rc, out = run(binary, tmp, ["xboard", "epdload long.epd", "show game", "quit"])
    check("long regular file: read whole", "stopped reading" not in out and "4k3/8/8/8/8/8/8/4K2R" in out,
          out[-300:])
    # The PGN readers stop at the first NUL byte: /dev/zero is no PGN file.
    for name, command in (("pgnload", "pgnload /dev/zero"), ("book add", "book add /dev/zero zero.bin")):
        rc, out = run(binary, tmp, ["xboard", command, "ping 1", "quit"])
        check(f"{name} on /dev/zero: refused",
              "tellusererror Error: /dev/zero is no PGN file: control byte 0x00 at byte 0; reading stopped" in out,
              out[-300:])
        check(f"{name} on /dev/zero: answers", "pong 1" in out and rc == 0, out[-300:])


def test_book_convert_target(binary, data, tmp):
    """book convert replaces nothing but a Polyglot book (or a new or empty file)."""
    shutil.copy(os.path.join(data, "pgn", "WorldChamp1886.pgn"), os.path.join(tmp, "games.pgn"))
    run(binary, tmp, ["book add games.pgn native.dat", "quit"], timeout=120)
    with open(os.path.join(tmp, "games.pgn"), "rb") as f:
        games = f.read()
    with open(os.path.join(tmp, "native.dat"), "rb") as f:
        native = f.read()
    open(os.path.join(tmp, "empty.bin"), "w").close()
    cases = [
        # (target, refused)
        ("games.pgn", True),
        ("native.dat", True),
        ("new.bin", False),
        ("empty.bin", False),
        ("new.bin", False),  # a Polyglot book from the previous conversion
    ]
    for target, refused in cases:
        rc, out = run(binary, tmp, [f"book convert native.dat {target}", "quit"])
        if refused:
            check(f"book convert onto {target}: refused",
                  f"{target} is not a polyglot book; it is left as it was." in out and "Conversion finished" not in out,
                  out[-300:])
        else:
            check(f"book convert onto {target}: converted", "Conversion finished" in out, out[-300:])
            size = os.path.getsize(os.path.join(tmp, target))
            check(f"book convert onto {target}: whole entries", size > 0 and size % 16 == 0, f"{size} bytes")
    with open(os.path.join(tmp, "games.pgn"), "rb") as f:
        check("book convert: PGN file kept", f.read() == games)
    with open(os.path.join(tmp, "native.dat"), "rb") as f:
        check("book convert: native book kept", f.read() == native)


GTB4 = "/usr/share/gaviotatb/gtb4"
KRK = "8/8/8/4k3/8/8/8/R3K3 w - - 0 1"


def test_damaged_tablebases(binary, tmp):
    """A damaged tablebase file leaves its directory out (the log names the file) and the
    searches, bk and the engine's own move go on without it; the sound directory still counts."""
    if not os.path.isdir(GTB4):
        check("tablebases", False, f"{GTB4} missing (scripts/setup.sh installs gaviotatb)")
        return
    with open(os.path.join(GTB4, "krk.gtb.cp4"), "rb") as f:
        krk = f.read()
    end_of_index = int.from_bytes(krk[32:36], "little")
    beyond = bytearray(krk)
    beyond[end_of_index - 4:end_of_index] = (len(krk) + 5000).to_bytes(4, "little")
    cases = [
        ("one byte", b"\0", "too short for its header"),
        ("100 zero bytes", b"\0" * 100, "its block index points outside the file"),
        ("cut short", krk[:len(krk) // 2], "its block index points outside the file"),
        ("last block beyond the end", bytes(beyond), "its block index points outside the file"),
    ]
    sound = os.path.join(tmp, "sound")
    shutil.copytree(GTB4, sound)
    for name, content, why in cases:
        bad = os.path.join(tmp, "bad")
        shutil.rmtree(bad, ignore_errors=True)
        shutil.copytree(GTB4, bad)
        with open(os.path.join(bad, "krk.gtb.cp4"), "wb") as f:
            f.write(content)
        log = os.path.join(tmp, "qelchess.log")
        if os.path.exists(log):
            os.remove(log)
        path = f"{bad};{sound}"
        rc, out = run(binary, tmp, ["xboard", "option Log=1", f"egtpath gaviota {path}", "setboard " + KRK, "bk", "sd 4",
                                    "go", "ping 1", "quit"], timeout=120)
        check(f"damaged tablebase ({name}): xboard", rc == 0 and "pong 1" in out and "move " in out,
              f"exit {rc}: {out[-300:]}")
        # The sound directory beside it is used: bk scores the moves from the tablebases.
        check(f"damaged tablebase ({name}): sound directory used", "Ke2=9973" in out, out[-500:])
        with open(log, errors="replace") as f:
            text = f.read()
        told = f"Tablebase directory {bad} left out: krk.gtb.cp4 {why}"
        check(f"damaged tablebase ({name}): log", told in text, "no log line")
        # The user is told too, in each dialect's own form.
        check(f"damaged tablebase ({name}): xboard user told", "tellusererror " + told in out, out[-500:])
        rc, out = run(binary, tmp, ["uci", f"setoption name GaviotaTbPath value {bad}", "isready",
                                    "position fen " + KRK, "go depth 6", "isready", "quit"], timeout=120)
        check(f"damaged tablebase ({name}): UCI", rc == 0 and "bestmove " in out and out.count("readyok") == 2,
              f"exit {rc}: {out[-300:]}")
        check(f"damaged tablebase ({name}): UCI user told", "info string " + told in out, out[-500:])
        with harness.Engine([binary], tmp, pty=True) as e:
            e.send(f"egtpath gaviota {bad}")
            e.finish(timeout=60, quit="quit")
            lines = e.lines()
        check(f"damaged tablebase ({name}): console user told", told in lines, "\n".join(lines[-10:]))


def test_endless_tablebase_path(binary, tmp):
    """A path of 100,000 directories is cut to the first 64 with a message; ping answers at once."""
    line = "egtpath gaviota " + ";".join(["/nonexistent/x"] * 100000)
    start = time.monotonic()
    _, out = run(binary, tmp, ["xboard", line, "ping 1", "quit"], timeout=120)
    elapsed = time.monotonic() - start
    check("100,000-directory path: answers", "pong 1" in out, out[-300:])
    check("100,000-directory path: within a second", elapsed < 1.0, f"{elapsed:.2f} s")
    check("100,000-directory path: message",
          "tellusererror Tablebase path too long: 99936 directories after the first 64 ignored" in out, out[-300:])
    # The 64 directories kept are the first ones: a tablebase directory in 64th place still counts.
    path = ";".join(["/nonexistent/x"] * 63 + [GTB4] + ["/nonexistent/y"] * 10)
    rc, out = run(binary, tmp, ["xboard", "egtpath gaviota " + path, "setboard " + KRK, "bk", "quit"])
    check("64th directory kept", "Ke2=9973" in out, out[-300:])


def main():
    a = harness.arguments(__doc__)
    binary, data = a.binary, a.data
    for test in (test_failed_rewrites, test_appending_writers, test_endless_inputs, test_book_convert_target,
                 test_size_limit_on_every_writer, test_killed_writers, test_links_for_every_writer,
                 test_binary_pgn_input, test_damaged_tablebases,
                 test_endless_tablebase_path):
        tmp = tempfile.mkdtemp(prefix="qel-hostile-")
        try:
            if test.__code__.co_argcount == 3:
                test(binary, data, tmp)
            else:
                test(binary, tmp)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    return checks.report("hostile files")


if __name__ == "__main__":
    sys.exit(main())
