// The operations of the games library that tool commands of the front end
// run. The games library builds on this one, so the front end cannot call
// into it directly: the program entry fills these in, and a command whose
// operation is missing says so instead of running.
#pragma once

#include "base/string.h"

namespace zrbChess {

class clsBook;
class clsEngine;
class clsTavolen;

struct clsToolHooks {
  // "\learn": clsTavolen::Learn.
  int (clsTavolen::*learn)(const zorbbase::clsString& reportFile, int generations, int playerCount,
                           int msPerMove, int maxPlies) = nullptr;
  // "\learnt": clsTavolen::TrySouls.
  void (clsTavolen::*trySouls)() = nullptr;
  // "\buildbooks": reads the games of a PGN file onto board (at most
  // maxPlies plies each, with fenMode also its FEN list file) into book;
  // the number of games read.
  int (*readPgn)(const zorbbase::clsString& fileName, clsEngine& board, int maxPlies, bool fenMode,
                 clsBook& book) = nullptr;
};

}  // namespace zrbChess
