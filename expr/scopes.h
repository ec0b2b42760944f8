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

class clsTextBuilder;

// The rows a scope can be bound to: a table name, its columns and the text
// of a column in a row (kCurrentBoundRow: the rows' current row). The
// archive's rowsets provide it.
class clsBoundRows {
 public:
  static constexpr int kCurrentBoundRow = -3;
  virtual zorbbase::clsString BoundTableName() const = 0;
  // A column's index, or -1.
  virtual int BoundColumnIndex(const zorbbase::clsString& name) const = 0;
  virtual int BoundColumnCount() const = 0;
  virtual zorbbase::clsString BoundColumnName(int column) const = 0;
  virtual zorbbase::clsString BoundText(int column, int row) const = 0;

 protected:
  ~clsBoundRows() = default;
};

// A scope bound to rows also shows the columns of its bound row: index
// Count() + c is column c, read when asked, never copied in. A column is
// named table.column or by its bare name; columns hide variables.
class clsVariabili {
 public:
  using Map = std::map<zorbbase::clsString, clsStackValue, clsNameLess>;

  // Stores a copy of value under name (a name found again keeps its first
  // spelling); the variable's index in name order.
  int Set(const zorbbase::clsString& name, const clsStackValue& value);
  // Set without the index: for callers that store many values per row.
  void Store(const zorbbase::clsString& name, const clsStackValue& value);
  // Index in name order, Count() + c for a bound column c, or -1.
  int Find(const zorbbase::clsString& name) const;
  // A copy of the variable at index, the text of a bound column; an empty
  // text outside the scope.
  clsStackValue GetByIndex(int index) const;
  // The value stored under name, or null: the evaluator's direct lookup.
  // A bound column's value lives until the next lookup in this scope.
  const clsStackValue* Lookup(clsNameRef name) const;
  // Appends to out the items name (or name=value) in name order, then the
  // bound columns in column order, separator between them; unless all,
  // only names containing filter (case-insensitive). False when out
  // refused an item: the list would pass the text limit.
  bool List(clsTextBuilder& out, const zorbbase::clsString& separator, const zorbbase::clsString& filter,
            bool withValues, bool all) const;
  uint64_t Count() const { return variables_.size(); }
  void Clear() { variables_.clear(); }
  // Binds the scope to row of rows (null unbinds); a row below 0 reads the
  // current row. The prefix becomes the table name and "." (an unbinding
  // keeps the old prefix).
  void Bind(const clsBoundRows* rows, int row);

 private:
  Map::iterator Put(const zorbbase::clsString& name, const clsStackValue& value);
  // The bound column a name gives, or -1.
  int BoundColumn(clsNameRef name) const;

  Map variables_;
  const clsBoundRows* rows_ = nullptr;  // not owned
  int row_ = -1;
  zorbbase::clsString prefix_;
  mutable clsStackValue boundValue_;  // Lookup's answer for a bound column
};

}  // namespace kelvora
