// clsTField<T>: a field holding one value of type T (short, int, char, bool,
// float, double, unsigned 64-bit, currency, date-time or text). The
// per-type rules are FieldValue<T>; every getter and CompareValue read the
// value through ValueAddress, which the formula field overrides.
#pragma once
#include <typeinfo>

#include "fields/field.h"
#include "fields/fieldvalue.h"

namespace kelvora {

template <typename T>
class clsTField : public clsField {
 public:
  using Rules = FieldValue<T>;
  using Stored = typename Rules::Stored;

  Stored value = Rules::Initial();

  clsTField() = default;
  explicit clsTField(const Stored& v) : value(v) {}

  clsField* Clone(clsFieldOwner*) const override { return new clsTField(value); }

  void SetString(const clsString& text, int) override { value = Rules::FromText(text); }
  void SetInt(int32_t v, int) override { SetValue(Rules::FromInt(v)); }
  void SetChar(char v, int) override { SetValue(Rules::FromChar(v)); }
  void SetBool(bool v, int) override { SetValue(Rules::FromBool(v)); }
  void SetUInt64(uint64_t v, int) override { SetValue(Rules::FromUInt64(v)); }
  void SetDouble(double v, int) override { SetValue(Rules::FromDouble(v)); }
  void SetCurrency(const clsCurrency& v, int index) override {
    SetString(v.ToString(false, false), index);
  }
  void SetDateTime(const clsDateTime& v, int) override { SetValue(Rules::FromDateTime(v)); }

  void SetText(const clsString& text, const clsString& token) override {
    SetString(Rules::ImportText(text, token), 0);
  }
  clsString GetText(const clsString& token) const override {
    return Rules::ExportText(AsString(0), token);
  }

  clsVariant* NewVariant(int index) const override {
    return NewFieldVariant(Rules::kVariant, *this, index);
  }
  clsString AsString(int) const override { return Rules::Text(*ValueAddress()); }
  clsDateTime AsDateTime(int) const override { return Rules::ToDateTime(*ValueAddress()); }

  int Compare(const clsField* other) const override {
    return AsSameKind(other) ? CompareValue(other) : 1;
  }
  // A field of another value type is read through its text form by this
  // type's rule (a text field so compares texts).
  int CompareValue(const clsField* other) const override {
    if (!other) return 1;
    if (const clsTField* same = AsSameKind(other))
      return Rules::Compare(*ValueAddress(), *same->ValueAddress());
    return Rules::Compare(*ValueAddress(), Rules::FromText(other->AsString(0)));
  }

  // other as a field of this value type, or null. A field of exactly this
  // class (the usual case when a column is compared with itself) is taken
  // without a dynamic_cast; a derived one (a formula field) goes through it.
  static const clsTField* AsSameKind(const clsField* other) {
    if (other && typeid(*other) == typeid(clsTField)) return static_cast<const clsTField*>(other);
    return dynamic_cast<const clsTField*>(other);
  }

  int SetRaw(uint32_t code, const void* bytes, int count) override {
    return Rules::SetRaw(code, bytes, count, value);
  }
  void Load(uint32_t code, FILE* file) override {
    if (file) Rules::Read(code, file, value);
  }
  void Save(uint32_t code, FILE* file) const override {
    if (file) Rules::Write(code, file, value);
  }

  virtual const Stored* ValueAddress() const { return &value; }
  virtual void SetValue(const Stored& v) { value = v; }
  // The text form read as a signed 64-bit integer.
  virtual int64_t AsInt64(int index) const { return ParseFieldInt64(AsString(index)); }
};

}  // namespace kelvora
