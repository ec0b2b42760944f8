/*
 * Implements the console writer, the guarded line list and the print buffer. clsTSafeOutput writes
 * each text under its own mutex, and each clsProtectedStrings call locks once through With.
 * clsOutBuffer::Print echoes text to Console() first, then stores it in its guarded list, joining
 * unfinished lines and keeping at most kMaxLines.
 */
#include "base/console.h"

#include <cstring>

#include "base/startup.h"

namespace zorbbase {

clsTSafeOutput::clsTSafeOutput(FILE* output) : stream(output) {}

// Flushing here writes out a text printed without a newline, which Print itself never flushed.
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
    // With no kept line, a text without newline still starts a new line; Print("a",false) then
    // Print("b",false) keeps "ab".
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
