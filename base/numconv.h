// Range-checked conversions from doubles to integers, and 128-bit integers. A plain cast of a double
// outside the target range is undefined behaviour, so every such conversion in
// the typed values goes through here: values are truncated toward zero and
// clamped to the target's limits, and a NaN gives 0.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace zorbbase {

// 128-bit integers for exact products of 64-bit values. The compiler's
// extension type is named once here so that the rest of the code stays
// within standard C++ (and -Wpedantic quiet).
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// Truncates toward zero into [INT64_MIN, INT64_MAX]; NaN gives 0.
inline int64_t TruncToInt64(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (x < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

// Truncates toward zero into [0, UINT64_MAX]; negatives and NaN give 0.
inline uint64_t TruncToUInt64(double x) {
  if (std::isnan(x) || x <= 0.0) return 0;
  if (x >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(x);
}

inline int32_t ClampToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

inline int32_t TruncToInt32(double x) { return ClampToInt32(TruncToInt64(x)); }

// Rounds half away from zero (v + 0.5 or v - 0.5, then truncated), clamped.
inline int64_t RoundHalfAway(double v) { return TruncToInt64(v > 0 ? v + 0.5 : v - 0.5); }

// A truncated integer q narrowed the way the typed values narrow numbers:
// unsigned 32-bit takes the low 32 bits of q, unsigned 64-bit clamps
// negatives to 0, the other types clamp q to the int range first and then
// keep their low bits.
template <typename X>
X NarrowTruncated(int64_t q) {
  if constexpr (std::is_same_v<X, int64_t>) {
    return q;
  } else if constexpr (std::is_same_v<X, uint64_t>) {
    return q < 0 ? 0 : static_cast<uint64_t>(q);
  } else if constexpr (std::is_same_v<X, uint32_t>) {
    return static_cast<uint32_t>(q);
  } else {
    return static_cast<X>(ClampToInt32(q));
  }
}

}  // namespace zorbbase
