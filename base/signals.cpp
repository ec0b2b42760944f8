/*
 * Installs a handler for SIGINT and SIGTERM that records the signal number in a lock-free atomic
 * instead of ending the process; callers poll CaughtStopSignal.
 */
#include "base/signals.h"

#include <signal.h>

#include <atomic>

namespace zorbbase {

namespace {

// Written by the handler, so it must be lock-free.
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void RecordStopSignal(int number) {
  int none = 0;
  // The exchange succeeds only while the value is 0, so the first signal stays recorded.
  caughtSignal.compare_exchange_strong(none, number);
}

bool Catch(int number) {
  struct sigaction action {};
  action.sa_handler = RecordStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(number, &action, nullptr) == 0;
}

}  // namespace

bool CatchStopSignals() {
  // Both are installed before combining, so a refused SIGINT still leaves SIGTERM caught.
  const bool interrupt = Catch(SIGINT);
  const bool terminate = Catch(SIGTERM);
  return interrupt && terminate;
}

int CaughtStopSignal() { return caughtSignal.load(); }

}  // namespace zorbbase
