#include "base/childoutput.h"

#include <cstring>

#include "base/clock.h"

namespace zorbbase {

clsString clsChildOutputQueue::Get() {
  clsString rest;
  With([&](clsString& buffer) { rest = buffer.Tail(readOffset); });
  return rest;
}

bool clsChildOutputQueue::Set(const clsString& bytes) {
  return With([&](clsString& buffer) {
    buffer = bytes;
    readOffset = 0;
    skipping = false;
    const void* last = buffer.GetLength() > 0 ? memrchr(buffer.data, '\n', static_cast<size_t>(buffer.GetLength()))
                                              : nullptr;
    linesEnd = last ? static_cast<int>(static_cast<const char*>(last) - buffer.data) + 1 : 0;
    ResetArrivals(buffer);
  });
}

void clsChildOutputQueue::ResetArrivals(const clsString& buffer) {
  arrivals.clear();
  const int64_t now = NowMs();
  for (int i = readOffset; i < linesEnd; ++i) {
    if (buffer.data[i] == '\n') arrivals.push_back(now);
  }
}

void clsChildOutputQueue::SetBounds(int lineBytes, int backlogBytes) {
  With([&](clsString&) {
    maxLine = lineBytes;
    maxBacklog = backlogBytes;
  });
}

void clsChildOutputQueue::SetDroppable(LinePredicate predicate) {
  With([&](clsString&) { droppable = predicate; });
}

int64_t clsChildOutputQueue::CutLines() {
  int64_t count = 0;
  With([&](clsString&) { count = cutLines; });
  return count;
}

int64_t clsChildOutputQueue::DroppedLines() {
  int64_t count = 0;
  With([&](clsString&) { count = droppedLines; });
  return count;
}

bool clsChildOutputQueue::Append(const char* bytes, int count) {
  const int64_t now = NowMs();
  return With([&](clsString& buffer) {
    while (count > 0) {
      const void* feed = memchr(bytes, '\n', static_cast<size_t>(count));
      const int piece = feed ? static_cast<int>(static_cast<const char*>(feed) - bytes) + 1 : count;
      if (AppendPiece(buffer, bytes, piece, feed != nullptr)) arrivals.push_back(now);
      bytes += piece;
      count -= piece;
    }
    DropOldLines(buffer);
  });
}

bool clsChildOutputQueue::AppendPiece(clsString& buffer, const char* bytes, int count, bool endsLine) {
  if (skipping) {
    skipping = !endsLine;
    return false;
  }
  const int held = buffer.GetLength() - linesEnd;  // of the unfinished line
  const int lineBytes = held + count - (endsLine ? 1 : 0);
  if (maxLine > 0 && lineBytes > maxLine) {
    buffer.Append(bytes, maxLine - held);
    buffer.Append("\n", 1);
    ++cutLines;
    skipping = !endsLine;
  } else {
    buffer.Append(bytes, count);
    if (!endsLine) return false;
  }
  linesEnd = buffer.GetLength();
  return true;
}

void clsChildOutputQueue::DropOldLines(clsString& buffer) {
  if (maxBacklog <= 0 || linesEnd - readOffset <= maxBacklog) return;
  // Droppable lines go down to three quarters of the bound, so that lines
  // kept in front of them are moved only once per quarter of the bound.
  if (droppable != nullptr) DropLines(buffer, droppable, maxBacklog - maxBacklog / 4);
  DropLines(buffer, nullptr, maxBacklog);
  Compact(buffer);
}

// One pass over the waiting lines: a line dropped before any kept one only
// moves the read offset; once a line is kept, the lines kept after it are
// moved up over the dropped ones, and the rest of the buffer once at the end.
void clsChildOutputQueue::DropLines(clsString& buffer, LinePredicate predicate, int keepBytes) {
  int excess = linesEnd - readOffset - keepBytes;
  if (excess <= 0) return;
  std::deque<int64_t> keptArrivals;
  int read = readOffset;
  int write = readOffset;  // end of the lines kept so far
  while (read < linesEnd && excess > 0) {
    const char* start = buffer.data + read;
    const void* feed = memchr(start, '\n', static_cast<size_t>(linesEnd - read));
    const int size = static_cast<int>(static_cast<const char*>(feed) - start) + 1;
    if (predicate == nullptr || predicate(start, size - 1)) {
      excess -= size;
      ++droppedLines;
    } else {
      if (write != read) memmove(buffer.data + write, start, static_cast<size_t>(size));
      write += size;
      keptArrivals.push_back(arrivals.front());
    }
    arrivals.pop_front();
    read += size;
  }
  arrivals.insert(arrivals.begin(), keptArrivals.begin(), keptArrivals.end());
  if (write == readOffset) {
    readOffset = read;
  } else {
    buffer.Delete(write, read - write);
    linesEnd -= read - write;
  }
}

namespace {

// Taken bytes are dropped once they are at least this many and at least
// half of the buffer, so each byte is moved a bounded number of times.
constexpr int kCompactBytes = 1 << 16;

}  // namespace

void clsChildOutputQueue::Compact(clsString& buffer) {
  const int length = buffer.GetLength();
  if (readOffset == 0 || (readOffset != length && (readOffset < kCompactBytes || readOffset < length / 2))) return;
  buffer.DeleteLeft(readOffset);
  linesEnd -= readOffset;
  readOffset = 0;
}

bool clsChildOutputQueue::HasLine() {
  bool waiting = false;
  With([&](clsString&) { waiting = linesEnd > readOffset; });
  return waiting;
}

clsString clsChildOutputQueue::ReadLine(int64_t* arrivedMs) {
  clsString line;
  With([&](clsString& buffer) {
    if (linesEnd <= readOffset) return;
    if (arrivedMs != nullptr) *arrivedMs = arrivals.front();
    arrivals.pop_front();
    const char* start = buffer.data + readOffset;
    const void* end = memchr(start, '\n', static_cast<size_t>(linesEnd - readOffset));
    const int size = static_cast<int>(static_cast<const char*>(end) - start);
    line = clsString(start, size);
    readOffset += size + 1;
    Compact(buffer);
    line.TrimRight('\r');
  });
  return line;
}

}  // namespace zorbbase
