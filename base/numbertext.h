// The text form of a number that expressions and fields print: fixed
// notation with ten decimals, then cut so that at most nine remain. Operands, functions and
// field values all print doubles through this one function.
#pragma once
#include "base/string.h"

namespace zorbbase {

// 2.25 -> "2.25", 3 -> "3", 2/3 -> "0.666666666", 0.1234567801 ->
// "0.123456780"; NaN and the infinities give "nan", "inf" and "-inf".
clsString NumberText(double value);

}  // namespace zorbbase
