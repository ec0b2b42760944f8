// Console output and guarded values: the process-wide writer that keeps the
// texts of different threads apart on standard output, the line buffer of
// printing objects, and values guarded by a mutex of their own.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/string.h"
#include "base/textlists.h"
#include "base/thread.h"

namespace zorbbase {

// Writes whole texts to one stream under its mutex; a line (text and
// newline) is flushed at once, a text without a newline is not. The global
// instance (Console(), base/startup.h) writes to standard output.
class clsTSafeOutput {
 public:
  explicit clsTSafeOutput(FILE* stream = stdout);
  virtual ~clsTSafeOutput();
  clsTSafeOutput(const clsTSafeOutput&) = delete;
  clsTSafeOutput& operator=(const clsTSafeOutput&) = delete;

  // Writes the text up to its first zero byte, then, with newline, a line
  // feed and a flush. Nothing is written when the lock fails.
  clsTSafeOutput& Print(const clsString& text, bool newline = true);
  void Flush();

 private:
  FILE* stream;
  clsMutex mutex;
};

// Prints text through the process-wide console writer (Console(),
// base/startup.h): a whole line unless newline is false.
void Say(const clsString& text, bool newline = true);

// A value of type T, held from the start (empty), guarded by its own
// mutex. Each operation locks once.
template <typename T>
class clsProtected {
 public:
  clsProtected() = default;
  virtual ~clsProtected() = default;
  clsProtected(const clsProtected&) = delete;
  clsProtected& operator=(const clsProtected&) = delete;

  // Runs step(value) under the lock; false (step skipped) when the lock fails.
  template <typename Step>
  bool With(Step&& step) {
    clsMutexGuard guard(mutex);
    if (!guard) return false;
    step(value);
    return true;
  }

  // Stores a copy; false when the lock failed and nothing was stored.
  bool Set(const T& newValue) {
    return With([&](T& v) { v = newValue; });
  }
  // A copy of the value; an empty value when there is none or the lock fails.
  T Get() {
    T copy;
    With([&](T& v) { copy = v; });
    return copy;
  }

 private:
  T value{};
  clsMutex mutex;
};

// A guarded list of lines.
class clsProtectedStrings : public clsProtected<clsCStrings> {
 public:
  bool Add(const clsString& line);
  // The last (first) line, removed; empty when there is none.
  clsString PopLast();
  clsString PopFirst();
  int Count();
  clsString GetAt(int index);
};

// Base of the objects that print: every text goes to the global writer and
// is also kept, as lines, in a guarded list. The list keeps only the last
// kMaxLines lines so that a long run does not grow it without bound.
class clsOutBuffer {
 public:
  static constexpr int kMaxLines = 1000;

  clsOutBuffer() = default;
  virtual ~clsOutBuffer() = default;
  clsOutBuffer(const clsOutBuffer&) = delete;
  clsOutBuffer& operator=(const clsOutBuffer&) = delete;

  // Echoes the text on the console. With newline the text is kept as a line
  // of its own; without, it is added to the last kept line.
  void Print(const clsString& text, bool newline = true);

  // The kept lines, oldest first.
  int PrintedCount() { return lines.Count(); }
  clsString GetPrinted(int index) { return lines.GetAt(index); }

 private:
  clsProtectedStrings lines;
};

}  // namespace zorbbase
