// Console output and guarded values: the process-wide writer that keeps the
// texts of different threads apart on standard output, the line buffer of
// printing objects, and values guarded by a mutex of their own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>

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

// Bytes collected from a peer, taken out one line at a time, each line with
// the moment (NowMs) its line feed arrived. Optional bounds keep a peer that
// writes without end from growing it without end: a line longer than the
// line bound is cut there (the rest of it is dropped up to its line feed),
// and when more bytes of whole lines wait than the backlog bound, lines are
// dropped: first the oldest ones the owner's predicate calls droppable, then,
// when only lines it keeps are left, the oldest of those. Both are counted.
class clsProtectedString : public clsProtected<clsString> {
 public:
  // Says whether a waiting line (without its line feed) may be dropped for
  // the backlog bound before the lines that matter to the owner.
  using LinePredicate = bool (*)(const char* line, int length);

  // Appends raw bytes (zero bytes included), applying the bounds; lines
  // completed by them arrive now.
  bool Append(const char* bytes, int count);
  // Takes the first complete line out of the buffer, without its line feed
  // and trailing carriage returns; empty when no line is complete (or the
  // line is empty). Only whole lines are scanned, zero bytes included; an
  // unfinished line is never scanned again. Lines taken are skipped by an
  // offset and dropped from the buffer only now and then, so a large
  // backlog is read back in linear time. arrivedMs, when given, receives
  // the moment the line arrived (unchanged when no line is taken).
  clsString ReadLine(int64_t* arrivedMs = nullptr);
  // Whether a complete line waits to be taken.
  bool HasLine();
  // The bytes not yet taken, and replacing them.
  clsString Get();
  bool Set(const clsString& bytes);
  // Longest line and most bytes of waiting lines kept; 0: no bound.
  void SetBounds(int lineBytes, int backlogBytes);
  // The lines the backlog bound drops first; none when null (the default).
  void SetDroppable(LinePredicate predicate);
  // Lines cut at the line bound, and lines dropped for the backlog bound.
  int64_t CutLines();
  int64_t DroppedLines();

 private:
  // Appends one piece that ends at a line feed or at the end of the input;
  // true when it completed a line.
  bool AppendPiece(clsString& buffer, const char* bytes, int count, bool endsLine);
  void DropOldLines(clsString& buffer);
  // Drops waiting lines, oldest first, that predicate accepts (every line
  // when it is null) until at most keepBytes of them wait.
  void DropLines(clsString& buffer, LinePredicate predicate, int keepBytes);
  void Compact(clsString& buffer);
  // Sets the arrival of every waiting line to now.
  void ResetArrivals(const clsString& buffer);

  // All under the lock.
  int readOffset = 0;       // bytes of the buffer already taken
  int linesEnd = 0;         // just past the last line feed held
  int maxLine = 0;          // 0: no bound
  int maxBacklog = 0;       // 0: no bound
  bool skipping = false;    // dropping the rest of a cut line
  LinePredicate droppable = nullptr;
  std::deque<int64_t> arrivals;  // one per waiting line, oldest first
  int64_t cutLines = 0;
  int64_t droppedLines = 0;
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
