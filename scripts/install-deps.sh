#!/usr/bin/env bash
# Installs the Debian packages Tavolen needs: "run" what building and running
# the program needs, "test" (the default) also what the tests, the peers they
# play against, the fuzz targets and the benchmarks need. Does nothing when
# every package is already present.
set -euo pipefail
purpose="${1:-test}"

run_packages=(cmake ninja-build g++ pkg-config unixodbc unixodbc-dev)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqliteodbc libsqlite3-dev sqlite3
  stockfish fairymax hoichess xboard xvfb
  python3
  libmuparser-dev
  polyglot pgn-extract
  clang libclang-rt-14-dev
)

case "$purpose" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
