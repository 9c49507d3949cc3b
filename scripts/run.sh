#!/usr/bin/env bash
# Sets up, builds a Release binary and starts qelchess in this console.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_TESTS=OFF -DQEL_BENCH=OFF >/dev/null
# Everything: the engine and its default opening book.
cmake --build "$root/build/release"
# The engine is started from a run directory of its own, so its log, settings and games stay there.
rundir="$root/run"
mkdir -p "$rundir"
cd "$rundir"
exec "$root/build/release/qelchess" "$@"
