// Soul text "name=v0 v1 ... v20": any bytes give a name and 21 weights; the
// weights' own text must read back to the same weights, and is a whole soul
// text as a soul file holds it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chess/engine.h"
#include "chess/souls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrbChess::clsEngine* const engine = new zrbChess::clsEngine();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zrbChess::Soul soul{};
  zrbChess::ParseSoulText(text, soul);
  zrbChess::Soul again{};
  const std::string written = "x=" + zrbChess::SoulValuesText(soul);
  zrbChess::ParseSoulText(written, again);
  if (again != soul) __builtin_trap();
  if (!zrbChess::IsWholeSoulText(written)) __builtin_trap();
  zrbChess::IsWholeSoulText(text);
  engine->ParseSoul(zorbbase::clsString(text.data(), static_cast<int>(size)));
  engine->SoulToText();
  return 0;
}
