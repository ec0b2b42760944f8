// clsVariabili: one variable scope of a parser, named operands kept in
// case-insensitive name order. The parser resolves a name through its
// stack of scopes, innermost first; scope 0 holds the archive's variables
// and the globals, scope 1 the working variables of formulas.
#pragma once
#include <cstdint>
#include <map>

#include "base/string.h"
#include "expr/operand.h"

namespace kelvora {

// A name as bytes and a length; names compare without regard to ASCII case
// over the shorter length, then the shorter name first.
struct clsNameRef {
  const char* text;
  int length;
  clsNameRef(const char* t, int n) : text(t), length(n) {}
  clsNameRef(const zorbbase::clsString& s) : text(s.data), length(s.GetLength()) {}  // NOLINT
};

struct clsNameLess {
  using is_transparent = void;
  bool operator()(clsNameRef a, clsNameRef b) const;
};

class clsVariabili {
 public:
  using Map = std::map<zorbbase::clsString, clsStackValue, clsNameLess>;

  // Stores a copy of value under name (a name found again keeps its first
  // spelling); the variable's index in name order.
  int Set(const zorbbase::clsString& name, const clsStackValue& value);
  // Set without the index: for callers that store many values per row.
  void Store(const zorbbase::clsString& name, const clsStackValue& value);
  // Index in name order, or -1.
  int Find(const zorbbase::clsString& name) const;
  // A copy of the variable at index; an empty text outside the scope.
  clsStackValue GetByIndex(int index) const;
  // The value stored under name, or null: the evaluator's direct lookup.
  const clsStackValue* Lookup(clsNameRef name) const;
  // Items name (or name=value) in name order, separator between them;
  // unless all, only names containing filter (case-insensitive).
  zorbbase::clsString List(const zorbbase::clsString& separator, const zorbbase::clsString& filter,
                           bool withValues, bool all) const;
  uint64_t Count() const { return variables_.size(); }
  void Clear() { variables_.clear(); }

 private:
  Map::iterator Put(const zorbbase::clsString& name, const clsStackValue& value);
  Map variables_;
};

}  // namespace kelvora
