#!/usr/bin/env bash
# Builds the libFuzzer targets (the clang "fuzz" preset) and runs each one for
# the given seconds (default 20) on a corpus of its own under build/fuzz,
# seeded from fuzz/seeds/<name> when that folder exists. Fails at the first
# target that finds a crash, a hang, a leak or undefined behaviour; the
# input that did it is left in build/fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"

./scripts/install-deps.sh test
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

mkdir -p build/fuzz/artifacts
for source in fuzz/*_fuzz.cpp; do
  [ -e "$source" ] || continue
  name=$(basename "$source" _fuzz.cpp)
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  log=build/fuzz/$name.log
  echo "== fuzz_$name: $seconds s"
  # Standard output is closed: the targets print what the program prints.
  if ! "build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -close_fd_mask=1 -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ \
      "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 80 "$log" >&2
    echo "fuzz_$name failed (log: $log)" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$log" || true
done
