// clsField: one value cell of a table row. Every column value is a field
// object reached only through this interface; the type letter of its column
// chooses the kind (NewField). All conversions between value types go
// through text: a field answers every getter by reading its own text form
// the way the target type reads text, so it answers what its printed value
// would answer. Fields report no errors: a text that does not parse gives
// the reading rule's result (0, false, the empty text or date).
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/currency.h"
#include "base/datetime.h"
#include "base/smallpool.h"
#include "base/string.h"
#include "base/variant.h"

namespace kelvora {

using zorbbase::clsCurrency;
using zorbbase::clsDateTime;
using zorbbase::clsString;
using zorbbase::clsVariant;

// What a formula field needs of the row that made it: the row exports its
// values as variables named "table.column" into the current evaluator's
// innermost scope and evaluates the formula there; the result text, or the
// empty text when the formula fails.
class clsFieldOwner {
 public:
  virtual ~clsFieldOwner() = default;
  virtual clsString ComputeFormula(const clsString& formula) = 0;
};

// Most elements a field collection holds: setters beyond it store nothing
// and a file that announces more is refused.
constexpr int32_t kMaxCollectionElements = 1048576;

class clsField : public zorbbase::clsSmallObject {
 public:
  clsField() = default;
  clsField(const clsField&) = delete;
  clsField& operator=(const clsField&) = delete;
  virtual ~clsField() = default;

  // A new field of the same class holding a copy of the value; the caller
  // owns it. A formula field's copy keeps the formula and computes from
  // owner, the row the copy is put in; the other kinds ignore owner.
  virtual clsField* Clone(clsFieldOwner* owner) const = 0;

  // Setters; index is the element of a collection, ignored by scalars.
  virtual void SetString(const clsString& text, int index) = 0;
  virtual void SetInt(int32_t value, int index) = 0;
  virtual void SetChar(char value, int index) = 0;
  virtual void SetBool(bool value, int index) = 0;
  virtual void SetUInt64(uint64_t value, int index) = 0;
  virtual void SetDouble(double value, int index) = 0;
  virtual void SetCurrency(const clsCurrency& value, int index) = 0;
  virtual void SetDateTime(const clsDateTime& value, int index) = 0;

  // Import and export text forms (delimited row text); token is the
  // line-break token of a text field, the element separator of a collection.
  virtual void SetText(const clsString& text, const clsString& token) = 0;
  virtual clsString GetText(const clsString& token) const = 0;

  // The value as a new variant of the matching kind (caller owns it), or
  // null for the kinds without one.
  virtual clsVariant* NewVariant(int index) const = 0;

  // The value's text form, and that text read by each type's rule.
  virtual clsString AsString(int index) const = 0;
  virtual int32_t AsInt(int index) const;
  virtual char AsChar(int index) const;
  virtual bool AsBool(int index) const;
  virtual uint64_t AsUInt64(int index) const;
  virtual double AsDouble(int index) const;
  virtual clsCurrency AsCurrency(int index) const;
  virtual clsDateTime AsDateTime(int index) const = 0;

  // 1 for a null field or one of another class; else CompareValue.
  virtual int Compare(const clsField* other) const = 0;
  // -1, 0 or 1 as this value is below, equal to or above the other's; 1 for
  // a null field.
  virtual int CompareValue(const clsField* other) const = 0;

  // Value from raw bytes in memory; the bytes taken.
  virtual int SetRaw(uint32_t code, const void* bytes, int count) = 0;
  // Archive-file form, scrambled with code when it is not 0.
  virtual void Load(uint32_t code, FILE* file) = 0;
  virtual void Save(uint32_t code, FILE* file) const = 0;

  virtual int Count() const { return 1; }
};

// The text reading rules shared by every field kind.
int32_t ParseFieldInt(const clsString& text);        // atoi: clamps to the int range
char ParseFieldChar(const clsString& text);          // the first byte, NUL for ""
bool ParseFieldBool(const clsString& text);          // false for "", "0…", "F…", "N…", " …"
uint64_t ParseFieldDigits(const clsString& text);    // the digit rule, modulo 2^64
double ParseFieldDouble(const clsString& text);      // 0 for text that is no number
clsCurrency ParseFieldCurrency(const clsString& text);  // double × 100, scale 2
int64_t ParseFieldInt64(const clsString& text);      // signed, saturating

// The variant kinds a field hands out.
enum class FieldVariant { None, String, Int, Bool, UInt64, Double, Currency, DateTime };
// A new variant of the kind holding the matching getter's answer for index.
clsVariant* NewFieldVariant(FieldVariant kind, const clsField& field, int index);

// The field of a column's type letter: "T" and every letter not named text,
// "L" int, "I" short, "H" char, "B" bool, "F" double, "S" float, "C" currency,
// "D" date-time, "U" unsigned 64-bit, "=" a formula field keeping owner and
// formula, the same letters in lower case (and "t") the collections. The
// caller owns the new field.
clsField* NewField(char letter, const clsString& formula = zorbbase::GlobalEmptyString,
                   clsFieldOwner* owner = nullptr);

}  // namespace kelvora
