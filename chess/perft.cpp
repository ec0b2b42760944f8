// Perft and divide: leaf counts of the legal move tree. Above the last two
// levels the count walks the generator's lists exactly as the search does;
// the last level is counted in bulk from pins and checks, without making
// the moves, which gives the same counts far faster.
#include <array>
#include <cassert>

#include "chess/engine.h"
#include "chess/movetext.h"

namespace zrbChess {

uint64_t clsEngine::Perft(int depth, bool divide) {
  ResetPlyStack();
  if (depth <= 0) return 0;
  if (depth > kMaxPerftDepth) {
    Print(zorbbase::clsString("# perft depth ") + zorbbase::clsString(depth) +
          zorbbase::clsString(" is above the limit of ") + zorbbase::clsString(kMaxPerftDepth));
    return 0;
  }
  divideFlag = divide;  // the count walks by its own depth; the search's limit stays as set
  return static_cast<uint64_t>(PerftCount(depth - 1));
}

int64_t clsEngine::PerftCount(int remaining) {
  PlyRecord& ply = *currentPly;
  ply.saved = position;
  ply.castlingAtEntry = position.castling;
  const int32_t count = GenerateMoves(-1);
  int64_t sum = 0;
  for (MoveRecord* m = ply.moves; m < ply.moves + count; ++m) {
    if (m->flags & kKingCaptured) return -1;
    MakeMove(*m);
    if (IsAttacked(position.kings & position.own)) {
      m->flags |= kNoMove;
    } else if (remaining > 0) {
      ply.current = m;
      SwapSides();
      ++currentPly;
      const int64_t below = remaining == 1 ? CountLegalMoves(*m) : PerftCount(remaining - 1);
      --currentPly;
      sum += below;
      if (divideFlag && currentPly == rootPly) {
        Print(MoveToText(m, true) + zorbbase::clsString(" ") + zorbbase::clsString(below));
      }
    } else {
      ++sum;
    }
    position = ply.saved;
    assert(PositionIsSound(position));
  }
  return sum;
}

// Pieces of opp that attack square with the given occupancy.
uint64_t clsEngine::AttackersTo(int square, uint64_t occupied) const {
  const Position& p = position;
  const int pawnRow = p.side == 0 ? PawnAttacksUp : PawnAttacksDown;
  return p.opp & ((KnightAttacks[square] & p.knights) | (Lines[pawnRow][square] & p.pawns) |
                  (KingAttacks[square] & p.kings) | (RookAttacks(square, occupied) & (p.rooks | p.queens)) |
                  (BishopAttacks(square, occupied) & (p.bishops | p.queens)));
}

namespace {

// Moves of a set of targets, promotions counting four times.
int64_t PawnTargets(uint64_t targets) {
  return PopCount(targets) + 3 * PopCount(targets & (kRank1 | kRank8));
}

}  // namespace

// The legal moves of position: the same set the generator and the legality
// test produce, counted from the checkers and the pinned pieces.
int64_t clsEngine::CountLegalMoves(const MoveRecord& last) const {
  const Position& p = position;
  const uint64_t own = p.own, occ = p.occupied;
  const uint64_t king = p.kings & own;
  if (!king) return 0;
  const int k = SquareIndex(king);
  int64_t count = 0;
  for (uint64_t set = KingAttacks[k] & ~own; set; set &= set - 1) {
    if (!AttackersTo(SquareIndex(set), occ ^ king)) ++count;
  }
  const uint64_t checkers = AttackersTo(k, occ);
  if (PopCount(checkers) > 1) return count;
  const uint64_t mask = checkers ? checkers | kTables.between[k][SquareIndex(checkers)] : ~own;

  uint64_t pinned = 0;
  const uint64_t snipers = p.opp & ((Lines[RookLines][k] & (p.rooks | p.queens)) |
                                    (Lines[BishopLines][k] & (p.bishops | p.queens)));
  for (uint64_t set = snipers; set; set &= set - 1) {
    const uint64_t blockers = kTables.between[k][SquareIndex(set)] & occ;
    if (PopCount(blockers) == 1) pinned |= blockers & own;
  }
  const auto legal = [&](uint64_t piece, uint64_t targets) {
    return (piece & pinned) ? targets & kTables.lineThrough[k][SquareIndex(piece)] : targets;
  };

  for (uint64_t set = p.knights & own & ~pinned; set; set &= set - 1) {
    count += PopCount(KnightAttacks[SquareIndex(set)] & mask);
  }
  for (uint64_t set = (p.bishops | p.queens) & own; set; set &= set - 1) {
    count += PopCount(legal(LowestBit(set), BishopAttacks(SquareIndex(set), occ) & mask));
  }
  for (uint64_t set = (p.rooks | p.queens) & own; set; set &= set - 1) {
    count += PopCount(legal(LowestBit(set), RookAttacks(SquareIndex(set), occ) & mask));
  }

  // Pawns: the free ones as sets, the pinned ones one by one. The two
  // capture directions are kept apart, as one target may be hit twice.
  const bool black = p.side == 1;
  const auto pawnTargets = [&](uint64_t set) {
    const uint64_t singles = (black ? set >> 8 : set << 8) & ~occ;
    const uint64_t doubles = black ? (singles >> 8) & ~occ & kRank5 : ((singles & kRank3) << 8) & ~occ;
    const uint64_t left = black ? (set & ~kFileH) >> 9 : (set & ~kFileA) << 9;
    const uint64_t right = black ? (set & ~kFileA) >> 7 : (set & ~kFileH) << 7;
    return std::array<uint64_t, 3>{(singles | doubles) & mask, left & p.opp & mask, right & p.opp & mask};
  };
  const uint64_t pawns = p.pawns & own;
  for (const uint64_t targets : pawnTargets(pawns & ~pinned)) count += PawnTargets(targets);
  for (uint64_t set = pawns & pinned; set; set &= set - 1) {
    const auto targets = pawnTargets(LowestBit(set));
    count += PawnTargets(legal(LowestBit(set), targets[0] | targets[1] | targets[2]));
  }

  // En passant after a double step: tested by removing both pawns.
  if (last.flags & kDoubleStep) {
    const uint64_t victim = last.to;
    const uint64_t skipped = ((last.from | last.to) >> 8) & (kRank3 | kRank6);
    if ((victim & p.opp & p.pawns) && skipped && !(skipped & occ)) {
      for (uint64_t from : {(victim << 1) & ~kFileH, (victim >> 1) & ~kFileA}) {
        if (!(from & pawns)) continue;
        const uint64_t after = occ ^ from ^ victim ^ skipped;
        if (!(AttackersTo(k, after) & ~victim)) ++count;
      }
    }
  }

  // Castling, under the same conditions as the generator's.
  const uint64_t home = black ? kE8 : kE1;
  if (!checkers && (p.castling & king & home)) {
    for (uint64_t rook : {home >> 3, home << 4}) {
      if (!(p.castling & p.rooks & own & rook)) continue;
      const bool kingSide = rook < home;
      const uint64_t next = kingSide ? home >> 1 : home << 1;
      const uint64_t target = kingSide ? home >> 2 : home << 2;
      const uint64_t path = kingSide ? next | target : next | target | rook >> 1;
      if (path & occ) continue;
      const uint64_t after = occ ^ home ^ target ^ rook ^ next;
      if (!AttackersTo(SquareIndex(next), occ) && !AttackersTo(SquareIndex(target), after)) ++count;
    }
  }
  return count;
}

}  // namespace zrbChess
