#!/usr/bin/env bash
# Piped lines: 100,000 formulas ("N+1", N = 1, 2, ...) piped into
# Tavolen's "\console", and the same sums ("select N+1;") piped into
# Debian's sqlite3 shell, in the same run: prints the wall time and the
# lines per second of each, and their ratio. Each side's last answer is
# checked, so a run that lost lines is no result.
#   bench/console_vs_sqlite.sh [build-dir [count]]   (defaults: build/default, 100000)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
count=${2:-100000}
sqlite=${SQLITE3:-/usr/bin/sqlite3}

[[ -x $build/tavolen ]] || { echo "build tavolen first" >&2; exit 1; }
[[ -x $sqlite ]] || { echo "no sqlite3 at $sqlite (Debian package sqlite3)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{ printf '\\console\n'; seq "$count" | sed 's/$/+1/'; printf 'exit\nquit\n'; } >"$work/tavolen.in"
seq "$count" | sed 's/.*/select &+1;/' >"$work/sqlite.in"

# Runs the command with stdin and stdout redirected; prints its wall time in
# milliseconds.
wall_ms() {
  local input=$1 output=$2 start end
  shift 2
  start=$EPOCHREALTIME
  "$@" <"$input" >"$output"
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%d", (b - a) * 1000 }'
}

tav_ms=$(cd "$work" && wall_ms tavolen.in tavolen.out "$build/tavolen" memory=1)
sql_ms=$(wall_ms "$work/sqlite.in" "$work/sqlite.out" "$sqlite" :memory:)

expected=$((count + 1))
tav_last=$(grep -B1 -a $'^\t\\[Ok\\]$' "$work/tavolen.out" | tail -n 2 | head -n 1)
sql_last=$(tail -n 1 "$work/sqlite.out")
[[ $tav_last == "$expected" ]] || { echo "tavolen's last answer is '$tav_last', not $expected" >&2; exit 1; }
[[ $sql_last == "$expected" ]] || { echo "sqlite3's last answer is '$sql_last', not $expected" >&2; exit 1; }

rate() { awk -v n="$count" -v ms="$1" 'BEGIN { printf "%.0f", ms ? n * 1000 / ms : 0 }'; }
echo "lines: $count"
echo "tavolen \\console: ${tav_ms} ms ($(rate "$tav_ms") lines/s)"
echo "sqlite3          : ${sql_ms} ms ($(rate "$sql_ms") lines/s)"
awk -v a="$tav_ms" -v b="$sql_ms" 'BEGIN { printf "ratio tavolen/sqlite3 time: %.2f\n", b ? a / b : 0 }'
