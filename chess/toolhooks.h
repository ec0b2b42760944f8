// The operations of the games library that tool commands of the front end
// run. The games library builds on this one, so the front end cannot call
// into it directly: the program entry fills these in, and a command whose
// operation is missing says so instead of running.
#pragma once

#include "base/string.h"

namespace zrbChess {

class clsTavolen;

struct clsToolHooks {
  // "\learn": clsTavolen::Learn.
  int (clsTavolen::*learn)(const zorbbase::clsString& reportFile, int generations, int playerCount,
                           int msPerMove, int maxPlies) = nullptr;
  // "\learnt": clsTavolen::TrySouls.
  void (clsTavolen::*trySouls)() = nullptr;
};

}  // namespace zrbChess
