// Fuzzes the EPD test: the lines of an EPD file, read whole and in small
// pieces as a file is read (the two must give the same lines), then its
// first line loaded onto a board and every legal move and a few texts judged
// against its "bm" and "am".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/linesplitter.h"
#include "chess/engine.h"
#include "chess/epd.h"

namespace {

// The lines of text, read whole and in pieces of piece bytes; traps when
// the two differ.
std::vector<std::string> Lines(std::string_view text, size_t piece) {
  std::vector<std::string> whole;
  zorbbase::LineReader reader(text);
  for (std::string_view line; reader.Next(line);) whole.emplace_back(line);
  std::vector<std::string> pieces;
  zorbbase::LineSplitter splitter([&pieces](std::string_view line, int64_t) { pieces.emplace_back(line); });
  for (size_t pos = 0; pos < text.size(); pos += piece) splitter.Piece(text.substr(pos, piece));
  splitter.Finish();
  if (pieces != whole) __builtin_trap();
  return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrbChess::clsEngine board;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = Lines(text, size % 13 + 1);
  // The first line, as the driver tests each line.
  const zorbbase::clsString line = zorbbase::clsString::FromView(lines.empty() ? std::string_view() : lines[0]);
  if (!board.LoadFEN(line)) return 0;
  zrbChess::NamedMoves(board, board.epdOperations.GetValue("bm"));
  const zorbbase::clsString legal = board.LegalMovesText();
  int pos = 0;
  while (pos >= 0 && pos < legal.GetLength()) {
    zrbChess::AnswersTest(board, legal.NextToken(' ', pos, false, true));
  }
  zrbChess::AnswersTest(board, line);
  return 0;
}
