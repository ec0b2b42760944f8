// Rowset operations between rows and their users: rows as evaluator
// variables, a formula tested on every row, word search, lookup by field
// value, appending a column and taking over a definition.
#include <cstdlib>

#include "archive/archive.h"
#include "archive/rowset.h"

namespace kelvora {

namespace {

// A non-empty prefix that does not start with '.' gets a '.' appended, so "orders" makes names
// like "orders.qty"; an empty prefix, or one starting with '.', is returned as it is.
clsString VariablePrefix(const clsString& prefix) {
  if (prefix.HasText() && prefix.data[0] != '.') return prefix + ".";
  return prefix;
}

}  // namespace

// Resolves the slot once, so the row passed and the $ROW_INDEX stored both refer to that slot.
int clsRowSet::RowToVariables(const clsString& prefix, int row) {
  return RowToVariables(prefix, RowAt(row), Resolve(row));
}

// Stores $ROW_INDEX and the text of each named, non-formula column in the current user's innermost
// scope under lead plus name. A null row stores empty text for each column. Without a user nothing
// is stored, but the column count is still returned.
int clsRowSet::RowToVariables(const clsString& prefix, const clsRow* row, int r) {
  clsUser* user = archive ? archive->currentUser : nullptr;
  if (!user) return definition.ColumnCount();
  static const clsString kRowIndex("$ROW_INDEX");
  const clsString lead = VariablePrefix(prefix);
  clsVariabili& scope = user->InnermostScope();
  // One operand carries every value; names are used as stored when there
  // is no prefix (this runs once per row of an update).
  clsStackValue value;
  auto set = [&](const clsString& name) {
    if (lead.HasText()) {
      scope.Store(lead + name, value);
    } else {
      scope.Store(name, value);
    }
  };
  value.text.SetInt(r);
  set(kRowIndex);
  for (int i = 0; i < definition.ColumnCount(); ++i) {
    const clsString* name = definition.columns.GetItem(i);
    if (ColumnType(i) == '=' || !name) continue;
    value.text = row ? row->GetString(i, ElementIndex(i)) : clsString();
    set(*name);
  }
  return definition.ColumnCount();
}

// Exports each present row as variables named after the rowset, then evaluates the expression in a
// pushed state. Returns 1 at the first row whose result's first character converts to nonzero;
// otherwise 0, including when there is no user, a push fails or evaluation throws.
int clsRowSet::AnyRowMatches(const clsString& expression) {
  clsUser* user = archive ? archive->currentUser : nullptr;
  if (!user) return 0;
  for (int i = 0; i < rows.count; ++i) {
    if (!rows.items[i]) continue;
    RowToVariables(definition.name, i);
    if (user->PushState() < 0) return 0;
    clsString result;
    int code = -1;
    try {
      code = user->Compute(expression, result, false);
    } catch (...) {
      code = -1;
    }
    // The exception is caught above, so every successful push is popped.
    user->PopState();
    if (code == 0 && zorbbase::TextToInt(result.CharAt(0)) != 0) return 1;
  }
  return 0;
}

// For each word, pushes the id of the first row that matches it; a nonzero Compare result counts
// as a match. Returns false at the first word no row matches, keeping the ids already pushed.
bool clsRowSet::SearchText(const clsString& column, const zorbbase::clsStrings& words,
                           zorbbase::clsCInts& rowIds, unsigned compareFlags) {
  const int c = definition.ColumnIndex(column);
  rowIds.DeleteAll();
  if ((column.HasText() && c < 0) || rows.count == 0) return false;
  auto matches = [&](const clsRow& row, const clsString& word) {
    if (column.HasText()) return row.GetString(c, ElementIndex(c)).Compare(word, compareFlags) != 0;
    // With no column named, every field is tried, and a field whose read throws is skipped.
    for (int f = 0; f < row.FieldCount(); ++f) {
      try {
        if (row.GetString(f, ElementIndex(f)).Compare(word, compareFlags) != 0) return true;
      } catch (...) {
      }
    }
    return false;
  };
  for (int w = 0; w < words.count; ++w) {
    const clsString word = words.GetAt(w);
    bool found = false;
    for (int i = 0; i < rows.count && !found; ++i) {
      const clsRow* row = rows.items[i];
      if (row && matches(*row, word)) {
        rowIds.Push(new int(static_cast<int>(row->rowId)));
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}

// The current row becomes the first row whose field exists and compares equal, or kPastLast when
// no row does.
int clsRowSet::FindRowByField(int column, const clsField* field) {
  for (int i = 0; i < rows.count; ++i) {
    const clsRow* row = rows.items[i];
    if (row && row->GetField(column) && row->CompareColumnWithField(column, field) == 0) {
      return currentRow_ = i;
    }
  }
  return currentRow_ = kPastLast;
}

// View rows are skipped; each data row first exports its variables, then gets a new field of the
// letter.
int clsRowSet::AddColumn(const clsString& name, char letter) {
  const int c = definition.AddColumn(name, letter);
  if (c < 0) return -1;
  for (int i = 0; i < rows.count; ++i) {
    clsRow* row = rows.items[i];
    if (!row || row->DataRow() != row) continue;
    RowToVariables(definition.name, i);
    const int value = row->SetColumnText(archive, letter, clsString(), true, false, c);
    // With a source, the value returned for slot 0 is appended to columnMap.
    if (source && i == 0) columnMap.Push(new int(value));
  }
  return c;
}

// Rejects a definition whose type-code count differs from its column count. Keeps owner across
// Assign, so the definition still points back to this rowset.
bool clsRowSet::SetDefinition(const clsTableDef& other) {
  if (other.typeCodes.GetLength() != other.ColumnCount()) return false;
  if (&other == &definition) return true;
  clsRowSet* const self = definition.owner;
  definition.Assign(other);
  definition.owner = self;
  return true;
}

}  // namespace kelvora
