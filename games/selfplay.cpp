// One game between two engines of this program, each searching for at most
// a fixed time per move: the game of "\play" and of every pairing of
// "\learn".
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/console.h"
#include "base/spawn.h"
#include "chess/engine.h"
#include "games/learning.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

// A best-move score at or beyond this ends the game.
constexpr int32_t kDecisiveScore = 1605;

// Whether the newest position stood at least three times before, counting
// the earlier entries from the second-newest back to the second one.
bool RepeatsThrice(const std::vector<uint64_t>& hashes) {
  int repeats = 0;
  for (size_t i = hashes.size() - 1; i-- > 1;) {
    if (hashes[i] == hashes.back()) ++repeats;
  }
  return repeats > 2;
}

// The mover's search for msPerMove, or less when it ends by itself (a
// depth limit, a mate or a forced move), then its best move (empty: none).
clsString SearchMove(clsEngine& mover, int msPerMove, int32_t& score) {
  mover.StopSearch();
  mover.SetBestMove(nullptr);
  mover.Start();
  const int64_t deadline = zorbbase::NowMs() + msPerMove;
  while (mover.IsRunning() && zorbbase::NowMs() < deadline) zorbbase::SleepMs(1);
  mover.StopSearch();
  clsString move;
  mover.BestMoveText(move, true, score);
  return move;
}

}  // namespace

int PlaySelfGame(clsEngine& a, clsEngine& b, int msPerMove, int maxPlies, const clsString& startFen) {
  a.LoadFEN(startFen);
  b.LoadFEN(a.GetFEN());
  a.PrintBoard();
  int result = 0;
  int remaining = 1000;
  std::vector<uint64_t> hashes;
  clsEngine* mover = &a;
  clsEngine* other = &b;
  // sign: +1 when the mover is a, so that mover's wins count for a.
  for (int plies = 0; plies < maxPlies; ++plies, --remaining) {
    const int sign = mover == &a ? 1 : -1;
    int32_t score = 0;
    const clsString move = SearchMove(*mover, msPerMove, score);
    if (!move.HasText()) {
      // No move: mate loses; stalemate is a draw.
      const bool checked = mover->IsAttacked(mover->position.kings & mover->position.own);
      result = checked ? -sign * remaining : 0;
      break;
    }
    zorbbase::Say(move + " ", false);
    if (score >= kDecisiveScore || score <= -kDecisiveScore) {
      result = (score > 0 ? sign : -sign) * remaining;
      break;
    }
    mover->PlayMove(move);
    other->PlayMove(move);
    hashes.push_back(PositionHash(mover->position));
    if (RepeatsThrice(hashes)) {
      zorbbase::Say("REPT ", false);
      break;
    }
    std::swap(mover, other);
  }
  zorbbase::Say(clsString(static_cast<int64_t>(result)));
  return result;
}

}  // namespace zrbChess
