#!/usr/bin/env bash
# Game runner against Debian's xboard in match mode: the same engines
# (fairymax against hoichess), the same control and the same number of
# games, colours alternating, engines restarted for every game, in the same
# run. xboard runs on a private Xvfb display with animation off.
#
#   bench/enginegame_vs_xboard.sh [build-dir]     (default: build/default)
#
# Settings: GAMES (4), BASE_MS (10000), INC_MS (100).
# Prints, for both, the wall time per game and per ply; for the runner also
# the time charged to each engine, its pauses after lines sent (100 ms each)
# and its own cost per ply beyond thinking, pauses and the launch pauses.
set -euo pipefail
build=${1:-build/default}
games=${GAMES:-4}
base_ms=${BASE_MS:-10000}
inc_ms=${INC_MS:-100}
fairymax=/usr/games/fairymax
hoichess=/usr/games/hoichess
xboard=/usr/games/xboard
for tool in "$fairymax" "$hoichess" "$xboard" /usr/bin/Xvfb "$build/bench_enginegame"; do
  [[ -x $tool ]] || { echo "missing $tool (scripts/install-deps.sh, then build)" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

echo "== Tavolen game runner: $games games, fairymax vs hoichess, ${base_ms} ms + ${inc_ms} ms"
TAV_BENCH_GAMES=$games TAV_BENCH_BASE_MS=$base_ms TAV_BENCH_INC_MS=$inc_ms \
  "$build/bench_enginegame" --benchmark_format=json 2>/dev/null | grep -v '^#' > "$work/runner.json"

echo "== xboard match mode under Xvfb"
display=
for n in $(seq 120 220); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  /usr/bin/Xvfb ":$n" -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.05; done
  if [[ -e /tmp/.X11-unix/X$n ]] && kill -0 "$xvfb_pid" 2>/dev/null; then display=$n; break; fi
  xvfb_pid=
done
[[ -n $display ]] || { echo "no Xvfb display" >&2; exit 1; }
tc=$(python3 -c "s=$base_ms//1000; print(f'{s//60}:{s%60:02d}')")
inc=$(python3 -c "print($inc_ms/1000)")
start=$(date +%s%N)
(cd "$work" && DISPLAY=:$display "$xboard" -fcp "$fairymax" -scp "$hoichess" -tc "$tc" -inc "$inc" \
  -mg "$games" -sgf "$work/xboard.pgn" -xreuse -xreuse2 -xanimate -xponder -xexit \
  -popupExitMessage false -autoCallFlag true -debug -nameOfDebugFile "$work/xboard.debug" >/dev/null 2>&1)
end=$(date +%s%N)

python3 - "$work/runner.json" "$work/xboard.pgn" "$(( (end - start) / 1000000 ))" "$games" "$work/xboard.debug" <<'PY'
import json, re, sys
runner = json.load(open(sys.argv[1]))["benchmarks"][0]
# xboard's debug log stamps every line in ms: an engine thinks from the last
# line sent to it until its move arrives; xboard relays a move from its
# arrival until the first line sent to the other engine.
thinking, relay, relayed, last_sent, pending = 0, 0, 0, {}, None
for line in open(sys.argv[5], errors="replace"):
    m = re.match(r"(\d+) ([<>])(first|second)\s*: ?(.*)", line)
    if not m:
        continue
    t, direction, engine, text = int(m.group(1)), m.group(2), m.group(3), m.group(4)
    if direction == ">":
        last_sent[engine] = t
        if pending is not None and engine != pending[0]:
            relay += t - pending[1]
            relayed += 1
            pending = None
    elif text.startswith("move ") and engine in last_sent:
        thinking += t - last_sent[engine]
        pending = (engine, t)
pgn = open(sys.argv[2], errors="replace").read()
xboard_ms, games = int(sys.argv[3]), int(sys.argv[4])
plies = 0
for movetext in re.split(r"\n\[Event ", pgn):
    body = re.sub(r"\[[^\]]*\]", " ", movetext)
    body = re.sub(r"\{[^}]*\}", " ", body)
    plies += len([t for t in body.split() if not re.fullmatch(r"\d+\.+|1-0|0-1|1/2-1/2|\*", t)])
results = re.findall(r'\[Result "([^"]*)"\]', pgn)
xboard_per_game = xboard_ms / max(games, 1)
xboard_per_ply = xboard_ms / max(plies, 1)
r = runner
ours_per_ply = r["wall_ms_per_game"] / max(r["plies_per_game"], 1)
ours_less = r["wall_less_pauses_ms_per_game"]
ours_less_per_ply = ours_less / max(r["plies_per_game"], 1)
print(f"runner : {r['wall_ms_per_game']:.0f} ms/game, {r['plies_per_game']:.1f} plies/game, "
      f"{ours_per_ply:.1f} ms/ply, games with a result {r['games_with_result']:.0f}/{games}")
print(f"         charged to white {r['white_charged_ms']:.0f} ms, to black {r['black_charged_ms']:.0f} ms per game; "
      f"line pauses {r['line_pause_ms_per_game']:.0f} ms/game")
print(f"         without line and launch pauses: {ours_less:.0f} ms/game, {ours_less_per_ply:.1f} ms/ply; "
      f"own cost {r['overhead_ms_per_ply']:.2f} ms/ply beyond thinking and pauses")
print(f"xboard : {xboard_per_game:.0f} ms/game, {plies / max(games, 1):.1f} plies/game, "
      f"{xboard_per_ply:.1f} ms/ply, results {results}")
print(f"         engines thinking {thinking / max(games, 1):.0f} ms/game; xboard's own cost "
      f"{(xboard_ms - thinking) / max(plies, 1):.2f} ms/ply beyond thinking, relay {relay / max(relayed, 1):.2f} ms/move")
print(f"ratio (runner without pauses / xboard), per game: {ours_less / xboard_per_game:.2f}, "
      f"per ply: {ours_less_per_ply / xboard_per_ply:.2f}")
PY
