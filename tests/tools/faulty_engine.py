#!/usr/bin/env python3
"""A UCI engine that misbehaves on purpose: it passes every line to a real
engine and back, until its search number N, when it does what MODE says
(once in a run: the file MARKER records that it did):
  illegal  answers "bestmove a1a1"        crash  exits without a word
  hang     never answers                  slow   answers after SECONDS
Usage: faulty_engine.py ENGINE MODE N MARKER [SECONDS]"""
import subprocess
import sys
import os
import threading
import time


def main():
    engine, mode, when = sys.argv[1], sys.argv[2], int(sys.argv[3])
    marker = sys.argv[4]
    delay = float(sys.argv[5]) if len(sys.argv) > 5 else 0.0
    child = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    state = {"go": 0, "fault": False}
    lock = threading.Lock()

    def pump():
        for line in child.stdout:
            with lock:
                if state["fault"] and line.startswith("bestmove"):
                    if mode == "illegal":
                        line = "bestmove a1a1\n"
                    elif mode == "slow":
                        time.sleep(delay)
                    else:
                        continue
                    state["fault"] = False
                sys.stdout.write(line)
                sys.stdout.flush()

    threading.Thread(target=pump, daemon=True).start()
    for line in sys.stdin:
        if line.startswith("go"):
            state["go"] += 1
            if state["go"] == when and not os.path.exists(marker):
                open(marker, "w").close()
                if mode == "crash":
                    child.kill()
                    sys.exit(3)
                state["fault"] = True
        child.stdin.write(line)
        child.stdin.flush()
        if line.strip() == "quit":
            break
    child.wait(timeout=5)


if __name__ == "__main__":
    main()
