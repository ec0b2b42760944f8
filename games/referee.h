// The referee's rules: the key under which positions repeat, and the end of
// a game by the rules of the board (mate, stalemate, insufficient material,
// repetition, the fifty-move rule), computed on an engine's position.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chess/engine.h"

namespace zrbChess {

// A position as the repetition rule sees it: the placement, the side to
// move, the castling rights and the en-passant square when a pawn of the
// side to move stands ready to take there.
struct clsRepetitionKey {
  uint64_t placement = 0;
  uint64_t castling = 0;
  uint64_t epSquare = 0;
  int32_t side = 0;

  bool operator==(const clsRepetitionKey& other) const = default;
};

clsRepetitionKey RepetitionKeyOf(clsEngine& board);

// How often key occurs among the first `entries` entries of history.
int CountOccurrences(const std::vector<clsRepetitionKey>& history, size_t entries, const clsRepetitionKey& key);

// True when the side to move has a legal move.
bool HasLegalMove(clsEngine& board);
// True when the side to move's king is attacked.
bool IsInCheck(const clsEngine& board);
// Only the two kings, or the kings and one knight or bishop.
bool IsInsufficientMaterial(const Position& position);
// True when the move about to be played on board resets the fifty-move
// count: a pawn move or a capture (the move text in coordinates).
bool ResetsFiftyMoveCount(const clsEngine& board, const zorbbase::clsString& move);

}  // namespace zrbChess
