/*
 * Lists a position's legal moves as text, for tests to compare with what the program plays.
 */
#include "tests/e2e/chess_support.h"

#include "chess/movetext.h"

namespace tavtest {

std::vector<std::string> LegalMoves(zrbChess::clsEngine& board) {
  board.SavePly();
  std::vector<std::string> moves;
  // With nothing generated, the empty list returns before any filtering.
  if (board.GenerateMoves(-1) == 0) return moves;
  // After filtering, the current ply's first count moves are the legal ones.
  const int count = board.FilterLegalMoves();
  for (int i = 0; i < count; ++i) {
    const zorbbase::clsString text = zrbChess::MoveToText(&board.currentPly->moves[i], false);
    moves.emplace_back(text.CharAt(0));
  }
  return moves;
}

}  // namespace tavtest
