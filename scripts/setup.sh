#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping what is present.
# Usage: scripts/setup.sh [run|test|run32]
#   run    what a Release build and a console run need
#   test   adds the test tools, the real chess clients the black-box tests play against,
#          and the 32-bit toolchain (the test command builds the 32-bit engine too)
#   run32  run plus the 32-bit toolchain
# QEL_SKIP_32BIT=1 leaves the 32-bit part out (no i386 architecture, no multilib packages, no
# i386 downloads). Before it changes anything, the script says what it will do.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-run}

# scid-data: the opening classification the default book is built from.
# libfathom-dev: the Syzygy tablebase prober the 64-bit engine links.
packages=(cmake ninja-build g++ libgaviotatb-dev gaviotatb scid-data libfathom-dev)
want32=0
case "$mode" in
  test)
    packages+=(clang libclang-rt-dev libgtest-dev libbenchmark-dev python3
               polyglot xboard xvfb xauth fairymax phalanx
               dpkg-dev man-db lintian  # the package check: cpack's dpkg-shlibdeps, man -l, lintian
               pgn-extract libxml2-utils librsvg2-bin
               fathom)  # Syzygy's command-line prober, the oracle of the Syzygy tests
    want32=1 ;;
  run32) want32=1 ;;
esac
[ "${QEL_32BIT:-0}" = 1 ] && want32=1
[ "${QEL_SKIP_32BIT:-0}" = 1 ] && want32=0
if [ $want32 = 1 ]; then
  # zlib is what the 32-bit tablebase reader links against.
  packages+=(g++-multilib zlib1g:i386)
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

add_i386=0
if [ $want32 = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then add_i386=1; fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
deps="$root/build/i386-deps"
fetch_i386=0
if [ $want32 = 1 ] && [ ! -f "$deps/root/usr/lib/libgaviotatb.a" ]; then fetch_i386=1; fi

# The plan first, so that nobody's system changes unannounced.
if [ $add_i386 = 1 ] || [ ${#missing[@]} -gt 0 ] || [ $fetch_i386 = 1 ]; then
  echo "scripts/setup.sh $mode will change this system (QEL_SKIP_32BIT=1 leaves out the 32-bit part):"
  [ $add_i386 = 1 ] && echo "  - add the i386 architecture to dpkg (dpkg --add-architecture i386)"
  [ ${#missing[@]} -gt 0 ] && echo "  - install with apt-get: ${missing[*]}"
  [ $fetch_i386 = 1 ] && echo "  - download libgaviotatb1:i386 and libgaviotatb-dev:i386 (apt-get download) and unpack" \
    "them into build/i386-deps (nothing installed)"
fi

if [ $add_i386 = 1 ]; then
  $sudo dpkg --add-architecture i386
  updated=0
fi
if [ ${#missing[@]} -gt 0 ] || [ "${updated:-1}" = 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq || true
  if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

# The 32-bit tablebase reader cannot be installed beside the 64-bit one (both own /usr/lib),
# so its packages are unpacked into the build tree, where the 32-bit build links it statically.
if [ $want32 = 1 ]; then
  if [ $fetch_i386 = 1 ]; then
    rm -rf "$deps" && mkdir -p "$deps/debs" "$deps/root"
    (cd "$deps/debs" && apt-get download libgaviotatb1:i386 libgaviotatb-dev:i386 2>/dev/null) ||
      { $sudo apt-get update -qq || true; (cd "$deps/debs" && apt-get download libgaviotatb1:i386 libgaviotatb-dev:i386); }
    for d in "$deps"/debs/*.deb; do dpkg-deb -x "$d" "$deps/root"; done
  fi
fi
