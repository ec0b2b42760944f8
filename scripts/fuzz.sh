#!/usr/bin/env bash
# Builds the libFuzzer targets (the clang "fuzz" preset) and runs each one for
# the given seconds (default 20) on a corpus of its own under build/fuzz,
# seeded from fuzz/seeds/<name> when that folder exists. The targets run side
# by side, one per core. Fails when a target finds a crash, a hang, a leak or
# undefined behaviour; the input that did it is left in build/fuzz/artifacts.
# With TAVOLEN_WARNINGS_AS_ERRORS=ON a compiler warning fails the build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"

./scripts/install-deps.sh test
./scripts/build.sh fuzz

mkdir -p build/fuzz/artifacts

# Runs one target; its log is build/fuzz/<name>.log.
fuzz_one() {
  local name=$1 corpus=build/fuzz/corpus/$1 seeds=()
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  # Standard output is closed: the targets print what the program prints.
  "build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ \
    "$corpus" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1
}

# Reports a target that has ended: its figures, or its log's end on failure.
report() {
  local name=$1 status=$2 log=build/fuzz/$1.log
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$log" >&2
    echo "fuzz_$name failed (log: $log)" >&2
    return 1
  fi
  echo "== fuzz_$name: $seconds s"
  grep -E '^stat::number_of_executed_units' "$log" || true
}

declare -A running=()   # pid -> target name
failed=0
# Waits for one running target and reports it.
reap() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  report "${running[$pid]}" "$status" || failed=1
  unset "running[$pid]"
}

jobs_max=$(nproc)
for source in fuzz/*_fuzz.cpp; do
  [ -e "$source" ] || continue
  [ "$failed" -eq 0 ] || break
  while [ "${#running[@]}" -ge "$jobs_max" ]; do reap; done
  name=$(basename "$source" _fuzz.cpp)
  fuzz_one "$name" &
  running[$!]=$name
done
while [ "${#running[@]}" -gt 0 ]; do reap; done
exit "$failed"
