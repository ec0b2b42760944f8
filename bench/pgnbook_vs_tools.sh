#!/usr/bin/env bash
# PGN and book speed on the 1000-game collection against Debian's tools,
# same file, same run, each tool timed as a whole process (best of five):
#  1. book building, 50 plies per game: Tavolen (bench_pgnbook book) and
#     "polyglot make-book";
#  2. reading and checking every game: Tavolen (bench_pgnbook read, every
#     move replayed on its board) and "pgn-extract -r" (report errors only).
# Prints both figures and the ratio of each (target: Tavolen at least as fast).
#   bench/pgnbook_vs_tools.sh [build-dir] [pgn-file]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
pgn=${2:-$here/tests/data/selfplay-1000.pgn}
polyglot=${POLYGLOT:-/usr/games/polyglot}
extract=${PGN_EXTRACT:-/usr/games/pgn-extract}
plies=50
runs=5

[[ -x $build/bench_pgnbook ]] || { echo "no $build/bench_pgnbook (build target bench_pgnbook)" >&2; exit 1; }
for tool in "$polyglot" "$extract"; do
  [[ -x $tool ]] || { echo "no $tool (scripts/install-deps.sh)" >&2; exit 1; }
done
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

ratio() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { printf "time ratio tavolen/%s: %.2f (target <= 1.00)\n", n, a / (b ? b : 1) }'; }

tav_book=$(best_ms "$build/bench_pgnbook" book "$pgn" "$plies" "$work/tavolen.tbk")
pg_book=$(best_ms "$polyglot" make-book -pgn "$pgn" -bin "$work/polyglot.bin" -max-ply "$plies" -min-game 1)
positions=$("$build/bench_pgnbook" book "$pgn" "$plies" "$work/tavolen.tbk" | sed -n 's/^book games [0-9]* positions \([0-9]*\).*/\1/p')
echo "tavolen  book, $plies plies: $tav_book ms, $positions positions"
echo "polyglot make-book:      $pg_book ms, $(( $(stat -c %s "$work/polyglot.bin") / 16 )) entries (position and move)"
ratio "$tav_book" "$pg_book" polyglot

tav_read=$(best_ms "$build/bench_pgnbook" read "$pgn")
px_read=$(best_ms "$extract" -r "-l$work/log" "$pgn")
echo "tavolen  read and check: $tav_read ms ($("$build/bench_pgnbook" read "$pgn" | grep '^read'))"
echo "pgn-extract -r:          $px_read ms ($(grep -E 'games? matched' "$work/log" | tail -1))"
ratio "$tav_read" "$px_read" pgn-extract
