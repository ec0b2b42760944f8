// Fixed-point amounts: text forms, rounding, exact comparison across scales.
#include "base/currency.h"
#include "tests/base/text_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/datetime.h"
#include "base/string.h"

namespace zorbbase {
namespace {

using testsupport::Bytes;

// comma swaps the two separators and groups adds thousands separators, as in "12.345,67".
TEST(Currency, TextForms) {
  struct Case {
    int64_t value;
    int32_t scale;
    bool comma, groups;
    const char* text;
  } cases[] = {
      {1234567, 2, false, false, "12345.67"},
      {1234567, 2, false, true, "12,345.67"},
      {1234567, 2, true, true, "12.345,67"},
      {1234567, 2, true, false, "12345,67"},
      {123456789, 2, false, true, "1,234,567.89"},
      {-5, 2, false, false, "-0.05"},
      {-1, 2, false, false, "-0.01"},
      {0, 2, false, false, "0.00"},
      {100000, 2, false, true, "1,000.00"},
      {99999, 2, false, true, "999.99"},
      {-123456789, 2, true, true, "-1.234.567,89"},
      {std::numeric_limits<int64_t>::min(), 2, false, true, "-92,233,720,368,547,758.08"},
      {std::numeric_limits<int64_t>::max(), 19, false, false, "0.9223372036854775807"},
      {42, 4, false, false, "0.0042"},
      {42, 0, false, false, "42."},
      {42, 20, false, false, "0"},   // unusable scale: the amount counts as 0
      {42, -1, false, false, "0"},
  };
  // The int64 minimum prints, although its magnitude does not fit in a positive int64; scale 0
  // still ends with the separator.
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(clsCurrency(c.value, c.scale).ToString(c.comma, c.groups)), c.text)
        << c.value << " scale " << c.scale;
  }
}

TEST(Currency, FromDoubleRoundsHalfAwayFromZeroAndClamps) {
  struct Case {
    double x;
    int64_t value;
  } cases[] = {
      {1.005, 100},  // the double product is 100.49999999999999
      {0.125, 13},
      {-0.125, -13},
      {0.0, 0},
      {12.9, 1290},
      {-2.5, -250},
      {std::nan(""), 0},
      {1e300, std::numeric_limits<int64_t>::max()},
      {-1e300, std::numeric_limits<int64_t>::min()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::max()},
  };
  for (const Case& c : cases) {
    // Starting from 7 at scale 5 shows FromDouble replacing the value and setting the scale back
    // to 2.
    clsCurrency amount(7, 5);
    amount.FromDouble(c.x);
    EXPECT_EQ(amount.value, c.value) << c.x;
    EXPECT_EQ(amount.scale, 2);
  }
}

// Compare returns -1, 0 or 1, and each case is also checked with its operands swapped.
TEST(Currency, CompareIsExactAcrossScales) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    clsCurrency a, b;
    int order;
  } cases[] = {
      {{150, 2}, {1500, 3}, 0},
      {{1, 0}, {99, 2}, 1},
      {{-1, 0}, {-99, 2}, -1},
      {{kMax, 0}, {kMax, 19}, 1},  // scaling up would overflow 64 bits
      {{kMin, 0}, {kMin, 1}, -1},
      {{-1, 19}, {0, 0}, -1},
      {{1, 19}, {0, 18}, 1},
      {{kMax, 19}, {kMax, 19}, 0},
      {{5, 40}, {0, 2}, 0},  // an unusable scale counts as 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Compare(c.b), c.order) << c.a.value << "/" << c.a.scale;
    EXPECT_EQ(c.b.Compare(c.a), -c.order) << c.a.value << "/" << c.a.scale;
  }
}

TEST(Currency, ScalingDownAndDates) {
  EXPECT_DOUBLE_EQ(clsCurrency(250, 2).ToDouble(), 2.5);
  // Units truncate toward zero, -1999/100 giving -19, and the fraction keeps the sign, giving -99.
  EXPECT_EQ(clsCurrency(-1999, 2).TruncatedUnits(), -19);
  EXPECT_EQ(clsCurrency(-1999, 2).FractionUnits(), -99);
  // 12345 over 10^19 leaves no whole unit; scale 25 is unusable and counts as 0.
  EXPECT_EQ(clsCurrency(12345, 19).TruncatedUnits(), 0);
  EXPECT_EQ(clsCurrency(12345, 25).ToDouble(), 0.0);

  const clsDateTime when = clsDateTime::Make(2013, 5, 6, 10, 30);
  clsCurrency amount(1, 2);
  // The day count 735358 is scaled by 10^scale: 73535800 at scale 2 and 735358 at scale 0.
  EXPECT_EQ(amount.FromDateTime(when).value, 73535800);  // the time plays no part
  amount.scale = 0;
  EXPECT_EQ(amount.FromDateTime(when).value, 735358);
  EXPECT_EQ(amount.FromDateTime(clsDateTime()).value, 0);
  // 10^19 still fits in an unsigned 64-bit value; 10^20 does not and gives 0.
  EXPECT_EQ(PowerOfTen(19), 10000000000000000000ULL);
  EXPECT_EQ(PowerOfTen(20), 0u);
}

}  // namespace
}  // namespace zorbbase
