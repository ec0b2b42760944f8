#include "base/linesplitter.h"

#include <cstring>

namespace zorbbase {

namespace {

// The first CR or LF at or after pos, or the text's size. Eight bytes are
// looked at a time: a byte equal to c leaves a zero byte in word ^ (c in
// every byte), and (x - 0x01..01) & ~x & 0x80..80 is not zero exactly when
// x holds a zero byte.
size_t FindCrOrLf(std::string_view text, size_t pos) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  for (; pos + 8 <= text.size(); pos += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + pos, 8);
    const uint64_t lf = word ^ (kOnes * '\n');
    const uint64_t cr = word ^ (kOnes * '\r');
    if ((((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs) break;
  }
  while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') ++pos;
  return pos;
}

}  // namespace

LineEnd FindLineEnd(std::string_view text, size_t pos) {
  const size_t at = FindCrOrLf(text, pos);
  if (at == text.size()) return {at, at, 0, false};
  if (text[at] == '\n') return {at, at + 1, 0, false};
  size_t run = at;
  while (run < text.size() && text[run] == '\r') ++run;
  if (run < text.size() && text[run] == '\n') return {at, run + 1, 0, false};
  return {at, run, run - at - 1, run == text.size()};
}

bool LineReader::Next(std::string_view& line) {
  if (emptyLines > 0) {
    --emptyLines;
    line = std::string_view();
    return true;
  }
  if (pos >= text.size()) return false;
  const LineEnd end = FindLineEnd(text, pos);
  line = text.substr(pos, end.textEnd - pos);
  emptyLines = end.emptyLines;
  pos = end.next;
  return true;
}

}  // namespace zorbbase
