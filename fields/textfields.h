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

  // A copy of the same formula computing for owner, the row it goes into.
  clsField* Clone(clsFieldOwner* owner) const override { return new clsTFormulaField(owner, formula); }

  // Has the row compute the formula over its values and caches the result
  // (the empty text without a row or when the formula fails). A read made
  // while the field is being computed (the formula reaching its own column,
  // directly or through a query of its table) answers the empty text, so a
  // cycle ends at its first turn instead of nesting until the state limit.
  const T* Value() const {
    if (computing) {
      result = T();
    } else {
      const clsComputing mark(computing);
      result = owner ? owner->ComputeFormula(formula) : T();
    }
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
  // Sets the flag for the lifetime of the mark, also when the computation throws.
  class clsComputing {
   public:
    explicit clsComputing(bool& flag) : flag(flag) { flag = true; }
    ~clsComputing() { flag = false; }
    clsComputing(const clsComputing&) = delete;
    clsComputing& operator=(const clsComputing&) = delete;

   private:
    bool& flag;
  };

  clsFieldOwner* owner;  // the row that holds the field; not owned
  T formula;
  mutable T result;
  mutable bool computing = false;
};

}  // namespace kelvora
