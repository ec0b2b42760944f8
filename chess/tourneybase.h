// clsTourneyBase: a tournament as the front end sees it, a thread that it
// starts, waits for and deletes. The tournament itself (clsTourney) lives in
// the games library above this one; the program entry gives the front end a
// factory that builds it.
#pragma once
#include <cstdint>

#include "base/string.h"
#include "base/thread.h"

namespace zrbChess {

class clsTourneyBase : public zorbbase::clsThread {
 public:
  // Whether the tournament description could be read.
  virtual bool Loaded() const = 0;
  // What tournament mode exits with once the thread has ended: 0 when it
  // played, 1 when the description was refused or nothing could be played,
  // 2 when a file of the tournament could not be written.
  virtual int ExitStatus() const = 0;
};

// Builds tournament number `number` from the description file (not started).
using TourneyFactory = clsTourneyBase* (*)(int32_t number, const zorbbase::clsString& file);

}  // namespace zrbChess
