// clsCurrency: a fixed-point amount held as a 64-bit integer scaled by a power
// of ten (two decimals unless a caller brings another scale). A plain value
// type, copied byte for byte. Scales 0..19 are usable; an amount with any
// other scale counts as 0 wherever it is turned into a number.
#pragma once
#include <cstdint>
#include <type_traits>

namespace zorbbase {

class clsString;
class clsDateTime;

class clsCurrency {
 public:
  int64_t value = 0;  // the amount times 10^scale
  int32_t scale = 2;  // decimal digits held in value

  constexpr clsCurrency() = default;
  constexpr clsCurrency(int64_t amount, int32_t digits) : value(amount), scale(digits) {}

  // Scale 2, value = x * 100 rounded half away from zero (clamped; NaN is 0).
  clsCurrency& FromDouble(double x);
  // Value = the date's day number * 10^scale; the scale stays, the time of
  // day plays no part; the empty date-time counts as day 0.
  clsCurrency& FromDateTime(const clsDateTime& when);
  // Value = x * 10^scale rounded half away from zero; the scale stays.
  clsCurrency& SetAmount(double x);

  bool HasValidScale() const { return scale >= 0 && scale <= 19; }
  // The amount as a double ("scaled down"); 0 for an unusable scale.
  double ToDouble() const;
  // The amount truncated toward zero, computed exactly; 0 for an unusable
  // scale.
  int64_t TruncatedUnits() const;
  // What TruncatedUnits leaves: the signed remainder, below 10^scale in
  // magnitude, in units of 10^-scale.
  int64_t FractionUnits() const;
  // Exact three-way comparison of the amounts (-1, 0, 1), any scales.
  int Compare(const clsCurrency& other) const;
  // Amount text: "-", integer digits (at least one), optional groups of
  // three, the decimal separator and `scale` fraction digits.
  clsString ToString(bool decimalComma = false, bool groups = false) const;
};

// Fields and files copy the whole record as it stands.
static_assert(sizeof(clsCurrency) == 16 && std::is_trivially_copyable_v<clsCurrency>);

// 10^n for n in 0..19 (10^19 fits only unsigned); 0 for any other n.
uint64_t PowerOfTen(int n);

}  // namespace zorbbase
