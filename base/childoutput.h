// clsChildOutputQueue: what a child process wrote and its reader has not
// taken yet, one line at a time, within bounds.
#pragma once

#include <cstdint>
#include <deque>

#include "base/console.h"
#include "base/string.h"

namespace zorbbase {

// The bounded line queue of a child process's output: bytes collected from
// the child, taken out one line at a time, each line with the moment
// (NowMs) its line feed arrived. Optional bounds keep a peer that writes
// without end from growing it without end: a line longer than the
// line bound is cut there (the rest of it is dropped up to its line feed),
// and when more bytes of whole lines wait than the backlog bound, lines are
// dropped: first the oldest ones the owner's predicate calls droppable, then,
// when only lines it keeps are left, the oldest of those. Both are counted.
class clsChildOutputQueue : public clsProtected<clsString> {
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

}  // namespace zorbbase
