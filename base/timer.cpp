/*
 * A millisecond stopwatch over NowMs. Start stamps a start and counts it, Stop adds the time since
 * then to the total, and the destructor appends name, count and total to logPath when one is set.
 */
#include "base/timer.h"

#include <cinttypes>
#include <cstdio>

#include "base/clock.h"

namespace zorbbase {

clsTimer::clsTimer(const clsString& path) : logPath(path) { Start(); }

clsTimer::~clsTimer() {
  if (!logPath.HasText()) return;
  FILE* log = OpenPath(logPath, "ab");
  if (log == nullptr) return;
  fprintf(log, "%s\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\r\n", name.CharAt(0), count, total, total);
  fclose(log);
}

void clsTimer::Start() {
  start = NowMs();
  ++count;
}

void clsTimer::Reset() {
  total = 0;
  count = 0;
  Start();
}

uint64_t clsTimer::Stop() {
  total += NowMs() - start;
  return static_cast<uint64_t>(total);
}

int64_t clsTimer::Elapsed() const { return NowMs() - start; }

}  // namespace zorbbase
