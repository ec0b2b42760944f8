// The text field (letter T, and every letter without a kind of its own) is
// clsTField<clsString>; here is the formula field (letter "="): a text field
// of a computed column that keeps its row and its formula and answers every
// read of its value with its cached result.
#pragma once
#include "fields/scalarfield.h"

namespace kelvora {

template <typename T>
class clsTFormulaField : public clsTField<T> {
 public:
  clsTFormulaField(clsFieldOwner* owner, const T& formula) : owner(owner), formula(formula) {}

  // Has the row compute the formula over its values and caches the result
  // (the empty text without a row or when the formula fails).
  const T* Value() const {
    result = owner ? owner->ComputeFormula(formula) : T();
    return &result;
  }
  const T* ValueAddress() const override { return Value(); }
  // The value of a computed column cannot be set.
  void SetValue(const T&) override {}

  // The archive file keeps the formula, not the stored text.
  void Load(uint32_t code, FILE* file) override {
    if (file) clsTField<T>::Rules::Read(code, file, formula);
  }
  void Save(uint32_t code, FILE* file) const override {
    if (file) clsTField<T>::Rules::Write(code, file, formula);
  }

  const T& Formula() const { return formula; }

 private:
  clsFieldOwner* owner;  // the row that made the field; not owned
  T formula;
  mutable T result;
};

}  // namespace kelvora
