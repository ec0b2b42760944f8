// The one clock of the program: milliseconds of CLOCK_MONOTONIC. Every
// timer, deadline, search limit and game clock reads it, so intervals never
// jump with the wall clock and never count CPU time.
#pragma once
#include <cstdint>
#include <ctime>

namespace zorbbase {

inline int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace zorbbase
