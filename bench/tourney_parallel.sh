#!/usr/bin/env bash
# A round robin of three engines (Tavolen, fairymax, hoichess: every pair
# meets with both colours, 6 games) at a fast control, played with 1 and
# with 4 games at once in tournament mode. For each run prints the wall
# time, the sum of the games' own lengths (from each game's "Date" tag to
# its PGN file being written; one-second resolution) and games per minute.
# The peer is the games themselves: with 1 game at once the wall time
# should be close to the sum of the lengths, with 4 well below it.
#   bench/tourney_parallel.sh [build-dir] [game-ms]   (default: build/default, 2000)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
game_ms=${2:-2000}
tavolen=$build/tavolen
[[ -x $tavolen ]] || { echo "no $tavolen (build target tavolen)" >&2; exit 1; }
for e in fairymax hoichess; do
  [[ -x /usr/games/$e ]] || { echo "no /usr/games/$e" >&2; exit 1; }
done
work=$(mktemp -d /tmp/tav_bench_tourney_XXXXXX)
trap 'rm -rf "$work"' EXIT

run() {
  local threads=$1 name=par$1
  mkdir -p "$work/$name"
  cat >"$work/$name.xml" <<XML
<tourney name="$name">
  <options><rounds>1</rounds><threads>$threads</threads><logfolder>$work/$name</logfolder></options>
  <clock game_ms="$game_ms" increment_ms="0"/>
  <engines>
    <engine active="true" name="Tavolen"><filename>$tavolen</filename><parameters>memory=16</parameters></engine>
    <engine active="true" name="Fairymax"><filename>/usr/games/fairymax</filename></engine>
    <engine active="true" name="HoiChess"><filename>/usr/games/hoichess</filename><parameters>--xboard</parameters></engine>
  </engines>
</tourney>
XML
  local start end
  start=$(date +%s%N)
  "$tavolen" memory=0 -use=tourney -ini="$work/$name.xml" >"$work/$name.out" 2>&1 </dev/null
  end=$(date +%s%N)
  local sum=0 games=0 f began done
  for f in "$work/$name"/*.pgn; do
    began=$(date -d "$(sed -n 's/^\[Date "\(.*\)"\].*/\1/p' "$f")" +%s)
    done=$(stat -c %Y "$f")
    sum=$(( sum + done - began ))
    games=$(( games + 1 ))
  done
  awk -v t="$threads" -v g="$games" -v wall="$(( (end - start) / 1000000 ))" -v sum="$sum" 'BEGIN {
    printf "%d at once: %d games, wall %.1f s, sum of game lengths %d s, sum/wall %.2f, %.2f games/min\n",
           t, g, wall / 1000, sum, sum / (wall / 1000), g * 60000 / wall }'
}

run 1
run 4
