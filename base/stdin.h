// The standard-input reader: a thread that waits on descriptor 0, splits
// what arrives into lines and queues every non-empty line; the front end
// takes them, oldest first, with GetLine.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/thread.h"

namespace zorbbase {

// The bytes of a line that has not ended yet, kept in pieces: the line is
// put together once, when it ends, each piece given back as it is copied,
// so each byte is copied once and the memory stays near the line's size
// (growing one buffer would copy the line again at every growth and hold
// the old and the new buffer at once).
class PendingLine {
 public:
  // The longest line a string holds; the bytes of a longer line beyond it
  // are only counted, and Take drops the line.
  static constexpr size_t kMaxLineBytes = 0x7FFFFFFD;

  void Add(const char* bytes, size_t count);
  // The pending bytes followed by count bytes of tail, without the carriage
  // return of a CR LF line end, as one line; nothing is left pending.
  // tooLong (and an empty result) for a line over kMaxLineBytes.
  clsString Take(const char* tail, size_t count, bool& tooLong);

 private:
  void Keep(const char* bytes, size_t count);

  std::vector<std::string> pieces;
  size_t size = 0;  // the bytes added, kept or not
};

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
  void QueueLine(PendingLine& pending, const char* tail, size_t count);
  void SplitLines(PendingLine& pending, const char* bytes, size_t count);

  // Lines not yet taken, oldest first; a deque, so taking the first is O(1)
  // however long the backlog.
  clsProtected<std::deque<clsString>> queue;
  std::atomic<bool> inputEnded{false};
};

}  // namespace zorbbase
