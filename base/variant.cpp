// The typed values: the shared order, the tagged byte form and the eight kinds.
#include "base/variant.h"

#include <bit>
#include <cmath>
#include <type_traits>

namespace zorbbase {

namespace {

// ---------------------------------------------------------------------------
// Exact numeric order. Every number is split into its integer part truncated
// toward zero and a signed fraction below 1 in magnitude, held either as a
// binary double or as a count of 10^-scale units of a currency. Comparing the
// integer parts first and the fractions second orders the values exactly,
// with no rounding, for every mix of integer, double and currency kinds.

struct NumberKey {
  // The band is compared before anything else, so a huge negative double sorts below every
  // ordinary value and a NaN sorts above them all.
  int band = 0;         // -1 huge negative, 0 ordinary, 1 huge positive, 2 NaN
  double huge = 0;      // the value in the two huge bands
  Int128 whole = 0;   // truncated integer part
  bool decimal = true;  // which fraction form holds
  int64_t decimalUnits = 0;  // decimal fraction: decimalUnits / 10^scale
  int scale = 0;
  double binary = 0;    // binary fraction
};

// Doubles below 2^100 in magnitude fit the Int128 cast in KeyOfDouble; those at or beyond it have
// no fraction and are compared as doubles within their band.
constexpr double kHuge = 1267650600228229401496703205376.0;  // 2^100

NumberKey KeyOfInteger(Int128 v) {
  NumberKey key;
  key.whole = v;
  return key;
}

NumberKey KeyOfDouble(double d) {
  NumberKey key;
  if (std::isnan(d)) {
    key.band = 2;
  } else if (d >= kHuge || d <= -kHuge) {
    key.band = d > 0 ? 1 : -1;
    key.huge = d;
  } else {
    double whole = 0;
    // modf keeps the sign on both parts: -2.75 gives whole -2 and binary -0.75.
    key.binary = std::modf(d, &whole);
    key.whole = static_cast<Int128>(whole);
    key.decimal = false;
  }
  return key;
}

NumberKey KeyOfCurrency(const clsCurrency& c) {
  NumberKey key = KeyOfInteger(c.TruncatedUnits());
  // With an invalid scale, the fraction stays 0 over 10^0 and only the truncated units count.
  if (c.HasValidScale()) {
    key.decimalUnits = c.FractionUnits();
    key.scale = c.scale;
  }
  return key;
}

template <typename X>
int Sign3(X a, X b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// f in (0, 1) against t / 10^s with t >= 1: f * 10^s = m * 5^s * 2^(e-53+s),
// a product of at most 98 bits, shifted right by at least 34 bits.
int CompareBinaryToDecimal(double f, uint64_t t, int s) {
  // f = mantissa * 2^e with mantissa in [0.5, 1), so m is a 53-bit integer and f = m * 2^(e-53).
  // PowerOfTen(s) >> s is 5^s, because 10^s = 5^s * 2^s.
  int e = 0;
  const double mantissa = std::frexp(f, &e);
  const auto m = static_cast<uint64_t>(std::ldexp(mantissa, 53));
  const UInt128 product = static_cast<UInt128>(m) * (PowerOfTen(s) >> s);
  const int shift = 53 - e - s;
  const UInt128 one = 1;
  // Shifts of 128 or more are undefined on UInt128, so they are handled apart. The quotient is
  // floor(f * 10^s), and on a tie any remainder puts f above t / 10^s. For f = 0.75, s = 1, t = 7:
  // e = 0, m = 3 * 2^51, product = 15 * 2^51 and shift = 52, so the quotient is 7 with a remainder
  // and the result is 1.
  const UInt128 quotient = shift >= 128 ? 0 : product >> shift;
  const bool remainder = shift >= 128 ? product != 0 : (product & ((one << shift) - 1)) != 0;
  if (quotient != t) return quotient < t ? -1 : 1;
  return remainder ? 1 : 0;
}

// Signed binary fraction against signed decimal fraction.
int CompareMixedFractions(double f, int64_t decimalUnits, int scale) {
  // Different signs decide at once, and two zero fractions are equal.
  const int sf = Sign3(f, 0.0), st = Sign3<int64_t>(decimalUnits, 0);
  if (sf != st) return sf < st ? -1 : 1;
  if (sf == 0) return 0;
  const auto raw = static_cast<uint64_t>(decimalUnits);
  // The magnitude of decimalUnits is taken in unsigned arithmetic, which also covers INT64_MIN.
  // For two negatives the magnitude order is reversed, so -0.75 against -0.7 gives -1.
  const uint64_t t = sf > 0 ? raw : 0 - raw;
  const int magnitudeOrder = CompareBinaryToDecimal(std::fabs(f), t, scale);
  return sf > 0 ? magnitudeOrder : -magnitudeOrder;
}

int CompareFractions(const NumberKey& a, const NumberKey& b) {
  if (!a.decimal && !b.decimal) return Sign3(a.binary, b.binary);
  if (a.decimal && b.decimal) {
    // Two decimal fractions are brought to a common scale by cross-multiplying in Int128: 5 at
    // scale 1 against 50 at scale 2 is 500 against 500, so they are equal.
    return Sign3(static_cast<Int128>(a.decimalUnits) * PowerOfTen(b.scale),
                 static_cast<Int128>(b.decimalUnits) * PowerOfTen(a.scale));
  }
  // CompareMixedFractions takes the binary side first, so when a is the decimal side the result is
  // negated.
  return a.decimal ? -CompareMixedFractions(b.binary, a.decimalUnits, a.scale)
                   : CompareMixedFractions(a.binary, b.decimalUnits, b.scale);
}

int CompareKeys(const NumberKey& a, const NumberKey& b) {
  if (a.band != b.band) return a.band < b.band ? -1 : 1;
  // Two NaNs count as equal here, so Compare still ranks them; the huge bands compare their
  // doubles.
  if (a.band == 2) return 0;
  if (a.band != 0) return Sign3(a.huge, b.huge);
  // The whole part truncates toward zero and the fraction shares its sign, so each whole value
  // covers a range no other whole overlaps, and the fraction only breaks a tie.
  if (a.whole != b.whole) return a.whole < b.whole ? -1 : 1;
  return CompareFractions(a, b);
}

// ---------------------------------------------------------------------------
// Kinds and their place in the order: numbers, then date-times, then texts
// (any kind this file does not know is ordered by its text).

enum Domain { kNumbers = 0, kDates = 1, kTexts = 2 };

Domain DomainOf(const clsVariant& v) {
  switch (v.GetType()) {
    // Bool counts as a number, so true and false are ordered among the numbers, not as text.
    case kVariantBool: case kVariantInt: case kVariantInt64: case kVariantUInt64:
    case kVariantDouble: case kVariantCurrency:
      return kNumbers;
    case kVariantDateTime:
      return kDates;
    default:
      return kTexts;
  }
}

// Only the double kind can hold a NaN.
bool IsNaN(const clsVariant& v) {
  return v.GetType() == kVariantDouble && std::isnan(v.ToDouble());
}

NumberKey KeyOf(const clsVariant& v) {
  switch (v.GetType()) {
    // UInt64 is read unsigned, so values above INT64_MAX keep their size; bool, int and int64
    // reach the default.
    case kVariantUInt64: return KeyOfInteger(v.ToUInt64());
    case kVariantDouble: return KeyOfDouble(v.ToDouble());
    case kVariantCurrency: return KeyOfCurrency(v.ToCurrency());
    default: return KeyOfInteger(v.ToInt64());
  }
}

// All `length` bytes count (zero bytes too); the empty text is the same
// with or without a buffer.
int CompareFolded(const clsString& a, const clsString& b) {
  const int la = a.GetLength(), lb = b.GetLength();
  // The folded bytes of the shorter length decide first, then the length: "abc" against "ABCD"
  // ties on 3 bytes, and 3 - 4 puts the shorter first.
  const int d = CompareBytesNoCase(a.data, b.data, la < lb ? la : lb);
  return d != 0 ? d : la - lb;
}

int CompareTexts(const clsVariant& a, const clsVariant& b) {
  const auto* sa = dynamic_cast<const clsVariantString*>(&a);
  const auto* sb = dynamic_cast<const clsVariantString*>(&b);
  // Two text variants are compared on their stored values; any other pair goes through ToString.
  if (sa && sb) return CompareFolded(sa->value, sb->value);
  return CompareFolded(sa ? sa->value : a.ToString(), sb ? sb->value : b.ToString());
}

// ---------------------------------------------------------------------------
// Little-endian payloads.

bool Fits(const clsString& buffer, int position, int64_t count) {
  // position + count is computed in 64 bits, so a large count cannot wrap past the check.
  return position >= 0 && position + count <= buffer.GetLength();
}

bool PutLittleEndian(clsString& buffer, int& position, uint64_t v, int count) {
  unsigned char bytes[8];
  // The low byte goes first: 0x0102 with count 2 writes 02 01. A count of 0 writes nothing and
  // succeeds, which the empty text's zero length bytes rely on.
  for (int i = 0; i < count; ++i, v >>= 8) bytes[i] = static_cast<unsigned char>(v);
  return count == 0 || buffer.PutBytes(bytes, count, position);
}

uint64_t GetLittleEndian(const clsString& buffer, int position, int count) {
  uint64_t v = 0;
  // Callers check Fits first. The bytes are read from the last down, so each shift moves the bytes
  // already read up by one byte.
  for (int i = count - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(buffer.data[position + i]);
  return v;
}

// Signed values pass through their own unsigned type, so int32 -1 becomes 0xFFFFFFFF, not 64 set
// bits, and its 4 bytes carry it whole.
template <typename T>
uint64_t BitsOf(T v) {
  if constexpr (std::is_same_v<T, double>) return std::bit_cast<uint64_t>(v);
  else return static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
}

// The reverse of BitsOf: the low bits pass back through the unsigned type, so 0xFFFFFFFF reads as
// int32 -1.
template <typename T>
T FromBits(uint64_t bits) {
  if constexpr (std::is_same_v<T, double>) return std::bit_cast<double>(bits);
  else return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
}

// A double truncated into T the range-checked way.
template <typename T>
T FromDoubleTo(double v) {
  if constexpr (std::is_same_v<T, double>) return v;
  else if constexpr (std::is_same_v<T, uint64_t>) return TruncToUInt64(v);
  else if constexpr (std::is_same_v<T, int64_t>) return TruncToInt64(v);
  else return TruncToInt32(v);
}

// A whole decimal integer text: blanks, an optional "-", digits, and no
// fraction or base prefix after them. The magnitude saturates.
bool ParseWholeNumber(const clsString& text, bool& negative, uint64_t& magnitude) {
  const int length = text.GetLength();
  int i = 0;
  while (i < length && IsBlank(text.data[i])) ++i;
  // Blanks are skipped before the optional "-", and a text with no digits after them fails.
  negative = i < length && text.data[i] == '-';
  if (negative) ++i;
  const int first = i;
  magnitude = 0;
  for (; i < length && text.data[i] >= '0' && text.data[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text.data[i] - '0');
    // The magnitude saturates instead of wrapping: once magnitude * 10 + digit would pass
    // UINT64_MAX, it stays at UINT64_MAX.
    magnitude = magnitude > (UINT64_MAX - digit) / 10 ? UINT64_MAX : magnitude * 10 + digit;
  }
  if (i == first) return false;
  const char next = i < length ? text.data[i] : '\0';
  // A number followed by ".", ",", "x" or "b" is refused, so "1.5" or "0x10" falls through to the
  // double path in FromText.
  return next != '.' && next != ',' && next != 'x' && next != 'b';
}

template <typename T>
T FromText(const clsString& text) {
  bool negative = false;
  uint64_t magnitude = 0;
  if constexpr (std::is_same_v<T, uint64_t>) {
    if (ParseWholeNumber(text, negative, magnitude)) return negative ? 0 : magnitude;
  } else if constexpr (std::is_same_v<T, int64_t>) {
    if (ParseWholeNumber(text, negative, magnitude)) {
      if (!negative) return magnitude > INT64_MAX ? INT64_MAX : static_cast<int64_t>(magnitude);
      // A negative text reads as 0 for the unsigned kind, and the signed kind clamps to INT64_MAX
      // and INT64_MIN. "-9223372036854775808" has magnitude 2^63 and maps to INT64_MIN exactly.
      return magnitude >= uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    }
  }
  // The int32 and double kinds always arrive here, as do texts that ParseWholeNumber refused.
  return FromDoubleTo<T>(text.ToDouble(0.0));
}

clsString DecimalText(int64_t v) {
  clsString text;
  // The magnitude is negated in unsigned arithmetic, so INT64_MIN gives 9223372036854775808 with
  // the sign passed apart.
  text.FromInt(v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v), v < 0, 10, 0);
  return text;
}

clsString DecimalText(uint64_t v) {
  clsString text;
  text.FromInt(v, false, 10, 0);
  return text;
}

clsString DoubleText(double v) {
  clsString text;
  text.FromDouble(v, -1);
  return text;
}

// Bytes of a tagged form's payload by type code; -1 for the text kind.
int PayloadSize(int type) {
  switch (type) {
    // Bool and int payloads are 4 bytes, every other code but text is 8, and the text form is
    // counted.
    case kVariantBool: case kVariantInt: return 4;
    case kVariantString: return -1;
    default: return 8;
  }
}

bool ReadAppend(FILE* file, clsString& buffer, int64_t count) {
  char chunk[4096];
  // Reading in 4096-byte pieces grows the buffer only as bytes actually arrive. A short read
  // fails, and the bytes already appended stay.
  while (count > 0) {
    const size_t want = count < static_cast<int64_t>(sizeof(chunk)) ? static_cast<size_t>(count)
                                                                     : sizeof(chunk);
    if (fread(chunk, 1, want, file) != want) return false;
    buffer.Append(chunk, static_cast<int>(want));
    count -= static_cast<int64_t>(want);
  }
  return true;
}

// The text payload: count byte, that many length bytes, the text bytes.
bool ReadTextPayload(FILE* file, clsString& buffer) {
  if (!ReadAppend(file, buffer, 1)) return false;
  // n is the count byte just appended, and the length is decoded from the n bytes read after it.
  // It is capped before Reserve, so a bad length cannot ask for more memory.
  const int n = static_cast<unsigned char>(buffer.data[buffer.GetLength() - 1]);
  if (n > 8 || !ReadAppend(file, buffer, n)) return false;
  const uint64_t length = GetLittleEndian(buffer, buffer.GetLength() - n, n);
  if (length > kMaxCountedLength) return false;
  buffer.Reserve(buffer.GetLength() + static_cast<int>(length));
  return ReadAppend(file, buffer, static_cast<int64_t>(length));
}

}  // namespace

// ---------------------------------------------------------------------------
// clsVariant

// order receives the place of this value against other; the result is false
// when either is a NaN, with which every IEEE comparison fails.
bool clsVariant::Ordered(const clsVariant& other, int& order) const {
  const Domain a = DomainOf(*this), b = DomainOf(other);
  // Domains rank numbers, then date-times, then texts; within one domain the comparison for that
  // domain gives the order.
  if (a != b) order = a < b ? -1 : 1;
  else if (a == kDates) order = ToDateTime().Compare(other.ToDateTime());
  else if (a == kTexts) order = CompareTexts(*this, other);
  else order = CompareKeys(KeyOf(*this), KeyOf(other));
  // order is set even when a NaN is involved, so Compare ranks a NaN above every other number,
  // while every Is test returns false.
  return !IsNaN(*this) && !IsNaN(other);
}

int clsVariant::Compare(const clsVariant& other) const {
  int order = 0;
  Ordered(other, order);
  return order;
}

bool clsVariant::IsEqual(const clsVariant& other) const {
  int order = 0;
  // Each test is false when either side is a NaN, so IsLessOrEqual is not the negation of
  // IsGreater.
  return Ordered(other, order) && order == 0;
}

bool clsVariant::IsGreater(const clsVariant& other) const {
  int order = 0;
  return Ordered(other, order) && order > 0;
}

bool clsVariant::IsLess(const clsVariant& other) const {
  int order = 0;
  return Ordered(other, order) && order < 0;
}

bool clsVariant::IsGreaterOrEqual(const clsVariant& other) const {
  int order = 0;
  return Ordered(other, order) && order >= 0;
}

bool clsVariant::IsLessOrEqual(const clsVariant& other) const {
  int order = 0;
  return Ordered(other, order) && order <= 0;
}

clsVariant& clsVariant::AssignOrClear(const clsVariant* other) {
  return other ? Assign(*other) : Clear();
}

bool clsVariant::WriteType(clsString& buffer, int& position) const {
  const auto code = static_cast<unsigned char>(GetType());
  return buffer.PutBytes(&code, 1, position);
}

bool clsVariant::CheckType(const clsString& buffer, int& position) const {
  const bool match = Fits(buffer, position, 1) &&
                     static_cast<unsigned char>(buffer.data[position]) == GetType();
  // The position moves past the type byte whether or not it matches; the guard keeps the int from
  // overflowing.
  if (position < INT32_MAX) ++position;
  return match;
}

int clsVariant::WriteToFile(FILE* file, clsString& buffer) const {
  // buffer is the caller's scratch space and holds the whole tagged form after a write. The result
  // is 0 for a null file, a failed Serialize, a short write or a failed flush.
  buffer.AssignText("");
  int position = 0;
  if (file == nullptr || !Serialize(buffer, position)) return 0;
  const auto size = static_cast<size_t>(buffer.GetLength());
  const bool written = fwrite(buffer.data, 1, size, file) == size && fflush(file) == 0;
  return written ? static_cast<int>(size) : 0;
}

int clsVariant::ReadFromFile(FILE* file, clsString& buffer) {
  buffer.AssignText("");
  if (file == nullptr) return 0;
  const int type = fgetc(file);
  // A type byte other than this variant's type fails with that byte already consumed, and so does
  // EOF.
  if (type != GetType()) return 0;
  const char code = static_cast<char>(type);
  buffer.Append(&code, 1);
  const int size = PayloadSize(type);
  if (!(size < 0 ? ReadTextPayload(file, buffer) : ReadAppend(file, buffer, size))) return 0;
  int position = 0;
  // The gathered bytes are parsed by Deserialize from position 0, so the same checks as for a
  // buffer apply. The result is the count of bytes read.
  return Deserialize(buffer, position) ? buffer.GetLength() : 0;
}

// ---------------------------------------------------------------------------
// The number kinds

template <typename T, int Code, typename Self>
clsVariant& clsVariantNumeric<T, Code, Self>::Clear() {
  value = 0;
  return *this;
}

template <typename T, int Code, typename Self>
clsVariant* clsVariantNumeric<T, Code, Self>::Clone() const {
  // Clone creates Self, so the copy keeps the derived kind and its overrides.
  return new Self(value);
}

template <typename T, int Code, typename Self>
clsVariant& clsVariantNumeric<T, Code, Self>::Assign(const clsVariant& other) {
  if constexpr (std::is_same_v<T, int32_t>) value = other.ToInt();
  else if constexpr (std::is_same_v<T, int64_t>) value = other.ToInt64();
  else if constexpr (std::is_same_v<T, uint64_t>) value = other.ToUInt64();
  else value = other.ToDouble();
  return *this;
}

template <typename T, int Code, typename Self>
clsString clsVariantNumeric<T, Code, Self>::ToString() const {
  if constexpr (std::is_same_v<T, double>) return DoubleText(value);
  else if constexpr (std::is_same_v<T, uint64_t>) return DecimalText(value);
  else return DecimalText(static_cast<int64_t>(value));
}

template <typename T, int Code, typename Self>
clsDateTime clsVariantNumeric<T, Code, Self>::ToDateTime() const {
  clsDateTime when;
  when.FromDouble(ToDouble());
  return when;
}

template <typename T, int Code, typename Self>
clsCurrency clsVariantNumeric<T, Code, Self>::ToCurrency() const {
  return clsCurrency().FromDouble(ToDouble());
}

template <typename T, int Code, typename Self>
clsVariant& clsVariantNumeric<T, Code, Self>::SetString(const clsString& v) {
  value = FromText<T>(v);
  return *this;
}

template <typename T, int Code, typename Self>
clsVariant& clsVariantNumeric<T, Code, Self>::SetDouble(double v) {
  value = FromDoubleTo<T>(v);
  return *this;
}

template <typename T, int Code, typename Self>
clsVariant& clsVariantNumeric<T, Code, Self>::SetCurrency(const clsCurrency& v) {
  // The integer kinds take only the truncated units, narrowed to T, so the fraction is dropped.
  if constexpr (std::is_same_v<T, double>) value = v.ToDouble();
  else value = NarrowTruncated<T>(v.TruncatedUnits());
  return *this;
}

template <typename T, int Code, typename Self>
bool clsVariantNumeric<T, Code, Self>::Serialize(clsString& buffer, int& position) const {
  // The type byte, then sizeof(T) little-endian bytes: clsVariantInt 1 is the code followed by 01
  // 00 00 00, 5 bytes in all.
  return WriteType(buffer, position) &&
         PutLittleEndian(buffer, position, BitsOf(value), sizeof(T));
}

template <typename T, int Code, typename Self>
bool clsVariantNumeric<T, Code, Self>::Deserialize(const clsString& buffer, int& position) {
  // A wrong type zeroes the value. A payload too short for T returns false with the position just
  // past the type byte.
  if (!CheckType(buffer, position)) {
    value = 0;
    return false;
  }
  if (!Fits(buffer, position, sizeof(T))) return false;
  value = FromBits<T>(GetLittleEndian(buffer, position, sizeof(T)));
  position += sizeof(T);
  return true;
}

// The five number kinds are instantiated here, where the template's members are defined; bool and
// int share the int32 form under different codes.
template class clsVariantNumeric<int32_t, kVariantBool, clsVariantBool>;
template class clsVariantNumeric<int32_t, kVariantInt, clsVariantInt>;
template class clsVariantNumeric<int64_t, kVariantInt64, clsVariantInt64>;
template class clsVariantNumeric<uint64_t, kVariantUInt64, clsVariantUInt64>;
template class clsVariantNumeric<double, kVariantDouble, clsVariantDouble>;

// Any non-zero value clones as 1.
clsVariant* clsVariantBool::Clone() const { return new clsVariantBool(value != 0 ? 1 : 0); }

clsVariant& clsVariantBool::Assign(const clsVariant& other) {
  value = other.ToBool() ? 1 : 0;
  return *this;
}

clsString clsVariantBool::ToLiteral() const { return clsString(value != 0 ? "true" : "false"); }

// ---------------------------------------------------------------------------
// Text

clsVariant& clsVariantString::Clear() {
  value = clsString();
  return *this;
}

clsVariant& clsVariantString::Assign(const clsVariant& other) {
  value = other.ToString();
  return *this;
}

// An empty text without a buffer reads as 0.
int32_t clsVariantString::ToInt() const { return value.data ? TextToInt(value.data) : 0; }

// False for the empty text and for texts starting with "0", "F", "N" (any
// case) or a blank.
bool clsVariantString::ToBool() const {
  if (!value.HasText()) return false;
  switch (value.data[0]) {
    case '0': case 'F': case 'f': case 'N': case 'n': case ' ': return false;
    default: return true;
  }
}

int64_t clsVariantString::ToInt64() const {
  const uint64_t magnitude = ToUInt64();
  // The unsigned reading is negated in unsigned arithmetic when the text starts with "-", then
  // taken as signed.
  return static_cast<int64_t>(value.HasText() && value.data[0] == '-' ? 0 - magnitude : magnitude);
}

uint64_t clsVariantString::ToUInt64() const { return value.data ? value.ToUInt64() : 0; }

clsDateTime clsVariantString::ToDateTime() const {
  clsDateTime when;
  when.Parse(value);
  return when;
}

clsCurrency clsVariantString::ToCurrency() const {
  return clsCurrency().FromDouble(value.ToDouble(0.0));
}

clsVariant& clsVariantString::SetString(const clsString& v) {
  value = v;
  return *this;
}

clsVariant& clsVariantString::SetInt64(int64_t v) {
  value = DecimalText(v);
  return *this;
}

clsVariant& clsVariantString::SetUInt64(uint64_t v) {
  value = DecimalText(v);
  return *this;
}

clsVariant& clsVariantString::SetDouble(double v) {
  value = DoubleText(v);
  return *this;
}

// Type byte, n = bytes of the length (0..8, as few as hold it), the length
// little-endian, the text bytes.
bool clsVariantString::Serialize(clsString& buffer, int& position) const {
  const int length = value.GetLength();
  unsigned char n = 0;
  // n counts the bytes of the length. 300 is 0x12C, so n is 2 and the form is type, 02, 2C 01,
  // then the 300 text bytes. The empty text has n 0 and takes two bytes in all.
  for (uint32_t rest = static_cast<uint32_t>(length); rest != 0; rest >>= 8) ++n;
  return WriteType(buffer, position) && buffer.PutBytes(&n, 1, position) &&
         PutLittleEndian(buffer, position, static_cast<uint64_t>(length), n) &&
         (length == 0 || buffer.PutBytes(value.data, length, position));
}

// A malformed form (more than 8 length bytes, a length above 10485760 or one
// that runs past the buffer) is refused: the text stays empty, the position
// stays on the count byte and the result is false.
bool clsVariantString::Deserialize(const clsString& buffer, int& position) {
  // Clearing first means every refused form leaves the empty text.
  Clear();
  if (!CheckType(buffer, position)) return false;
  if (!Fits(buffer, position, 1)) return false;
  const int n = static_cast<unsigned char>(buffer.data[position]);
  if (n > 8 || !Fits(buffer, position + 1, n)) return false;
  const uint64_t length = GetLittleEndian(buffer, position + 1, n);
  const int start = position + 1 + n;
  // The length is checked against kMaxCountedLength before the cast to int and before Fits.
  if (length > kMaxCountedLength || !Fits(buffer, start, static_cast<int64_t>(length))) return false;
  if (length > 0) value = clsString(buffer.data + start, static_cast<int>(length));
  position = start + static_cast<int>(length);
  return true;
}

// ---------------------------------------------------------------------------
// Currency

clsVariant& clsVariantCurrency::Clear() {
  // Only the amount is zeroed; the scale stays.
  value.value = 0;
  return *this;
}

clsVariant& clsVariantCurrency::Assign(const clsVariant& other) {
  value = other.ToCurrency();
  return *this;
}

// Every integer reading takes the truncated units and narrows them to the target type.
int32_t clsVariantCurrency::ToInt() const { return NarrowTruncated<int32_t>(value.TruncatedUnits()); }
int64_t clsVariantCurrency::ToInt64() const { return value.TruncatedUnits(); }
uint64_t clsVariantCurrency::ToUInt64() const {
  return NarrowTruncated<uint64_t>(value.TruncatedUnits());
}
uint32_t clsVariantCurrency::ToULong() const {
  return NarrowTruncated<uint32_t>(value.TruncatedUnits());
}

clsDateTime clsVariantCurrency::ToDateTime() const {
  clsDateTime when;
  when.FromDouble(value.ToDouble());
  return when;
}

clsVariant& clsVariantCurrency::SetString(const clsString& v) {
  value.SetAmount(v.ToDouble(0.0));
  return *this;
}

clsVariant& clsVariantCurrency::SetDouble(double v) {
  value.SetAmount(v);
  return *this;
}

clsVariant& clsVariantCurrency::SetDateTime(const clsDateTime& v) {
  value.FromDateTime(v);
  return *this;
}

clsVariant& clsVariantCurrency::SetCurrency(const clsCurrency& v) {
  value = v;
  return *this;
}

// The scale is not written: a form read back takes this variant's scale.
bool clsVariantCurrency::Serialize(clsString& buffer, int& position) const {
  return WriteType(buffer, position) &&
         PutLittleEndian(buffer, position, static_cast<uint64_t>(value.value), 8);
}

bool clsVariantCurrency::Deserialize(const clsString& buffer, int& position) {
  const bool ok = CheckType(buffer, position) && Fits(buffer, position, 8);
  // A failed read leaves the amount 0, and the position moves 8 bytes only on success.
  value.value = ok ? static_cast<int64_t>(GetLittleEndian(buffer, position, 8)) : 0;
  if (ok) position += 8;
  return ok;
}

// ---------------------------------------------------------------------------
// Date-time

clsVariant& clsVariantDateTime::Clear() {
  value.Clear();
  return *this;
}

clsVariant& clsVariantDateTime::Assign(const clsVariant& other) {
  value = other.ToDateTime();
  return *this;
}

clsCurrency clsVariantDateTime::ToCurrency() const {
  // The raw date-time value becomes a currency amount through a double.
  return clsCurrency().FromDouble(static_cast<double>(value.Raw()));
}

clsVariant& clsVariantDateTime::SetString(const clsString& v) {
  value.Parse(v);
  return *this;
}

clsVariant& clsVariantDateTime::SetBool(bool v) {
  // true leaves the date-time as it is; only false clears it.
  if (!v) value.Clear();
  return *this;
}

// A double is truncated to the unsigned raw form.
clsVariant& clsVariantDateTime::SetDouble(double v) { return SetRaw(TruncToUInt64(v)); }

clsVariant& clsVariantDateTime::SetDateTime(const clsDateTime& v) {
  value = v;
  return *this;
}

clsVariant& clsVariantDateTime::SetCurrency(const clsCurrency& v) {
  return SetRaw(NarrowTruncated<uint64_t>(v.TruncatedUnits()));
}

clsVariant& clsVariantDateTime::SetRaw(uint64_t raw) {
  value.FromRaw(raw);
  return *this;
}

bool clsVariantDateTime::Serialize(clsString& buffer, int& position) const {
  // The 8 stored bytes go out as they are, with no byte-order conversion.
  return WriteType(buffer, position) && buffer.PutBytes(value.bytes, 8, position);
}

// A payload that is not a valid date-time reads as the empty date-time.
bool clsVariantDateTime::Deserialize(const clsString& buffer, int& position) {
  value.Clear();
  if (!CheckType(buffer, position) || !Fits(buffer, position, 8)) return false;
  for (int i = 0; i < 8; ++i) value.bytes[i] = static_cast<uint8_t>(buffer.data[position + i]);
  // The result is still true, and the position moves 8 bytes even when an invalid payload was
  // cleared.
  if (!value.IsValid()) value.Clear();
  position += 8;
  return true;
}

clsString clsVariantDateTime::ToLiteral() const { return value.ToIsoString().Quoted('\''); }

}  // namespace zorbbase
