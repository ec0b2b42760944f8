// Book moves for the engine: the book statistics of every legal move of the
// position (ProbeBook, the "bk" reply), the search's random book choice
// (ChooseBookMove) and the listing of "\listbook" (ListBook). A book
// position is the position after a move, so every candidate move is made,
// keyed and looked up.
#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/random.h"
#include "base/spawn.h"
#include "chess/engine.h"
#include "chess/movetext.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

// Entries with less than this share of the games (by square roots) are
// not played.
constexpr double kMinimumShare = 0.02;
constexpr int kBookMovePauseMs = 50;

// Calls visit(move, key) for every legal move of the current ply's list,
// with key the book key of the position after it; the position is
// restored after each move.
template <typename Visit>
void ForEachCandidate(clsEngine& engine, const MoveRecord* end, Visit visit) {
  const Position saved = engine.position;
  for (const MoveRecord* m = engine.currentPly->moves; m < end; ++m) {
    if (m->flags & kNoMove) continue;
    engine.MakeMove(*m);
    if (!engine.IsAttacked(engine.position.kings & engine.position.own)) {
      engine.SetEnPassant(*m);
      engine.SwapSides();
      visit(*m, BookKey(engine.position));
    }
    engine.position = saved;
  }
}

// Lower scores first, so the best entry is the last.
bool ByScore(const clsBookEntryExt* a, const clsBookEntryExt* b) {
  if (!b) return false;
  if (!a) return true;
  return b->IsGreater(*a);
}

}  // namespace

int clsEngine::ProbeBook(zorbbase::clsPCollection<clsBookEntryExt>& results) {
  SavePly();
  results.DeleteAll();
  GenerateMoves(-1);
  ForEachCandidate(*this, ListEnd(), [&](const MoveRecord& move, uint64_t key) {
    if (const clsBookEntry* entry = book.Find(key)) results.Push(new clsBookEntryExt(*entry, MoveToText(&move, false)));
  });
  position = currentPly->saved;
  std::stable_sort(results.items, results.items + results.count, ByScore);
  return results.count;
}

bool clsEngine::ChooseBookMove() {
  zorbbase::clsPCollection<clsBookEntryExt> entries;
  if (ProbeBook(entries) == 0) return false;
  double sum = 0.0;
  for (int i = 0; i < entries.count; ++i) sum += std::sqrt(static_cast<double>(entries.items[i]->Games()));
  for (int i = entries.count - 1; i >= 0; --i) {
    if (std::sqrt(static_cast<double>(entries.items[i]->Games())) / sum < kMinimumShare) entries.RemoveAt(i, true);
  }
  if (entries.count == 0) return false;
  const int index = zorbbase::RandomInt(entries.count);
  if (index < 0 || index >= entries.count) return false;
  const clsString& chosen = entries.items[index]->move;
  for (const MoveRecord* m = currentPly->moves; m < ListEnd(); ++m) {
    if ((m->flags & kNoMove) || !MoveToText(m, false).Compare(chosen, zorbbase::cmpEqual)) continue;
    SetBestMove(m);
    zorbbase::Say(clsString("# book move ") + chosen, true);
    zorbbase::SleepMs(kBookMovePauseMs);
    return true;
  }
  return false;
}

bool clsEngine::ListBook() {
  ResetPlyStack();
  divideFlag = false;
  PerftCount(0);  // flags the illegal moves
  double best = 0.0;
  clsString bestLine;
  ForEachCandidate(*this, ListEnd(), [&](const MoveRecord& move, uint64_t key) {
    clsString line = clsString("# ") + clsString().FromInt(key, false, 16, 16) + clsString(" ") + MoveToText(&move, false);
    if (const clsBookEntry* entry = book.Find(key)) {
      const double score = entry->ScorePerMille() / 10.0;
      line = line + clsString(" ") + clsString(entry->wins) + clsString(" ") + clsString(entry->draws) +
             clsString(" ") + clsString(entry->losses) + clsString(" ") + clsString().FromDouble(score, 2) +
             clsString("%");
      if (score > best) {
        best = score;
        bestLine = line;
      }
    } else {
      line = line + clsString(" ???");
    }
    zorbbase::Say(line, true);
  });
  zorbbase::Say(bestLine + clsString(" <--- best entry"), true);
  return true;
}

}  // namespace zrbChess
