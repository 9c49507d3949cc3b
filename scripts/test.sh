#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and end-to-end tests of a normal build,
# the unit tests again under AddressSanitizer and UBSan, a ThreadSanitizer run of the search on
# several threads, and a short run of every fuzzer.
# FUZZ_SECONDS (default 5) sets how long each fuzzer runs. QEL_SKIP_32BIT=1 skips the 32-bit
# build and its tests, and with them every change the set-up would make for it (the i386
# architecture, multilib packages, i386 downloads). The set-up says what it installs first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/setup.sh" test

echo "== Release build: unit and end-to-end tests"
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/test" -j "$jobs"
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs"

echo "== Installation and Debian package of the Release build (staged, never installed)"
python3 "$root/tests/e2e/package_check.py" --build "$root/build/test"

echo "== Debug build: unit tests with every incremental update checked"
cmake -S "$root" -B "$root/build/debug" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQEL_BENCH=OFF >/dev/null
cmake --build "$root/build/debug" -j "$jobs" --target unit_tests
ctest --test-dir "$root/build/debug" --output-on-failure -j "$jobs" -L unit

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: unit tests"
cmake -S "$root" -B "$root/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_SANITIZE=ON -DQEL_BENCH=OFF >/dev/null
cmake --build "$root/build/asan" -j "$jobs" --target unit_tests
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs" -L unit

echo "== ThreadSanitizer: the engine searching on four threads, also in the Syzygy tables"
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_TSAN=ON -DQEL_BENCH=OFF \
  -DQEL_UNIT_TESTS=OFF >/dev/null
cmake --build "$root/build/tsan" -j "$jobs" --target qelchess
python3 "$root/tests/e2e/test_threads.py" --binary "$root/build/tsan/qelchess" --sanitizer
python3 "$root/tests/e2e/test_syzygy_threads.py" --binary "$root/build/tsan/qelchess" --sanitizer

if [ "${QEL_SKIP_32BIT:-0}" = 1 ]; then
  echo "== 32-bit x86 build: skipped (QEL_SKIP_32BIT=1)"
else
  echo "== 32-bit x86 build: end-to-end tests"
  cmake -S "$root" -B "$root/build/m32" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_32BIT=ON -DQEL_TESTS=ON \
    -DQEL_UNIT_TESTS=OFF -DQEL_BENCH=OFF >/dev/null
  cmake --build "$root/build/m32" -j "$jobs"
  ctest --test-dir "$root/build/m32" --output-on-failure -j "$jobs"
  python3 "$root/tests/e2e/arch_compare.py" --binary64 "$root/build/test/qelchess" \
    --binary32 "$root/build/m32/qelchess"
fi

if command -v clang++ >/dev/null; then
  echo "== Fuzzers (clang, libFuzzer)"
  CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_FUZZ=ON >/dev/null
  cmake --build "$root/build/fuzz" -j "$jobs"
  for f in "$root"/build/fuzz/*_fuzz; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus="$root/build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds="$root/tests/fuzz/seeds/${name%_fuzz}"
    [ -d "$seeds" ] || seeds=""
    echo "-- $name"
    ASAN_OPTIONS=detect_leaks=0 "$f" -max_total_time="${FUZZ_SECONDS:-5}" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=0 "$corpus" $seeds >"$corpus.log" 2>&1 || { tail -50 "$corpus.log"; exit 1; }
  done
fi
echo "== All tests passed"
