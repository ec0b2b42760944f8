/*
 * Turns a double into text: nan, inf and -inf by name, otherwise FromDouble's ten-decimal text
 * with trailing zeros and a bare point cut, or with its last decimal dropped.
 */
#include "expr/numbertext.h"

#include <cmath>

namespace kelvora {

zorbbase::clsString NumberText(double value) {
  zorbbase::clsString text;
  if (std::isnan(value)) return text = "nan";
  if (std::isinf(value)) return text = value < 0 ? "-inf" : "inf";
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

}  // namespace kelvora
