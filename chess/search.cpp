// The search thread: iterative deepening over a non-recursive alpha-beta
// search that walks the engine's explicit ply stack, generates moves in
// stages and evaluates only at its frontier.
#include <algorithm>
#include <cassert>

#include "base/console.h"
#include "base/random.h"
#include "chess/engine.h"
#include "chess/movetext.h"

namespace zrbChess {

namespace {

// Score a ply gets when every stage is done, no move was tried and the side to move is in check.
constexpr int32_t kMatedScore = -100000;
// A root score at or above this ends the iteration and the deepening, and one at or below its
// negation marks a root move as losing; inside Search such a score ends the ply's move loop.
constexpr int32_t kWinning = 10000;
// SearchRoot returns this when a root move takes the king, after making that move the best move.
constexpr int32_t kRootKingCapture = 99999;
// SearchRoot returns this for an empty root list with the own king attacked; an empty list without
// an attack returns 0.
constexpr int32_t kRootMated = -99999;
// GenerateStage asks for stages 0 through this one; a ply whose stage has passed it has no moves
// left.
constexpr int kLastStage = 5;
// The deepest iteration the kPlyCount ply records hold: the frontier ply must
// still have a next ply to end its move list.
constexpr int kDeepestIteration = kPlyCount - 2;

// Orders the fresh root list before any score exists, highest flags first.
bool CompareByFlags(const MoveRecord& a, const MoveRecord& b) { return a.flags > b.flags; }
// Best-first by the scores of the last finished iteration.
bool CompareByScore(const MoveRecord& a, const MoveRecord& b) { return a.score > b.score; }

}  // namespace

// The saved root position is what each root move is undone to by copying it back.
void clsEngine::EnterRoot() {
  ComputeMaterial();
  rootPly->saved = position;
  rootPly->tried = 0;
  SavePly();
}

// rootListReady is set before generating, so PickRandomMove knows the list belongs to this search
// even when it is empty. The scores are set to kNoScore after sorting by flags.
int32_t clsEngine::PrepareRootList() {
  EnterRoot();
  rootListReady = true;
  if (GenerateMoves(-1) == 0) return 0;
  const int32_t count = FilterLegalMoves();
  std::sort(rootPly->moves, RootEnd(), CompareByFlags);
  ClearRootScores();
  return count;
}

void clsEngine::ClearRootScores() {
  for (MoveRecord* p = rootPly->moves; p < RootEnd(); ++p) p->score = kNoScore;
}

bool clsEngine::Run() {
  zorbbase::Say("# engine's running");
  ClearBestMove();
  rootDepth = 0;
  nodeCount = 0;
  ttHits = 0;
  reptHits = 0;
  const bool random = HasOption("-random");
  const bool timed = HasOption("-timed");
  const bool proportional = HasOption("-proportional");
  const zorbbase::clsString percentText = OptionValue("-proportional");
  // With no value given, -proportional uses 60 percent.
  const int percent = percentText.HasText() ? zorbbase::TextToInt(percentText.data) : 60;
  ResetSearchTimer();

  // Example: -random alone with no fixed depth caps the search at 2 plies; otherwise the cap is
  // kPlyCount - 1 = 127 before the clamp below.
  int depthLimit = fixedDepth != 0 ? fixedDepth : (random && !timed && !proportional ? 2 : kPlyCount - 1);
  // maxDepth is read as at least 2, and kDeepestIteration (126) bounds every case.
  depthLimit = std::min({depthLimit, std::max(maxDepth.load(), 2), kDeepestIteration});
  rootPly = currentPly;
  rootListReady = false;
  const bool bookMove = !fixedDepthSwitch && ChooseBookMove();
  if (!bookMove) {
    // Iterations start at depth 2 unless a fixed depth is set; Deepen then adds 2 each time.
    iterationDepth = fixedDepth != 0 ? fixedDepth : 2;
    if (iterationDepth <= depthLimit) Deepen(depthLimit);
  }
  StopSearchTimer();
  if (random) PickRandomMove(proportional, percent);
  if (BestMoveCopy().flags & kNoMove) KeepFirstLegalMove();
  zorbbase::Say("# engine stopped");
  return true;
}

// Iterates until stopped, until fewer than two legal moves remain, until a root score reaches plus
// or minus kWinning, until at most one move is still open, when the fixed-depth switch is set, or
// when the next depth would pass depthLimit.
void clsEngine::Deepen(int depthLimit) {
  for (bool first = true;; first = false) {
    if (stopFlag) return;
    SearchRoot(first);
    // A stopped iteration decides nothing: its scores are incomplete.
    if (stopFlag) return;
    if (FilterLegalMoves() < 2) {
      iterationDepth = depthLimit;
      return;
    }
    std::sort(rootPly->moves, RootEnd(), CompareByScore);
    const MoveRecord best = BestMoveCopy();
    if (best.score >= kWinning) {
      const bool hasMove = (best.flags & kNoMove) == 0;
      Print(zorbbase::clsString("# Winning move: ") + (hasMove ? MoveToText(&best, false) : zorbbase::clsString()),
            true);
      return;
    }
    if (best.score <= -kWinning) {
      Print(zorbbase::clsString("# I will lose :-("), true);
      return;
    }
    // A move counts as open if it was refuted, so that its score is only a bound, or if it scores
    // above -kWinning. For example, with three legal moves of which two lose by mate, one is open,
    // so the move is forced.
    const auto open = std::count_if(rootPly->moves, RootEnd(), [](const MoveRecord& m) {
      return (m.flags & kRefuted) != 0 || m.score > -kWinning;
    });
    if (open < 2) {
      zorbbase::Say("# forced move");
      return;
    }
    if (fixedDepthSwitch) return;
    iterationDepth = iterationDepth + 2;
    if (iterationDepth > depthLimit) return;
  }
}

// The first iteration builds the root list, and later ones re-sort it by the previous scores
// before clearing them. A move already marked losing is not searched again, so its score stays
// kNoScore.
int32_t clsEngine::SearchRoot(bool first) {
  PlyRecord& root = *rootPly;
  rootDepth = iterationDepth;
  if (first) {
    if (PrepareRootList() == 0) return IsAttacked(position.kings & position.own) ? kRootMated : 0;
  } else {
    EnterRoot();
    std::sort(root.moves, RootEnd(), CompareByScore);
  }
  CountNode();
  root.best = kNoScore;
  ClearRootScores();

  for (MoveRecord* p = root.moves; p < RootEnd(); ++p) {
    if (stopFlag) break;
    root.current = p;
    // A child ply sets kRefuted again, through parent.current, when its best reply reaches
    // -root.best.
    p->flags &= ~kRefuted;
    if (p->flags & kKingCaptured) {
      SetBestMove(p);
      return kRootKingCapture;
    }
    int32_t s = p->score;
    if ((p->flags & kLosingMove) == 0) {
      root.tried++;
      MakeMove(*p);
      SwapSides();
      // The search runs on the ply record after the root's.
      currentPly = &root + 1;
      if (!stopFlag) s = -Search(iterationDepth);
      currentPly = &root;
      position = root.saved;
    }
    if (stopFlag) break;
    // A refuted move only shows that it is no better than root.best, so it keeps kNoScore and
    // cannot become best.
    if (p->flags & kRefuted) continue;
    p->score = s;
    if (s <= -kWinning) p->flags |= kLosingMove;
    const MoveRecord best = BestMoveCopy();
    // same matches the stored best move by squares and flags, ignoring kLosingMove, so its stored
    // entry is refreshed with this iteration's score.
    const bool same =
        p->from == best.from && p->to == best.to && (p->flags & ~kLosingMove) == (best.flags & ~kLosingMove);
    if (s > root.best || same) {
      root.best = s;
      if (s > best.score || same) SetBestMove(p);
      if (root.best >= kWinning) break;
    }
  }
  return root.best;
}

// The bound is taken from the ply two above, where the same side moves; the first two plies start
// at kNoScore.
void clsEngine::EnterPly() {
  PlyRecord& ply = *currentPly;
  ply.saved = position;
  ply.best = ply.index >= 2 ? currentPly[-2].best : kNoScore;
  ply.moveCount = 0;
  ply.stage = 0;
  ply.current = nullptr;
}

// Runs without recursion. Going down a ply advances currentPly and returns to kGenerate. Backing
// up writes the child's negated best into the parent's current move and continues with kUpdate.
// When the starting ply backs up, or stop is set, its saved position is restored and its best
// returned.
int32_t clsEngine::Search(int depth) {
  PlyRecord* const start = currentPly;
  EnterPly();
  Step step = Step::kGenerate;
  for (;;) {
    PlyRecord& ply = *currentPly;
    switch (step) {
      case Step::kGenerate:
        step = GenerateStage(ply) ? Step::kNextMove : Step::kBackUp;
        break;
      case Step::kNextMove:
        step = TryNextMove(ply, depth);
        break;
      case Step::kUpdate:
        step = UpdateBest(ply) ? Step::kBackUp : Step::kNextMove;
        break;
      case Step::kBackUp:
        if (currentPly == start || stopFlag) {
          currentPly = start;
          position = start->saved;
          return start->best;
        }
        currentPly = &ply - 1;
        currentPly->current->score = -ply.best;
        step = Step::kUpdate;
        break;
    }
  }
}

// Empty stages are skipped. A true result may still carry an empty last stage; TryNextMove then
// moves the stage past kLastStage and comes back here.
bool clsEngine::GenerateStage(PlyRecord& ply) {
  if (ply.stage <= kLastStage) {
    int32_t n = GenerateMoves(ply.stage);
    while (n == 0 && ply.stage < kLastStage) n = GenerateMoves(++ply.stage);
    return true;
  }
  // Every stage is done: no legal move means mate or stalemate.
  if (ply.tried == 0) ply.best = ply.inCheck ? kMatedScore : kDrawScore;
  return false;
}

clsEngine::Step clsEngine::TryNextMove(PlyRecord& ply, int depth) {
  for (;; ++ply.current) {
    // A ply's list ends where the next ply's list begins.
    if (ply.current >= (&ply + 1)->moves) {
      ply.stage++;
      return Step::kGenerate;
    }
    MakeMove(*ply.current);
    // Only a move out of check or from a line through the king (the king
    // itself included) can leave the own king attacked.
    const bool suspect = ply.inCheck || (ply.current->from & ply.dangerZone);
    if (!suspect || !IsAttacked(position.kings & position.own)) break;
    position = ply.saved;
  }
  CountNode();
  ply.tried++;
  // Example: Search(4) entered at ply index 2 makes moves at plies 2, 3 and 4, and scores ply 4's
  // moves with LeafScore.
  if (ply.index < depth) {
    SwapSides();
    currentPly = &ply + 1;
    // EnterPly does not reset tried, and GenerateStage needs it to be zero in order to detect mate
    // or stalemate.
    currentPly->tried = 0;
    EnterPly();
    return Step::kGenerate;
  }
  ply.current->score = LeafScore();
  return Step::kUpdate;
}

// Returns true to back up, either on a cutoff or on a winning score, and false to go on to the
// next move. The cutoff fires when this ply's best reaches the negation of the parent's bound,
// which marks the parent's move as refuted.
bool clsEngine::UpdateBest(PlyRecord& ply) {
  const int32_t v = ply.current->score;
  if (v > ply.best) {
    ply.best = v;
    PlyRecord& parent = (&ply)[-1];
    if (parent.best != kNoScore && ply.best >= -parent.best) {
      position = ply.saved;
      parent.current->flags |= kRefuted;
      return true;
    }
    if (v >= kWinning) return true;
  }
  position = ply.saved;
  assert(PositionIsSound(position));
  ++ply.current;
  return false;
}

// Without proportional, one legal move is picked by RandomInt(count), or none when the list is
// empty. With proportional, the list is walked in its current order and the first move whose score
// is above -1000 is taken when RandomInt(100) is at most percent. If no move is taken, the
// search's best move stays.
void clsEngine::PickRandomMove(bool proportional, int percent) {
  // A search stopped before its first iteration left an older list here.
  const int32_t count = rootListReady ? FilterLegalMoves() : PrepareRootList();
  if (!proportional) {
    SetBestMove(count > 0 ? rootPly->moves + zorbbase::RandomInt(count) : nullptr);
    return;
  }
  for (MoveRecord* p = rootPly->moves; p < RootEnd(); ++p) {
    if (zorbbase::RandomInt(100) <= percent && p->score > -1000) {
      SetBestMove(p);
      return;
    }
  }
}

void clsEngine::KeepFirstLegalMove() {
  currentPly = rootPly;
  // The list is rebuilt from the root position, so the first move is in flags order.
  if (PrepareRootList() == 0) return;
  // A search stopped before any score still answers with a legal move.
  MoveRecord first = *rootPly->moves;
  first.score = 0;
  SetBestMove(&first);
}

zorbbase::clsString clsEngine::StatusText() {
  zorbbase::clsMutexGuard guard(resultMutex);
  if (!guard || (bestMove.flags & kNoMove)) return zorbbase::clsString();
  // Whole centipawns, cut toward zero: the protocol reads an integer.
  const int64_t centipawns = int64_t{bestMove.score} * 100 / kPawnValue;
  const int64_t centiseconds = searchTimer.Elapsed() / 10;
  zorbbase::clsString text(static_cast<int>(bestMoveDepth));
  text.Append(" ").Append(zorbbase::clsString(centipawns)).Append("  ").Append(zorbbase::clsString(centiseconds));
  text.Append(" ").Append(zorbbase::clsString(static_cast<int64_t>(nodeCount)));
  text.Append(" ").Append(MoveToText(&bestMove, true));
  return text;
}

// nodes / ms is nodes per millisecond, which is thousands per second. The time is skipped when ms
// is 0, and the hit share when no node was counted, so neither divides by zero.
zorbbase::clsString clsEngine::StatsText(int64_t ms) const {
  const int64_t nodes = nodeCount;
  zorbbase::clsString text("# ");
  if (ms != 0) {
    text.Append(zorbbase::clsString(ms)).Append(" ms ").Append(zorbbase::clsString(nodes / ms)).Append(" Knps");
  }
  if (nodes != 0) {
    zorbbase::clsString percent;
    percent.FromDouble(static_cast<double>(ttHits) * 100.0 / static_cast<double>(nodes), 2);
    text.Append(", TT hits: ").Append(zorbbase::clsString(static_cast<int64_t>(ttHits)));
    text.Append(" ").Append(percent).Append("%, Rept.Hits: ").Append(zorbbase::clsString(static_cast<int64_t>(reptHits)));
  }
  return text;
}

}  // namespace zrbChess
