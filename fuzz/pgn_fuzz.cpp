// Fuzzes the PGN reader: the collection cut into games from memory and from
// a stream read in small pieces (the two must give the same games), and one
// game text read onto an engine's board, with the FEN records gathered,
// then written back out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "chess/engine.h"
#include "games/pgn.h"
#include "games/pgnfile.h"

namespace {

// Each game's text, with a mark on the last one.
zrbChess::clsPGNFile::GameVisit Collect(std::vector<std::string>& games) {
  return [&games](const zrbChess::clsPGNFile::CutGame& game) {
    games.emplace_back(game.text.data ? game.text.data : "", static_cast<size_t>(game.text.GetLength()));
    if (game.last) games.back() += "<last>";
    if (game.commentOpen) games.back() += "<open comment>";
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrbChess::clsEngine board;
  const zorbbase::clsString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  std::vector<std::string> games;
  zrbChess::clsPGNFile::ForEachGame(text, Collect(games));
  if (size > 0) {
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (stream == nullptr) __builtin_trap();
    std::vector<std::string> streamed;
    int error = 0;
    zrbChess::clsPGNFile::ForEachGameIn(stream, Collect(streamed), error, size % 13 + 1);
    std::fclose(stream);
    if (streamed != games) __builtin_trap();
  }

  zrbChess::clsGame game;
  zrbChess::FenList fens;
  game.ParsePGN(text, board, &fens, static_cast<int>(size % 7));
  const zorbbase::clsString written = game.WritePGN();
  zrbChess::clsGame again;
  again.ParsePGN(written, board, nullptr, 0);
  return 0;
}
