#!/usr/bin/env bash
# Book building from the 1000-game collection: Tavolen (bench_pgnbook) and
# Debian's "polyglot make-book", 50 plies per game, same file, same run.
# Each tool is timed as a whole process, best of five runs; prints both
# figures and their ratio (target: Tavolen at least as fast).
#   bench/book_vs_polyglot.sh [build-dir] [pgn-file]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
pgn=${2:-$here/tests/data/selfplay-1000.pgn}
polyglot=${POLYGLOT:-/usr/games/polyglot}
plies=50
runs=5

[[ -x $build/bench_pgnbook ]] || { echo "no $build/bench_pgnbook (build target bench_pgnbook)" >&2; exit 1; }
[[ -x $polyglot ]] || { echo "no polyglot at $polyglot (scripts/install-deps.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best wall time in milliseconds of a command over $runs runs.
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

tav_ms=$(best_ms "$build/bench_pgnbook" book "$pgn" "$plies" "$work/tavolen.tbk")
pg_ms=$(best_ms "$polyglot" make-book -pgn "$pgn" -bin "$work/polyglot.bin" -max-ply "$plies" -min-game 1)
tav_positions=$("$build/bench_pgnbook" book "$pgn" "$plies" "$work/tavolen.tbk" | sed -n 's/^book games [0-9]* positions \([0-9]*\).*/\1/p')
pg_entries=$(( $(stat -c %s "$work/polyglot.bin") / 16 ))

echo "tavolen  book of $pgn, $plies plies: $tav_ms ms, $tav_positions positions"
echo "polyglot make-book, same file and plies: $pg_ms ms, $pg_entries entries (position and move)"
awk -v a="$tav_ms" -v b="$pg_ms" 'BEGIN { printf "time ratio tavolen/polyglot: %.2f (target <= 1.00)\n", a / (b ? b : 1) }'
