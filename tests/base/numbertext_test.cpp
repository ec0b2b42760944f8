/*
 * Checks that NumberText writes at most nine decimals and cuts rather than rounds (2/3 gives
 * 0.666666666). It must keep the sign of negative zero and write nan, inf and -inf for the special
 * values.
 */
#include "base/numbertext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(NumberText, CutsToNineDecimals) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.25, "2.25"},          {3, "3"},
      {-2.5, "-2.5"},          {2.0 / 3.0, "0.666666666"},
      {0.1234567801, "0.123456780"}, {0.0000000001, "0.000000000"},
      {0, "0"},                {-0.0, "-0"},
      {1e20, "100000000000000000000"},
      {std::nan(""), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(zorbbase::NumberText(c.value).data, c.text) << c.value;
  }
}

}  // namespace
