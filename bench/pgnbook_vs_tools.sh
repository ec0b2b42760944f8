#!/usr/bin/env bash
# PGN and book speed against Debian's tools, same files, same run, each
# tool timed as a whole process by its CPU time (user + system, best of
# five; Tavolen and the tool run in turn, so that both meet the same load
# of the machine), on two sets of the same games:
#  - plain: the 1000-game collection as it is;
#  - commented: the same games with a clock and an evaluation comment after
#    every move ("{ [%clk 2:59:53] } { [%eval 0.33] }"), wrapped at 80
#    columns by pgn-extract, as sites export them.
# On each set:
#  1. book building, 50 plies per game: Tavolen (bench_pgnbook book) and
#     "polyglot make-book";
#  2. reading and checking every game: Tavolen (bench_pgnbook read, every
#     move replayed on its board) and "pgn-extract -r" (report errors only).
# Prints every figure and the ratio of each (target: Tavolen at least as fast).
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

# CPU time in milliseconds (user + system) of one run of a command: the
# children's line of the shell's "times", in a subshell of its own.
cpu_ms() {
  local line
  line=$( ("$@" >/dev/null 2>&1 || exit 1; times) | tail -1; exit "${PIPESTATUS[0]}") ||
    { echo "failed: $*" >&2; exit 1; }
  awk -v line="$line" 'BEGIN {
    split(line, f, " "); t = 0
    for (i = 1; i <= 2; i++) { split(f[i], p, /[ms]/); t += p[1] * 60 + p[2] }
    printf "%d\n", t * 1000 + 0.5 }'
}

# Best CPU times in milliseconds of two commands (functions), run in turn
# $runs times each: prints "A B".
best_pair() {
  local best_a=0 best_b=0 ms
  for ((i = 0; i < runs; i++)); do
    ms=$(cpu_ms "$1") || exit 1
    (( best_a == 0 || ms < best_a )) && best_a=$ms
    ms=$(cpu_ms "$2") || exit 1
    (( best_b == 0 || ms < best_b )) && best_b=$ms
  done
  echo "$best_a $best_b"
}

ratio() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { printf "CPU time ratio tavolen/%s: %.2f (target <= 1.00)\n", n, a / (b ? b : 1) }'; }

# A clock and an evaluation comment after every move of the move text.
annotate() {
  awk '/^\[/ || /^$/ { print; ply = 0; next }
    { out = ""
      for (i = 1; i <= NF; i++) {
        out = out (out == "" ? "" : " ") $i
        if ($i ~ /^[0-9]+\.$/ || $i ~ /^(1-0|0-1|1\/2-1\/2|\*)$/) continue
        s = 10800 - ply * 7
        out = out sprintf(" { [%%clk %d:%02d:%02d] } { [%%eval %.2f] }", s / 3600, (s % 3600) / 60, s % 60,
                          ((ply * 37) % 600 - 300) / 100)
        ply++
      }
      print out }' "$1"
}

# The four commands timed, on the set in $file.
tavolen_book() { "$build/bench_pgnbook" book "$file" "$plies" "$work/tavolen.tbk"; }
polyglot_book() { "$polyglot" make-book -pgn "$file" -bin "$work/polyglot.bin" -max-ply "$plies" -min-game 1; }
tavolen_read() { "$build/bench_pgnbook" read "$file"; }
extract_read() { "$extract" -r "-l$work/log" "$file"; }

# Book building and reading of one set, with the ratios.
compare() {
  local name=$1 file=$2 pair tav_book pg_book positions tav_read px_read
  echo "== $name: $(basename "$file"), $(stat -c %s "$file") bytes"
  pair=$(best_pair tavolen_book polyglot_book)
  read -r tav_book pg_book <<<"$pair"
  positions=$("$build/bench_pgnbook" book "$file" "$plies" "$work/tavolen.tbk" | sed -n 's/^book games [0-9]* positions \([0-9]*\).*/\1/p')
  echo "tavolen  book, $plies plies: $tav_book ms, $positions positions"
  echo "polyglot make-book:      $pg_book ms, $(( $(stat -c %s "$work/polyglot.bin") / 16 )) entries (position and move)"
  ratio "$tav_book" "$pg_book" polyglot

  pair=$(best_pair tavolen_read extract_read)
  read -r tav_read px_read <<<"$pair"
  echo "tavolen  read and check: $tav_read ms ($("$build/bench_pgnbook" read "$file" | grep '^read'))"
  echo "pgn-extract -r:          $px_read ms ($(grep -E 'games? matched' "$work/log" | tail -1))"
  ratio "$tav_read" "$px_read" pgn-extract
}

annotate "$pgn" >"$work/annotated.pgn"
"$extract" -w80 "-o$work/commented.pgn" "$work/annotated.pgn" >/dev/null 2>&1

compare plain "$pgn"
compare commented "$work/commented.pgn"
