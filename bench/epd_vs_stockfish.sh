#!/usr/bin/env bash
# The EPD test suite tests/data/wac.epd searched at a fixed time per
# position by Tavolen ("\epd") and by Debian's Stockfish ("go movetime",
# one thread), in the same run: prints the positions each solved (the
# same verdict for both: bench_epdjudge judges Stockfish's moves) and the
# ratio. Both run at the same time, one core each.
#   bench/epd_vs_stockfish.sh [seconds-per-position [positions [build-dir]]]
#   (defaults: 1 second, every position, build/default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-1}
count=${2:-0}
build=${3:-$here/build/default}
stockfish=${STOCKFISH:-/usr/games/stockfish}
suite=$here/tests/data/wac.epd

[[ -x $build/tavolen && -x $build/bench_epdjudge ]] || { echo "build tavolen and bench_epdjudge first" >&2; exit 1; }
[[ -x $stockfish ]] || { echo "no stockfish at $stockfish" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if (( count > 0 )); then head -n "$count" "$suite" >"$work/suite.epd"; else cp "$suite" "$work/suite.epd"; fi
positions=$(grep -c . "$work/suite.epd")

# Bash unsets <NAME>_PID as soon as a coprocess ends, so each run keeps
# its coprocess's pid for the final wait.
tavolen_run() {
  coproc TAV { cd "$work" && "$build/tavolen" memory=64; }
  local pid=$TAV_PID
  printf '\\epd 0:%d suite.epd\n' "$seconds" >&"${TAV[1]}"
  local line result=""
  while read -r line <&"${TAV[0]}"; do
    if [[ $line == "# test results: "* ]]; then result=${line#\# test results: }; break; fi
  done
  printf 'quit\n' >&"${TAV[1]}"
  wait "$pid" 2>/dev/null || true
  echo "$result" >"$work/tavolen.txt"
}

stockfish_run() {
  coproc SF { "$stockfish"; }
  local pid=$SF_PID
  printf 'uci\nsetoption name Threads value 1\nisready\n' >&"${SF[1]}"
  local line epd fields
  while read -r line <&"${SF[0]}"; do [[ $line == readyok* ]] && break; done
  while IFS= read -r epd; do
    epd=${epd%$'\r'}
    [[ -n $epd ]] || continue
    read -r -a fields <<<"$epd"
    printf 'ucinewgame\nposition fen %s %s %s %s 0 1\ngo movetime %d\n' \
      "${fields[0]}" "${fields[1]}" "${fields[2]}" "${fields[3]}" $((seconds * 1000)) >&"${SF[1]}"
    while read -r line <&"${SF[0]}"; do
      if [[ $line == bestmove* ]]; then read -r _ move _ <<<"$line"; break; fi
    done
    printf '%s\t%s\n' "$epd" "$move" >>"$work/stockfish.moves"
  done <"$work/suite.epd"
  printf 'quit\n' >&"${SF[1]}"
  wait "$pid" 2>/dev/null || true
}

tavolen_run &
stockfish_run
wait
tav=$(cat "$work/tavolen.txt")
tav_solved=${tav%%/*}
sf=$("$build/bench_epdjudge" <"$work/stockfish.moves")
sf_solved=$(awk '/^solved/ {print $2}' <<<"$sf")
echo "positions: $positions at ${seconds}s each"
echo "tavolen   solved: $tav_solved ($tav)"
echo "stockfish solved: $sf_solved"
awk -v a="$tav_solved" -v b="$sf_solved" 'BEGIN { printf "ratio tavolen/stockfish: %.2f\n", b ? a / b : 0 }'
