#!/usr/bin/env bash
# Reading and checking every game of the 1000-game collection: Tavolen
# (bench_pgnbook read: every move replayed and checked on its board) and
# Debian's "pgn-extract -r" (report errors, extract nothing), same file,
# same run. Each tool is timed as a whole process, best of five runs;
# prints both figures and their ratio (target: Tavolen at least as fast).
#   bench/pgn_vs_pgnextract.sh [build-dir] [pgn-file]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
pgn=${2:-$here/tests/data/selfplay-1000.pgn}
extract=${PGN_EXTRACT:-/usr/games/pgn-extract}
runs=5

[[ -x $build/bench_pgnbook ]] || { echo "no $build/bench_pgnbook (build target bench_pgnbook)" >&2; exit 1; }
[[ -x $extract ]] || { echo "no pgn-extract at $extract (scripts/install-deps.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

best_ms() {
  local best=0 start end ms
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    (( best == 0 || ms < best )) && best=$ms
  done
  echo "$best"
}

tav_ms=$(best_ms "$build/bench_pgnbook" read "$pgn")
px_ms=$(best_ms "$extract" -r "-l$work/log" "$pgn")
tav_line=$("$build/bench_pgnbook" read "$pgn")
px_line=$(grep -E "games? matched" "$work/log" | tail -1)

echo "tavolen     read and check: $tav_ms ms ($tav_line)"
echo "pgn-extract -r:             $px_ms ms ($px_line)"
awk -v a="$tav_ms" -v b="$px_ms" 'BEGIN { printf "time ratio tavolen/pgn-extract: %.2f (target <= 1.00)\n", a / (b ? b : 1) }'
