#include "base/numbertext.h"

#include <cmath>

namespace zorbbase {

clsString NumberText(double value) {
  clsString text;
  if (std::isnan(value)) return text = "nan";
  if (std::isinf(value)) return text = value < 0 ? "-inf" : "inf";
  // A whole number well inside the exact range prints as its digits, as
  // the ten-decimal form would after its zeros are cut (-0 keeps its sign).
  if (value == std::floor(value) && std::fabs(value) < 1e15 && !(value == 0 && std::signbit(value))) {
    return text.FromInt(static_cast<uint64_t>(std::fabs(value)), value < 0);
  }
  text.FromDouble(value, 10);
  int n = text.length;
  if (n == 0) return text;
  if (text.data[n - 1] == '0') {
    while (n > 0 && text.data[n - 1] == '0') --n;
    if (n > 0 && text.data[n - 1] == '.') --n;
  } else {
    --n;  // the tenth decimal goes; zeros before it stay
  }
  text.data[n] = 0;
  text.length = n;
  return text;
}

}  // namespace zorbbase
