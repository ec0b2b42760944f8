// The learning modes' parameter vectors, and tournaments of type
// "learning", which score random vectors by the rounds they play and move
// them toward the best one.
#include "games/learning.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "base/collection.h"
#include "base/console.h"
#include "base/random.h"
#include "chess/souls.h"
#include "games/savefile.h"
#include "games/tourney.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

constexpr int kTourneyVectors = 5;
constexpr int kTryVectors = 10;
constexpr int kTourneyGenerations = 100;

std::atomic<int32_t> nextVectorId{1};

// One chance in eight per value to move it toward the best vector's value
// (by 100/kSoulWeightRange of the gap), kept within 0..kSoulWeightRange.
void MoveToward(clsPlayerT& vector, const clsPlayerT& best) {
  for (int k = 0; k < vector.values.count && k < best.values.count; ++k) {
    if (zorbbase::RandomInt(8) != 1) continue;
    const int value = vector.values.GetAt(k);
    const int delta = (best.values.GetAt(k) - value) * 100 / kSoulWeightRange;
    if (delta != 0) vector.values.SetAt(k, std::clamp(value + delta, 0, kSoulWeightRange));
  }
}

// The FEN list "\learn" draws its starting positions from, in the folder of
// the report file.
constexpr const char* kBookLinesFile = "ficsgamesdb_2014_standard2000_nomovetimes_1286521.txt";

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

using Learners = zorbbase::clsCollectionExt<clsPlayer>;

void Print(const clsString& text) { zorbbase::Say(text); }

clsPlayer& At(Learners& players, int i) { return *players.items[i]->item; }

// Every pair of players plays two games from the same random start, each
// player White once; a game's result is added to the winner's score and
// taken from the loser's.
void PlayPairings(Learners& players, const zorbbase::clsStrings& learnList, int msPerMove, int maxPlies) {
  for (int x = 0; x < players.count; ++x) {
    for (int y = x + 1; y < players.count; ++y) {
      const clsString start = RandomStart(learnList);
      clsPlayer& px = At(players, x);
      clsPlayer& py = At(players, y);
      Print(clsString("# ") + clsString(x + 1) + "-" + clsString(y + 1) + " '" + px.name + "' " +
            clsString(px.GetScore()) + " vs '" + py.name + "' " + clsString(py.GetScore()));
      int r = PlaySelfGame(*px.engine, *py.engine, msPerMove, maxPlies, start);
      px.AddScore(r);
      py.AddScore(-r);
      r = PlaySelfGame(*py.engine, *px.engine, msPerMove, maxPlies, start);
      px.AddScore(-r);
      py.AddScore(r);
    }
  }
}

// Prints the ranking of generation g and the best soul, and adds the
// ranking with every soul to the report file.
void ReportGeneration(Learners& players, int g, const clsString& reportFile) {
  clsString block = clsString("\r\n#----------------- generation ") + clsString(g) + "\r\n";
  Print(block);
  for (int rank = 0; rank < players.count; ++rank) {
    clsPlayer& p = At(players, rank);
    Print(clsString("# '") + p.name + "' = " + clsString(p.GetScore()));
    block = block + clsString(g) + "\t" + clsString(rank + 1) + "\t'" + p.name + "'\t" + clsString(p.GetScore()) + "\t" +
            p.engine->SoulToText() + "\r\n";
  }
  block.ReplaceAll(".", ",");
  AppendToFile(reportFile, block);
  Print("#----------------------------------");
  Print(clsString("# ") + At(players, 0).engine->SoulToText());
  Print("#----------------------------------");
}

// Crosses a few random pairs of souls (their scores start again), and
// replaces the last soul by a random one crossed with the best and with
// another player's.
void Breed(Learners& players) {
  const int playerCount = players.count;
  for (int n = 0; n < playerCount / 4 + 1; ++n) {
    const int i = zorbbase::RandomInt(playerCount - 1);
    const int j = zorbbase::RandomInt(playerCount - 1);
    if (i == j) continue;
    At(players, i).engine->CrossSoul(*At(players, j).engine);
    ResetScore(At(players, i));
  }
  clsPlayer& last = At(players, playerCount - 1);
  last.engine->RandomSoul();
  last.engine->CrossSoul(*At(players, 0).engine);
  const int k = playerCount == 2 ? 0 : zorbbase::RandomInt(playerCount - 2) + 1;
  last.engine->CrossSoul(*At(players, k).engine);
  ResetScore(last);
}

}  // namespace

clsString SoulFileText(int32_t id, const clsString& tabbedValues) {
  return clsString(id) + "=" + tabbedValues;
}

int SoulValueCount() {
  // On the heap: an engine is too large for a thread's stack.
  const auto engine = std::make_unique<clsEngine>(nullptr, zorbbase::GlobalEmptyOptions());
  const clsString text = engine->SoulToText();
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

void LearnBySelfPlay(const clsString& reportFile, const clsString& soulFile, int generations, int playerCount,
                     int msPerMove, int maxPlies) {
  zorbbase::clsStrings learnList;  // the book lines games start from
  clsString bookLines;
  bookLines.LoadFromFile(zorbbase::CombinePath(reportFile.GetDirectory(), kBookLinesFile));
  if (bookLines.HasText()) learnList.SetText(bookLines, zorbbase::clsStrings::kValues);
  Print(clsString("# using ") + clsString(learnList.count) + " book lines");

  std::vector<std::unique_ptr<clsEngine>> engines;
  Learners players;
  for (int i = 0; i < playerCount; ++i) {
    engines.push_back(std::make_unique<clsEngine>(nullptr, zorbbase::GlobalEmptyOptions()));
    if (i % 2 == 1) engines.back()->RandomSoul();
    auto* player = new clsPlayer;
    player->name = kPlayerNames[kFirstName + i];
    player->engine = engines.back().get();
    players.Add(nullptr, player);
  }
  for (int g = 0; g < generations; ++g) {
    PlayPairings(players, learnList, msPerMove, maxPlies);
    players.SortByScore(true);
    ReportGeneration(players, g, reportFile);
    // The best soul so far, readable by "\loadsoul" and "-load".
    clsString values = At(players, 0).engine->SoulToText();
    values.TrimRight('\t');
    SaveWholeFile(soulFile, SoulFileText(g + 1, values));
    Breed(players);
  }
}

// The description is read before the first soul is written: one that
// cannot be played leaves the soul file as it was.
void ScoreRandomSouls(const clsString& soulFile, const clsString& tourneyFile) {
  auto vectors = RandomVectors(kTryVectors, SoulValueCount());
  for (int k = 0; k < kTryVectors; ++k) {
    clsPlayerT& vector = *vectors[static_cast<size_t>(k)];
    {
      clsTourney tourney(k + 1, tourneyFile);  // each run's files carry its own number
      if (k == 0 && !tourney.CanPlay()) return;
      vector.SaveSoul(soulFile);
      if (tourney.Start()) tourney.Join();
      vector.total += tourney.FirstPlayerScore();
    }
    Print(clsString("#=================> ") + clsString(k) + " = " + clsString(vector.total));
  }
}

bool clsTourney::Learn() {
  auto vectors = RandomVectors(kTourneyVectors, SoulValueCount());
  for (int g = 0; g < kTourneyGenerations && !Stopping(); ++g) {
    Log(g, clsString("# learning generation ") + clsString(g));
    for (size_t v = 0; v < vectors.size() && !Stopping(); ++v) {
      vectors[v]->SaveSoul(soulFile);
      PlayRounds();
      vectors[v]->total += FirstPlayerScore();
      Log(g, clsString("player ") + clsString(static_cast<int64_t>(v)) + " score\t" + clsString(vectors[v]->total));
    }
    std::stable_sort(vectors.begin(), vectors.end(),
                     [](const auto& a, const auto& b) { return a->total > b->total; });
    for (const auto& vector : vectors) {
      Log(g, clsString("#") + clsString(vector->total) + "\t" + vector->values.GetText("\t"));
      if (vector != vectors.front()) MoveToward(*vector, *vectors.front());
      FlushLog();
    }
  }
  return true;
}

}  // namespace zrbChess
