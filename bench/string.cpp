// clsString micro-benchmarks: appending, mode comparison and number text.
#include <benchmark/benchmark.h>

#include "base/string.h"

using zorbbase::clsString;

// range(0) is the number of 5-byte appends to a fresh string, so Arg(65536) builds 327,680 bytes;
// the items counted are appends.
static void BM_AppendBytes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    clsString s;
    for (int i = 0; i < count; ++i) s.Append("move ", 5);
    benchmark::DoNotOptimize(s.data);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendBytes)->Arg(16)->Arg(1024)->Arg(65536);

static void BM_CompareEqual(benchmark::State& state) {
  const clsString key("WhiteElo");
  // The argument differs from the key only in letter case; DoNotOptimize keeps the result so the
  // comparison is not dropped.
  for (auto _ : state) benchmark::DoNotOptimize(key.Compare("whiteelo", zorbbase::cmpEqual));
}
BENCHMARK(BM_CompareEqual);

static void BM_CompareThreeWay(benchmark::State& state) {
  const clsString key("Nf3 Nc6 Bb5 a6 Ba4");
  for (auto _ : state) benchmark::DoNotOptimize(key.Compare("nf3 nc6 bb5 a6 bA5", zorbbase::cmpThreeWay));
}
BENCHMARK(BM_CompareThreeWay);

static void BM_ComparePattern(benchmark::State& state) {
  const clsString text("tourney-round-12-game-4.pgn");
  // The pattern holds % characters between literal parts, exercising the cmpPattern mode.
  for (auto _ : state) benchmark::DoNotOptimize(text.Compare("tourney%game%.pgn", zorbbase::cmpPattern));
}
BENCHMARK(BM_ComparePattern);

static void BM_FromDouble(benchmark::State& state) {
  clsString s;
  // v rises by 0.125 each iteration, so every FromDouble call converts a different value, starting
  // from 1/3, which no double holds exactly.
  double v = 1.0 / 3;
  for (auto _ : state) {
    s.FromDouble(v, -1);
    benchmark::DoNotOptimize(s.data);
    v += 0.125;
  }
}
BENCHMARK(BM_FromDouble);

static void BM_ToDouble(benchmark::State& state) {
  // The same text is parsed on every iteration.
  const clsString s("-12345.678901");
  for (auto _ : state) benchmark::DoNotOptimize(s.ToDouble());
}
BENCHMARK(BM_ToDouble);
