// The "\learnt" command: random parameter vectors scored by the tournament
// of the tournament file. The "\learn" generations are in games/learning.
#include <memory>
#include <vector>

#include "app/frontend.h"
#include "games/learning.h"
#include "games/tourney.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr int kTrySoulsVectors = 10;

}  // namespace

void clsTavolen::TrySouls() {
  auto vectors = RandomVectors(kTrySoulsVectors, SoulValueCount(engine));
  for (int k = 0; k < kTrySoulsVectors; ++k) {
    clsPlayerT& vector = *vectors[static_cast<size_t>(k)];
    vector.SaveSoul(soulFile);
    {
      clsTourney tourney(1, tourneyFile);
      if (tourney.Start()) tourney.Join();
      vector.total += tourney.FirstPlayerScore();
    }
    Print(clsString("#=================> ") + clsString(k) + " = " + clsString(vector.total));
  }
}

}  // namespace zrbChess
