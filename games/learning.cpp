// The learning modes: "\learn" evolves a population of souls by letting
// every pair of players play two games per generation, ranking them and
// breeding new souls by crossover and mutation; "\learnt" scores random
// parameter vectors by the tournament of the tournament file.
#include "games/learning.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "base/collection.h"
#include "base/random.h"
#include "base/startup.h"
#include "chess/frontend.h"
#include "games/player.h"
#include "games/savefile.h"
#include "games/tourney.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

// The FEN list "\learn" draws its starting positions from, in the folder of
// the report file.
constexpr const char* kBookLinesFile = "ficsgamesdb_2014_standard2000_nomovetimes_1286521.txt";

constexpr int kTrySoulsVectors = 10;
constexpr int kTourneyVectors = 5;
constexpr int kTourneyGenerations = 100;

// Player i is named kPlayerNames[8 + i]: 72 players at most.
constexpr const char* kPlayerNames[80] = {
    "Ada",    "Bix",    "Cato",   "Dora",   "Egon",   "Faye",   "Gus",    "Hilde",  "Ivo",    "Juno",
    "Kai",    "Lena",   "Milo",   "Nina",   "Otto",   "Pia",    "Quin",   "Rosa",   "Sven",   "Tara",
    "Ugo",    "Vera",   "Walt",   "Xena",   "Yuri",   "Zita",   "Abel",   "Bea",    "Cyril",  "Dina",
    "Emil",   "Flora",  "Gino",   "Hana",   "Igor",   "Jana",   "Karl",   "Lia",    "Marek",  "Nora",
    "Olaf",   "Paula",  "Rafe",   "Sara",   "Theo",   "Uma",    "Vito",   "Wanda",  "Xavi",   "Yves",
    "Zeno",   "Alma",   "Bruno",  "Clio",   "Dario",  "Elsa",   "Fritz",  "Greta",  "Hugo",   "Iris",
    "Jonas",  "Kira",   "Lars",   "Mina",   "Nils",   "Olga",   "Piet",   "Runa",   "Silas",  "Tilda",
    "Ulf",    "Vanna",  "Wim",    "Xia",    "Yara",   "Zora",   "Arno",   "Bodil",  "Carlo",  "Delia",
};
constexpr int kFirstName = 8;

std::atomic<int32_t> nextVectorId{1};

clsString Number(int64_t value) { return clsString(value); }

// The fourth TAB-separated field of a random book line (empty: the start
// position).
clsString RandomStart(const zorbbase::clsStrings& lines) {
  const int count = lines.count;
  if (count == 0) return clsString();
  const zorbbase::clsNodo<clsString>* node = lines.items[zorbbase::RandomInt(count)];
  if (node == nullptr || node->item == nullptr) return clsString();
  const clsString& line = *node->item;
  int pos = 0;
  return line.GetField('\t', pos, 3);
}

// The number of soul values: the TABs of the soul text of the engine's
// configured soul (each value is followed by one).
int SoulValueCount(clsEngine& engine) {
  engine.SetSoul(clsString());
  const clsString text = engine.SoulToText();
  int tabs = 0;
  for (int i = 0; i < text.GetLength(); ++i) tabs += text.data[i] == '\t';
  return tabs;
}

// count vectors of size random values from 0 to 99.
std::vector<std::unique_ptr<clsPlayerT>> RandomVectors(int count, int size) {
  std::vector<std::unique_ptr<clsPlayerT>> vectors;
  for (int v = 0; v < count; ++v) {
    vectors.push_back(std::make_unique<clsPlayerT>());
    for (int k = 0; k < size; ++k) vectors.back()->values.Add(zorbbase::RandomInt(100));
  }
  return vectors;
}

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

void ResetScore(clsPlayer& player) {
  zorbbase::clsMutexGuard guard(player.lock);
  if (guard) player.score = 0;
}

}  // namespace

clsString SoulFileText(int32_t id, const clsString& tabbedValues) {
  return Number(id) + "=" + tabbedValues;
}

clsPlayerT::clsPlayerT() : id(nextVectorId++) {}

void clsPlayerT::SaveSoul(const clsString& fileName) const {
  SaveWholeFile(fileName, SoulFileText(id, values.GetText("\t")));
}

int clsTavolen::Learn(const clsString& reportFile, int generations, int playerCount, int msPerMove,
                      int maxPlies) {
  learnList.Clear(true);
  clsString bookLines;
  bookLines.LoadFromFile(zorbbase::CombinePath(reportFile.GetDirectory(), kBookLinesFile));
  if (bookLines.HasText()) learnList.SetText(bookLines, zorbbase::clsStrings::kValues);
  Print(clsString("# using ") + Number(learnList.count) + " book lines");

  std::vector<std::unique_ptr<clsEngine>> engines;
  zorbbase::clsCollectionExt<clsPlayer> players;
  for (int i = 0; i < playerCount; ++i) {
    engines.push_back(std::make_unique<clsEngine>(nullptr, zorbbase::GlobalEmptyOptions()));
    if (i % 2 == 1) engines.back()->RandomSoul();
    auto* player = new clsPlayer;
    player->name = kPlayerNames[kFirstName + i];
    player->engine = engines.back().get();
    players.Add(nullptr, player);
  }
  const auto at = [&players](int i) -> clsPlayer& { return *players.items[i]->item; };

  for (int g = 0; g < generations; ++g) {
    for (int x = 0; x < playerCount; ++x) {
      for (int y = x + 1; y < playerCount; ++y) {
        const clsString start = RandomStart(learnList);
        clsPlayer& px = at(x);
        clsPlayer& py = at(y);
        Print(clsString("# ") + Number(x + 1) + "-" + Number(y + 1) + " '" + px.name + "' " +
              Number(px.GetScore()) + " vs '" + py.name + "' " + Number(py.GetScore()));
        int r = PlayGame(*px.engine, *py.engine, msPerMove, maxPlies, start);
        px.AddScore(r);
        py.AddScore(-r);
        r = PlayGame(*py.engine, *px.engine, msPerMove, maxPlies, start);
        px.AddScore(-r);
        py.AddScore(r);
      }
    }
    players.SortByScore(true);

    clsString block = clsString("\r\n#----------------- generation ") + Number(g) + "\r\n";
    Print(block);
    for (int rank = 0; rank < playerCount; ++rank) {
      clsPlayer& p = at(rank);
      Print(clsString("# '") + p.name + "' = " + Number(p.GetScore()));
      block = block + Number(g) + "\t" + Number(rank + 1) + "\t'" + p.name + "'\t" + Number(p.GetScore()) + "\t" +
              p.engine->SoulToText() + "\r\n";
    }
    block.ReplaceAll(".", ",");
    block.SaveToFile(reportFile, false);

    clsEngine& best = *at(0).engine;
    Print("#----------------------------------");
    Print(clsString("# ") + best.SoulToText());
    Print("#----------------------------------");
    // The best soul so far, readable by "\loadsoul" and "-load".
    clsString values = best.SoulToText();
    values.TrimRight('\t');
    SaveWholeFile(soulFile, SoulFileText(g + 1, values));

    for (int n = 0; n < playerCount / 4 + 1; ++n) {
      const int i = zorbbase::RandomInt(playerCount - 1);
      const int j = zorbbase::RandomInt(playerCount - 1);
      if (i == j) continue;
      at(i).engine->CrossSoul(*at(j).engine);
      ResetScore(at(i));
    }
    clsPlayer& last = at(playerCount - 1);
    last.engine->RandomSoul();
    last.engine->CrossSoul(best);
    const int k = playerCount == 2 ? 0 : zorbbase::RandomInt(playerCount - 2) + 1;
    last.engine->CrossSoul(*at(k).engine);
    ResetScore(last);
  }
  return 0;
}

void clsTavolen::TrySouls() {
  const int size = SoulValueCount(engine) + 1;
  auto vectors = RandomVectors(kTrySoulsVectors, size);
  for (int k = 0; k < kTrySoulsVectors; ++k) {
    clsPlayerT& vector = *vectors[static_cast<size_t>(k)];
    vector.SaveSoul(soulFile);
    {
      clsTourney tourney(1, tourneyFile);
      if (tourney.Start() && tourney.IsRunning()) tourney.Join();
      vector.total += tourney.FirstPlayerScore();
    }
    Print(clsString("#=================> ") + Number(k) + " = " + Number(vector.total));
  }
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
