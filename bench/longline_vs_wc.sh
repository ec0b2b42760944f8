#!/usr/bin/env bash
# One very long input line: a line of N MB (no blank, so it is one unknown
# command word) followed by "quit" is piped into Tavolen, which reads it,
# answers "Error (unknown command): ..." and quits. In the same run the
# same input goes through GNU wc -l (reads it in blocks, holds none of it)
# and Python's readline (holds the whole line, as Tavolen must, and prints
# its length).
# Prints, per size, the wall time and the peak memory (maximum resident set)
# of each; Tavolen's line "start-up" is the same program given only "quit",
# the fixed cost of starting and ending (its 200 ms farewell pause included).
# A second Tavolen binary, when given, is measured beside the first (an older
# build, to compare).
#   bench/longline_vs_wc.sh [build-dir [other-tavolen [sizes in MB]]]
#   (defaults: build/default, none, "10 50 100")
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
other=${2:-}
read -r -a sizes <<<"${3:-10 50 100}"
timer=/usr/bin/time

[[ -x $build/tavolen ]] || { echo "build tavolen first" >&2; exit 1; }
[[ -x $timer ]] || { echo "no $timer (Debian package time)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "no python3" >&2; exit 1; }
[[ -z $other || -x $other ]] || { echo "no program $other" >&2; exit 1; }
[[ -z $other ]] || other=$(cd "$(dirname "$other")" && pwd)/$(basename "$other")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the command on the input and prints the row "<label> <seconds> s
# <MB> MB"; stops the script when the output lacks the expected text.
row() {
  local label=$1 input=$2 expect=$3
  shift 3
  (cd "$work" && "$timer" -o "$work/stats" -f '%e %M' "$@" <"$input" >"$work/out" 2>/dev/null)
  grep -aq -- "$expect" "$work/out" || { echo "$* did not answer '$expect'" >&2; exit 1; }
  awk -v label="$label" '{ printf "%-22s %6.2f s %7.1f MB\n", label, $1, $2 / 1024 }' "$work/stats"
}

readline='import sys; print(len(sys.stdin.buffer.readline().rstrip(b"\n")))'
printf 'quit\n' >"$work/quit.in"
row "tavolen start-up" "$work/quit.in" '# bye bye' "$build/tavolen" memory=0
[[ -z $other ]] || row "other start-up" "$work/quit.in" '# bye bye' "$other" memory=0
for mb in "${sizes[@]}"; do
  bytes=$((mb * 1000000))
  { head -c "$bytes" /dev/zero | tr '\0' 'x'; printf '\nquit\n'; } >"$work/line.in"
  echo "line of $mb MB"
  row "  tavolen" "$work/line.in" '^Error (unknown command): x' "$build/tavolen" memory=0
  [[ -z $other ]] || row "  other tavolen" "$work/line.in" '^Error (unknown command): x' "$other" memory=0
  row "  wc -l" "$work/line.in" '^2$' wc -l
  row "  python3 readline" "$work/line.in" "^$bytes\$" python3 -c "$readline"
done
