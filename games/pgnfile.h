// clsPGNFile: turns a PGN file of many games into an opening book and, on
// request, a FEN list (one line per position met, with how the games
// through it ended), written beside the PGN file with the extension "txt".
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "base/string.h"
#include "chess/book.h"
#include "games/pgn.h"

namespace zrbChess {

class clsEngine;

class clsPGNFile {
 public:
  zorbbase::clsString text;  // the whole PGN file as read
  FenList fenList;           // key = FEN text
  clsBook book;              // every game read, counted from the start position

  clsPGNFile() = default;
  virtual ~clsPGNFile() = default;
  clsPGNFile(const clsPGNFile&) = delete;
  clsPGNFile& operator=(const clsPGNFile&) = delete;

  // Reads every game of the file onto board (at most maxPlies plies each,
  // 0 = all) into the book; with fenMode the FEN list is also merged and
  // written to the FEN list file. Returns the number of games read.
  int Load(const zorbbase::clsString& fileName, clsEngine& board, int maxPlies, bool fenMode);

  // Cuts a PGN text into games: a game runs from its tag lines through its
  // move lines up to the next tag line (text before the first tag line is
  // no game; a text without tags is one game). visit gets each game's
  // lines, the offset reached in the text and whether it is the last.
  // Returns the number of games.
  static int ForEachGame(const zorbbase::clsString& pgn,
                         const std::function<void(const zorbbase::clsString&, int64_t, bool)>& visit);

  // Games read by the last Load that stopped before their end (a move that
  // matches no legal move).
  int stoppedGames = 0;

 private:
  void ParseGame(const zorbbase::clsString& game, clsEngine& board, int maxPlies, bool fenMode,
                 std::vector<BookCount>& positions);
  void SaveFenList(const zorbbase::clsString& fileName);
};

}  // namespace zrbChess
