// Fuzzes the EPD test's move operations: an EPD line loaded onto a board,
// then every legal move and a few texts judged against its "bm" and "am".
#include <cstddef>
#include <cstdint>

#include "chess/engine.h"
#include "chess/epd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrbChess::clsEngine board;
  const zorbbase::clsString line(reinterpret_cast<const char*>(data), static_cast<int>(size));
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
