#include "base/stdin.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/spawn.h"
#include "base/startup.h"

namespace zorbbase {

namespace {
// How soon a stop request is seen while standard input is silent.
constexpr int kStdinPollMs = 10;
// One read takes what a pipe holds: a long line comes in few reads.
constexpr size_t kReadSize = 65536;
// The pieces of a long line: each is its own block of memory, given back
// to the system as soon as it is copied into the line.
constexpr size_t kPieceBytes = size_t{1} << 20;

}  // namespace

clsStdInThread::~clsStdInThread() {
  Stop();
  Join();
}

bool clsStdInThread::Run() {
  PendingLine pending;
  std::vector<char> buffer(kReadSize);
  while (GetState() == 1) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, kStdinPollMs);
    if (ready == 0) continue;
    if (ready < 0) {
      if (errno != EINTR) SleepMs(1);
      continue;
    }
    const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {  // end of input, or input that can no longer be read
      QueueLine(pending, nullptr, 0);
      inputEnded.store(true, std::memory_order_release);
      break;
    }
    SplitLines(pending, buffer.data(), static_cast<size_t>(got));
  }
  return true;
}

// Queues the pending bytes and the given last ones as a line, unless it
// is empty. A line too long for a string is dropped, and said so.
void clsStdInThread::QueueLine(PendingLine& pending, const char* tail, size_t count) {
  bool tooLong = false;
  clsString line = pending.Take(tail, count, tooLong);
  if (tooLong) {
    const clsString limit(static_cast<int64_t>(PendingLine::kMaxLineBytes));
    Say("# error: an input line longer than " + limit + " bytes was dropped");
  }
  if (!line.HasText()) return;
  queue.With([&](std::deque<clsString>& lines) { lines.push_back(static_cast<clsString&&>(line)); });
}

// Queues each line the bytes complete; the bytes after the last line end
// wait in pending for the next read.
void clsStdInThread::SplitLines(PendingLine& pending, const char* bytes, size_t count) {
  while (count > 0) {
    const void* found = memchr(bytes, '\n', count);
    if (found == nullptr) {
      pending.Add(bytes, count);
      return;
    }
    const size_t size = static_cast<size_t>(static_cast<const char*>(found) - bytes);
    QueueLine(pending, bytes, size);
    bytes += size + 1;
    count -= size + 1;
  }
}

void PendingLine::Add(const char* bytes, size_t count) {
  if (size + count <= kMaxLineBytes) Keep(bytes, count);
  size += count;
}

void PendingLine::Keep(const char* bytes, size_t count) {
  while (count > 0) {
    if (pieces.empty() || pieces.back().size() == pieces.back().capacity()) {
      // The first piece is the bytes alone, as most lines that span two
      // reads are short; a line that goes on takes large pieces.
      pieces.emplace_back();
      pieces.back().reserve(pieces.size() == 1 ? count : kPieceBytes);
    }
    std::string& piece = pieces.back();
    const size_t room = std::min(count, piece.capacity() - piece.size());
    piece.append(bytes, room);
    bytes += room;
    count -= room;
  }
}

clsString PendingLine::Take(const char* tail, size_t count, bool& tooLong) {
  // The carriage return of a CR LF line end is no part of the line.
  if (count > 0 && tail[count - 1] == '\r') {
    --count;
  } else if (count == 0 && size > 0 && pieces.back().back() == '\r') {
    pieces.back().pop_back();
    --size;
  }
  tooLong = size + count > kMaxLineBytes;
  clsString line;
  if (!tooLong && size + count > 0 && line.Reserve(static_cast<int>(size + count))) {
    for (std::string& piece : pieces) {
      line.Append(piece.data(), static_cast<int>(piece.size()));
      std::string().swap(piece);  // given back at once: the memory stays near the line's size
    }
    line.Append(tail, static_cast<int>(count));
  }
  pieces.clear();
  size = 0;
  return line;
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
