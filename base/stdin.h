// The standard-input reader: a thread that waits on descriptor 0, splits
// what arrives into lines and queues every non-empty line; the front end
// takes them, oldest first, with GetLine.
#pragma once

#include <deque>
#include <atomic>

#include "base/console.h"
#include "base/thread.h"

namespace zorbbase {

class clsStdInThread : public clsThread {
 public:
  clsStdInThread() = default;
  ~clsStdInThread() override;

  // Polls descriptor 0 every 10 ms and reads what is there; a line ends at
  // a line feed, and a carriage return before it is dropped. At the end of
  // input a last unterminated line is queued, InputEnded becomes true and
  // the thread ends.
  bool Run() override;

  // Takes the oldest line of the global reader (StdIn()); a queued line is
  // taken at once. With wait, an empty queue is looked at again every 1 ms
  // until a line arrives or the reader is no longer running with its queue
  // empty; then the result is empty.
  static clsString GetLine(bool wait);

  // True once the input has ended and every line of it has been queued:
  // read it before taking a line, so that an empty take after a true read
  // means nothing more will come.
  bool InputEnded() const { return inputEnded.load(std::memory_order_acquire); }

 private:
  void QueueLine(clsString& line);
  void SplitLines(clsString& pending, const char* bytes, int count);

  // Lines not yet taken, oldest first; a deque, so taking the first is O(1)
  // however long the backlog.
  clsProtected<std::deque<clsString>> queue;
  std::atomic<bool> inputEnded{false};
};

}  // namespace zorbbase
