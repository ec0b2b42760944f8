// Number text: every reader of decimal, hexadecimal and time text takes any
// bytes. A whole number read from text must come back exactly from its
// own text (which then holds every digit).
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/numbertext.h"
#include "base/string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Keeps the first zero byte, so the C-text readers see the same bytes.
  const zorbbase::clsString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const double value = zorbbase::ParseDouble(text.CharAt(0));
  zorbbase::TextToInt(text.CharAt(0));
  zorbbase::ParseInteger(text.CharAt(0));
  text.ToDouble();
  text.ToUInt64();
  text.ParseDecimal();
  text.ToSeconds();
  int row = 0;
  int column = 0;
  text.ParseCellReference(row, column);
  zorbbase::NumberText(value);
  if (std::isfinite(value) && value == std::trunc(value)) {
    zorbbase::clsString shortest;
    shortest.FromDouble(value, -1);
    if (shortest.ToDouble() != value) __builtin_trap();
  }
  return 0;
}
