/*
 * Polls a condition against a deadline that is fixed once at the start.
 */
#include "tests/support/wait.h"

#include "base/clock.h"
#include "base/spawn.h"

namespace testsupport {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int pollMs) {
  const int64_t deadline = zorbbase::NowMs() + timeoutMs;
  while (!done()) {
    // The deadline is checked only after done fails, so a condition that already holds returns
    // true even with a zero timeout.
    if (zorbbase::NowMs() > deadline) return false;
    zorbbase::SleepMs(pollMs);
  }
  return true;
}

}  // namespace testsupport
