// The learning modes: "\learn" breeds souls by self-play; the parameter
// vectors are random soul values scored by the tournaments they play
// ("\learnt" and tournaments of type "learning").
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/string.h"
#include "base/textlists.h"

namespace zrbChess {

class clsEngine;

class clsPlayerT {
 public:
  clsPlayerT();

  zorbbase::clsCInts values;
  int32_t total = 0;  // the sum of the scores the vector earned
  int32_t id;         // a counter over all vectors of the run

  // Writes "id=v0<TAB>v1...<TAB>vn" (no line end), replacing the file
  // safely, in the soul text form ParseSoul reads; a failure is printed.
  void SaveSoul(const zorbbase::clsString& fileName) const;
};

// The text of a soul file: id, "=", the values separated by TABs.
zorbbase::clsString SoulFileText(int32_t id, const zorbbase::clsString& tabbedValues);

// The number of soul values: the TABs of the soul text of the engine's
// configured soul (each value is followed by one).
int SoulValueCount(clsEngine& engine);

// One game of "\learn" between two engines, a moving first, from startFen
// (empty: the start position): positive when a won, negative when b won, 0
// for a draw.
using SelfPlayGame = std::function<int(clsEngine& a, clsEngine& b, const zorbbase::clsString& startFen)>;

// "\learn": playerCount engines (every second one with a random soul) play
// every pairing twice per generation, from random lines of the FEN list in
// the report file's folder; each generation's ranking is added to the
// report file, the best soul is written to soulFile, and the souls are
// bred by crossover and mutation. Progress goes to the console.
void LearnBySelfPlay(const zorbbase::clsString& reportFile, const zorbbase::clsString& soulFile, int generations,
                     int playerCount, const SelfPlayGame& playGame);

// count vectors of size random values from 0 to 99.
std::vector<std::unique_ptr<clsPlayerT>> RandomVectors(int count, int size);

}  // namespace zrbChess
