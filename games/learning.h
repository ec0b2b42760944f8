// The learning modes' parameter vectors: random soul values scored by the
// tournaments they play ("\learnt" and tournaments of type "learning").
#pragma once
#include <cstdint>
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

// count vectors of size random values from 0 to 99.
std::vector<std::unique_ptr<clsPlayerT>> RandomVectors(int count, int size);

}  // namespace zrbChess
