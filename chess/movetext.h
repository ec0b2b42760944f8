// Move and square text: the coordinate form sent to the interface (e2e4,
// e7e8=q) and the long form with piece letters (Pe2-e4, Pe4xPd5, Pe7-e8=q)
// used by thinking lines, dumps, divide and the move-text matcher.
#pragma once
#include <cstdint>

#include "base/string.h"
#include "chess/position.h"

namespace zrbChess {

// File letter and rank digit of the lowest square of a board ("--" when
// the board is empty), e.g. e4.
zorbbase::clsString SquareName(uint64_t square);
// The same two characters written into buffer, without a terminator.
void WriteSquareName(uint64_t square, char* buffer);

// Long form when longForm is set, else the coordinate form; a null move
// gives "------".
zorbbase::clsString MoveToText(const MoveRecord* move, bool longForm);
// The same text written at out (at most 12 bytes, no terminator); returns
// its end.
char* WriteMoveText(const MoveRecord& move, bool longForm, char* out);

}  // namespace zrbChess
