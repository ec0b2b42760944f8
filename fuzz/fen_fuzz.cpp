// Position text (FEN and EPD): any bytes are either loaded or refused with
// an error line. A loaded position must give back a text the reader takes
// again, and its move tree must be countable.
#include <cstddef>
#include <cstdint>

#include "chess/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrbChess::clsEngine* const engine = new zrbChess::clsEngine();
  const zorbbase::clsString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  if (!engine->LoadFEN(text)) return 0;
  engine->Perft(2, false);
  if (!engine->LoadFEN(engine->GetFEN())) __builtin_trap();  // the engine's own text refused
  return 0;
}
