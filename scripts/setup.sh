#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping what is present.
# Usage: scripts/setup.sh [run|test]   (the test set adds the tools only the tests use)
set -euo pipefail

packages=(cmake ninja-build g++ libgaviotatb-dev gaviotatb)
if [ "${1:-run}" = test ]; then
  packages+=(clang libclang-rt-dev libgtest-dev libbenchmark-dev python3)
fi
if [ -n "${QEL_EXTRA_PACKAGES:-}" ]; then
  read -r -a extra <<<"$QEL_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq || true
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
