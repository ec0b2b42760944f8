// Refereed games of Debian's fairymax against hoichess (both xboard) at a
// fixed fast control, colours alternating, one game per iteration. Reports
// per game: wall time, the time charged to each engine, the runner's pauses
// between lines sent, plies, and the runner's own cost per ply beyond the
// engines' thinking, the line pauses and the two launch pauses.
// Settings from the environment: TAV_BENCH_GAMES (4), TAV_BENCH_BASE_MS
// (10000), TAV_BENCH_INC_MS (100).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/clock.h"
#include "games/tourneygame.h"

namespace {

using zrbChess::clsPlayer;
using zrbChess::clsTourneyGame;

int Setting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != 0 ? std::atoi(text) : fallback;
}

std::unique_ptr<clsPlayer> Engine(const char* name, const char* program) {
  auto player = std::make_unique<clsPlayer>();
  player->name = name;
  player->protocol = "xboard";
  player->filename = program;
  return player;
}

int PliesOf(const clsTourneyGame& game) {
  int plies = 0;
  const zorbbase::clsString& text = game.moveText;
  for (int i = 0; i < text.GetLength(); ++i) plies += text.data[i] == ' ' ? 1 : 0;
  return plies - game.moveNumber;  // the number tokens "N. " hold a blank each
}

void FairymaxVsHoichess(benchmark::State& state) {
  const int baseMs = Setting("TAV_BENCH_BASE_MS", 10000);
  const int incrementMs = Setting("TAV_BENCH_INC_MS", 100);
  std::unique_ptr<clsPlayer> fairymax = Engine("Fairy-Max", "/usr/games/fairymax");
  std::unique_ptr<clsPlayer> hoichess = Engine("HoiChess", "/usr/games/hoichess");
  double wall = 0, charged[2] = {0, 0}, pauses = 0, plies = 0;
  int games = 0, decided = 0;
  for (auto _ : state) {
    const bool swap = games % 2 == 1;
    clsTourneyGame game(++games, 0, baseMs, incrementMs, swap ? hoichess.get() : fairymax.get(),
                        swap ? fairymax.get() : hoichess.get(), zorbbase::clsString());
    const int64_t start = zorbbase::NowMs();
    game.Start();
    game.Join();
    wall += static_cast<double>(zorbbase::NowMs() - start);
    charged[0] += static_cast<double>(game.chargedMs[0]);
    charged[1] += static_cast<double>(game.chargedMs[1]);
    pauses += static_cast<double>(game.linePauseMs[0] + game.linePauseMs[1]);
    plies += PliesOf(game);
    decided += (game.resultFlags & (zrbChess::kResultUnknown | zrbChess::kResultAborted)) == 0 ? 1 : 0;
  }
  const double n = games > 0 ? games : 1;
  const double launch = 2.0 * clsTourneyGame::kLaunchPauseMs;
  state.counters["wall_ms_per_game"] = wall / n;
  state.counters["white_charged_ms"] = charged[0] / n;
  state.counters["black_charged_ms"] = charged[1] / n;
  state.counters["line_pause_ms_per_game"] = pauses / n;
  state.counters["plies_per_game"] = plies / n;
  state.counters["wall_less_pauses_ms_per_game"] = (wall - pauses - launch * n) / n;
  state.counters["overhead_ms_per_ply"] =
      plies > 0 ? (wall - charged[0] - charged[1] - pauses - launch * n) / plies : 0;
  state.counters["games_with_result"] = decided;
}

BENCHMARK(FairymaxVsHoichess)
    ->Iterations(Setting("TAV_BENCH_GAMES", 4))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
