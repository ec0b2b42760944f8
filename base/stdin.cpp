#include "base/stdin.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/spawn.h"
#include "base/startup.h"

namespace zorbbase {

namespace {
constexpr int kPollMs = 10;

}  // namespace

clsStdInThread::~clsStdInThread() {
  Stop();
  Join();
}

bool clsStdInThread::Run() {
  clsString pending;
  char buffer[4096];
  while (GetState() == 1) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, kPollMs);
    if (ready == 0) continue;
    if (ready < 0) {
      if (errno != EINTR) SleepMs(1);
      continue;
    }
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {  // end of input, or input that can no longer be read
      QueueLine(pending);
      inputEnded.store(true, std::memory_order_release);
      break;
    }
    SplitLines(pending, buffer, static_cast<int>(got));
  }
  return true;
}

// Queues the line without a trailing carriage return, unless it is empty;
// the line is emptied.
void clsStdInThread::QueueLine(clsString& line) {
  const int length = line.GetLength();
  if (length > 0 && line.data[length - 1] == '\r') line.Delete(length - 1, 1);
  if (line.HasText()) {
    queue.With([&](std::deque<clsString>& lines) { lines.push_back(line); });
  }
  line = clsString();
}

// Appends bytes to the pending line, queueing each line they complete.
void clsStdInThread::SplitLines(clsString& pending, const char* bytes, int count) {
  while (count > 0) {
    const void* found = memchr(bytes, '\n', static_cast<size_t>(count));
    if (found == nullptr) {
      pending.Append(bytes, count);
      return;
    }
    const int size = static_cast<int>(static_cast<const char*>(found) - bytes);
    pending.Append(bytes, size);
    QueueLine(pending);
    bytes += size + 1;
    count -= size + 1;
  }
}

clsString clsStdInThread::GetLine(bool wait) {
  clsStdInThread& reader = StdIn();
  for (;;) {
    // Read the state first: a reader that has ended queued its lines before.
    const bool ended = !reader.IsRunning();
    clsString line;
    reader.queue.With([&](std::deque<clsString>& lines) {
      if (lines.empty()) return;
      line = static_cast<clsString&&>(lines.front());
      lines.pop_front();
    });
    if (!wait || line.HasText() || ended) return line;
    SleepMs(1);  // only an empty queue is waited on
  }
}

}  // namespace zorbbase
