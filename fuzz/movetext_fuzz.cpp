// Move text: the first line is a position text (empty: the start position),
// every further line a move as an interface or a user would type it. Each
// move is played or refused; the board must stay loadable from its text.
#include <cstddef>
#include <cstdint>

#include "base/textlists.h"
#include "chess/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrbChess::clsEngine* const engine = new zrbChess::clsEngine();
  const zorbbase::clsString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const zorbbase::clsCStrings lines(text, '\n');
  if (!engine->LoadFEN(lines.GetAt(0)) && !engine->LoadFEN(zorbbase::clsString())) __builtin_trap();
  for (int i = 1; i < lines.count && i < 64; ++i) {
    if (engine->PlayMove(lines.GetAt(i)) && !engine->LoadFEN(engine->GetFEN())) __builtin_trap();
  }
  return 0;
}
