// Protocol lines through the command dispatcher: each line of the input is
// one command line as the interface would send it, run on a front end that
// starts from a new game in force mode. Nothing here starts a thread: "go"
// is left out, the mode is set back to force after every line (so a user
// move never starts a search), and perft and divide are kept to depth 2;
// backslash tool commands (they read and write named files, or play and
// learn for minutes) are left out too.
#include <cstddef>
#include <cstdint>

#include "app/frontend.h"
#include "base/string.h"
#include "base/strings.h"
#include "base/textlists.h"

namespace {

using zorbbase::clsString;

zrbChess::clsTavolen& FrontEnd() {
  static zrbChess::clsTavolen* const tavolen = [] {
    zorbbase::clsStrings arguments;
    arguments.Put("memory", "1", false);
    return new zrbChess::clsTavolen(arguments);
  }();
  return *tavolen;
}

bool StartsLongWork(const clsString& line) {
  const clsString command = line.Before(' ');
  const char* word = command.CharAt(0);
  if (zorbbase::CompareNoCase(word, "go") == 0 || word[0] == '\\') return true;
  const bool counts = zorbbase::CompareNoCase(word, "perft") == 0 || zorbbase::CompareNoCase(word, "divide") == 0;
  return counts && zorbbase::TextToInt(line.After(' ').CharAt(0)) > 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zrbChess::clsTavolen& tavolen = FrontEnd();
  tavolen.ExecuteLine("new");
  tavolen.ExecuteLine("force");
  const clsString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const zorbbase::clsCStrings lines(text, '\n');
  for (int i = 0; i < lines.count && i < 64; ++i) {
    const clsString line = lines.GetAt(i);
    if (StartsLongWork(line)) continue;
    tavolen.ExecuteLine(line);
    tavolen.mode = zrbChess::ModeForce;
  }
  return 0;
}
