// Static evaluation: positional terms weighted by the engine's soul, from the
// view of the side that has just moved (own), material excluded.
#include <algorithm>

#include "chess/engine.h"

namespace zrbChess {

namespace {

constexpr uint64_t kCentre = 0x0000003C3C000000ull;
constexpr uint64_t kRim = 0xFF818181818181FFull;
constexpr uint64_t kPoorKnightSquares = 0xFFE7C38181C3E7FFull;
constexpr uint64_t kKingCentre = 0x183C7EFFFF7E3C18ull;
constexpr uint64_t kOffCorners = 0x1CFFFFFFFFFFFF1Cull;
constexpr uint64_t kMatingEdge = 0xE7818100008181E7ull;
constexpr uint64_t kLightCorners = 0xC080000000000103ull;
constexpr uint64_t kDarkCorners = 0x03010000000080C0ull;
constexpr uint64_t kQueenHomeRanks = 0xFFFF00000000FFFFull;
constexpr uint64_t kLightSquares = 0xAA55AA55AA55AA55ull;
constexpr uint64_t kRank2 = kRank1 << 8;
constexpr uint64_t kRank7 = kRank1 << 48;
constexpr uint64_t kBackRanks = kRank1 | kRank8;

// Terms are summed in 64 bits and clamped to plus or minus kScoreLimit before narrowing, so a
// large weighted sum cannot wrap.
int32_t ClampScore(int64_t v) { return static_cast<int32_t>(std::clamp(v, -kScoreLimit, kScoreLimit)); }

int64_t Count(uint64_t b) { return PopCount(b); }

// Smears every bit up its file in three doubling shifts of 1, 2 and 4 ranks, covering all seven
// ranks above; a pawn on e2 fills e2 to e8.
uint64_t NorthFill(uint64_t b) {
  b |= b << 8;
  b |= b << 16;
  return b | (b << 32);
}
uint64_t SouthFill(uint64_t b) {
  b |= b >> 8;
  b |= b >> 16;
  return b | (b >> 32);
}
// The board together with its neighbours towards the a- and the h-file.
uint64_t Spread(uint64_t b) { return b | ((b & ~kFileA) << 1) | ((b & ~kFileH) >> 1); }

int64_t KingZoneSize(uint64_t king) { return king ? Count(KingZone[SquareIndex(king)]) : 0; }

// Pawns with another pawn of the same set further up the file.
uint64_t Doubled(uint64_t pawns) { return pawns & SouthFill(pawns >> 8); }

// Doubled, passed and seventh-rank pawns from the mover's view, and the
// files without pawns.
struct PawnTerms {
  int64_t score;
  uint64_t openFiles;
};

PawnTerms ComputePawnTerms(uint64_t ownPawns, uint64_t oppPawns, int side, const Soul& w) {
  const uint64_t white = side == 0 ? ownPawns : oppPawns;
  const uint64_t black = side == 0 ? oppPawns : ownPawns;
  // A white pawn counts as passed when no black pawn stands ahead of it on its file or a
  // neighbouring one: the black pawns are spread sideways, moved down one rank and filled south.
  const int64_t whitePassed = Count(white & ~SouthFill(Spread(black) >> 8));
  const int64_t blackPassed = Count(black & ~NorthFill(Spread(white) << 8));
  const int64_t passed = side == 0 ? whitePassed - blackPassed : blackPassed - whitePassed;
  const uint64_t moverSeventh = side == 0 ? kRank7 : kRank2;
  const uint64_t moverSecond = side == 0 ? kRank2 : kRank7;
  PawnTerms t;
  // Doubled keeps every pawn with a pawn of its own set above it, so three on a file count 2; own
  // doubled pawns lower the score, opposing ones raise it.
  t.score = (Count(Doubled(oppPawns)) - Count(Doubled(ownPawns))) * w[9] + passed * w[8] +
            (Count(ownPawns & moverSeventh) - Count(oppPawns & moverSecond)) * w[14];
  // Filling each pawn south and then north covers its whole file, so the complement holds the
  // files without any pawn.
  t.openFiles = ~NorthFill(SouthFill(ownPawns | oppPawns));
  return t;
}

// Endings of a king and one or two minor pieces that cannot force mate: one
// minor piece, two knights, or two bishops on squares of one colour.
bool IsDrawnMinorEnding(const Position& p, uint64_t pieces) {
  const uint64_t minors = p.knights | p.bishops;
  if ((pieces & ~minors) != 0 || Count(pieces) > 2) return false;
  if (Count(pieces) <= 1) return true;
  if ((pieces & ~p.knights) == 0) return true;
  // Two bishops count as drawn only when both stand on light squares or both on dark ones.
  return (pieces & ~p.bishops) == 0 && ((pieces & kLightSquares) == 0 || (pieces & ~kLightSquares) == 0);
}

// The three squares directly and diagonally in front of a king.
uint64_t ShieldSquares(uint64_t king, bool whiteKing) {
  const uint64_t front = whiteKing ? king << 8 : king >> 8;
  return Spread(front);
}

}  // namespace

int32_t clsEngine::Evaluate() {
  bool drawn = false;
  return EvaluateTerms(drawn);
}

int32_t clsEngine::LeafScore() {
  bool drawn = false;
  const int32_t value = EvaluateTerms(drawn);
  return drawn ? value : value + position.material;
}

void clsEngine::UpdatePawnCache() {
  PlyRecord& ply = *currentPly;
  const Position& p = position;
  const uint64_t ownPawns = p.pawns & p.own;
  // Both keys are needed because the all-pawn board alone does not tell which pawns are the
  // mover's; a match reuses the ply's cached score and open files.
  if (ply.pawnKey == p.pawns && ply.pawnKeyOwn == ownPawns) return;
  const PawnTerms t = ComputePawnTerms(ownPawns, p.pawns & p.opp, p.side, soul);
  ply.pawnKey = p.pawns;
  ply.pawnKeyOwn = ownPawns;
  ply.pawnScore = ClampScore(t.score);
  ply.openFiles = t.openFiles;
}

int32_t clsEngine::EvaluateTerms(bool& drawn) {
  const Position& p = position;
  const Soul& w = soul;
  const PlyRecord& ply = *currentPly;
  // At the first ply the ply is its own parent, so the move-count difference weighted by w[2] is
  // 0.
  const PlyRecord& parent = currentPly > plies ? currentPly[-1] : ply;
  const uint64_t ko = p.kings & p.own, kx = p.kings & p.opp;
  const uint64_t po = p.pawns & p.own, px = p.pawns & p.opp;
  const uint64_t ro = p.rooks & p.own, rx = p.rooks & p.opp;
  const uint64_t qo = p.queens & p.own, qx = p.queens & p.opp;
  const bool white = p.side == 0;
  const int64_t no = p.pieceCount[p.side], nx = p.pieceCount[1 - p.side];

  int64_t v = (KingZoneSize(ko) - KingZoneSize(kx)) * w[15] +
              int64_t{ply.moveCount - parent.moveCount} * w[2];

  // The opponent has a bare king and the mover no pawns: a draw, or a mating ending paying w[19]
  // for the enemy king on kMatingEdge, next to the mover's king and, four times over, in the
  // chosen corners.
  if (p.opp == kx && po == 0) {
    if (p.own == ko || IsDrawnMinorEnding(p, p.own & ~ko)) {
      drawn = true;
      return kDrawScore;
    }
    const uint64_t corners = (p.bishops & p.own & kLightSquares) ? kLightCorners : kDarkCorners;
    v += w[19];
    if (kx & kMatingEdge) v += w[19];
    if (kx && (ko & KingZone[SquareIndex(kx)])) v += w[19];
    if (kx & corners) v += int64_t{4} * w[19];
    return ClampScore(v);
  }

  UpdatePawnCache();
  v += ply.pawnScore;
  v += (Count(p.own & ~p.queens & kCentre) - Count(p.opp & ~p.queens & kCentre)) * w[0];
  v += (Count(ro & ply.openFiles) - Count(rx & ply.openFiles)) * w[13];
  const uint64_t poor = (p.bishops & kRim) | (p.knights & kPoorKnightSquares);
  v -= (Count(p.own & poor) - Count(p.opp & poor)) * w[6];
  const uint64_t moverSecond = white ? kRank2 : kRank7, moverSeventh = white ? kRank7 : kRank2;
  v += (Count(ro & moverSecond) - Count(rx & moverSeventh)) * w[11];

  if (p.queens || no + nx >= 6) v += KingSafety(ko, kx, po, px, white);
  if (qo && no + nx >= 6) {
    const uint64_t minors = p.knights | p.bishops;
    int64_t uo = Count(p.own & minors & (white ? kRank1 : kRank8));
    int64_t ux = Count(p.opp & minors & (white ? kRank8 : kRank1));
    // More than one minor left at home with the queen outside kQueenHomeRanks counts 2 extra; the
    // opponent's total minus the mover's is weighted by w[1].
    if (uo > 1 && (qo & kQueenHomeRanks) == 0) uo += 2;
    if (ux > 1 && (qx & kQueenHomeRanks) == 0) ux += 2;
    v += (ux - uo) * w[1];
  }
  // As the king is one bit, ko > ro holds when it lies above every own rook in bit order and ko <
  // LowestBit(ro) when below all of them: the bonus needs all rooks on one side of the king.
  if ((ko & kBackRanks) && (ro & kBackRanks) && (ko > ro || ko < LowestBit(ro))) v += w[12];
  // p.castling holds the king and rook squares of each kept right, so this tests a king still on a
  // square with a castling right.
  if (ko & p.castling) v += w[17];
  if (kx & p.castling) v -= w[17];

  int64_t exchange = (int64_t{p.pawnCount[p.side]} - 2 * no) * w[16];
  // Own pawns minus twice the mover's pieceCount: 8 pawns with 2 pieces give 4 * w[16]; the sign
  // turns when material plus the terms so far is not above 0.
  if (p.material + v <= 0) exchange = -exchange;
  // The bishop pair: two or more bishops against fewer.
  const int64_t bishopPairs = int64_t{Count(p.bishops & p.own) >= 2} - int64_t{Count(p.bishops & p.opp) >= 2};
  return ClampScore(v + exchange + bishopPairs * w[18]);
}

int64_t clsEngine::KingSafety(uint64_t ko, uint64_t kx, uint64_t po, uint64_t px, bool white) const {
  const int64_t w20 = soul[20];
  int64_t v = 0;
  // A king inside both kKingCentre and kOffCorners pays w20 twice; each pawn on the three shield
  // squares earns w20, mirrored for the opponent.
  if (ko & kKingCentre) v -= w20;
  if (kx & kKingCentre) v += w20;
  if (ko & kOffCorners) v -= w20;
  if (kx & kOffCorners) v += w20;
  v += Count(po & ShieldSquares(ko, white)) * w20;
  v -= Count(px & ShieldSquares(kx, !white)) * w20;
  return v;
}

}  // namespace zrbChess
