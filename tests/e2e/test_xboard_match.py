#!/usr/bin/env python3
"""Matches run by the real xboard GUI (headless, under xvfb-run) in its own match mode:

  - qelchess (xboard protocol) against Phalanx;
  - qelchess in UCI mode behind polyglot against Phalanx;
  - Fischer Random Chess: qelchess (xboard protocol) against qelchess in UCI mode behind
    polyglot, so that castling goes through both dialects' notations.

Pondering is on, so the UCI engine also sees "go ponder", "ponderhit" and "stop" from
polyglot. Every game must end normally: a mate, a draw or a resignation, never a time
forfeit, an illegal move claimed by either side or a program that stopped answering. A match
the opponent spoils (it loses on time or stops answering, as engines may on a loaded machine)
is played once more, and the replay is reported; a failure of qelchess fails at once.
xboard's PGN file must then load in qelchess ("pgnload") with every move of every game.

In the first match qelchess also keeps its own records ("SaveGames", "PlayerLog"): its game
file must hold every game once, as xboard recorded it, and its player database must count
every game once, although xboard ends the match right after the last game.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import realclients  # noqa: E402
from realclients import check, failures  # noqa: E402

GAMES = 2
# Ten seconds a game for each side and a tenth of a second per move: a game takes
# about twenty seconds, and still gives the time allocation some work.
TIME_CONTROL = ["-tc", "0:10", "-inc", "0.1"]
# Words of a game-end comment that mean the game did not end normally.
ABNORMAL = re.compile(r"time|illegal|crash|exit|forfeit|disconnect|false|abort|error|stall",
                      re.IGNORECASE)


def run_match(name, tools, first, second, workdir, extra=()):
    """Plays GAMES games; returns the PGN path and xboard's debug log."""
    os.makedirs(workdir)
    pgn = os.path.join(workdir, "games.pgn")
    args = [tools["xvfb-run"], "-a", "-s", "-screen 0 1024x768x24", tools["xboard"],
            "-fcp", first, "-fd", workdir, "-scp", second, "-sd", workdir,
            "-mg", str(GAMES), *TIME_CONTROL, "-sgf", pgn,
            "-autoCallFlag", "true", "-xexit", "-saveSettingsOnExit", "false",
            "-testClaims", "true", "-checkMates", "true",
            "-debug", *extra]
    env = dict(os.environ, HOME=workdir)
    env["PATH"] = realclients.SEARCH_PATH
    start = time.monotonic()
    try:
        proc = subprocess.run(args, cwd=workdir, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=60 * GAMES + 120)
        out, code = proc.stdout.decode("utf-8", "replace"), proc.returncode
    except subprocess.TimeoutExpired as e:
        out, code = (e.stdout or b"").decode("utf-8", "replace"), "timeout"
    debug = ""
    try:
        with open(os.path.join(workdir, "xboard.debug"), encoding="utf-8", errors="replace") as f:
            debug = f.read()
    except OSError:
        pass
    elapsed = time.monotonic() - start
    # The exit code is checked with the games, once it is known whether the match counts.
    if code != 0:
        out += f"\nxboard exit {code} after {elapsed:.0f}s"
    return pgn, out, debug


def check_games(name, binary, pgn, out, debug, workdir, ours, variant=None):
    exit_note = re.search(r"\nxboard exit (\S+) after \S+$", out)
    check(f"{name}: xboard exit", exit_note is None, f"{exit_note.group(0).strip() if exit_note else ''}\n{out[-2000:]}")
    try:
        with open(pgn, encoding="latin-1") as f:
            games = realclients.split_games(f.read())
    except OSError:
        games = []
    if not check(f"{name}: games saved", len(games) == GAMES, f"{len(games)} games in {pgn}\n{out[-2000:]}"):
        return
    for i, (tags, moves, result) in enumerate(games, 1):
        check(f"{name} game {i}: result", result in ("1-0", "0-1", "1/2-1/2"), f"result {result}")
        check(f"{name} game {i}: moves", len(moves) >= 2, f"only {len(moves)} moves")
        if variant:
            check(f"{name} game {i}: variant", tags.get("Variant", "") == variant, str(tags))
    # The game-end comments: the last comment before each result.
    with open(pgn, encoding="latin-1") as f:
        text = f.read()
    ends = re.findall(r"\{([^{}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*(?:\n|$)", text)
    check(f"{name}: end comments", len(ends) == GAMES, f"{ends}")
    for comment in ends:
        check(f"{name}: game ended normally", not ABNORMAL.search(comment), comment)
    for i, ((_, moves, result), comment) in enumerate(zip(games, ends), 1):
        print(f"     {name} game {i}: {result} after {len(moves)} plies {{{comment}}}")
    # Neither side may have called a move of the other illegal or have told the user of
    # a problem; qelchess (first, second or both, as ours says) never prints an error.
    for line in debug.splitlines():
        m = re.match(r"\s*\d+ <(first|second)\s*: (.*)", line)
        if not m:
            continue
        low = m.group(2).lower()
        if low.startswith("illegal move") or low.startswith("tellusererror"):
            failures.append(f"{name}: {line.strip()}")
        elif m.group(1) in ours and "error" in low:
            failures.append(f"{name}: {line.strip()}")
    # xboard's record reads back in qelchess move for move.
    saved, output, code = realclients.reload_games(binary, pgn, GAMES, workdir)
    check(f"{name}: pgnload exit", code == 0, f"exit {code}")
    for bad in ("Error", "Illegal", "exceeded", "illegal"):
        check(f"{name}: pgnload says {bad!r}", bad not in output, output[-2000:])
    if check(f"{name}: games reloaded", len(saved) == GAMES, f"{len(saved)} games\n{output[-2000:]}"):
        for i, ((_, moves, result), (_, again, result2)) in enumerate(zip(games, saved), 1):
            check(f"{name} game {i}: moves reloaded", len(again) == len(moves),
                  f"{len(moves)} moves in xboard's record, {len(again)} after pgnload")
            check(f"{name} game {i}: result reloaded", result2 == result, f"{result} became {result2}")


# xboard's words for an engine that stopped answering, with the side it names.
DIED = re.compile(r"(first|second) chess program|Error writing to (first|second)", re.IGNORECASE)


def opponent_failure(pgn, out, debug, ours):
    """Why the match says nothing about qelchess, or None: the opponent (the side not in
    ours) lost a game on time, or stopped answering. A qelchess failure of that kind is no
    excuse and is left to check_games."""
    opponent = "second" if "first" in ours else "first"
    if opponent in ours:
        return None
    for text in (out, debug):
        for m in DIED.finditer(text):
            if (m.group(1) or m.group(2)).lower() == opponent:
                line = text[text.rfind("\n", 0, m.start()) + 1:text.find("\n", m.end())]
                return f"the opponent stopped answering: {line.strip()[:200]}"
    try:
        with open(pgn, encoding="latin-1") as f:
            games = f.read().split("[Event ")[1:]
    except OSError:
        return None
    for game in games:
        lost = re.search(r"\{(White|Black) wins on time\}", game)
        if not lost:
            continue
        loser = "Black" if lost.group(1) == "White" else "White"
        name = re.search(rf'\[{loser} "([^"]*)"\]', game)
        if name and not name.group(1).startswith("QEL"):
            return f"the opponent ({name.group(1)}) lost a game on time"
    return None


def move_key(san):
    """A SAN move without check marks and disambiguation."""
    if san.startswith("O-O"):
        return san.rstrip("+#")
    squares = re.findall(r"[a-h][1-8]", san)
    promotion = re.search(r"=?([QRBN])$", san.rstrip("+#"))
    return (san[0] if san[0] in "KQRBN" else "", squares[-1] if squares else san,
            promotion.group(1) if promotion and san[0] not in "KQRBN" else "")


def check_own_records(name, workdir, pgn):
    """qelchess's own game file and player database against xboard's record of the match."""
    try:
        with open(pgn, encoding="latin-1") as f:
            games = realclients.split_games(f.read())
        with open(os.path.join(workdir, "qelchess.pgn"), encoding="latin-1") as f:
            own = realclients.split_games(f.read())
    except OSError as e:
        check(f"{name}: own game file", False, str(e))
        return
    if not check(f"{name}: own game file holds every game once", len(own) == len(games),
                 f"{len(own)} games in qelchess.pgn, {len(games)} in xboard's file"):
        return
    won = lost = drawn = 0
    for i, ((tags, moves, result), (own_tags, own_moves, own_result)) in enumerate(zip(games, own), 1):
        check(f"{name} game {i}: own result", own_result == result, f"{own_result}, xboard: {result}")
        # The two writers may mark checks and disambiguate differently (xboard names the
        # file of a pinned twin): the piece, its square and a promotion must agree.
        plain = [move_key(m) for m in moves]
        own_plain = [move_key(m) for m in own_moves]
        differ = next((k for k, (a, b) in enumerate(zip(plain, own_plain)) if a != b), None)
        check(f"{name} game {i}: own moves", own_plain == plain,
              f"{len(own_moves)} plies saved, {len(moves)} in xboard's record"
              + (f"; ply {differ + 1}: {own_moves[differ]} against {moves[differ]}" if differ is not None else ""))
        white = tags.get("White", "").startswith("QEL")
        check(f"{name} game {i}: own colour", own_tags.get("White", "").startswith("QEL") == white, str(own_tags))
        if result == "1/2-1/2":
            drawn += 1
        elif (result == "1-0") == white:
            won += 1
        else:
            lost += 1
    try:
        with open(os.path.join(workdir, "players.dat"), encoding="latin-1") as f:
            rows = [line.split() for line in f if line.strip()]
    except OSError as e:
        rows = []
        check(f"{name}: player database", False, str(e))
    expected = [["PhalanxXXV", str(won), str(lost), str(drawn)]]
    check(f"{name}: player database counts every game once", rows == expected, f"{rows}, expected {expected}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--data", default=None)
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    tools = realclients.find_tools(["xboard", "xvfb-run", "xauth", "polyglot", "phalanx"])
    uci = f"{tools['polyglot']} -noini -ec {binary}"
    root = tempfile.mkdtemp(prefix="qel-xboard-")
    # The opponent is Debian's Phalanx: Fairy-Max, the opponent of old, died now and then on
    # a loaded machine (a crash, an exit after a loss on time), which says nothing about
    # qelchess. Phalanx plays without its book and its learning file ("-b- -l-"): it thinks
    # from the first move, and the matches that run side by side share no file. It takes
    # the "computer" xboard sends in an engine match for an illegal move: it never sees it.
    phalanx = os.path.join(root, "phalanx.sh")
    with open(phalanx, "w") as f:
        f.write(f"#!/bin/sh\ngrep --line-buffered -v '^computer$' | exec {tools['phalanx']} -b- -l-\n")
    os.chmod(phalanx, 0o755)
    own_records = ("-firstOptions", "SaveGames=1,PlayerLog=1")
    matches = [
        ("qelchess-xboard vs phalanx", binary, phalanx, own_records, ("first",)),
        ("qelchess-uci vs phalanx", uci, phalanx, (), ("first",)),
        ("fischerandom qelchess-xboard vs qelchess-uci", binary, uci, ("-variant", "fischerandom"),
         ("first", "second")),
    ]
    results = {}

    def play(index, match):
        name, first, second, extra, _ = match
        # Staggered starts: xvfb-run picks its display number by looking for a free one.
        time.sleep(3 * index)
        results[name] = run_match(name, tools, first, second, os.path.join(root, f"m{index}"), extra)

    try:
        threads = [threading.Thread(target=play, args=(i, m)) for i, m in enumerate(matches)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        # A match the opponent spoilt (a loss on time, a crash, an exit) is played again
        # once; qelchess's own failures are never replayed.
        for i, (name, first, second, extra, ours) in enumerate(matches):
            why = opponent_failure(*results[name], ours)
            if why:
                print(f"     {name}: replayed once: {why}")
                results[name] = run_match(name, tools, first, second, os.path.join(root, f"m{i}-again"), extra)
                matches[i] = (name, first, second, extra, ours, f"m{i}-again")
        for i, (name, _, _, extra, ours, *again) in enumerate(matches):
            workdir = os.path.join(root, again[0] if again else f"m{i}")
            pgn, out, debug = results[name]
            check_games(name, binary, pgn, out, debug, workdir, ours,
                        "fischerandom" if "-variant" in extra else None)
            if extra == own_records:
                check_own_records(name, workdir, pgn)
    finally:
        if failures or os.environ.get("QEL_KEEP_WORK"):
            print(f"work files kept in {root}")
        else:
            shutil.rmtree(root, ignore_errors=True)
    realclients.report(f"{len(matches)} xboard matches of {GAMES} games each")


if __name__ == "__main__":
    main()
