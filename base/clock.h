// The one clock of the program: milliseconds of CLOCK_MONOTONIC. Every
// timer, deadline, search limit and game clock reads it, so intervals never
// jump with the wall clock and never count CPU time.
#pragma once
#include <cstdint>
#include <ctime>

namespace zorbbase {

// The same clock to the microsecond, for measuring runs of a few
// milliseconds.
inline int64_t NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

inline int64_t NowMs() { return NowUs() / 1000; }

}  // namespace zorbbase
