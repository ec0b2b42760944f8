// Search speed: iterative deepening to a fixed depth over a fixed set of
// positions. Reports the nodes searched, the time and nodes per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "base/clock.h"
#include "chess/engine.h"

namespace {

using zrbChess::clsEngine;

constexpr int kDepth = 8;

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "r1b2rk1/ppbn1ppp/4p3/1QP4q/3P4/N4N2/5PPP/R1B2RK1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

void SearchFixedDepth(benchmark::State& state) {
  auto engine = std::make_unique<clsEngine>();
  engine->maxDepth = kDepth;
  int64_t nodes = 0, ms = 0;
  for (auto _ : state) {
    for (const char* fen : kPositions) {
      engine->LoadFEN(zorbbase::clsString(fen));
      const int64_t start = zorbbase::NowMs();
      engine->Start();
      engine->Join();  // the search ends by itself at the depth limit
      ms += zorbbase::NowMs() - start;
      nodes += engine->nodeCount;
    }
  }
  state.counters["nodes"] = static_cast<double>(nodes) / state.iterations();
  state.counters["ms"] = static_cast<double>(ms) / state.iterations();
  state.counters["nps"] = benchmark::Counter(static_cast<double>(nodes) * 1000.0 / std::max<int64_t>(ms, 1));
}

}  // namespace

BENCHMARK(SearchFixedDepth)->Unit(benchmark::kMillisecond)->Iterations(1);
