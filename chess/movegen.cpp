// The pseudo-legal move generator, in the six stages whose order is the
// search's move order, the legality filter and the attack test.
#include "chess/engine.h"

namespace zrbChess {

namespace {

// The flag bits of a capture: the captured code and the material gain.
constexpr uint64_t Capture(uint64_t code, int32_t gain) {
  return (code << kCapturedShift) | (static_cast<uint64_t>(gain) << kGainShift);
}

// Captured code and material gain, by the piece found on the target.
uint64_t CaptureBits(const Position& p, uint64_t target) {
  if (p.pawns & target) return Capture(kPawnCode, kPawnValue);
  if (p.knights & target) return Capture(kKnightCode, kMinorValue);
  if (p.bishops & target) return Capture(kBishopCode, kMinorValue);
  if (p.rooks & target) return Capture(kRookCode, kRookValue);
  if (p.queens & target) return Capture(kQueenCode, kQueenValue);
  return Capture(kKingCode, kKingValue);
}

// A promotion gains the new piece's value less the pawn's.
constexpr uint64_t Promotion(int type, int32_t value) {
  return (static_cast<uint64_t>(type) << kPromotionShift) + (static_cast<uint64_t>(value - kPawnValue) << kGainShift);
}

// Nearest occupied square on ray r from s (0 when the ray is empty).
uint64_t NearestUp(int r, int s, uint64_t occupied) { return LowestBit(Lines[r][s] & occupied); }
uint64_t NearestDown(int r, int s, uint64_t occupied) {
  const uint64_t hits = Lines[r][s] & occupied;
  return hits ? 1ull << (63 - std::countl_zero(hits)) : 0;
}

// Empty squares of ray r from s up to the nearest occupied one.
uint64_t OpenUp(int r, int s, uint64_t occupied) {
  return Lines[r][s] ^ RayBehindUp(r, s, occupied) ^ NearestUp(r, s, occupied);
}
uint64_t OpenDown(int r, int s, uint64_t occupied) {
  return Lines[r][s] ^ RayBehindDown(r, s, occupied) ^ NearestDown(r, s, occupied);
}

}  // namespace

// The last record of the stack is kept for the end marker.
bool clsEngine::HasRoom() const { return writeMove < moveStack + kMoveStackSize; }

MoveRecord* clsEngine::Write(uint64_t to, uint64_t flags) {
  if (!HasRoom()) return nullptr;
  MoveRecord* m = writeMove++;
  m->from = genFrom;
  m->to = to;
  m->flags = flags;
  return m;
}

bool clsEngine::AddCapture(uint64_t target) {
  if (!(target & position.opp)) return false;
  return Write(target, genPiece | CaptureBits(position, target)) != nullptr;
}

void clsEngine::AddPromotions() {
  MoveRecord* queen = writeMove - 1;
  const uint64_t base = queen->flags;
  queen->flags = base + Promotion(kQueen, kQueenValue);
  Write(queen->to, base + Promotion(kKnight, kMinorValue));
  Write(queen->to, base + Promotion(kBishop, kMinorValue));
  Write(queen->to, base + Promotion(kRook, kRookValue));
}

void clsEngine::AddCaptures(uint64_t targets) {
  for (; targets; targets &= targets - 1) AddCapture(LowestBit(targets));
}

void clsEngine::AddQuiet(uint64_t targets) {
  for (; targets; targets &= targets - 1) Write(LowestBit(targets), genPiece);
}

// The pawn that just made a double step (the previous ply's move) may be
// taken by an own pawn beside it, towards the a-file first.
void clsEngine::GenEnPassant() {
  if (currentPly == plies) return;
  const MoveRecord* last = (currentPly - 1)->current;
  if (last == nullptr || !(last->flags & kDoubleStep)) return;
  const uint64_t victim = last->to;
  const uint64_t skipped = ((last->from | last->to) >> 8) & (kRank3 | kRank6);
  if (!(victim & position.opp & position.pawns) || !skipped || (skipped & position.occupied)) return;
  const uint64_t capturers[2] = {(victim << 1) & ~kFileH, (victim >> 1) & ~kFileA};
  for (uint64_t from : capturers) {
    if (!(from & position.own & position.pawns)) continue;
    genFrom = from;
    if (MoveRecord* m = Write(skipped, kEnPassant | Capture(kPawnCode, kPawnValue))) m->extra = victim;
  }
}

void clsEngine::GenPawnCaptures() {
  GenEnPassant();
  const uint64_t pawns = position.pawns & position.own;
  genPiece = kPawnCode;
  // back: how far the capturing pawn stands behind its target (negative: ahead in bit order).
  const auto captures = [this](uint64_t targets, int back) {
    for (; targets; targets &= targets - 1) {
      const uint64_t target = LowestBit(targets);
      genFrom = back > 0 ? target << back : target >> -back;
      if (AddCapture(target) && (target & (kRank1 | kRank8))) AddPromotions();
    }
  };
  if (position.side == 1) {
    captures(((pawns & ~kFileH) >> 9) & position.opp, 9);
    captures(((pawns & ~kFileA) >> 7) & position.opp, 7);
  } else {
    captures(((pawns & ~kFileA) << 9) & position.opp, -9);
    captures(((pawns & ~kFileH) << 7) & position.opp, -7);
  }
}

void clsEngine::GenPawnPushes() {
  const uint64_t pawns = position.pawns & position.own;
  const uint64_t empty = ~position.occupied;
  const bool black = position.side == 1;
  const uint64_t singles = (black ? pawns >> 8 : pawns << 8) & empty;
  const uint64_t doubles =
      black ? (singles >> 8) & empty & kRank5 : ((singles & kRank3) << 8) & empty;
  for (uint64_t set = singles; set; set &= set - 1) {
    const uint64_t target = LowestBit(set);
    genFrom = black ? target << 8 : target >> 8;
    if (Write(target, kPawnCode) && (target & (kRank1 | kRank8))) AddPromotions();
  }
  for (uint64_t set = doubles; set; set &= set - 1) {
    const uint64_t target = LowestBit(set);
    genFrom = black ? target << 16 : target >> 16;
    Write(target, kPawnCode | kDoubleStep);
  }
}

// Knights and kings: the targets of each piece's attack table, captures of
// opp pieces or quiet moves to empty squares.
void clsEngine::GenLeaperMoves(uint64_t code, const uint64_t (&attacks)[64], bool captures) {
  genPiece = code;
  const uint64_t targets = captures ? position.opp : ~position.occupied;
  for (uint64_t set = position.Board(static_cast<int>(code & kPieceTypeMask)) & position.own; set; set &= set - 1) {
    genFrom = LowestBit(set);
    const uint64_t hits = attacks[SquareIndex(set)] & targets;
    if (captures) {
      AddCaptures(hits);
    } else {
      AddQuiet(hits);
    }
  }
}

// code names the board scanned (bishops, rooks or queens) and the moving
// code; rays are taken in the given order. A capture takes the nearest
// occupied square of a ray, a quiet move every empty square before it.
void clsEngine::GenSliderMoves(uint64_t code, const int (&rays)[4], bool captures) {
  genPiece = code;
  const uint64_t occ = position.occupied;
  for (uint64_t set = position.Board(static_cast<int>(code & kPieceTypeMask)) & position.own; set; set &= set - 1) {
    const int s = SquareIndex(set);
    genFrom = LowestBit(set);
    for (const int r : rays) {
      if (captures) {
        AddCapture((r & 1) ? NearestUp(r, s, occ) : NearestDown(r, s, occ));
      } else {
        AddQuiet((r & 1) ? OpenUp(r, s, occ) : OpenDown(r, s, occ));
      }
    }
  }
}

void clsEngine::GenKnightCaptures() { GenLeaperMoves(kKnightCode, KnightAttacks, true); }
void clsEngine::GenKnightMoves() { GenLeaperMoves(kKnightCode, KnightAttacks, false); }
void clsEngine::GenKingCaptures() { GenLeaperMoves(kKingCode, KingAttacks, true); }
void clsEngine::GenKingMoves() { GenLeaperMoves(kKingCode, KingAttacks, false); }
void clsEngine::GenDiagonalCaptures(uint64_t code) { GenSliderMoves(code, {RaySW, RayNW, RayNE, RaySE}, true); }
void clsEngine::GenDiagonalMoves(uint64_t code) { GenSliderMoves(code, {RaySW, RayNW, RaySE, RayNE}, false); }
void clsEngine::GenStraightCaptures(uint64_t code) { GenSliderMoves(code, {RayE, RayN, RayW, RayS}, true); }
void clsEngine::GenStraightMoves(uint64_t code) { GenSliderMoves(code, {RayE, RayW, RayN, RayS}, false); }

// Castling needs the king and the rook on their home squares with the right
// for that corner; the king may not stand in (the ply's check test of this
// list) or pass through check (its target square is left to the legality
// test).
void clsEngine::GenCastling() {
  const uint64_t king = position.side == 0 ? kE1 : kE8;
  if (!(position.castling & position.kings & position.own & king)) return;
  const uint64_t corners = position.castling & position.rooks & position.own;
  if (!(corners & (king >> 3 | king << 4)) || currentPly->inCheck) return;
  genFrom = king;
  AddCastling(king >> 3);
  AddCastling(king << 4);
}

void clsEngine::AddCastling(uint64_t rookSquare) {
  if (!(position.castling & position.rooks & position.own & rookSquare)) return;
  const bool kingSide = rookSquare < genFrom;
  const uint64_t next = kingSide ? genFrom >> 1 : genFrom << 1;    // f or d
  const uint64_t target = kingSide ? genFrom >> 2 : genFrom << 2;  // g or c
  const uint64_t path = kingSide ? next | target : next | target | rookSquare >> 1;
  if ((path & position.occupied) || IsAttacked(next)) return;
  if (MoveRecord* m = Write(target, kCastling | kKing)) m->extra = next | rookSquare;
}

void clsEngine::RunStage(int stage) {
  switch (stage) {
    case 0:
      GenPawnCaptures();
      break;
    case 1:
      GenKnightCaptures();
      GenDiagonalCaptures(kBishopCode);
      break;
    case 2:
      GenStraightCaptures(kRookCode);
      break;
    case 3:
      GenStraightCaptures(kQueenCode);
      GenDiagonalCaptures(kQueenCode);
      GenKingCaptures();
      break;
    case 4:
      GenKnightMoves();
      GenDiagonalMoves(kBishopCode);
      GenStraightMoves(kRookCode);
      break;
    case 5:
      GenStraightMoves(kQueenCode);
      GenDiagonalMoves(kQueenCode);
      GenPawnPushes();
      GenKingMoves();
      GenCastling();
      break;
    case -1:
      for (int s = 0; s <= 4; ++s) RunStage(s);
      GenStraightMoves(kQueenCode);
      GenDiagonalMoves(kQueenCode);
      GenKingMoves();
      GenPawnPushes();
      GenCastling();
      break;
    default:
      break;
  }
}

int32_t clsEngine::GenerateMoves(int stage) {
  PlyRecord& ply = *currentPly;
  if (stage <= 0) {
    ply.pawnKey = 1;
    ply.ownKing = position.kings & position.own;
    ply.dangerZone = ply.ownKing;
    ply.castlingAtEntry = position.castling;
    ply.kingRing = ply.ownKing ? KingAttacks[SquareIndex(ply.ownKing)] : 0;
    ply.inCheck = ply.ownKing && IsAttacked(ply.ownKing);
    if (ply.ownKing && !ply.inCheck) {
      const int k = SquareIndex(ply.ownKing);
      const uint64_t straight = position.opp & (position.rooks | position.queens);
      const uint64_t diagonal = position.opp & (position.bishops | position.queens);
      if (Lines[RookLines][k] & straight) ply.dangerZone |= Lines[RookLines][k];
      if (Lines[BishopLines][k] & diagonal) ply.dangerZone |= Lines[BishopLines][k];
    }
    ply.moveCount = 0;
    ply.tried = 0;
    ply.current = ply.moves;
  }
  // The last ply has no successor to hold the end of its list: it gets none.
  const bool lastPly = currentPly == plies + kPlyCount - 1;
  if (stage > 0) ply.current = ply.moves + ply.moveCount;
  writeMove = ply.current;
  if (!lastPly) RunStage(stage);
  ply.moveCount = static_cast<int32_t>(writeMove - ply.moves);
  if (!lastPly) (currentPly + 1)->moves = writeMove;
  writeMove->flags = kNoMove;
  return ply.moveCount;
}

int32_t clsEngine::FilterLegalMoves() {
  PlyRecord& ply = *currentPly;
  MoveRecord* keep = ply.moves;
  MoveRecord* end = ply.moves + ply.moveCount;
  for (MoveRecord* m = ply.moves; m < end; ++m) {
    MakeMove(*m);
    const bool illegal = IsAttacked(position.kings & position.own);
    position = ply.saved;
    if (illegal) {
      m->flags |= kNoMove;
    } else {
      *keep++ = *m;
    }
  }
  ply.moveCount = static_cast<int32_t>(keep - ply.moves);
  if (currentPly != plies + kPlyCount - 1) (currentPly + 1)->moves = keep;
  return ply.moveCount;
}

bool clsEngine::IsAttacked(uint64_t square) const {
  if (!square) return false;
  const int s = SquareIndex(square);
  const uint64_t opp = position.opp;
  const int pawnRow = position.side == 0 ? PawnAttacksUp : PawnAttacksDown;
  if ((KnightAttacks[s] & opp & position.knights) || (Lines[pawnRow][s] & opp & position.pawns)) return true;
  if (KingAttacks[s] & opp & position.kings) return true;
  const uint64_t straight = opp & (position.rooks | position.queens);
  const uint64_t diagonal = opp & (position.bishops | position.queens);
  return (RookAttacks(s, position.occupied) & straight) || (BishopAttacks(s, position.occupied) & diagonal);
}

void clsEngine::SetEnPassant(const MoveRecord& move) {
  if (!(move.flags & kDoubleStep)) {
    position.epSquare = 0;
  } else {
    position.epSquare = position.side == 0 ? move.to >> 8 : move.to << 8;
  }
}

}  // namespace zrbChess
