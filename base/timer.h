// clsTimer: a millisecond stopwatch on the monotonic clock that adds up
// intervals and counts its starts.
#pragma once

#include <cstdint>

#include "base/string.h"

namespace zorbbase {

class clsTimer {
 public:
  // Started at once. With a log path, the destructor appends one line to
  // that file: name, count, total and total again, TAB-separated, CR LF.
  explicit clsTimer(const clsString& logPath = GlobalEmptyString);
  virtual ~clsTimer();

  // Takes the start from the clock and counts one more start.
  void Start();
  // Total and count back to 0, then Start.
  void Reset();
  // Adds the time since the last start to the total (the start stays where
  // it was) and returns the total in milliseconds.
  uint64_t Stop();
  // Milliseconds since the last start.
  int64_t Elapsed() const;
  int64_t GetCount() const { return count; }

  clsString name;  // label of the log line

 private:
  clsString logPath;
  int64_t start = 0;
  int64_t total = 0;
  int64_t count = 0;
};

}  // namespace zorbbase
