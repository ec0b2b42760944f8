// FieldValue<T>: the rules of one value type, shared by the scalar field and
// the collection of that type: what a new value holds, how each setter's
// argument becomes a value, the text form, the order, the raw copy and the
// archive-file form. Every member has the same shape for the ten types:
//   Stored            what the field keeps (bool keeps its byte as uint8_t)
//   kVariant          the variant kind NewVariant hands out
//   Initial()         the value the empty text gives
//   FromText/FromInt/FromChar/FromBool/FromUInt64/FromDouble/FromDateTime
//   Text(v)           the text form
//   ToDateTime(v)     the value as a date-time
//   Compare(a, b)     -1, 0 or 1 in a total order
//   SetRaw(code, bytes, count, v)  bytes taken
//   Write(code, file, v), Read(code, file, v)  (false when the file ended)
//   ExportText/ImportText  the delimited-text form of a text form
#pragma once
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "fields/field.h"

namespace kelvora {

template <typename T>
struct FieldValue;

// Kinds whose delimited-text form is their plain text form.
struct PlainTextForm {
  static clsString ExportText(const clsString& text, const clsString&) { return text; }
  static clsString ImportText(const clsString& text, const clsString&) { return text; }
};

// short, int, char, bool, float, double and unsigned 64-bit.
template <typename T>
struct NumericFieldValue : PlainTextForm {
  using Stored = std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>;
  static constexpr FieldVariant kVariant =
      std::is_same_v<T, int32_t>    ? FieldVariant::Int
      : std::is_same_v<T, bool>     ? FieldVariant::Bool
      : std::is_same_v<T, double>   ? FieldVariant::Double
      : std::is_same_v<T, uint64_t> ? FieldVariant::UInt64
                                    : FieldVariant::None;

  static Stored Initial() { return FromText(clsString()); }
  static Stored FromText(const clsString& text);
  static Stored FromInt(int32_t v);
  static Stored FromChar(char v) { return FromInt(static_cast<signed char>(v)); }
  static Stored FromBool(bool v) { return FromInt(v ? 1 : 0); }
  static Stored FromUInt64(uint64_t v);
  static Stored FromDouble(double v);
  static Stored FromDateTime(const clsDateTime& v) { return FromDouble(v.ToDouble()); }
  static clsString Text(const Stored& v);
  static clsDateTime ToDateTime(const Stored& v);
  static int Compare(const Stored& a, const Stored& b);
  static int SetRaw(uint32_t code, const void* bytes, int count, Stored& v);
  static void Write(uint32_t code, FILE* file, const Stored& v);
  static bool Read(uint32_t code, FILE* file, Stored& v);
};

extern template struct NumericFieldValue<int16_t>;
extern template struct NumericFieldValue<int32_t>;
extern template struct NumericFieldValue<char>;
extern template struct NumericFieldValue<bool>;
extern template struct NumericFieldValue<float>;
extern template struct NumericFieldValue<double>;
extern template struct NumericFieldValue<uint64_t>;

template <> struct FieldValue<int16_t> : NumericFieldValue<int16_t> {};
template <> struct FieldValue<int32_t> : NumericFieldValue<int32_t> {};
template <> struct FieldValue<char> : NumericFieldValue<char> {};
template <> struct FieldValue<bool> : NumericFieldValue<bool> {};
template <> struct FieldValue<float> : NumericFieldValue<float> {};
template <> struct FieldValue<double> : NumericFieldValue<double> {};
template <> struct FieldValue<uint64_t> : NumericFieldValue<uint64_t> {};

template <>
struct FieldValue<clsDateTime> : PlainTextForm {
  using Stored = clsDateTime;
  static constexpr FieldVariant kVariant = FieldVariant::DateTime;

  static Stored Initial() { return FromText(clsString()); }
  static Stored FromText(const clsString& text);
  static Stored FromInt(int32_t v) { return FromDouble(v); }
  static Stored FromChar(char v) { return FromDouble(static_cast<signed char>(v)); }
  static Stored FromBool(bool v) { return FromDouble(v ? 1 : 0); }
  static Stored FromUInt64(uint64_t v) { return FromDouble(static_cast<double>(v)); }
  static Stored FromDouble(double v);
  static Stored FromDateTime(const clsDateTime& v) { return v; }
  static clsString Text(const Stored& v) { return v.ToString(); }
  static clsDateTime ToDateTime(const Stored& v) { return v; }
  static int Compare(const Stored& a, const Stored& b) { return a.Compare(b); }
  static int SetRaw(uint32_t code, const void* bytes, int count, Stored& v);
  static void Write(uint32_t code, FILE* file, const Stored& v);
  static bool Read(uint32_t code, FILE* file, Stored& v);
};

template <>
struct FieldValue<clsCurrency> : PlainTextForm {
  using Stored = clsCurrency;
  static constexpr FieldVariant kVariant = FieldVariant::Currency;

  static Stored Initial() { return FromText(clsString()); }
  static Stored FromText(const clsString& text) { return ParseFieldCurrency(text); }
  static Stored FromInt(int32_t v) { return FromDouble(v); }
  static Stored FromChar(char v) { return FromDouble(static_cast<signed char>(v)); }
  static Stored FromBool(bool v) { return FromDouble(v ? 1 : 0); }
  static Stored FromUInt64(uint64_t v) { return FromDouble(static_cast<double>(v)); }
  static Stored FromDouble(double v);
  static Stored FromDateTime(const clsDateTime& v) { return FromDouble(v.ToDouble()); }
  static clsString Text(const Stored& v) { return v.ToString(false, false); }
  static clsDateTime ToDateTime(const Stored& v);
  static int Compare(const Stored& a, const Stored& b) { return a.Compare(b); }
  static int SetRaw(uint32_t code, const void* bytes, int count, Stored& v);
  static void Write(uint32_t code, FILE* file, const Stored& v);
  static bool Read(uint32_t code, FILE* file, Stored& v);
};

// Text: the one kind whose delimited-text form differs (line breaks become
// the token, the text is quoted) and whose raw bytes are a counted run.
template <>
struct FieldValue<clsString> {
  using Stored = clsString;
  static constexpr FieldVariant kVariant = FieldVariant::String;

  static Stored Initial() { return clsString(); }
  static Stored FromText(const clsString& text) { return text; }
  static Stored FromInt(int32_t v) { return clsString(v); }
  static Stored FromChar(char v) { return clsString(v); }
  static Stored FromBool(bool v) { return clsString(v ? "1" : "0"); }
  static Stored FromUInt64(uint64_t v);
  static Stored FromDouble(double v);
  static Stored FromDateTime(const clsDateTime& v) { return v.ToString(); }
  static clsString Text(const Stored& v) { return v; }
  static clsDateTime ToDateTime(const Stored& v);
  static int Compare(const Stored& a, const Stored& b);
  static int SetRaw(uint32_t code, const void* bytes, int count, Stored& v);
  static void Write(uint32_t code, FILE* file, const Stored& v);
  static bool Read(uint32_t code, FILE* file, Stored& v);
  static clsString ExportText(const clsString& text, const clsString& token);
  static clsString ImportText(const clsString& text, const clsString& token);
};

}  // namespace kelvora
