// The move operations of EPD test positions: "bm" (best moves) and "am"
// (moves to avoid) each name one or more moves, separated by blanks, in
// algebraic or coordinate text.
#pragma once
#include <string>
#include <vector>

#include "base/string.h"
#include "chess/engine.h"

namespace zrbChess {

// A move's comparison key: its coordinates in lower case without the "="
// of a promotion (e7e8=Q and e7e8q give e7e8q).
std::string MoveKey(const zorbbase::clsString& text);

// The keys of the legal moves of the board's position that an operation
// value names; names that match no legal move are left out.
std::vector<std::string> NamedMoves(clsEngine& board, const zorbbase::clsString& value);

// The verdict on a move (coordinate text) found in the board's position
// for the operations loaded with it: right when a "bm" names it, or when
// an "am" names some legal move and none of them is this one.
bool AnswersTest(clsEngine& board, const zorbbase::clsString& move);

}  // namespace zrbChess
