#include "base/console.h"

#include <cstring>

#include "base/startup.h"

namespace zorbbase {

clsTSafeOutput::clsTSafeOutput(FILE* output) : stream(output) {}

clsTSafeOutput::~clsTSafeOutput() { Flush(); }

clsTSafeOutput& clsTSafeOutput::Print(const clsString& text, bool newline) {
  clsMutexGuard guard(mutex);
  if (!guard) return *this;
  const char* bytes = text.CharAt(0);
  fwrite(bytes, 1, strnlen(bytes, static_cast<size_t>(text.GetLength())), stream);
  if (newline) {
    fputc('\n', stream);
    fflush(stream);
  }
  return *this;
}

void clsTSafeOutput::Flush() {
  clsMutexGuard guard(mutex);
  if (guard) fflush(stream);
}

clsString clsProtectedString::Get() {
  clsString rest;
  With([&](clsString& buffer) { rest = buffer.Tail(readOffset); });
  return rest;
}

bool clsProtectedString::Set(const clsString& bytes) {
  return With([&](clsString& buffer) {
    buffer = bytes;
    readOffset = 0;
    skipping = false;
    const void* last = buffer.GetLength() > 0 ? memrchr(buffer.data, '\n', static_cast<size_t>(buffer.GetLength()))
                                              : nullptr;
    linesEnd = last ? static_cast<int>(static_cast<const char*>(last) - buffer.data) + 1 : 0;
  });
}

void clsProtectedString::SetBounds(int lineBytes, int backlogBytes) {
  With([&](clsString&) {
    maxLine = lineBytes;
    maxBacklog = backlogBytes;
  });
}

int64_t clsProtectedString::CutLines() {
  int64_t count = 0;
  With([&](clsString&) { count = cutLines; });
  return count;
}

int64_t clsProtectedString::DroppedLines() {
  int64_t count = 0;
  With([&](clsString&) { count = droppedLines; });
  return count;
}

bool clsProtectedString::Append(const char* bytes, int count) {
  return With([&](clsString& buffer) {
    while (count > 0) {
      const void* feed = memchr(bytes, '\n', static_cast<size_t>(count));
      const int piece = feed ? static_cast<int>(static_cast<const char*>(feed) - bytes) + 1 : count;
      AppendPiece(buffer, bytes, piece, feed != nullptr);
      bytes += piece;
      count -= piece;
    }
    DropOldLines(buffer);
  });
}

void clsProtectedString::AppendPiece(clsString& buffer, const char* bytes, int count, bool endsLine) {
  if (skipping) {
    skipping = !endsLine;
    return;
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
    if (!endsLine) return;
  }
  linesEnd = buffer.GetLength();
}

void clsProtectedString::DropOldLines(clsString& buffer) {
  if (maxBacklog <= 0) return;
  while (linesEnd - readOffset > maxBacklog) {
    const char* start = buffer.data + readOffset;
    const void* feed = memchr(start, '\n', static_cast<size_t>(linesEnd - readOffset));
    readOffset += static_cast<int>(static_cast<const char*>(feed) - start) + 1;
    ++droppedLines;
  }
  Compact(buffer);
}

namespace {

// Taken bytes are dropped once they are at least this many and at least
// half of the buffer, so each byte is moved a bounded number of times.
constexpr int kCompactBytes = 1 << 16;

}  // namespace

void clsProtectedString::Compact(clsString& buffer) {
  const int length = buffer.GetLength();
  if (readOffset == 0 || (readOffset != length && (readOffset < kCompactBytes || readOffset < length / 2))) return;
  buffer.DeleteLeft(readOffset);
  linesEnd -= readOffset;
  readOffset = 0;
}

bool clsProtectedString::HasLine() {
  bool waiting = false;
  With([&](clsString&) { waiting = linesEnd > readOffset; });
  return waiting;
}

clsString clsProtectedString::ReadLine() {
  clsString line;
  With([&](clsString& buffer) {
    if (linesEnd <= readOffset) return;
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

bool clsProtectedStrings::Add(const clsString& line) {
  return With([&](clsCStrings& list) { list.Add(line); });
}

clsString clsProtectedStrings::PopLast() {
  clsString line;
  With([&](clsCStrings& list) { line = list.PopLast(); });
  return line;
}

clsString clsProtectedStrings::PopFirst() {
  clsString line;
  With([&](clsCStrings& list) { line = list.PopFirst(); });
  return line;
}

int clsProtectedStrings::Count() {
  int count = 0;
  With([&](clsCStrings& list) { count = list.count; });
  return count;
}

clsString clsProtectedStrings::GetAt(int index) {
  clsString line;
  With([&](clsCStrings& list) { line = list.GetAt(index); });
  return line;
}

// The recombination with a partial last line happens in one locked step, so
// no other thread's line can slip in between.
void clsOutBuffer::Print(const clsString& text, bool newline) {
  Console().Print(text, newline);
  lines.With([&](clsCStrings& list) {
    if (!newline && list.count > 0) {
      clsString joined = list.PopLast();
      joined.Append(text);
      list.Add(joined);
    } else {
      list.Add(text);
    }
    while (list.count > kMaxLines) list.RemoveAt(0, true);
  });
}

}  // namespace zorbbase
