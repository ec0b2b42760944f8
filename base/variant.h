// clsVariant: the typed value of the base library. One of eight kinds behind
// one virtual interface: each kind converts itself to every other kind, takes
// its value from any variant through that variant's conversions, compares
// itself with any variant, prints itself as text and as a literal, and writes
// itself into a byte buffer in a tagged form that it reads back.
//
// Compare is one total order over all kinds, so sorting and bisection over
// keys of mixed kinds stay consistent:
//   - numbers (Bool, Int, Int64, UInt64, Double, Currency) come first and
//     compare by their exact numeric value; a NaN sorts after every number
//     and equals every NaN;
//   - date-times come next, in time order, the empty date-time first;
//   - texts come last, compared byte by byte with the ASCII letters folded to
//     lower case and every other byte taken as unsigned; on a common prefix
//     the shorter text sorts first.
// IsEqual, IsGreater, IsLess, IsGreaterOrEqual and IsLessOrEqual agree with
// Compare, except that every one of them is false when either side is a NaN.
#pragma once
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "base/currency.h"
#include "base/datetime.h"
#include "base/numconv.h"
#include "base/string.h"

namespace zorbbase {

// Type codes: the first byte of every serialised form.
enum : int {
  kVariantBool = 66,
  kVariantInt = 67,
  kVariantInt64 = 68,
  kVariantUInt64 = 69,
  kVariantDouble = 76,
  kVariantString = 77,
  kVariantCurrency = 78,
  kVariantDateTime = 79,
};

class clsVariant {
 public:
  virtual ~clsVariant() = default;
  virtual int GetType() const = 0;
  // Back to the constructed value (a currency keeps its scale).
  virtual clsVariant& Clear() = 0;
  // A new variant of the same class and value, owned by the caller.
  virtual clsVariant* Clone() const = 0;
  // Takes the other's value converted to this kind.
  virtual clsVariant& Assign(const clsVariant& other) = 0;
  // Negative, 0 or positive in the total order described above.
  virtual int Compare(const clsVariant& other) const;
  virtual clsString ToString() const = 0;
  virtual int32_t ToInt() const = 0;
  virtual bool ToBool() const = 0;
  virtual int64_t ToInt64() const = 0;
  virtual uint64_t ToUInt64() const = 0;
  // The narrow integer forms keep the low bits of ToInt by default.
  virtual int32_t ToLong() const { return ToInt(); }
  virtual uint32_t ToULong() const { return static_cast<uint32_t>(ToInt()); }
  virtual int16_t ToShort() const { return static_cast<int16_t>(ToInt()); }
  virtual uint16_t ToUShort() const { return static_cast<uint16_t>(ToInt()); }
  virtual int8_t ToChar() const { return static_cast<int8_t>(ToInt()); }
  virtual uint8_t ToUChar() const { return static_cast<uint8_t>(ToInt()); }
  virtual double ToDouble() const = 0;
  virtual clsDateTime ToDateTime() const = 0;
  virtual clsCurrency ToCurrency() const = 0;
  virtual clsVariant& SetString(const clsString& v) = 0;
  // The narrow integer setters and SetBool (0 or 1) store through SetInt64
  // by default.
  virtual clsVariant& SetInt(int32_t v) { return SetInt64(v); }
  virtual clsVariant& SetBool(bool v) { return SetInt64(v ? 1 : 0); }
  virtual clsVariant& SetInt64(int64_t v) = 0;
  virtual clsVariant& SetUInt64(uint64_t v) = 0;
  virtual clsVariant& SetLong(int32_t v) { return SetInt64(v); }
  virtual clsVariant& SetULong(uint32_t v) { return SetInt64(v); }
  virtual clsVariant& SetShort(int16_t v) { return SetInt64(v); }
  virtual clsVariant& SetUShort(uint16_t v) { return SetInt64(v); }
  virtual clsVariant& SetChar(int8_t v) { return SetInt64(v); }
  virtual clsVariant& SetUChar(uint8_t v) { return SetInt64(v); }
  virtual clsVariant& SetDouble(double v) = 0;
  // By default a date-time is stored as its day value.
  virtual clsVariant& SetDateTime(const clsDateTime& v) { return SetDouble(v.ToDouble()); }
  virtual clsVariant& SetCurrency(const clsCurrency& v) = 0;
  // Writes the type byte at position (growing the buffer) and advances it.
  virtual bool WriteType(clsString& buffer, int& position) const;
  // Reads the byte at position, advancing by 1 in any case; true when it is
  // this kind's type code.
  virtual bool CheckType(const clsString& buffer, int& position) const;
  // Writes the tagged form at position and advances past it.
  virtual bool Serialize(clsString& buffer, int& position) const = 0;
  // Reads this kind's tagged form at position; false on a wrong type byte
  // or a form that does not fit the buffer.
  virtual bool Deserialize(const clsString& buffer, int& position) = 0;
  virtual clsString ToLiteral() const = 0;
  virtual clsVariant& AssignOrClear(const clsVariant* other);
  virtual bool IsEqual(const clsVariant& other) const;
  virtual bool IsGreater(const clsVariant& other) const;
  virtual bool IsLess(const clsVariant& other) const;
  virtual bool IsGreaterOrEqual(const clsVariant& other) const;
  virtual bool IsLessOrEqual(const clsVariant& other) const;
  // Serialises into buffer and writes it with one write, flushed so that a
  // failing device shows: bytes written, or 0 on failure.
  virtual int WriteToFile(FILE* file, clsString& buffer) const;
  // Reads one tagged form of this kind into buffer and deserialises it:
  // bytes read, or 0 on failure (texts above 10485760 bytes are refused).
  virtual int ReadFromFile(FILE* file, clsString& buffer);

 private:
  bool Ordered(const clsVariant& other, int& order) const;
};

// The number kinds over their value type T: Bool and Int over int32_t, Int64,
// UInt64 and Double over their own types. Self is the concrete class.
template <typename T, int Code, typename Self>
class clsVariantNumeric : public clsVariant {
 public:
  T value{};

  clsVariantNumeric() = default;
  explicit clsVariantNumeric(T v) : value(v) {}

  int GetType() const override { return Code; }
  clsVariant& Clear() override;
  clsVariant* Clone() const override;
  clsVariant& Assign(const clsVariant& other) override;
  clsString ToString() const override;
  int32_t ToInt() const override { return To<int32_t>(); }
  bool ToBool() const override { return value != 0; }
  int64_t ToInt64() const override { return To<int64_t>(); }
  uint64_t ToUInt64() const override { return To<uint64_t>(); }
  // A double keeps the low 32 bits of its truncated value, not of ToInt.
  uint32_t ToULong() const override { return To<uint32_t>(); }
  double ToDouble() const override { return static_cast<double>(value); }
  clsDateTime ToDateTime() const override;
  clsCurrency ToCurrency() const override;
  clsVariant& SetString(const clsString& v) override;
  clsVariant& SetInt64(int64_t v) override { return Store(v); }
  clsVariant& SetUInt64(uint64_t v) override { return Store(v); }
  clsVariant& SetDouble(double v) override;
  clsVariant& SetCurrency(const clsCurrency& v) override;
  bool Serialize(clsString& buffer, int& position) const override;
  bool Deserialize(const clsString& buffer, int& position) override;
  clsString ToLiteral() const override { return ToString(); }

 protected:
  // This value as X: integers keep their low bits (two's complement), a
  // double is truncated with its range checked.
  template <typename X>
  X To() const {
    if constexpr (std::is_integral_v<T>) return static_cast<X>(value);
    else if constexpr (std::is_same_v<X, uint64_t>) return TruncToUInt64(value);
    else return NarrowTruncated<X>(TruncToInt64(value));
  }
  template <typename I>
  clsVariant& Store(I v) {
    value = static_cast<T>(v);
    return *this;
  }
};

class clsVariantBool;
class clsVariantInt;
class clsVariantInt64;
class clsVariantUInt64;
class clsVariantDouble;
extern template class clsVariantNumeric<int32_t, kVariantBool, clsVariantBool>;
extern template class clsVariantNumeric<int32_t, kVariantInt, clsVariantInt>;
extern template class clsVariantNumeric<int64_t, kVariantInt64, clsVariantInt64>;
extern template class clsVariantNumeric<uint64_t, kVariantUInt64, clsVariantUInt64>;
extern template class clsVariantNumeric<double, kVariantDouble, clsVariantDouble>;

// A 32-bit integer read as a truth value; integer setters store their
// argument unreduced, Clone and Assign reduce it to 0 or 1.
class clsVariantBool : public clsVariantNumeric<int32_t, kVariantBool, clsVariantBool> {
 public:
  using clsVariantNumeric::clsVariantNumeric;
  clsVariant* Clone() const override;
  clsVariant& Assign(const clsVariant& other) override;
  clsString ToLiteral() const override;
};

class clsVariantInt : public clsVariantNumeric<int32_t, kVariantInt, clsVariantInt> {
 public:
  using clsVariantNumeric::clsVariantNumeric;
};

class clsVariantInt64 : public clsVariantNumeric<int64_t, kVariantInt64, clsVariantInt64> {
 public:
  using clsVariantNumeric::clsVariantNumeric;
};

class clsVariantUInt64 : public clsVariantNumeric<uint64_t, kVariantUInt64, clsVariantUInt64> {
 public:
  using clsVariantNumeric::clsVariantNumeric;
};

class clsVariantDouble : public clsVariantNumeric<double, kVariantDouble, clsVariantDouble> {
 public:
  using clsVariantNumeric::clsVariantNumeric;
};

// The value kinds that are not numbers share this frame: V is the payload.
template <typename V, int Code, typename Self>
class clsVariantValue : public clsVariant {
 public:
  V value{};

  clsVariantValue() = default;
  explicit clsVariantValue(const V& v) : value(v) {}

  int GetType() const override { return Code; }
  clsVariant* Clone() const override { return new Self(value); }
};

class clsVariantString : public clsVariantValue<clsString, kVariantString, clsVariantString> {
 public:
  using clsVariantValue::clsVariantValue;
  explicit clsVariantString(const char* text) : clsVariantValue(clsString(text)) {}

  clsVariant& Clear() override;
  clsVariant& Assign(const clsVariant& other) override;
  clsString ToString() const override { return value; }
  int32_t ToInt() const override;
  bool ToBool() const override;
  int64_t ToInt64() const override;
  uint64_t ToUInt64() const override;
  double ToDouble() const override { return value.ToDouble(0.0); }
  clsDateTime ToDateTime() const override;
  clsCurrency ToCurrency() const override;
  clsVariant& SetString(const clsString& v) override;
  clsVariant& SetInt64(int64_t v) override;
  clsVariant& SetUInt64(uint64_t v) override;
  clsVariant& SetDouble(double v) override;
  clsVariant& SetCurrency(const clsCurrency& v) override { return SetDouble(v.ToDouble()); }
  bool Serialize(clsString& buffer, int& position) const override;
  bool Deserialize(const clsString& buffer, int& position) override;
  clsString ToLiteral() const override { return value.Quoted('\''); }
};

class clsVariantCurrency
    : public clsVariantValue<clsCurrency, kVariantCurrency, clsVariantCurrency> {
 public:
  using clsVariantValue::clsVariantValue;

  clsVariant& Clear() override;
  clsVariant& Assign(const clsVariant& other) override;
  clsString ToString() const override { return value.ToString(false, false); }
  int32_t ToInt() const override;
  bool ToBool() const override { return value.ToDouble() != 0; }
  int64_t ToInt64() const override;
  uint64_t ToUInt64() const override;
  uint32_t ToULong() const override;
  double ToDouble() const override { return value.ToDouble(); }
  clsDateTime ToDateTime() const override;
  clsCurrency ToCurrency() const override { return value; }
  clsVariant& SetString(const clsString& v) override;
  clsVariant& SetInt64(int64_t v) override { return SetDouble(static_cast<double>(v)); }
  clsVariant& SetUInt64(uint64_t v) override { return SetDouble(static_cast<double>(v)); }
  clsVariant& SetDouble(double v) override;
  clsVariant& SetDateTime(const clsDateTime& v) override;
  clsVariant& SetCurrency(const clsCurrency& v) override;
  bool Serialize(clsString& buffer, int& position) const override;
  bool Deserialize(const clsString& buffer, int& position) override;
  clsString ToLiteral() const override { return ToString(); }
};

// Integer conversions and setters use the "raw number": the eight bytes read
// as one unsigned number with byte 0 least significant; a raw number that is
// not a valid date-time sets the empty date-time.
class clsVariantDateTime
    : public clsVariantValue<clsDateTime, kVariantDateTime, clsVariantDateTime> {
 public:
  using clsVariantValue::clsVariantValue;

  clsVariant& Clear() override;
  clsVariant& Assign(const clsVariant& other) override;
  clsString ToString() const override { return value.ToString(); }
  int32_t ToInt() const override { return static_cast<int32_t>(value.Raw()); }
  bool ToBool() const override { return value.IsValid(); }
  int64_t ToInt64() const override { return static_cast<int64_t>(value.Raw()); }
  uint64_t ToUInt64() const override { return value.Raw(); }
  double ToDouble() const override { return static_cast<double>(value.Raw()); }
  clsDateTime ToDateTime() const override { return value; }
  clsCurrency ToCurrency() const override;
  clsVariant& SetString(const clsString& v) override;
  clsVariant& SetBool(bool v) override;
  clsVariant& SetInt64(int64_t v) override { return SetRaw(static_cast<uint64_t>(v)); }
  clsVariant& SetUInt64(uint64_t v) override { return SetRaw(v); }
  clsVariant& SetDouble(double v) override;
  clsVariant& SetDateTime(const clsDateTime& v) override;
  clsVariant& SetCurrency(const clsCurrency& v) override;
  bool Serialize(clsString& buffer, int& position) const override;
  bool Deserialize(const clsString& buffer, int& position) override;
  clsString ToLiteral() const override;

 private:
  clsVariant& SetRaw(uint64_t raw);
};

}  // namespace zorbbase
