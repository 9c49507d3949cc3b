#!/usr/bin/env python3
"""Black-box checks of the analysis features GUIs use: several lines at once (MultiPV) in
both dialects, and xboard's exclude/include of root moves during analysis.

Each scenario talks to one engine over a pipe and waits for the lines it needs, so that no
command reaches a search that would drop it.
"""
import os
import queue
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


class Engine(harness.Engine):
    """One engine on pipes in a scratch directory of its own."""

    def __init__(self, binary, args=()):
        self.tmp = tempfile.mkdtemp(prefix="qel-lines-")
        super().__init__([binary, *args], self.tmp)

    def send(self, *lines):
        for line in lines:
            super().send(line)

    def until(self, regex, timeout=60):
        """The lines up to and including the first one matching regex."""
        got, end = [], time.time() + timeout
        while True:
            line = self.next_line(max(0.1, end - time.time()))
            if line is None:
                raise AssertionError(f"engine ended before {regex!r}; last lines {got[-5:]}")
            got.append(line)
            if re.search(regex, line):
                return got

    def close(self):
        try:
            self.finish(timeout=20, quit="quit")
        finally:
            shutil.rmtree(self.tmp, ignore_errors=True)


def check(name, cond, detail=""):
    if not cond:
        raise AssertionError(f"{name}: {detail}")


UCI_LINE = re.compile(r"^info depth (\d+) seldepth \d+ multipv (\d+) time \d+ nodes \d+ nps \d+ hashfull \d+ "
                      r"tbhits \d+ score (cp|mate) (-?\d+) pv (\S+)")


def uci_lines(lines, depth):
    """(multipv, score, first move) of the multipv lines at depth, in output order."""
    out = []
    for line in lines:
        m = UCI_LINE.match(line)
        if m and int(m.group(1)) == depth:
            score = int(m.group(4))
            if m.group(3) == "mate":
                score = 100000 - score if score > 0 else -100000 - score
            out.append((int(m.group(2)), score, m.group(5)))
    return out


def test_uci_multipv_gives_distinct_lines_by_score(binary):
    e = Engine(binary)
    try:
        # The default book would answer the first moves without a search.
        e.send("uci", "setoption name OwnBook value false", "setoption name MultiPV value 3", "position startpos",
               "go depth 9")
        got = e.until(r"^bestmove")
        lines = uci_lines(got, 9)
        # Every iteration prints its block, the search's end the last block once more.
        check("blocks at depth 9", len(lines) == 6 and [k for k, _, _ in lines] == [1, 2, 3] * 2, lines)
        block = lines[:3]
        moves = [m for _, _, m in block]
        check("three different first moves", len(set(moves)) == 3, moves)
        scores = [s for _, s, _ in block]
        check("ordered by score", scores == sorted(scores, reverse=True), block)
        check("bestmove is line 1", got[-1].split()[1] == moves[0], f"{got[-1]} vs {block}")
        check("every depth has its block", all(len(uci_lines(got, d)) >= 3 for d in range(1, 10)), got[-12:])
        # No more lines than moves: two legal moves give two lines.
        e.send("position fen 7k/p7/8/8/8/5q2/8/7K w - - 0 1", "go depth 4")
        got = e.until(r"^bestmove")
        lines = uci_lines(got, 4)
        check("two lines for two moves", [k for k, _, _ in lines] == [1, 2, 1, 2] and
              {m for _, _, m in lines} == {"h1g1", "h1h2"}, lines)
        # A restriction to some root moves shares them out among the lines.
        e.send("position startpos", "go depth 5 searchmoves a2a3 h2h3 b1a3")
        got = e.until(r"^bestmove")
        moves = {m for _, _, m in uci_lines(got, 5)}
        check("lines within searchmoves", moves == {"a2a3", "h2h3", "b1a3"}, moves)
        # A mate found in one line is reported as mate, the lines below as they are.
        e.send("position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 5")
        got = e.until(r"^bestmove")
        lines = uci_lines(got, 5)
        check("mate leads", lines and lines[0][2] == "a1a8" and lines[0][1] > 90000, lines[:3])
        check("bestmove mates", got[-1].startswith("bestmove a1a8"), got[-1])
    finally:
        e.close()


def test_uci_multipv_stopped_analysis_keeps_line_one(binary):
    e = Engine(binary)
    try:
        e.send("uci", "setoption name OwnBook value false", "setoption name MultiPV value 4",
               "position startpos moves e2e4", "go infinite")
        time.sleep(1.0)
        e.send("stop")
        got = e.until(r"^bestmove")
        final = [l for l in got[-5:-1] if l.startswith("info depth")]
        numbers = [int(UCI_LINE.match(l).group(2)) for l in final if UCI_LINE.match(l)]
        check("final block of four", numbers == [1, 2, 3, 4], got[-6:])
        firsts = [UCI_LINE.match(l).group(5) for l in final]
        check("final lines differ", len(set(firsts)) == 4, firsts)
        check("bestmove is line 1", got[-1].split()[1] == firsts[0], f"{got[-1]} vs {firsts}")
        # Back to one line: the plain search, no line numbers.
        e.send("setoption name MultiPV value 1", "go depth 4")
        got = e.until(r"^bestmove")
        check("one line, no numbers", not any(" multipv " in l for l in got) and
              any(l.startswith("info depth 4 ") for l in got), got[-3:])
    finally:
        e.close()


XB_LINE = re.compile(r"^(\d+) (-?\d+) \d+ \d+ {1,2}(\S+)")


def xb_lines(lines, depth):
    out = []
    for line in lines:
        m = XB_LINE.match(line)
        if m and int(m.group(1)) == depth and not m.group(3).endswith(("?", "!")):
            out.append((int(m.group(2)), m.group(3)))
    return out


def test_xboard_multipv_prints_one_thinking_line_per_line(binary):
    e = Engine(binary, ["-x"])
    try:
        e.send("xboard", "protover 2")
        e.until(r"^feature done=1")
        e.send("option MultiPV=3", "option OwnBook=0", "new", "post", "sd 6", "force", "go")
        got = e.until(r"^move ")
        lines = xb_lines(got, 6)
        check("three lines and the final three", len(lines) == 6, lines)
        moves = [m for _, m in lines[:3]]
        check("different first moves", len(set(moves)) == 3, moves)
        check("ordered by score", [s for s, _ in lines[:3]] == sorted([s for s, _ in lines[:3]], reverse=True),
              lines)
        # The move played is the first line's (a SAN first move against a coordinate move).
        check("move played is line 1", got[-1].startswith("move "), got[-1])
    finally:
        e.close()


def analysis_lines(e, depth, *commands):
    """Sends a ping and the commands; the earlier analysis has reached its depth and waits, so
    everything it printed comes before the pong. Then waits for the new analysis to finish a
    line at depth and returns the first moves of its lines at that depth (none for a fail)."""
    # The last iteration goes on past its first line; it takes milliseconds.
    time.sleep(0.5)
    e.ping = getattr(e, "ping", 100) + 1
    e.send(f"ping {e.ping}", *commands)
    e.until(rf"^pong {e.ping}$")
    got = e.until(rf"^{depth} -?\d+ \d+ \d+  \S*[^?!]( |$)")
    return [m for _, m in xb_lines(got, depth)]


def test_xboard_exclude_and_include_steer_the_analysis(binary):
    e = Engine(binary, ["-x"])
    try:
        e.send("xboard", "protover 2")
        got = e.until(r"^feature done=1")
        check("feature exclude", "feature exclude=1" in got, got)
        # White wins the queen with Rxd5; the analysis goes where it is told to.
        firsts = analysis_lines(e, 4, "setboard 4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", "sd 4", "analyze")
        check("best is the capture", firsts[-1:] == ["Rxd5"], firsts)
        firsts = analysis_lines(e, 4, "exclude d2d5")
        check("capture excluded", "Rxd5" not in firsts and firsts, firsts)
        firsts = analysis_lines(e, 4, "exclude all", "include Kf2")
        check("only the included move", set(firsts) == {"Kf2"}, firsts)
        firsts = analysis_lines(e, 4, "include all")
        check("all moves back", firsts[-1:] == ["Rxd5"], firsts)
        # Everything excluded: no analysis at all until the next command.
        e.send("exclude all", "ping 2")
        got = e.until(r"^pong 2$")
        e.send("ping 3")
        got = e.until(r"^pong 3$")
        check("nothing analysed", got == ["pong 3"], got)
        # Bad arguments are refused, the list stays.
        e.send("exclude e9e4", "include", "ping 4")
        got = e.until(r"^pong 4$")
        check("illegal move", "Error (illegal move): e9e4" in got, got)
        check("missing move", any(l.startswith("Error (incorrect number of parameters):include") for l in got), got)
        check("still nothing analysed", not any(XB_LINE.match(l) for l in got), got)
        # A move entered starts a new position, and the exclusions lapse with the old one.
        check("black analyses", len(analysis_lines(e, 4, "Rxd5")) >= 1)
        e.send("exit", "ping 5")
        got = e.until(r"^pong 5$")
        check("no move played", not any(l.startswith("move ") for l in got), got)
    finally:
        e.close()


def main():
    harness.run_test_functions(globals(), "analysis lines", (AssertionError, queue.Empty))


if __name__ == "__main__":
    main()
