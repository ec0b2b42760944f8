// A board of our own for checking what the program plays: the legal moves
// of a position in coordinate text, from the project's move generator.
#pragma once
#include <string>
#include <vector>

#include "chess/engine.h"

namespace tavtest {

std::vector<std::string> LegalMoves(zrbChess::clsEngine& board);

}  // namespace tavtest
