#!/usr/bin/env python3
"""Checks the installation and the Debian package of a build, from outside.

- "cmake --install" into a staging prefix puts the binary in games/, the manual page in
  share/man/man6 (which "man -l" shows), the default book in share/games/qelchess/ and the
  xboard engine-list entry in share/games/plugins/xboard/.
- The installed binary, started from an empty directory, reports Debian's 3-piece
  tablebases complete and answers 1.e4 from its book; "bk" in the start position lists at
  least three moves, none of them an odd try. The same holds once the prefix is moved.
- "cpack -G DEB" builds a package whose file list and dependencies are checked with
  dpkg-deb; unpacked with "dpkg-deb -x" (never installed), its binary works the same way.
- lintian finds nothing in the package: no error, no warning, no info (what remains is
  overridden in the package, each override with its reason).

Usage: package_check.py --build BUILD_DIR
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import transcript  # noqa: E402

FILES = ["games/qelchess", "share/man/man6/qelchess.6.gz", "share/games/qelchess/qelchess.bin",
         "share/games/plugins/xboard/qelchess.eng", "share/doc/qelchess/copyright",
         "share/doc/qelchess/changelog.gz", "share/lintian/overrides/qelchess",
         "share/games/qelchess/tuned.weights"]
REGULAR_FIRST = {"e4", "d4", "c4", "Nf3", "g3", "b3", "f4", "Nc3", "b4", "e3", "d3", "c3"}

# A console run in an empty directory: tablebases, the book's first reply, and the
# "bk" list of the start position (checked separately).
CONSOLE = """@pty
@timeout 60
> st 1
> easy
> e4
@wait ^My move is
> quit
< 3-pc GTBs complete
~ ^Loading book from {datadir}/qelchess\\.bin\\.$
< BookMove!
~ ^My move is : \\S+$
! Thinking...
"""
# The tuned weights are found in the data directory by their bare name.
WEIGHTS = """@pty
> option WeightsFile=tuned.weights
> show eval
> quit
~ ^Phase: 1\tscore = -?\d+$
! Error
"""
BK = """@args -x
> new
> force
> bk
> quit
"""

checks = harness.Checks()
check = checks.check


def run_transcript(binary, text, scratch):
    path = os.path.join(scratch, "check.txt")
    with open(path, "w") as f:
        f.write(text)
    t = transcript.Transcript(path, "")
    t.binary = binary
    return transcript.run(binary, t)


def check_engine(name, binary, scratch):
    """The binary at `binary` finds its book and Debian's tablebases from an empty directory
    (scratch only holds the transcript file)."""
    datadir = os.path.realpath(os.path.join(os.path.dirname(binary), "..", "share", "games", "qelchess"))
    # The engine names the file it opens through its own directory (bindir/../share/...).
    shown = re.escape(os.path.join(os.path.dirname(binary), "..", "share", "games", "qelchess"))
    errors, out = run_transcript(binary, CONSOLE.replace("{datadir}", shown), scratch)
    check(f"{name}: console run", not errors, f"{errors}\n{out[-1500:]}")
    errors, out = run_transcript(binary, BK, scratch)
    moves = re.findall(r"(\S+)=(\d+)", out)
    check(f"{name}: bk", not errors and len(moves) >= 3, f"{errors} {out[-500:]}")
    odd = [m for m, _ in moves if m not in REGULAR_FIRST]
    check(f"{name}: bk lists only regular first moves", not odd, f"{odd} in {moves}")
    check(f"{name}: data dir", os.path.isfile(os.path.join(datadir, "qelchess.bin")), datadir)
    errors, out = run_transcript(binary, WEIGHTS, scratch)
    check(f"{name}: tuned weights", not errors, f"{errors}\n{out[-800:]}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    build = os.path.abspath(ap.parse_args().build)
    scratch = tempfile.mkdtemp(prefix="qel-package-")
    try:
        # Installed into a staging prefix.
        stage = os.path.join(scratch, "stage", "usr")
        subprocess.run(["cmake", "--install", build, "--prefix", stage], check=True, stdout=subprocess.DEVNULL)
        for f in FILES:
            check("install", os.path.isfile(os.path.join(stage, f)), f"{f} missing")
        eng = open(os.path.join(stage, FILES[3])).read().split("\n")
        check("engine-list entry", eng[:3] == ["plugin spec 0.0", "qelchess", "chess,fischerandom"], eng)
        page = subprocess.run(["man", "-l", os.path.join(stage, FILES[1])], capture_output=True, text=True,
                              env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8"))
        text = re.sub(r".\x08", "", page.stdout)
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CONSOLE COMMANDS", "ENGINE OPTIONS",
                        "FILES", "EXAMPLES"):
            check("man -l", re.search(rf"^{heading}$", text, re.M), f"no {heading} section")
        check("man -l", page.returncode == 0 and "qelchess - chess engine" in text, page.stderr[-300:])
        source = subprocess.run(["gzip", "-dc", os.path.join(stage, FILES[1])], capture_output=True).stdout
        warn = subprocess.run(["groff", "-man", "-ww", "-z"], input=source.decode(), capture_output=True, text=True)
        check("manual page warnings", warn.stderr == "", warn.stderr[-500:])

        # Each run starts in a fresh empty directory of the transcript harness.
        check_engine("staged install", os.path.join(stage, "games", "qelchess"), scratch)
        # A relocated prefix finds its own data.
        moved = os.path.join(scratch, "moved", "prefix")
        os.makedirs(os.path.dirname(moved))
        os.rename(stage, moved)
        check_engine("moved prefix", os.path.join(moved, "games", "qelchess"), scratch)

        # The Debian package: built, inspected and unpacked, never installed.
        pkgdir = os.path.join(scratch, "pkg")
        subprocess.run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-G", "DEB", "-B", pkgdir],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        debs = [f for f in os.listdir(pkgdir) if f.endswith(".deb")]
        if check("cpack", len(debs) == 1, os.listdir(pkgdir)):
            deb = os.path.join(pkgdir, debs[0])
            field = lambda f: subprocess.run(["dpkg-deb", "-f", deb, f], capture_output=True, text=True).stdout.strip()
            check("package name", field("Package") == "qelchess", field("Package"))
            check("package section", field("Section") == "games", field("Section"))
            depends = [d.strip().split(" ")[0] for d in field("Depends").split(",")]
            for lib in ("libgaviotatb1", "libc6", "libstdc++6"):
                check("package depends", lib in depends, field("Depends"))
            check("package recommends", "gaviotatb" in field("Recommends"), field("Recommends"))
            listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True).stdout
            files = sorted(l.split()[-1] for l in listing.splitlines() if not l.startswith("d"))
            check("package files", files == sorted("./usr/" + f for f in FILES), files)
            unpacked = os.path.join(scratch, "unpacked")
            subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
            check_engine("unpacked package", os.path.join(unpacked, "usr", "games", "qelchess"), scratch)
            with open(os.path.join(unpacked, "usr", "share", "doc", "qelchess", "copyright")) as f:
                check("copyright names the licence", "License: GPL-3+" in f.read())
            lint = subprocess.run(["lintian", "--info", "--display-info", "--pedantic", deb],
                                  capture_output=True, text=True)
            tags = [l for l in lint.stdout.splitlines() if re.match(r"^[EWIPX]: ", l)]
            check("lintian ran", lint.returncode in (0, 1) and "qelchess" in (lint.stdout + deb), lint.stderr[-500:])
            check("lintian clean", not tags, "\n".join(tags))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return checks.report("install and package")


if __name__ == "__main__":
    sys.exit(main())
