#!/usr/bin/env python3
"""Checks that the project's own names keep one style.

    types (struct, class, enum, union, using, typedef)   snake_case_t
    functions                                             PascalCase, command handlers cmd_x
    constants                                             UPPER_CASE (no kCamelCase)

The engine's specified names keep their spelling (SPECIFIED_TYPES, SPECIFIED_FUNCTIONS): they
are what the engine's commands, files and documentation call them. Tests may name their
GoogleTest fixtures (classes, and aliases of them) in PascalCase, as GoogleTest names suites;
benchmark functions are BM_x, as Google Benchmark names them. A one-letter alias (`using G =
geometry_t<side>`) reads as a template parameter does and is allowed.

Only code is read: string literals and comments are skipped. A function is recognised where its
declaration or definition starts a line at namespace scope, which is how every file is laid out.

Usage: naming_check.py [--root DIR] [--quiet] [DIR ...]; exits with 1 when a name breaks the style.
"""

import argparse
import os
import re
import sys

SPECIFIED_TYPES = {
    "BitBoard", "HashType", "Colour", "Piece", "Square", "File", "Analysis", "GameRec", "Probe",
    "tagtype", "leaf", "hashtype", "playerentry",
}
SPECIFIED_FUNCTIONS = {
    "my_string_append", "my_string_case_equal", "my_string_clear", "my_string_equal",
    "my_string_set", "my_machine", "nbits", "leadz", "tokeneq", "parse_input", "set_myname",
    "qelchess_move", "qelchess_set_option", "read_book", "read_size", "int_to_file",
    "int_from_file", "entry_from_file", "pgheader_create", "pgheader_create_raw", "piece_id",
    "namecompare", "scorecompare", "rscorecompare", "online_update", "input_func",
    "random_uint64", "random_uint64_fewbits", "xboard_send_options",
    "format_xboard_option_line",
    # Specified endgame scorers named after their material, with a lower-case tail.
    "KBPK_rank6_raw", "KPK_raw", "ScoreKBPK_rank6", "ScoreKPPP_K", "ScoreKPPP_KPP_",
    "MagicBishopAttack_", "MagicRookAttack_", "MagicQueenAttack_", "CTL_",
}
# Google Benchmark's own constants, used as benchmark::Counter::kIsRate and the like.
LIBRARY_CONSTANTS = {"kIsRate", "kAvgThreads", "kAvgIterations", "kIsIterationInvariantRate",
                     "kMillisecond", "kMicrosecond", "kNanosecond", "kSecond"}
DIRS = ("src", "tools", "bench", "tests")
EXTENSIONS = (".h", ".cpp")

TYPE_NAME = re.compile(r"[a-z][a-z0-9_]*_t")
FUNCTION_NAME = re.compile(r"[A-Z][A-Za-z0-9]*|cmd_[a-z0-9_]+|BM_\w+|LLVMFuzzer\w+|main")
PASCAL = re.compile(r"[A-Z][A-Za-z0-9]*")

# struct/class/enum/union NAME, not a template parameter (template <class T>) nor an
# elaborated type in a declaration (struct board_t *board).
TYPE_DECL = re.compile(r"(?<![<,(]\s)(?<![<,(])\b(struct|class|union|enum(?:\s+class)?)\s+([A-Za-z_]\w*)\s*(?=[:{;]|final\b)")
ALIAS_DECL = re.compile(r"\busing\s+([A-Za-z_]\w*)\s*=\s*([\w:]+)")
TYPEDEF_DECL = re.compile(r"\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*(?:\)\s*\([^;]*\))?\s*;")
K_CONSTANT = re.compile(r"(?<![\w:])k[A-Z]\w*")
# A declaration or definition of a free function, at the start of a line.
FUNCTION_DECL = re.compile(
    r"^(?:(?:static|inline|constexpr|extern|\[\[\w+\]\])\s+)*"
    r"(?:const\s+)?[A-Za-z_][\w:<>,]*(?:\s*[*&]+\s*|\s+)(?:[*&]\s*)*([A-Za-z_]\w*)\s*\(", re.M)
NOT_TYPES = {"return", "else", "case", "delete", "new", "goto", "using", "namespace", "typedef",
             "template", "throw", "co_return", "struct", "class", "union", "enum"}
# Words that can stand where a function's name would: a pointer declarator (int (*f)()), an
# attribute, an assertion.
NOT_NAMES = {"int", "char", "void", "bool", "double", "float", "long", "short", "unsigned",
             "signed", "auto", "alignas", "decltype", "sizeof", "static_assert"}


def code_of(text):
    """The text with string and character literals and comments blanked out (lines kept)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
            continue
        if c == '"':
            raw = re.search(r"(?<!\w)(?:u8|u|U|L)?R$", text[max(0, i - 3):i])
            if raw:
                k = text.find("(", i)
                delim = text[i + 1:k]
                j = text.find(")" + delim + '"', k)
                j = n if j < 0 else j + len(delim) + 2
            else:
                j = i + 1
                while j < n and text[j] not in '"\n':
                    j += 2 if text[j] == "\\" else 1
                j += 1
            out.append('""' + re.sub(r"[^\n]", "", text[i:j]))
            i = j
            continue
        if c == "'":
            if i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)  # a digit separator: 1'000'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] not in "'\n":
                j += 2 if text[j] == "\\" else 1
            out.append("' '")
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def check_file(path, rel, problems):
    with open(path, encoding="utf-8", errors="replace") as f:
        code = code_of(f.read())
    in_tests = rel.startswith("tests" + os.sep) or rel.startswith("tests/")

    def where(pos):
        return f"{rel}:{code.count(chr(10), 0, pos) + 1}"

    def type_ok(name, kind, target=None):
        if TYPE_NAME.fullmatch(name) or name in SPECIFIED_TYPES or len(name) == 1:
            return True
        if in_tests and PASCAL.fullmatch(name):
            if kind == "class":
                return True  # a GoogleTest fixture
            if kind == "using" and target is not None and PASCAL.fullmatch(target.split("::")[-1]):
                return True  # another name for a fixture
        return False

    for m in TYPE_DECL.finditer(code):
        kind, name = m.group(1).split()[0], m.group(2)
        if not type_ok(name, kind):
            problems.append(f"{where(m.start(2))}: type {name}: name types snake_case_t")
    for m in ALIAS_DECL.finditer(code):
        if not type_ok(m.group(1), "using", m.group(2)):
            problems.append(f"{where(m.start(1))}: type {m.group(1)}: name types snake_case_t")
    for m in TYPEDEF_DECL.finditer(code):
        if not type_ok(m.group(1), "typedef"):
            problems.append(f"{where(m.start(1))}: type {m.group(1)}: name types snake_case_t")
    seen = set()
    for m in K_CONSTANT.finditer(code):
        if m.group(0) not in LIBRARY_CONSTANTS and m.group(0) not in seen:
            seen.add(m.group(0))  # once, where the file first names it
            problems.append(f"{where(m.start())}: constant {m.group(0)}: name constants UPPER_CASE")
    for m in FUNCTION_DECL.finditer(code):
        name = m.group(1)
        line_start = code[m.start():m.start(1)]
        if line_start.split()[0] in NOT_TYPES or "operator" in line_start or name in NOT_NAMES:
            continue
        if re.match(r"\s*[0-9\"'{-]", code[m.end():]):
            continue  # a variable built with arguments: std::vector<int> v(64)
        if FUNCTION_NAME.fullmatch(name) or name in SPECIFIED_FUNCTIONS or name.startswith("TEST"):
            continue
        if name.isupper():
            continue  # a macro call such as BENCHMARK(BM_x) or INSTANTIATE_TEST_SUITE_P(...)
        problems.append(f"{where(m.start(1))}: function {name}: name functions PascalCase")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--quiet", action="store_true", help="print nothing when every name is fine")
    parser.add_argument("dirs", nargs="*", help="folders under the root to read (default: all)")
    args = parser.parse_args()
    problems = []
    for d in args.dirs or DIRS:
        top = os.path.join(args.root, d)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames[:] = sorted(x for x in dirnames if x != "data")
            for name in sorted(filenames):
                if name.endswith(EXTENSIONS):
                    path = os.path.join(dirpath, name)
                    check_file(path, os.path.relpath(path, args.root), problems)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} name(s) break the style")
        return 1
    if not args.quiet:
        print("every name keeps the style")
    return 0


if __name__ == "__main__":
    sys.exit(main())
