// Making moves: the incremental MakeMove (undone by restoring the ply's
// saved position), PlayMove for coordinate text, and the ply stack.
#include <algorithm>
#include <cassert>
#include <utility>

#include "chess/engine.h"

namespace zrbChess {

namespace {

// One-bit board of a square text "a1".."h8" (lower-case file), else 0.
uint64_t ParseSquare(char file, char rank) {
  // Upper-case files and out-of-range ranks also give 0, which makes PlayMove reject the whole
  // text.
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return 0;
  return SquareBit(file - 'a', rank - '1');
}

// Both letter cases are accepted; any other letter gives 0, the same type as a non-promoting move,
// so PlayMove then looks for a move without promotion.
int PromotionLetterType(char letter) {
  switch (letter) {
    case 'B': case 'S': case 'b': case 's': return kBishop;
    case 'M': case 'Q': case 'm': case 'q': return kQueen;
    case 'N': case 'n': return kKnight;
    case 'R': case 'r': return kRook;
    default: return 0;
  }
}

constexpr uint64_t kLowerHalf = 0x00000000FFFFFFFFull;  // ranks 1..4

}  // namespace

// Changes position in place and has no undo: callers restore the ply's saved copy. It neither
// swaps sides nor sets epSquare, which PlayGenerated does afterwards.
void clsEngine::MakeMove(const MoveRecord& m) {
  Position& p = position;
  const int t = m.MovingType();
  const int us = p.side, them = 1 - p.side;
  const uint64_t both = m.from | m.to;
  const int fromSq = SquareIndex(m.from), toSq = SquareIndex(m.to);
  // Removes the moving piece from the key at its from-square; it is added back at the target
  // below, as the promoted piece when there is one.
  p.key ^= ZobristKeys[fromSq][t][us];
  p.own ^= both;
  // extra holds the captured pawn's square, so one XOR moves the own pawn and removes the enemy
  // pawn.
  if (m.flags & kEnPassant) {
    p.pawns ^= both | m.extra;
    p.opp ^= m.extra;
    --p.pawnCount[them];
  } else if (m.flags & kCastling) {
    p.kings ^= both;
    p.rooks ^= m.extra;
    p.own ^= m.extra;
    p.castling &= ~both;
    // The sum is formed in 64 bits and clamped to plus or minus kScoreLimit, so adding soul[3]
    // cannot overflow.
    p.material = static_cast<int32_t>(std::clamp(int64_t{p.material} + soul[3], -kScoreLimit, kScoreLimit));
  } else {
    const int c = m.CapturedType();
    if (c != 0) {
      p.Board(c) ^= m.to;
      p.opp ^= m.to;
      p.key ^= ZobristKeys[toSq][c][them];
      --(c == kPawn ? p.pawnCount[them] : p.pieceCount[them]);
    }
    p.Board(t) ^= both;
    // Any move from or onto a square with a castling right clears that right, e.g. a rook leaving
    // h1 or a capture on a8.
    p.castling &= ~both;
  }
  // Board(t) already placed the pawn on the target; here it is swapped for the promoted piece.
  if (const int promoted = m.PromotionType()) {
    p.Board(promoted) ^= m.to;
    p.pawns ^= m.to;
    p.key ^= ZobristKeys[toSq][promoted][us];
    --p.pawnCount[us];
    ++p.pieceCount[us];
  } else {
    p.key ^= ZobristKeys[toSq][t][us];
  }
  p.occupied = p.opp | p.own;
  // Gain holds the captured value plus, on promotion, the new piece's value less a pawn's.
  p.material += m.Gain();
  assert(PositionIsSound(p));
}

// Material is negated so it stays counted from the side to move.
void clsEngine::SwapSides() {
  std::swap(position.own, position.opp);
  position.side ^= 1;
  position.material = -position.material;
}

bool clsEngine::PlayMove(const zorbbase::clsString& text) {
  const int length = text.GetLength();
  if (length < 4) return false;
  const char* s = text.data;
  const uint64_t from = ParseSquare(s[0], s[1]);
  const uint64_t to = ParseSquare(s[2], s[3]);
  // "e7e8=q" puts the letter at 5 and "e7e8q" at 4; "e2e4" has no letter, so promotion is 0.
  const int letterAt = length > 4 && s[4] == '=' ? 5 : 4;
  const int promotion = letterAt < length ? PromotionLetterType(s[letterAt]) : 0;
  if (!from || !to) return false;

  SavePly();
  // The full, legality-filtered list means any move found is legal.
  if (GenerateMoves(-1) == 0 || FilterLegalMoves() == 0) return false;
  const MoveRecord* chosen = nullptr;
  for (const MoveRecord* m = currentPly->moves; m < currentPly->moves + currentPly->moveCount; ++m) {
    if (m->from == from && m->to == to && m->PromotionType() == promotion && !(m->flags & kNoMove)) {
      chosen = m;
      break;
    }
  }
  if (chosen == nullptr) return false;
  PlayGenerated(*chosen);
  return true;
}

void clsEngine::PlayGenerated(const MoveRecord& move) {
  const MoveRecord played = move;  // the record may live in the list being overwritten
  MakeMove(played);
  // SetEnPassant reads side before SwapSides flips it.
  SetEnPassant(played);
  SwapSides();
  FillShareSlot();
}

// Points the current ply at the shared-table entry of the new position and
// fills it with its starting values.
void clsEngine::FillShareSlot() {
  currentPly->shareSlot = nullptr;
  // With no table or no entries nothing is filled, which also avoids a modulo by zero.
  if (share == nullptr || share->entryCount == 0 || share->entries == nullptr) return;
  const Position& p = position;
  const uint64_t slotKey = (p.epSquare - p.castling) ^ SideKeys[p.side] ^ p.key ^ p.occupied;
  ShareEntry& entry = share->entries[slotKey % share->entryCount];
  entry.key = slotKey;
  entry.word = 0;
  entry.values[0] = 1000;
  entry.values[1] = kDrawScore;
  entry.values[2] = 64;
  currentPly->shareSlot = &entry;
}

// lastMoveRecord stands for the double step that produced epSquare; an
// en-passant square that no such step can have produced (wrong rank, no
// enemy pawn in front of it) leaves it empty.
void clsEngine::RefreshLastMove() {
  const Position& p = position;
  const uint64_t ep = p.epSquare;
  const uint64_t victim = p.side == 0 ? ep >> 8 : ep << 8;
  const uint64_t start = p.side == 0 ? ep << 8 : ep >> 8;
  const uint64_t rank = p.side == 0 ? kRank6 : kRank3;
  lastMoveRecord.from = lastMoveRecord.to = lastMoveRecord.flags = lastMoveRecord.extra = 0;
  // White to move after d7d5: ep is d6, victim d5, start d7; d6 and d7 must be empty and d5 an
  // enemy pawn.
  if (PopCount(ep) != 1 || !(ep & rank) || !(victim & p.opp & p.pawns) || ((ep | start) & p.occupied)) return;
  lastMoveRecord.from = start;
  lastMoveRecord.to = victim;
  lastMoveRecord.flags = kPawnCode | kDoubleStep;
  lastMoveRecord.extra = ep;
}

// GenEnPassant reads the previous ply's current move, so it is pointed at lastMoveRecord; saved is
// the copy FilterLegalMoves restores after each trial move.
void clsEngine::SavePly() {
  currentPly->castlingAtEntry = position.castling;
  if (currentPly != plies) {
    RefreshLastMove();
    (currentPly - 1)->current = &lastMoveRecord;
  }
  currentPly->saved = position;
}

void clsEngine::CopyPositionToPly() {
  if (currentPly == rootPly) {
    SavePly();
  } else {
    currentPly->saved = position;
  }
}

void clsEngine::ResetPlyStack() {
  // The root is plies[1], so plies[0] can stand before it with lastMoveRecord as its list.
  currentPly = rootPly = plies + 1;
  const uint64_t firstFar = position.side == 0 ? kLowerHalf : ~kLowerHalf;
  for (int i = 0; i < kPlyCount; ++i) {
    PlyRecord& ply = plies[i];
    ply.index = i;
    ply.best = kNoScore;
    ply.current = nullptr;
    ply.sign = (i & 1) ? 1 : -1;
    // With white to move, firstFar is ranks 1..4, so the root (index 1) has ranks 5..8 as farHalf.
    ply.farHalf = (i & 1) ? ~firstFar : firstFar;
    ply.homeHalf = ~ply.farHalf;
    ply.moves = i == 0 ? &lastMoveRecord : moveStack;
    ply.moveCount = 0;
  }
  SavePly();
}

// Kings are not counted; knights and bishops share kMinorValue.
int32_t clsEngine::ComputeMaterial() {
  const Position& p = position;
  const auto balance = [&p](uint64_t board) { return PopCount(board & p.own) - PopCount(board & p.opp); };
  position.material = kPawnValue * balance(p.pawns) + kMinorValue * balance(p.knights | p.bishops) +
                      kRookValue * balance(p.rooks) + kQueenValue * balance(p.queens);
  return position.material;
}

void clsEngine::ClearMoveState() {
  InitAttackTables();
  for (MoveRecord& m : moveStack) m = MoveRecord{};
  for (PlyRecord& ply : plies) ply = PlyRecord{};
  lastMoveRecord = MoveRecord{};
  ResetPlyStack();
}

}  // namespace zrbChess
