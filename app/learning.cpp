// The learning commands: "\learn" evolves a population of souls by letting
// every pair of players play two games per generation, ranking them and
// breeding new souls by crossover and mutation; "\learnt" scores random
// parameter vectors by the tournament of the tournament file.
#include <memory>
#include <vector>

#include "app/frontend.h"
#include "base/collection.h"
#include "base/random.h"
#include "base/startup.h"
#include "games/learning.h"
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

void ResetScore(clsPlayer& player) {
  zorbbase::clsMutexGuard guard(player.lock);
  if (guard) player.score = 0;
}

}  // namespace

int clsTavolen::Learn(const clsString& reportFile, int generations, int playerCount, int msPerMove,
                      int maxPlies) {
  zorbbase::clsStrings learnList;  // the book lines games start from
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
      if (tourney.Start()) tourney.Join();
      vector.total += tourney.FirstPlayerScore();
    }
    Print(clsString("#=================> ") + Number(k) + " = " + Number(vector.total));
  }
}

}  // namespace zrbChess
