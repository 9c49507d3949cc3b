#!/usr/bin/env python3
"""Black-box runs of the engine against hostile files: writes that fail half-way
(a file-size limit standing in for a full disk, /dev/full), inputs that never end
(/dev/zero), a book conversion aimed at a file that is no book, damaged tablebase
files and an endless tablebase path. Each run must keep the old files, say what
went wrong and keep answering the protocol.
"""
import os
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
    writes (bytes), with SIGXFSZ ignored so that a write past it fails with EFBIG."""
    def limit():
        if fsize is not None:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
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
                 test_damaged_tablebases,
                 test_endless_tablebase_path):
        tmp = tempfile.mkdtemp(prefix="qel-hostile-")
        try:
            if test is test_book_convert_target:
                test(binary, data, tmp)
            else:
                test(binary, tmp)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    return checks.report("hostile files")


if __name__ == "__main__":
    sys.exit(main())
