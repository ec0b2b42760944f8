// Runs arbitrary bytes as a line script over a real archive, through
// FSCRIPT (which splits it at every line end): no input may crash, hang or
// leave a query handle open. Scripts that can jump without end (a seek, a
// next with a row formula, a copy or new that keeps adding rows ahead of a
// loop, a second loop line that restarts the query) run to the
// interpreter's jump limit, which takes longer than a fuzz run allows;
// they are left to the unit tests. A next that jumps back to a query line
// stays: the cursor it follows goes on to the end of its rows.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/archive.h"

namespace {

// True when a line starts with the word, ASCII case ignored.
bool Begins(const char* line, const char* end, const char* word) {
  const size_t n = std::strlen(word);
  if (static_cast<size_t>(end - line) < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != word[i]) return false;
  }
  return true;
}

bool JumpsWithoutEnd(const char* text, size_t size) {
  const char* end = text + size;
  int loops = 0;
  for (const char* line = text; line < end;) {
    while (line < end && (*line == ' ' || *line == '\t')) ++line;
    const char* stop = line;
    while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
    if (Begins(line, stop, "seek") || Begins(line, stop, "copy") || Begins(line, stop, "new")) return true;
    if (Begins(line, stop, "loop") && ++loops > 1) return true;
    // "next name formula": a third word makes a formula.
    const auto blanks = std::count_if(line, stop, [](char c) { return c == ' ' || c == '\t'; });
    if (Begins(line, stop, "next") && blanks >= 2) return true;
    line = stop + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  if (JumpsWithoutEnd(text, size)) return 0;
  // A fresh archive per input: rows and variables left by earlier inputs
  // would make a run depend on what ran before it.
  kelvora::clsArchivio archive;
  kelvora::clsUser& user = *archive.currentUser;
  user.InnermostScope().Set("script", kelvora::clsStackValue(zorbbase::clsString(text, static_cast<int>(size))));
  zorbbase::clsString result;
  user.Compute("FSCRIPT(FV('script'))", result, false);
  if (user.queryHandles.count != 0) std::abort();
  return 0;
}
