#include "games/referee.h"

#include "chess/bitboards.h"

namespace zrbChess {

namespace {

// The one-bit board of a coordinate square ("e4"), 0 when it is none.
uint64_t SquareBit(char file, char rank) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return 0;
  return 1ull << ((rank - '1') * 8 + (7 - (file - 'a')));
}

// Own pawns that attack the en-passant square.
bool CanTakeEnPassant(const Position& p) {
  if (p.epSquare == 0) return false;
  const uint64_t pawns = p.pawns & p.own;
  const uint64_t ep = p.epSquare;
  // A white pawn on s attacks s + 7 and s + 9, a black one s - 7 and s - 9;
  // bit 0 is h1, so file a is the high bit of each rank and the masks drop
  // the shifts that wrap around a board edge.
  const uint64_t notFileA = ~0x8080808080808080ull;
  const uint64_t notFileH = ~0x0101010101010101ull;
  const uint64_t attackers = p.side == 0 ? ((ep >> 7) & notFileH) | ((ep >> 9) & notFileA)
                                         : ((ep << 9) & notFileH) | ((ep << 7) & notFileA);
  return (attackers & pawns) != 0;
}

}  // namespace

clsRepetitionKey RepetitionKeyOf(clsEngine& board) {
  Position& p = board.position;
  clsRepetitionKey key;
  key.placement = PositionHash(p);
  key.castling = p.castling;
  key.epSquare = CanTakeEnPassant(p) ? p.epSquare : 0;
  key.side = p.side;
  return key;
}

int CountOccurrences(const std::vector<clsRepetitionKey>& history, size_t entries, const clsRepetitionKey& key) {
  int count = 0;
  for (size_t i = 0; i < entries && i < history.size(); ++i) count += history[i] == key ? 1 : 0;
  return count;
}

bool HasLegalMove(clsEngine& board) {
  board.SavePly();
  return board.GenerateMoves(-1) != 0 && board.FilterLegalMoves() != 0;
}

bool IsInCheck(const clsEngine& board) { return board.IsAttacked(board.position.kings & board.position.own); }

bool IsInsufficientMaterial(const Position& p) {
  const uint64_t others = p.occupied & ~p.kings;
  if (others == 0) return true;
  return (others & (others - 1)) == 0 && others == (others & (p.knights | p.bishops));
}

bool ResetsFiftyMoveCount(const clsEngine& board, const zorbbase::clsString& move) {
  if (move.GetLength() < 4) return false;
  const uint64_t from = SquareBit(move.data[0], move.data[1]);
  const uint64_t to = SquareBit(move.data[2], move.data[3]);
  const Position& p = board.position;
  return (from & p.pawns) != 0 || (to & p.opp) != 0;
}

}  // namespace zrbChess
