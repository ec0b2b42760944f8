// Perft speed: counts the leaves of one position to a fixed depth, single
// thread, and prints the count, the time and the nodes per second.
//   bench_perft [depth [fen]]   (default: depth 5 of "Kiwipete")
#include <cstdio>
#include <memory>

#include "base/clock.h"
#include "chess/engine.h"

int main(int argc, char** argv) {
  const int depth = argc > 1 ? zorbbase::TextToInt(argv[1]) : 5;
  const char* fen = argc > 2 ? argv[2] : "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  auto engine = std::make_unique<zrbChess::clsEngine>();
  if (!engine->LoadFEN(zorbbase::clsString(fen))) return 2;
  const int64_t start = zorbbase::NowMs();
  const uint64_t nodes = engine->Perft(depth, false);
  const int64_t ms = zorbbase::NowMs() - start;
  std::printf("nodes %llu ms %lld nps %llu\n", static_cast<unsigned long long>(nodes), static_cast<long long>(ms),
              static_cast<unsigned long long>(nodes * 1000 / static_cast<uint64_t>(ms + 1)));
  return 0;
}
