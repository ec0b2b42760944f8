/*
 * Keeps variables in scopes whose map orders names case-insensitively, so a lookup by raw bytes
 * and length (clsNameRef) needs no string copy. A scope bound to rows also answers for the bound
 * row's columns: they are checked before the variables and take the indices after them, and their
 * text is read from the rows on each request. The parser keeps a stack of these scopes and
 * searches it from scopeIndex_ down to 0. Before the search, a '$'-name containing a '.' is
 * rewritten to a single leading '$'.
 */
#include "expr/scopes.h"

#include "expr/parser.h"

#include <cstring>
#include <iterator>

namespace kelvora {

using zorbbase::clsString;

// Compares the shared prefix without case, then orders by length on a tie. For example, "abc"
// against "ABCD" has 3 common bytes that compare equal, so "abc" sorts first. A zero length skips
// the byte compare.
bool clsNameLess::operator()(clsNameRef a, clsNameRef b) const {
  const int common = a.length < b.length ? a.length : b.length;
  const int c = common > 0 ? zorbbase::CompareBytesNoCase(a.text, b.text, common) : 0;
  return c ? c < 0 : a.length < b.length;
}

int clsVariabili::Set(const clsString& name, const clsStackValue& value) {
  // Stored first: a new name can become the first entry, and begin() must
  // be read after the insertion.
  const auto at = Put(name, value);
  // Walking the map makes this linear in the number of variables. With "a", "B" and "c" stored,
  // Set("b", v) returns 1.
  return static_cast<int>(std::distance(variables_.begin(), at));
}

void clsVariabili::Store(const clsString& name, const clsStackValue& value) { Put(name, value); }

clsVariabili::Map::iterator clsVariabili::Put(const clsString& name, const clsStackValue& value) {
  // The transparent comparator finds an existing name without building a map key. A name found
  // again keeps its stored spelling and only takes the new value through Assign.
  auto at = variables_.find(clsNameRef(name));
  if (at == variables_.end()) return variables_.emplace(name, value).first;
  at->second.Assign(value);
  return at;
}

void clsVariabili::Bind(const clsBoundRows* rows, int row) {
  rows_ = rows;
  row_ = row;
  if (rows) prefix_ = rows->BoundTableName() + clsString(".");
}

int clsVariabili::BoundColumn(clsNameRef name) const {
  if (!rows_ || name.length <= 0) return -1;
  const int p = prefix_.GetLength();
  // The prefix is stripped only when something follows it. With prefix "T.", the name "t.Price"
  // looks up "Price", while "T." alone is looked up as it is.
  const bool prefixed = p > 0 && name.length > p && zorbbase::CompareBytesNoCase(name.text, prefix_.data, p) == 0;
  return prefixed ? rows_->BoundColumnIndex(clsString(name.text + p, name.length - p))
                  : rows_->BoundColumnIndex(clsString(name.text, name.length));
}

int clsVariabili::Find(const clsString& name) const {
  const int column = BoundColumn(clsNameRef(name));
  // Columns are tried first, so a column hides a variable of the same name. With 3 variables,
  // column 2 gets index 5.
  if (column >= 0) return static_cast<int>(variables_.size()) + column;
  const auto at = variables_.find(clsNameRef(name));
  return at == variables_.end() ? -1 : static_cast<int>(std::distance(variables_.begin(), at));
}

clsStackValue clsVariabili::GetByIndex(int index) const {
  if (index < 0) return clsStackValue();
  const uint64_t count = variables_.size();
  // std::next walks the map from the start, so a read by index is linear.
  if (static_cast<uint64_t>(index) < count) return std::next(variables_.begin(), index)->second;
  const int column = index - static_cast<int>(count);
  if (!rows_ || column >= rows_->BoundColumnCount()) return clsStackValue();
  // Any row_ below 0 reads the rows' current row.
  return clsStackValue(rows_->BoundText(column, row_ >= 0 ? row_ : clsBoundRows::kCurrentBoundRow));
}

const clsStackValue* clsVariabili::Lookup(clsNameRef name) const {
  if (rows_) {
    const int column = BoundColumn(name);
    if (column >= 0) {
      boundValue_ = GetByIndex(static_cast<int>(variables_.size()) + column);
      return &boundValue_;
    }
  }
  const auto at = variables_.find(name);
  return at == variables_.end() ? nullptr : &at->second;
}

bool clsVariabili::List(clsTextBuilder& out, const clsString& separator, const clsString& filter,
                        bool withValues, bool all) const {
  static const clsString kEquals("=");
  auto listed = [&](const clsString& name) {
    return name.HasText() && (all || !filter.HasText() || name.Compare(filter, zorbbase::cmpContains));
  };
  bool first = true;
  auto add = [&](const clsString& name, const clsStackValue& value) {
    // The first item gets no separator; every later item is preceded by separator.
    const clsString& joint = first ? zorbbase::GlobalEmptyString : separator;
    first = false;
    return withValues ? out.Append(joint, name, kEquals, value.ToString()) : out.Append(joint, name);
  };
  for (const auto& [name, value] : variables_) {
    if (listed(name) && !add(name, value)) return false;
  }
  const int columns = rows_ ? rows_->BoundColumnCount() : 0;
  for (int c = 0; c < columns; ++c) {
    const clsString name = rows_->BoundColumnName(c);
    if (!listed(name)) continue;
    // A column's value is read only when it is listed.
    const clsStackValue value = withValues ? GetByIndex(static_cast<int>(variables_.size()) + c) : clsStackValue();
    if (!add(name, value)) return false;
  }
  return true;
}

}  // namespace kelvora

// --- the parser's stack of scopes ------------------------------------------------

namespace kelvora {

namespace {

// "$T.$C" and "$T.C" both name "$T.C": a name beginning with '$', longer
// than two characters, with a '.' from its third character on loses every
// '$' and gets one in front.
bool NeedsNormalising(const char* name, int length) {
  // The '.' search starts at the third character. "$T.C" (length 4) qualifies, but "$.x" does not,
  // because its '.' is the second character.
  return length > 2 && name[0] == '$' && std::memchr(name + 2, '.', static_cast<size_t>(length - 2));
}

clsString Normalised(const clsString& name) {
  // "$T.$C" loses both '$' to become "T.C", and then gets "$T.C".
  return clsString("$", name.Replace("$", ""));
}

}  // namespace

bool clsParser::PushScope() {
  auto* scope = new clsVariabili();
  // A negative Push result means the stack refused the scope; it is deleted before the throw so it
  // is not leaked.
  if (scopes_.Push(scope) < 0) {
    delete scope;
    throw "memory error";
  }
  ++scopeIndex_;
  return true;
}

bool clsParser::PopScope() {
  // Scope 0 is never removed.
  if (scopeIndex_ <= 0) return false;
  scopes_.RemoveAt(scopeIndex_--, true);
  return true;
}

clsVariabili* clsParser::FindVariable(const clsString& name, int& index) {
  const clsString key = NeedsNormalising(name.data, name.GetLength()) ? Normalised(name) : name;
  // The innermost match wins, and index is written only when a scope has the name.
  for (int i = scopeIndex_; i >= 0; --i) {
    const int found = scopes_.items[i]->Find(key);
    if (found >= 0) {
      index = found;
      return scopes_.items[i];
    }
  }
  return nullptr;
}

const clsStackValue* clsParser::LookupVariable(const char* token, int length) const {
  clsString normalised;
  clsNameRef name(token, length);
  if (NeedsNormalising(token, length)) {
    normalised = Normalised(clsString(token, length));
    name = clsNameRef(normalised);
  }
  for (int i = scopeIndex_; i >= 0; --i) {
    // The pointer can be a bound scope's boundValue_, which the next lookup in that scope
    // overwrites.
    if (const clsStackValue* value = scopes_.items[i]->Lookup(name)) return value;
  }
  return nullptr;
}

bool clsParser::GetVariable(const clsString& name, clsStackValue& value) {
  int index = -1;
  clsVariabili* scope = FindVariable(name, index);
  if (!scope) return false;
  value = scope->GetByIndex(index);
  return true;
}

int clsParser::SetGlobalVariable(const clsString& name, const clsString& text) {
  return scopes_.items[0]->Set(name, clsStackValue(text));
}

void clsParser::ResetVariables() {
  // The scopes are only cleared, not popped, before the archive reloads its variables.
  for (int i = 0; i <= scopeIndex_; ++i) scopes_.items[i]->Clear();
  if (archive_) archive_->LoadVariables(*this);
  // When only scope 0 exists, a working scope is pushed above it.
  if (scopeIndex_ == 0) PushScope();
}

}  // namespace kelvora
