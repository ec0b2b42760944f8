#!/usr/bin/env bash
# Perft 5 of "Kiwipete" in Tavolen (bench_perft) and in Debian's Stockfish
# ("go perft 5"), single thread, same run: prints both nodes-per-second
# figures and their ratio (target: Tavolen >= 0.25 x Stockfish).
#   bench/perft_vs_stockfish.sh [build-dir]     (default: build/default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
stockfish=${STOCKFISH:-/usr/games/stockfish}
fen="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
depth=5

[[ -x $build/bench_perft ]] || { echo "no $build/bench_perft (build target bench_perft)" >&2; exit 1; }
[[ -x $stockfish ]] || { echo "no stockfish at $stockfish" >&2; exit 1; }

read -r _ tav_nodes _ tav_ms _ tav_nps < <("$build/bench_perft" "$depth" "$fen" | grep "^nodes ")

# Stockfish is timed from "go perft" to its total, after it is ready, so
# that its start-up is not counted.
# Bash unsets SF_PID as soon as the coprocess ends, so its pid is kept here.
coproc SF { "$stockfish"; }
sf_pid=$SF_PID
printf 'uci\nisready\n' >&"${SF[1]}"
while read -r line <&"${SF[0]}"; do [[ $line == readyok* ]] && break; done
start=$(date +%s%N)
printf 'position fen %s\ngo perft %d\n' "$fen" "$depth" >&"${SF[1]}"
sf_nodes=0
while read -r line <&"${SF[0]}"; do
  if [[ $line == "Nodes searched: "* ]]; then sf_nodes=${line#Nodes searched: }; break; fi
done
end=$(date +%s%N)
printf 'quit\n' >&"${SF[1]}"
wait "$sf_pid" 2>/dev/null || true
sf_ms=$(( (end - start) / 1000000 ))
sf_nps=$(( sf_nodes * 1000 / (sf_ms + 1) ))

echo "tavolen   perft $depth: $tav_nodes nodes, $tav_ms ms, $tav_nps nodes/s"
echo "stockfish perft $depth: $sf_nodes nodes, $sf_ms ms, $sf_nps nodes/s"
[[ $tav_nodes == "$sf_nodes" ]] || echo "WARNING: node counts differ" >&2
awk -v a="$tav_nps" -v b="$sf_nps" 'BEGIN { printf "ratio tavolen/stockfish: %.2f (target >= 0.25)\n", a / b }'
