// clsPGNFile: turns a PGN file of many games, read game by game, into an
// opening book and, on request, a FEN list (one line per position met, with
// how the games through it ended), written beside the PGN file with the
// extension "txt".
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "base/string.h"
#include "chess/book.h"
#include "games/pgn.h"

namespace zrbChess {

class clsEngine;

class clsPGNFile {
 public:
  // One game cut out of a text.
  struct CutGame {
    const zorbbase::clsString& text;  // the game's lines
    int64_t offset;                   // reached in the text
    bool last;                        // the text's last game
    bool commentOpen;                 // a brace comment is still open at its end
  };
  using GameVisit = std::function<void(const CutGame& game)>;
  // The piece of a PGN file read at a time (small enough to stay in the
  // processor's cache).
  static constexpr size_t kChunkBytes = size_t{1} << 16;

  FenList fenList;  // one record per distinct FEN text
  clsBook book;     // every game read, counted from the start position

  clsPGNFile() = default;
  virtual ~clsPGNFile() = default;
  clsPGNFile(const clsPGNFile&) = delete;
  clsPGNFile& operator=(const clsPGNFile&) = delete;

  // Reads every game of the file, piece by piece, onto board (at most
  // maxPlies plies each, 0 = all) into the book; with fenMode the FEN list
  // is also merged and, once the whole file is read, written to the FEN
  // list file. Returns the number of games read, or -1 when the file
  // cannot be opened or read: then "# error N: text: <file>" is printed,
  // the book and the FEN list stay empty and no file is written; or
  // kSaveFailed when the FEN list cannot be written (its error printed).
  static constexpr int kSaveFailed = -2;
  int Load(const zorbbase::clsString& fileName, clsEngine& board, int maxPlies, bool fenMode);

  // Cuts a PGN text into games, its lines read by ReadPgnLine: a game runs
  // from its tag lines (empty and "%" lines among them) through its move
  // text up to the next tag line outside a brace comment, or, inside one,
  // the next tag line whose first pair is a named pair and whose last line
  // before it that is no "%" line is empty (text before the first tag line
  // is no game; a text without tags is one game). Lines end as
  // base/linesplitter.h reads them (LF, CR LF, CRs before an LF, a lone
  // CR). Returns the number of games.
  static int ForEachGame(const zorbbase::clsString& pgn, const GameVisit& visit);
  // The same over a stream read chunkBytes at a time, so that memory grows
  // with the longest game, not with the stream; offset counts the bytes of
  // the stream. -1, with the errno value in error, when a read fails.
  static int ForEachGameIn(FILE* stream, const GameVisit& visit, int& error, size_t chunkBytes = kChunkBytes);

  // Games read by the last Load that stopped before their end (a move that
  // matches no legal move).
  int stoppedGames = 0;

 private:
  int ReadGames(FILE* stream, const zorbbase::clsString& fileName, clsEngine& board, int maxPlies, bool fenMode,
                int& error);
  void ParseGame(const zorbbase::clsString& game, clsEngine& board, int maxPlies, bool fenMode,
                 std::vector<BookCount>& positions);
  // False, the error printed, when the list cannot be written.
  bool SaveFenList(const zorbbase::clsString& fileName);
};

}  // namespace zrbChess
