// Fuzzes the PGN reader: one game text read onto an engine's board, with
// the FEN records gathered, then written back out.
#include <cstddef>
#include <cstdint>

#include "chess/engine.h"
#include "games/pgn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrbChess::clsEngine board;
  const zorbbase::clsString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  zrbChess::clsGame game;
  zrbChess::FenList fens;
  game.ParsePGN(text, board, &fens, static_cast<int>(size % 7));
  const zorbbase::clsString written = game.WritePGN();
  zrbChess::clsGame again;
  again.ParsePGN(written, board, nullptr, 0);
  return 0;
}
