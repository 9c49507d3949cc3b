#!/usr/bin/env python3
"""A tiny tune on the sample of generated positions: the tuner names what it left
out, fits K, prints the training and validation error of every epoch, stops, and
writes a weights file that the engine loads without a word of complaint and that
changes its evaluation."""
import argparse
import os
import re
import subprocess
import sys
import tempfile


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--engine", required=True)
    ap.add_argument("--positions", required=True)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="qel-tune-") as tmp:
        out = os.path.join(tmp, "tiny.weights")
        res = subprocess.run([args.tool, "--positions", args.positions, "--out", out, "--threads", "2",
                              "--epochs", "4", "--batch", "256", "--rate", "0.5"],
                             capture_output=True, text=True, timeout=60)
        if res.returncode != 0:
            sys.exit(f"tune failed ({res.returncode}):\n{res.stdout}\n{res.stderr}")
        text = res.stdout
        m = re.search(r"^positions (\d+) \(0 lines unreadable\): (\d+) covered, 0 unplayable, \d+ draw by material, "
                      r"\d+ endgame scorer, \d+ bare king$", text, re.M)
        if not m or int(m.group(2)) < int(m.group(1)) * 9 // 10:
            sys.exit(f"no account of the positions:\n{text}")
        m = re.search(r"^training (\d+), validation (\d+);", text, re.M)
        if not m or not 0.05 < int(m.group(2)) / (int(m.group(1)) + int(m.group(2))) < 0.2:
            sys.exit(f"no tenth held out:\n{text}")
        if not re.search(r"^K (0\.[3-9]|1\.|2\.)\d*; start: training 0\.\d+ validation 0\.\d+$", text, re.M):
            sys.exit(f"no K fitted:\n{text}")
        epochs = re.findall(r"^epoch +(\d+) +training (0\.\d+) +validation (0\.\d+)", text, re.M)
        if not epochs or int(epochs[0][0]) != 1:
            sys.exit(f"no errors per epoch:\n{text}")
        if not re.search(r"^best epoch \d+: validation 0\.\d+ .*wrote ", text, re.M):
            sys.exit(f"no result line:\n{text}")
        # The engine takes the file and evaluates with it.
        lines = "option WeightsFile=%s\nshow eval\noption WeightsFile=\nshow eval\nquit\n" % out
        eng = subprocess.run([args.engine], input=lines, capture_output=True, text=True, timeout=30, cwd=tmp)
        if "Error" in eng.stdout:
            sys.exit(f"the engine refused the tuned file:\n{eng.stdout}")
        scores = re.findall(r"score = (-?\d+)", eng.stdout)
        if len(scores) != 2 or scores[0] == scores[1]:
            sys.exit(f"the tuned file changed nothing: {scores}\n{eng.stdout}")
    print("tune: ok")


if __name__ == "__main__":
    main()
