#!/usr/bin/env python3
"""The manual page describes the binary as it is: every switch of the usage text is on the page,
every switch on the page is taken by the binary in the form the page writes it (the value as the
next word), every command the binary's command list offers is on the page except "edit" (which
only answers that it is not implemented), and the page names no command the binary lacks.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "doc", "qelchess.6")
# Switches the usage text does not list (it is the fixed text of the program's help).
EXTRA_SWITCHES = {"--bench", "--tune"}
# Words of the help list that are no commands: input understood while the engine thinks.
NOT_COMMANDS = {"+", "."}
NOT_ON_PAGE = {"edit"}

checks = harness.Checks()
check = checks.check


def section(text, name):
    """The roff lines of section name, up to the next .SH."""
    m = re.search(rf"^\.SH {re.escape(name)}\n(.*?)(?=^\.SH )", text, re.M | re.S)
    return m.group(1).split("\n") if m else []


def tags(lines):
    """The tag line of every .TP entry."""
    return [lines[i + 1] for i, l in enumerate(lines[:-1]) if l == ".TP"]


def roman(text):
    """A roff line's text without its macro and font escapes, "\\-" read as "-"."""
    text = re.sub(r"^\.\w+\s*", "", text)
    text = re.sub(r"\\f[BIRP]", "", text).replace("\\-", "-").replace('"', " ")
    return text


def runs(tag):
    """A tag line as (character, bold) pairs: the fonts of .B, .BR, .BI and .IR alternate by
    argument, and inline \\fB, \\fI, \\fR and \\fP switch within the text."""
    m = re.match(r"^\.(B|BR|BI|IR|I|RB)\s+(.*)$", tag)
    if m:
        macro, rest = m.groups()
        args = [a[1:-1] if a.startswith('"') else a for a in re.findall(r'"[^"]*"|\S+', rest)]
        fonts = {"B": "BB", "BR": "BR", "BI": "BI", "IR": "IR", "I": "II", "RB": "RB"}[macro]
        pieces = [(a, fonts[k % 2]) for k, a in enumerate(args)] if macro != "B" else [(" ".join(args), "B")]
    else:
        pieces = [(tag, "R")]
    out = []
    for text, font in pieces:
        current, previous = font, font
        i = 0
        while i < len(text):
            if text.startswith("\\f", i) and i + 2 < len(text):
                f = text[i + 2]
                current, previous = (previous, current) if f == "P" else (f, current)
                i += 3
                continue
            if text.startswith("\\-", i):
                out.append(("-", current == "B"))
                i += 2
                continue
            out.append((text[i], current == "B"))
            i += 1
    return out


def command_words(tag):
    """The command names of a tag line: each comma-separated item that starts in bold gives its
    first word ("book add PGN BOOK, book convert ..." gives book twice)."""
    chars = runs(tag)
    text = "".join(c for c, _ in chars)
    words, start = [], 0
    for item in text.split(", "):
        begin = start + len(item) - len(item.lstrip())
        if begin < len(chars) and chars[begin][1] and item.strip():
            words.append(item.split()[0])
        start += len(item) + 2
    return words


def main():
    binary = harness.arguments(__doc__).binary
    page = open(PAGE, encoding="utf-8").read()

    # Switches: the usage text's against the page's, and the page's against the binary.
    code, usage = harness.run(binary, args=["--help"])
    check("usage exit", code == 1, usage)
    from_usage = {w.split("=")[0] for w in re.findall(r"(?<![\w-])--?[a-z][\w=-]*", usage)}
    option_tags = tags(section(page, "OPTIONS"))
    on_page = set()
    for tag in option_tags:
        check("no joined value on the page", "=" not in roman(tag), tag)
        on_page |= set(re.findall(r"(?<![\w-])--?[a-z][\w-]*", roman(tag)))
    check("every usage switch on the page", from_usage <= on_page, str(sorted(from_usage - on_page)))
    check("no switch the usage text and the binary lack", on_page <= from_usage | EXTRA_SWITCHES,
          str(sorted(on_page - from_usage - EXTRA_SWITCHES)))

    tmp = tempfile.mkdtemp(prefix="qel-manual-")
    with open(os.path.join(tmp, "my.ini"), "w") as f:
        f.write("[qelchess]\nHash=16\n")
    for tag in option_tags:
        words = roman(tag).replace(",", " ").split()
        for i, word in enumerate(words):
            if not word.startswith("-"):
                continue
            args = [word]
            # The value as the page writes it: the next word.
            if i + 1 < len(words) and not words[i + 1].startswith("-"):
                args.append({"N": "1000", "FILE": "my.ini"}.get(words[i + 1], words[i + 1]))
            if word in ("-h", "--help"):
                continue
            if word == "--bench":
                # A long run: it is taken when it neither prints the usage text nor stops at once.
                p = subprocess.Popen([binary, *args], cwd=tmp, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                try:
                    out, _ = p.communicate(timeout=2)
                    check("--bench taken", p.returncode == 0 and b"Usage" not in out, out[-300:])
                except subprocess.TimeoutExpired:
                    p.kill()
                    out, _ = p.communicate()
                    check("--bench taken", b"Usage" not in out, out[-300:])
                continue
            code, out = harness.run(binary, ["quit"], tmp, args=[*args, "-x"] if word not in ("-x", "--xboard")
                                    else args, timeout=60)
            check(f"switch {' '.join(args)} taken", code == 0 and "Usage:" not in out, out[-400:])
    # The joined form of the usage text is refused, as the page says.
    code, out = harness.run(binary, ["quit"], tmp, args=["--hashsize=1000"])
    check("joined form refused", code == 1 and "Usage:" in out, out[-300:])

    # Commands: the page's against the binary's command list.
    code, listing = harness.run(binary, ["help", "quit"], tmp, args=["-x"])
    body = listing.split("List of commands: (help COMMAND to get more help)\n", 1)[-1]
    commands = set(body.split()) - NOT_COMMANDS
    check("command list read", len(commands) > 60, listing)
    named = set()
    for tag in tags(section(page, "CONSOLE COMMANDS")):
        if tag.startswith(".IR"):
            continue
        named |= set(command_words(tag))
    check("no command the binary lacks", named <= commands, str(sorted(named - commands)))
    check("every command on the page", commands - NOT_ON_PAGE <= named, str(sorted(commands - NOT_ON_PAGE - named)))
    check("edit not on the page", not (named & NOT_ON_PAGE), str(named & NOT_ON_PAGE))
    return checks.report("manual page")


if __name__ == "__main__":
    sys.exit(main())
