// The text field (letter T, and every letter without a kind of its own) is
// clsTField<clsString>; here is the formula field (letter "="): a text field
// of a computed column that keeps its row and its formula and answers every
// read of its value with its cached result.
#pragma once
#include <vector>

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
  // while the formula is being computed (the formula reaching its own
  // column, directly or through a query of its table, in this row or in
  // another) answers the empty text, so a cycle ends at its first turn
  // instead of nesting once for each row of the table.
  const T* Value() const {
    if (BeingComputed()) {
      result = T();
    } else {
      const clsComputing mark(formula);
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
  // The formulas being computed on this thread, innermost last.
  static std::vector<const T*>& Computing() {
    static thread_local std::vector<const T*> formulas;
    return formulas;
  }
  bool BeingComputed() const {
    for (const T* running : Computing()) {
      if (running->View() == formula.View()) return true;
    }
    return false;
  }
  // Lists the formula as being computed for the lifetime of the mark, also
  // when the computation throws.
  class clsComputing {
   public:
    explicit clsComputing(const T& formula) { Computing().push_back(&formula); }
    ~clsComputing() { Computing().pop_back(); }
    clsComputing(const clsComputing&) = delete;
    clsComputing& operator=(const clsComputing&) = delete;
  };

  clsFieldOwner* owner;  // the row that holds the field; not owned
  T formula;
  mutable T result;
};

}  // namespace kelvora
