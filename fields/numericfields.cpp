// Rules of the seven numeric value types (letters I, L, H, B, S, F, U).
#include <cmath>

#include "base/numconv.h"
#include "base/numbertext.h"
#include "fields/fieldfile.h"
#include "fields/fieldvalue.h"

namespace kelvora {

using zorbbase::NumberText;

namespace {

template <typename T>
constexpr bool kIsFloating = std::is_floating_point_v<T>;
template <typename T>
constexpr bool kIsBool = std::is_same_v<T, bool>;
template <typename T>
constexpr bool kIsUInt64 = std::is_same_v<T, uint64_t>;

}  // namespace

template <typename T>
auto NumericFieldValue<T>::FromText(const clsString& text) -> Stored {
  if constexpr (kIsBool<T>) return ParseFieldBool(text) ? 1 : 0;
  else if constexpr (std::is_same_v<T, char>) return ParseFieldChar(text);
  else if constexpr (kIsFloating<T>) return static_cast<T>(ParseFieldDouble(text));
  else if constexpr (kIsUInt64<T>) return ParseFieldDigits(text);
  else return static_cast<T>(ParseFieldInt(text));  // short keeps the low 16 bits
}

template <typename T>
auto NumericFieldValue<T>::FromInt(int32_t v) -> Stored {
  if constexpr (kIsBool<T>) return v != 0 ? 1 : 0;
  else return static_cast<T>(v);  // low bits; sign-extended to 64 bits
}

template <typename T>
auto NumericFieldValue<T>::FromUInt64(uint64_t v) -> Stored {
  if constexpr (kIsBool<T>) return v != 0 ? 1 : 0;
  else return static_cast<T>(v);  // low bits, or the nearest float
}

// Integers truncate toward zero, clamp to the int range and keep their low
// bits; unsigned 64-bit wraps negatives (-1.0 gives 2^64 - 1) and saturates
// from 2^64 up; a NaN gives 0, except for bool, where it is true.
template <typename T>
auto NumericFieldValue<T>::FromDouble(double v) -> Stored {
  if constexpr (kIsBool<T>) return v != 0 ? 1 : 0;
  else if constexpr (kIsFloating<T>) return static_cast<T>(v);
  else if constexpr (kIsUInt64<T>)
    return v < 0 ? static_cast<uint64_t>(zorbbase::TruncToInt64(v)) : zorbbase::TruncToUInt64(v);
  else return static_cast<T>(zorbbase::TruncToInt32(v));
}

template <typename T>
clsString NumericFieldValue<T>::Text(const Stored& v) {
  if constexpr (kIsBool<T>) return clsString(v != 0 ? "1" : "0");
  else if constexpr (std::is_same_v<T, char>) return clsString(v);
  else if constexpr (kIsFloating<T>) return NumberText(v);
  else if constexpr (kIsUInt64<T>) return clsString().FromInt(v, false);
  else return clsString(static_cast<int>(v));
}

template <typename T>
clsDateTime NumericFieldValue<T>::ToDateTime(const Stored& v) {
  clsDateTime date;
  if constexpr (kIsBool<T>) date.FromDouble(v != 0 ? 1 : 0);
  else if constexpr (std::is_same_v<T, char>) date.FromDouble(static_cast<signed char>(v));
  else date.FromDouble(static_cast<double>(v));
  return date;
}

// A total order: a NaN equals a NaN and sorts above every number.
template <typename T>
int NumericFieldValue<T>::Compare(const Stored& a, const Stored& b) {
  if constexpr (kIsFloating<T>) {
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA || nanB) return static_cast<int>(nanA) - static_cast<int>(nanB);
  }
  return a < b ? -1 : (b < a ? 1 : 0);
}

template <typename T>
int NumericFieldValue<T>::SetRaw(uint32_t, const void* bytes, int count, Stored& v) {
  return FieldCopyRaw(bytes, count, &v, sizeof(Stored));
}

template <typename T>
void NumericFieldValue<T>::Write(uint32_t code, FILE* file, const Stored& v) {
  FieldWriteRaw(code, file, &v, sizeof(Stored));
}

template <typename T>
bool NumericFieldValue<T>::Read(uint32_t code, FILE* file, Stored& v) {
  return FieldReadRaw(code, file, &v, sizeof(Stored));
}

template struct NumericFieldValue<int16_t>;
template struct NumericFieldValue<int32_t>;
template struct NumericFieldValue<char>;
template struct NumericFieldValue<bool>;
template struct NumericFieldValue<float>;
template struct NumericFieldValue<double>;
template struct NumericFieldValue<uint64_t>;

}  // namespace kelvora
