#!/usr/bin/env bash
# Sets up, builds a Release binary and starts qelchess in this console.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_TESTS=OFF -DQEL_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target qelchess
# The engine is started from a run directory of its own, so its log, settings and games stay there.
rundir="$root/run"
mkdir -p "$rundir"
# The default tablebase path begins with the relative "gtb": let it lead to Debian's 3-piece files.
[ -e "$rundir/gtb" ] || ln -s /usr/share/gaviotatb/gtb4 "$rundir/gtb"
cd "$rundir"
exec "$root/build/release/qelchess" "$@"
