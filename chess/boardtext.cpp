// The printed board and the move-list dump of the "\" tool command.
#include <cstdio>
#include <string>

#include "base/console.h"
#include "chess/engine.h"
#include "chess/movetext.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

void PrintLine(const std::string& line) {
  zorbbase::Say(clsString::FromView(line), true);
}

// One dump line: long text, score, material gain in hundredths of a pawn,
// then " *" for a move marked illegal and " ?" for one known to lose.
std::string DumpLine(const MoveRecord& move) {
  const clsString text = MoveToText(&move, true);
  const int64_t gain = static_cast<int64_t>(move.Gain()) * 100 / kPawnValue;
  std::string line = "# " + std::string(text.View()) + " a(" + std::to_string(move.score) +
                     ") v(" + std::to_string(gain) + ")";
  if (move.flags & kNoMove) line += " *";
  if (move.flags & kLosingMove) line += " ?";
  return line;
}

}  // namespace

clsString clsEngine::BoardText() const {
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) text += PieceCharAt(SquareBit(file, rank));
    text += "\r\n";
  }
  return clsString::FromView(text);
}

void clsEngine::PrintBoard() {
  char value[32];
  std::snprintf(value, sizeof value, "%.2f", position.material / static_cast<double>(kPawnValue));
  const clsString fen = GetFEN();
  PrintLine("#");
  zorbbase::Say(BoardText(), true);
  PrintLine(std::string("# ") + (position.side == 0 ? "white" : "black") + " value: " + value +
            " FEN: " + (fen.data ? fen.data : ""));
  PrintLine("#");
}

void clsEngine::DumpMoves() {
  PrintLine("# __moves__");
  const MoveRecord* first = currentPly ? currentPly->moves : nullptr;
  const bool hasNext = currentPly != nullptr && currentPly + 1 < plies + kPlyCount;
  const MoveRecord* end = hasNext ? (currentPly + 1)->moves : nullptr;
  if (first != nullptr && end != nullptr) {
    for (const MoveRecord* move = first; move < end; ++move) PrintLine(DumpLine(*move));
  }
  PrintLine("# ^^^");
}

}  // namespace zrbChess
