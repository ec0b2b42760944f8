// Fixed-point amounts: conversions, exact comparison and the amount text.
#include "base/currency.h"

#include "base/datetime.h"
#include "base/numconv.h"
#include "base/string.h"

namespace zorbbase {

namespace {

// Indexed by scale; each caller checks the scale against 0..19 before reading it.
constexpr uint64_t kPowers[20] = {1ULL,
                                  10ULL,
                                  100ULL,
                                  1000ULL,
                                  10000ULL,
                                  100000ULL,
                                  1000000ULL,
                                  10000000ULL,
                                  100000000ULL,
                                  1000000000ULL,
                                  10000000000ULL,
                                  100000000000ULL,
                                  1000000000000ULL,
                                  10000000000000ULL,
                                  100000000000000ULL,
                                  1000000000000000ULL,
                                  10000000000000000ULL,
                                  100000000000000000ULL,
                                  1000000000000000000ULL,
                                  10000000000000000000ULL};

}  // namespace

uint64_t PowerOfTen(int n) { return n >= 0 && n <= 19 ? kPowers[n] : 0; }

clsCurrency& clsCurrency::FromDouble(double x) {
  scale = 2;
  // The scale is set first, so the multiplier is 100: 0.125 becomes 12.5 and rounds to 13.
  return SetAmount(x);
}

clsCurrency& clsCurrency::SetAmount(double x) {
  // An unusable scale yields 0 without touching the table.
  value = HasValidScale() ? RoundHalfAway(x * static_cast<double>(kPowers[scale])) : 0;
  return *this;
}

clsCurrency& clsCurrency::FromDateTime(const clsDateTime& when) {
  return SetAmount(when.DayNumber());
}

double clsCurrency::ToDouble() const {
  return HasValidScale() ? static_cast<double>(value) / static_cast<double>(kPowers[scale]) : 0.0;
}

// 10^19 exceeds every int64 magnitude, so scale 19 leaves no whole units.
int64_t clsCurrency::TruncatedUnits() const {
  if (!HasValidScale() || scale == 19) return 0;
  // Division truncates toward zero: value -1234 at scale 2 gives -12.
  return value / static_cast<int64_t>(kPowers[scale]);
}

int64_t clsCurrency::FractionUnits() const {
  if (!HasValidScale()) return 0;
  if (scale == 19) return value;
  // The remainder takes the sign of value (-1234 gives -34), so units times 10^scale plus fraction
  // is value again.
  return value % static_cast<int64_t>(kPowers[scale]);
}

// Whole units decide first; equal units leave fractions below 10^19 each,
// whose cross products stay below 10^38 and fit a 128-bit integer.
int clsCurrency::Compare(const clsCurrency& other) const {
  // Both truncate toward zero, so -0.5 and 0.5 share units 0 and the fractions -5 and 5 decide.
  const int64_t a = TruncatedUnits(), b = other.TruncatedUnits();
  if (a != b) return a < b ? -1 : 1;
  // Each fraction is lifted to the other's scale: 1.5 (5, scale 1) against 1.50 (50, scale 2)
  // gives 500 against 500, equal.
  const Int128 fa = static_cast<Int128>(FractionUnits()) * PowerOfTen(other.scale);
  const Int128 fb = static_cast<Int128>(other.FractionUnits()) * PowerOfTen(scale);
  return fa < fb ? -1 : (fa > fb ? 1 : 0);
}

clsString clsCurrency::ToString(bool decimalComma, bool groups) const {
  if (!HasValidScale()) return clsString("0");
  const char point = decimalComma ? ',' : '.';
  const char groupMark = decimalComma ? '.' : ',';
  // Unsigned negation keeps the magnitude of INT64_MIN, which int64 negation cannot hold.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char text[96];
  // Characters are written backward from the buffer's end.
  int pos = sizeof(text);
  for (int i = 0; i < scale; ++i, magnitude /= 10) text[--pos] = static_cast<char>('0' + magnitude % 10);
  text[--pos] = point;
  int digits = 0;
  do {
    // A mark precedes each new group of three whole digits: 1234567 becomes 1,234,567; the do loop
    // writes at least one digit.
    if (groups && digits > 0 && digits % 3 == 0) text[--pos] = groupMark;
    text[--pos] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++digits;
  } while (magnitude != 0);
  // Value -5 at scale 2 traces to "05", the point, "0" and the sign: -0.05.
  if (value < 0) text[--pos] = '-';
  return clsString(text + pos, static_cast<int>(sizeof(text)) - pos);
}

}  // namespace zorbbase
