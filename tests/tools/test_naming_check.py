#!/usr/bin/env python3
"""The naming check flags each kind of name that breaks the style, names the file, line and
name, and lets pass what only looks like such a name: text in strings and comments,
template parameters, specified names, GoogleTest fixtures, variables built with arguments."""
import argparse
import os
import subprocess
import sys
import tempfile

# (file under the root, text, the flagged "line: kind name" or None when it must pass)
CASES = [
    ("src/a/bad_struct.cpp", "struct MoveText {\n  int n;\n};\n", "1: type MoveText"),
    ("src/a/bad_enum.h", "#pragma once\nenum class InputAction : int { DROP };\n", "2: type InputAction"),
    ("src/a/bad_alias.cpp", "#include <map>\nusing MoveCounts = std::map<int, int>;\n", "2: type MoveCounts"),
    ("src/a/bad_typedef.h", "typedef int (*score_fn)(int);\n", "1: type score_fn"),
    ("src/a/bad_constant.cpp", "namespace {\nconstexpr int kMaxDepth = 64;\n}\n", "2: constant kMaxDepth"),
    ("src/a/bad_local_constant.cpp", "int F() {\n  static constexpr int kReps = 3;\n  return kReps;\n}\n",
     "2: constant kReps"),
    ("src/a/bad_function.cpp", "void parse_line(char *line) { (void)line; }\n", "1: function parse_line"),
    ("src/a/bad_prototype.h", "#pragma once\nint split_words(const char *line, char *words[3]);\n",
     "2: function split_words"),
    ("tests/a/bad_case.cpp", "struct Case {\n  int depth;\n};\n", "1: type Case"),
    # What must pass.
    ("src/a/good.h", "#pragma once\nstruct board_t;\nenum class input_action_t : int { DROP };\n"
     "using move_counts_t = int;\nconstexpr int MAX_DEPTH = 64;\nint BoardPieces(const board_t *board);\n"
     "void cmd_go(int);\ntemplate <class Body> void Repeat(Body body);\n", None),
    ("src/a/strings.cpp", 'const char *TEXT = "struct Bad { kBad }; void bad_fn(";\n'
     "// struct Worse, kWorse, void worse_fn(\n/* enum Worst */\nchar C = '\\'';\n"
     'const char *RAW = R"(struct Raw {)";\n', None),
    ("src/a/specified.h", "#pragma once\nstruct leaf {\n  int move;\n};\nint nbits(unsigned long b);\n"
     "void my_string_set(char **s, const char *t);\n", None),
    ("src/a/variable.cpp", "#include <vector>\nstd::vector<int> kpk(64 * 64);\nstruct alignas(64) line_t {\n"
     "  int x;\n};\nextern int (*ListPause)();\n", None),
    ("tests/a/fixture.cpp", "class BookTest : public ::testing::Test {};\nusing QueryTest = BookTest;\n"
     "struct case_t {\n  int depth;\n};\n", None),
    ("bench/a.cpp", "void BM_Perft(int);\nint main() { return 0; }\nauto RATE = benchmark::Counter::kIsRate;\n", None),
]


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--tool", required=True)
    args = ap.parse_args()
    failures = []
    for rel, text, expected in CASES:
        with tempfile.TemporaryDirectory(prefix="qel-naming-") as root:
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path))
            with open(path, "w") as f:
                f.write(text)
            res = subprocess.run([sys.executable, args.tool, "--root", root, "--quiet"],
                                 capture_output=True, text=True, timeout=60)
            flagged = [line for line in res.stdout.splitlines() if line.startswith(rel + ":")]
            if expected is None:
                if res.returncode != 0 or flagged:
                    failures.append(f"{rel}: flagged what keeps the style:\n{res.stdout}{res.stderr}")
            elif res.returncode != 1 or len(flagged) != 1 or not flagged[0].startswith(f"{rel}:{expected}:"):
                failures.append(f"{rel}: expected one '{expected}', got (exit {res.returncode}):\n{res.stdout}{res.stderr}")
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(CASES)} cases behave")


if __name__ == "__main__":
    main()
