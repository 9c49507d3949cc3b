#!/usr/bin/env python3
"""Syzygy paths as users write them: a missing directory, empty parts, a trailing separator, a
file of random bytes named like a table, a truncated table, a pipe or a directory in a table's
place. The engine answers at once, names each bad entry (UCI "info string", xboard
"tellusererror" for damaged files only, a console line), leaves that directory out and probes
the sound ones. Skipped (77) by a build without Syzygy."""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

KQK = "8/8/8/8/8/2k5/8/KQ6 w - - 0 1"
KRKN = "8/8/8/8/8/2k1n3/8/KR6 w - - 0 1"


def has_syzygy(binary, cwd):
    _, out = harness.run(binary, ["uci", "quit"], cwd)
    return "option name SyzygyPath " in out


def make_dirs(root, data):
    """The directories of the cases: name -> path."""
    d = {"good": os.path.join(data, "syzygy"), "missing": os.path.join(root, "no-such-dir")}
    # Random bytes under a table's name, beside sound tables of other names.
    d["random"] = os.path.join(root, "random")
    os.mkdir(d["random"])
    shutil.copy(os.path.join(d["good"], "KRvK.rtbw"), d["random"])
    with open(os.path.join(d["random"], "KQvK.rtbw"), "wb") as f:
        f.write(bytes((i * 2654435761 >> 13) & 0xFF for i in range(4112)))
    # A table cut short by an interrupted copy.
    d["truncated"] = os.path.join(root, "truncated")
    os.mkdir(d["truncated"])
    with open(os.path.join(d["good"], "KQvKR.rtbz"), "rb") as f:
        whole = f.read()
    with open(os.path.join(d["truncated"], "KQvKR.rtbz"), "wb") as f:
        f.write(whole[: len(whole) // 2 + 5])
    # Only the header is left of a table.
    d["header"] = os.path.join(root, "header")
    os.mkdir(d["header"])
    with open(os.path.join(d["header"], "KRvK.rtbw"), "wb") as f:
        f.write(whole[:12])
    # A pipe would make the library wait for a writer forever.
    d["pipe"] = os.path.join(root, "pipe")
    os.mkdir(d["pipe"])
    os.mkfifo(os.path.join(d["pipe"], "KQvK.rtbw"))
    d["subdir"] = os.path.join(root, "subdir")
    os.makedirs(os.path.join(d["subdir"], "KQvK.rtbz"))
    # A name the library never looks for is no table and harms nothing.
    d["othernames"] = os.path.join(root, "othernames")
    os.mkdir(d["othernames"])
    for name in ("KRvKQ.rtbw", "notes.rtbw", "KQvK.rtbw.part"):
        with open(os.path.join(d["othernames"], name), "wb") as f:
            f.write(b"junk")
    shutil.copy(os.path.join(d["good"], "KQvK.rtbw"), d["othernames"])
    shutil.copy(os.path.join(d["good"], "KQvK.rtbz"), d["othernames"])
    return d


def library_words(name, text, errors):
    """The probing library's own complaints never reach the engine's output."""
    for words in ("Incomplete tablebase", "Corrupted table", "munmap", "Could not map"):
        if words in text:
            errors.append(f"{name}: the library's {words!r} came through")


def left_out(d, name, why):
    return f"Syzygy directory {d[name]} left out: {why}"


# (path from the directories, lines every dialect names, whether the damage is the user's to
# see in xboard, the "Found" line, what "show syzygy" says of KQK and of KRKN)
def cases(d):
    found35 = "Found 35 Syzygy tablebases (up to 4 pieces)"
    win = "Syzygy: WDL Win DTZ 11"
    draw = "Syzygy: WDL Draw DTZ 0"
    out = "Syzygy: not in the tablebases"
    return [
        ("missing directory", f"{d['missing']}:{d['good']}",
         [left_out(d, "missing", "it does not exist")], False, found35, win, draw),
        ("empty parts and trailing ;", f";{d['good']}::;", [], False, found35, win, draw),
        ("random bytes", f"{d['random']};{d['good']}",
         [left_out(d, "random", "KQvK.rtbw is not a Syzygy win/draw/loss table")], True, found35, win, draw),
        ("truncated table", f"{d['truncated']}:{d['good']}",
         [left_out(d, "truncated", "KQvKR.rtbz is cut short (its size is no table's)")], True, found35, win,
         draw),
        ("only a header", d["header"], [left_out(d, "header", "KRvK.rtbw is too short for a table")], True,
         "Found no Syzygy tablebases", out, out),
        ("a pipe", f"{d['pipe']}:{d['good']}", [left_out(d, "pipe", "KQvK.rtbw is not a file")], True, found35,
         win, draw),
        ("a directory", f"{d['subdir']}:{d['good']}", [left_out(d, "subdir", "KQvK.rtbz is not a file")], True,
         found35, win, draw),
        ("other names", d["othernames"], [], False, "Found 1 Syzygy tablebases (up to 3 pieces)", win, out),
        ("all bad", f"{d['missing']};{d['random']};", [left_out(d, "missing", "it does not exist"),
                                                        left_out(d, "random", "KQvK.rtbw is not a Syzygy "
                                                                 "win/draw/loss table")],
         True, "Found no Syzygy tablebases", out, out),
    ]


def main():
    a = harness.arguments(__doc__)
    checks = harness.Checks()
    errors = checks.failures
    root = tempfile.mkdtemp(prefix="qel-syzygy-paths-")
    try:
        if not has_syzygy(a.binary, root):
            print("skipped: this build has no Syzygy tablebases")
            sys.exit(77)
        d = make_dirs(root, a.data)
        for name, path, bad, damaged, found, kqk, krkn in cases(d):
            # UCI: the report as "info string" lines right after the setoption, before readyok.
            start = time.monotonic()
            # The sound tables first, so that the library lets go of them for the case's path
            # (it complains about that on standard error).
            code, text = harness.run(a.binary, ["uci", f"setoption name SyzygyPath value {d['good']}",
                                                f"setoption name SyzygyPath value {path}", "isready",
                                                "quit"], root, timeout=30)
            took = time.monotonic() - start
            library_words(name + " (UCI)", text, errors)
            lines = [l for l in text.split("\n") if l.startswith("info string")]
            want = ["info string Found 35 Syzygy tablebases (up to 4 pieces)"]
            want += [f"info string {b}" for b in bad] + [f"info string {found}"]
            if lines != want:
                errors.append(f"{name} (UCI): {lines!r}, expected {want!r}")
            if "readyok" not in text or took > 10:
                errors.append(f"{name} (UCI): no readyok within 10 s ({took:.1f} s)")
            # xboard: only damaged files are the user's to see; the probes serve the rest.
            code, text = harness.run(a.binary, ["xboard", "protover 2", f"egtpath syzygy {path}",
                                                f"setboard {KQK}", "show syzygy", f"setboard {KRKN}",
                                                "show syzygy", "quit"], root, args=["-x"], timeout=30)
            library_words(name + " (xboard)", text, errors)
            told = [l for l in text.split("\n") if l.startswith("tellusererror")]
            want = [f"tellusererror {b}" for b in bad if damaged and "does not exist" not in b]
            if told != want:
                errors.append(f"{name} (xboard): {told!r}, expected {want!r}")
            shown = [l for l in text.split("\n") if l.startswith("Syzygy:")]
            if len(shown) != 2 or not shown[0].startswith(kqk) or not shown[1].startswith(krkn):
                errors.append(f"{name} (xboard): show syzygy gave {shown!r}, expected {[kqk, krkn]!r}")
            if "info string" in text or any("Found" in l for l in text.split("\n")):
                errors.append(f"{name} (xboard): a UCI or console report on the xboard stream")
            # Console (a terminal): plain lines.
            with harness.Engine([a.binary], root, pty=True) as e:
                e.send(f"option SyzygyPath={path}")
                e.finish(timeout=30, quit="quit")
                text = harness.normalise(e.output())
            library_words(name + " (console)", text, errors)
            console = [l for l in text.split("\n") if l.startswith(("Syzygy directory", "Found"))]
            if console != bad + [found]:
                errors.append(f"{name} (console): {console!r}, expected {bad + [found]!r}")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    sys.exit(checks.report("Syzygy paths"))


if __name__ == "__main__":
    main()
