#!/usr/bin/env python3
"""Black-box round trip of the settings file: options set over xboard, written by "Save",
read back with -c and written again must give the same settings, awkward values included.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

AWKWARD = {
    "GaviotaTbPath": "/tb/one;/tb/two #three",
    "BookFile": "my book.bin\"",
    "GameFile": "\"games\".pgn",
    "PlayerLogFile": "a\"b",
    "Hash": "64",
    "OwnBook": "false",
    "T2": "-1000000",
    "DumpFile": "dump;log",
    # A name with a blank in it.
    "Move Overhead": "250",
    "MultiPV": "3",
    # Written by the "weights" command of the same run, before the options are set.
    "WeightsFile": "mine.weights",
}


def run(binary, cwd, args, lines):
    """(exit code, output)."""
    return harness.run(binary, lines, cwd, args=args)


def entries(path):
    """The name=value lines as a dict, with truth values in one spelling."""
    out = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    assert lines[0].startswith("; Created: "), lines[0]
    assert lines[1] == "" and lines[2] == "[qelchess]", lines[:3]
    for line in lines[3:]:
        if not line:
            continue
        name, _, value = line.partition("=")
        out[name] = {"1": "true", "0": "false"}.get(value, value)
    return out


def has_syzygy(binary, cwd):
    """Whether the build offers the Syzygy options (the 32-bit one has no Syzygy)."""
    _, out = run(binary, cwd, [], ["uci", "quit"])
    return "option name SyzygyPath " in out


def main():
    binary = harness.arguments(__doc__).binary
    tmp = tempfile.mkdtemp(prefix="qel-settings-")
    stored = 62
    if has_syzygy(binary, tmp):
        # Both separators and a trailing one, which the reader would take for a comment.
        AWKWARD["SyzygyPath"] = "/tb/syzygy one:/tb/two;"
        AWKWARD["SyzygyProbeDepth"] = "9"
        AWKWARD["Syzygy50MoveRule"] = "false"
        stored += 4
    checks = harness.Checks()
    errors = checks.failures
    try:
        first = ["xboard", "weights mine.weights"] + [f"option {k}={v}" for k, v in AWKWARD.items()]
        first += ["option SaveSettingsFile=first.ini", "option Save", "quit"]
        code, out = run(binary, tmp, ["-x"], first)
        if code != 0:
            errors.append(f"first run exit code {code}: {out[-300:]!r}")
        code, out = run(binary, tmp, ["-x", "-c", "first.ini"],
                        ["xboard", "option SaveSettingsFile=second.ini", "option Save", "quit"])
        if code != 0:
            errors.append(f"second run exit code {code}: {out[-300:]!r}")
        one, two = entries(os.path.join(tmp, "first.ini")), entries(os.path.join(tmp, "second.ini"))
        if len(one) != stored:
            errors.append(f"{len(one)} entries saved, expected every stored option ({stored})")
        for k in ("ClearHash", "Save"):
            if k in one:
                errors.append(f"button {k} was saved")
        for k in sorted(set(one) | set(two)):
            if k == "SaveSettingsFile":
                continue
            if one.get(k) != two.get(k):
                errors.append(f"{k}: saved {one.get(k)!r}, read back and saved as {two.get(k)!r}")
        for k, v in (("Move Overhead", "250"), ("MultiPV", "3"), ("WeightsFile", "mine.weights")):
            if two.get(k) != v:
                errors.append(f"{k} read back as {two.get(k)!r}, not {v!r}")
        if one.get("GaviotaTbPath") != '"/tb/one;/tb/two #three"':
            errors.append(f"GaviotaTbPath written as {one.get('GaviotaTbPath')!r}")
        if "SyzygyPath" in AWKWARD and two.get("SyzygyPath") != '"/tb/syzygy one:/tb/two;"':
            errors.append(f"SyzygyPath read back and written as {two.get('SyzygyPath')!r}")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    sys.exit(checks.report("settings round trip"))


if __name__ == "__main__":
    main()
