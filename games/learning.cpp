// The learning modes' parameter vectors, and tournaments of type
// "learning", which score random vectors by the rounds they play and move
// them toward the best one.
#include "games/learning.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "base/collection.h"
#include "base/random.h"
#include "base/startup.h"
#include "games/player.h"
#include "games/savefile.h"
#include "games/tourney.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr int kTourneyVectors = 5;
constexpr int kTourneyGenerations = 100;

std::atomic<int32_t> nextVectorId{1};

clsString Number(int64_t value) { return clsString(value); }

// One chance in eight per value to move it toward the best vector's value
// (by 100/105 of the gap), kept within 0..105.
void MoveToward(clsPlayerT& vector, const clsPlayerT& best) {
  for (int k = 0; k < vector.values.count && k < best.values.count; ++k) {
    if (zorbbase::RandomInt(8) != 1) continue;
    const int value = vector.values.GetAt(k);
    const int delta = (best.values.GetAt(k) - value) * 100 / 105;
    if (delta != 0) vector.values.SetAt(k, std::clamp(value + delta, 0, 105));
  }
}

}  // namespace

clsString SoulFileText(int32_t id, const clsString& tabbedValues) {
  return Number(id) + "=" + tabbedValues;
}

int SoulValueCount(clsEngine& engine) {
  engine.SetSoul(clsString());
  const clsString text = engine.SoulToText();
  int tabs = 0;
  for (int i = 0; i < text.GetLength(); ++i) tabs += text.data[i] == '\t';
  return tabs;
}

std::vector<std::unique_ptr<clsPlayerT>> RandomVectors(int count, int size) {
  std::vector<std::unique_ptr<clsPlayerT>> vectors;
  for (int v = 0; v < count; ++v) {
    vectors.push_back(std::make_unique<clsPlayerT>());
    for (int k = 0; k < size; ++k) vectors.back()->values.Add(zorbbase::RandomInt(100));
  }
  return vectors;
}

clsPlayerT::clsPlayerT() : id(nextVectorId++) {}

void clsPlayerT::SaveSoul(const clsString& fileName) const {
  SaveWholeFile(fileName, SoulFileText(id, values.GetText("\t")));
}

bool clsTourney::Learn() {
  // On the heap: an engine is too large for a thread's stack.
  auto counter = std::make_unique<clsEngine>(nullptr, zorbbase::GlobalEmptyOptions());
  auto vectors = RandomVectors(kTourneyVectors, SoulValueCount(*counter));
  for (int g = 0; g < kTourneyGenerations && !Stopping(); ++g) {
    Log(g, clsString("# learning generation ") + Number(g));
    for (size_t v = 0; v < vectors.size() && !Stopping(); ++v) {
      vectors[v]->SaveSoul(soulFile);
      PlayRounds();
      vectors[v]->total += FirstPlayerScore();
      Log(g, clsString("player ") + Number(static_cast<int64_t>(v)) + " score\t" + Number(vectors[v]->total));
    }
    std::stable_sort(vectors.begin(), vectors.end(),
                     [](const auto& a, const auto& b) { return a->total > b->total; });
    for (const auto& vector : vectors) {
      Log(g, clsString("#") + Number(vector->total) + "\t" + vector->values.GetText("\t"));
      if (vector != vectors.front()) MoveToward(*vector, *vectors.front());
      FlushLog();
    }
  }
  return true;
}

}  // namespace zrbChess
