// Insert, update and delete: the statements that change a table, and the
// offer of a whole statement to the database of a linked table.
#include <climits>
#include <vector>

#include "archive/archive.h"
#include "archive/odbc.h"
#include "archive/sql.h"

namespace kelvora {

namespace {

// The largest id a DummyROWID value may give a new row: the archive's
// row-id counter must stay able to number rows after it.
constexpr int32_t kMaxDummyRowId = INT32_MAX - 1;

constexpr unsigned kCleanAll = zorbbase::cleanLineEnds | zorbbase::cleanTrim | zorbbase::cleanBlanks;

bool IsDummyRowId(const clsString& name) { return name.Compare("DummyROWID", zorbbase::cmpEqual) != 0; }

// The column of the root table that column c of rowset shows (a view
// maps its columns to its source's); -1 when it shows none.
int RootColumn(const clsRowSet* rowset, int c) {
  for (; rowset->source && c >= 0; rowset = rowset->source) {
    const zorbbase::clsCInts& map = rowset->columnMap;
    if (map.count == 0) continue;
    c = c < map.count && map.items[c] ? *map.items[c] : -1;
  }
  return c;
}

// One listed insert column with its value: the root table's column, or -1
// for DummyROWID.
struct clsInsertValue {
  int column;
  clsString text;
};

// The next value of an insert's value list from pos: read up to the next
// "," outside quotes, NULL read as the empty text, quotes taken off.
clsString NextInsertValue(const clsString& list, int& pos) {
  clsString value = list.NextToken(',', pos, true, false);
  if (value.Compare("NULL", zorbbase::cmpEqual)) return clsString();
  return value.Unquote();
}

// One assignment of an update's set clause.
struct clsAssignment {
  clsString name;
  clsString formula;
  int column;  // the result column it writes, or -1
};

void AddAssignment(std::vector<clsAssignment>& list, const clsString& piece) {
  const clsString text = piece.Trimmed();
  if (!text.HasText()) return;
  list.push_back({text.Before('=').Trimmed(), text.After('=').Trimmed(), -1});
}

// The assignments of a set clause: pieces between "," outside quotes and
// parentheses (a formula's own commas stay), each split at its first "=".
std::vector<clsAssignment> SplitAssignments(const clsString& text) {
  std::vector<clsAssignment> list;
  char quote = 0;
  int depth = 0;
  int start = 0;
  const int n = text.GetLength();
  for (int i = 0; i < n; ++i) {
    const char c = text.data[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == ',' && depth == 0) {
      AddAssignment(list, text.Mid(start, i - start));
      start = i + 1;
    }
  }
  AddAssignment(list, text.Mid(start));
  return list;
}

// The value of formula in a state of its own; false when it fails.
bool EvaluateFormula(clsUser& user, const clsString& formula, clsString& result) {
  if (user.PushState() < 0) return false;
  const int code = user.Compute(formula, result, true);
  user.PopState();
  return code == 0;
}

}  // namespace

int clsSqlRowSet::Delete(const clsString& statement, int wordIndex) {
  int pos = 0;
  const clsString word = statement.GetField(' ', pos, wordIndex).Before('(');
  if (!word.HasText() || !archive) return 0;
  source = archive->FindTable(word);
  if (!source || !source->definition.odbcName.HasText()) return 0;
  rows.DeleteAll();
  kvodbc::clsOdbcDatabase* database = archive->FindOdbcDatabase(source->definition.odbcName);
  if (!database) return 0;
  // A statement the database refuses fails here, as it would in memory.
  if (database->Execute(statement)) return 1;
  archive->lastError = database->lastError;
  return -1;
}

int clsSqlRowSet::ParseInsert(const clsString& statement) {
  if (const int linked = Delete(statement, 2)) return linked;
  zorbbase::clsStrings clauses;
  if (statement.SplitByKeywords(InsertKeywords(), clauses) < 2) return -1;
  return RunInsertClauses(clauses);
}

int clsSqlRowSet::RunInsertClauses(zorbbase::clsStrings& clauses) {
  return Insert(clauses.GetValue("insert into ").Trimmed(), clauses.GetValue("(").Trimmed(),
                clauses.GetValue("values(").Trimmed());
}

int clsSqlRowSet::Insert(const clsString& table, const clsString& columns, const clsString& values) {
  try {
    clsString names, list;
    names.AssignClean(columns.GetLength(), columns.data, kCleanAll);
    list.AssignClean(values.GetLength(), values.data, kCleanAll);
    clsRowSet* t = archive ? archive->FindTable(table) : nullptr;
    if (!t || t->definition.odbcName.HasText()) return -1;
    if (!names.HasText()) names = t->definition.ColumnList();
    // Every name and value is checked before the row is made, so that a
    // refused insert appends nothing. Names are the pieces between ",",
    // as written (none after a trailing ",").
    std::vector<clsInsertValue> items;
    int32_t rowId = 0;
    int pos = 0;
    for (int at = 0; at >= 0 && at < names.GetLength();) {
      const clsString name = names.NextToken(',', at);
      clsString value = NextInsertValue(list, pos);
      if (IsDummyRowId(name)) {
        const int n = zorbbase::TextToInt(value.CharAt(0));
        if (n < 0 || n > kMaxDummyRowId) return -1;
        if (n != 0) rowId = n;
        continue;
      }
      const int c = RootColumn(t, t->definition.ColumnIndex(name));
      if (c < 0) return -1;
      items.push_back({c, std::move(value)});
    }
    clsRowSet* home = t->source ? t->source->Root() : t;
    clsRowData* row = home->NewRowData();
    if (!row) return -1;
    if (rowId != 0) {
      archive->RaiseRowId(static_cast<uint32_t>(rowId));
      row->rowId = static_cast<uint32_t>(rowId);
    }
    for (const clsInsertValue& item : items) row->SetString(item.column, item.text, 0);
    return 1;
  } catch (...) {
    return -1;
  }
}

int clsSqlRowSet::ParseUpdate(const clsString& statement) {
  if (const int linked = Delete(statement, 1)) return linked;
  zorbbase::clsStrings clauses;
  if (statement.SplitByKeywords(UpdateKeywords(), clauses) < 2) return -1;
  if (LostWhere(statement, clauses)) return -1;
  return Update(clauses);
}

int clsSqlRowSet::Update(zorbbase::clsStrings& clauses) {
  try {
    const clsString table = clauses.GetValue("update ").Trimmed();
    const clsString condition = clauses.GetValue("where ").Trimmed();
    const clsRowSet* t = archive ? archive->FindTable(table) : nullptr;
    clsUser* user = archive ? archive->currentUser : nullptr;
    if (!t || !user || t->definition.odbcName.HasText()) return -1;
    clsString select = clsString("select * from ") + table;
    if (condition.HasText()) select = select + clsString(" where ") + condition;
    if (Select(select, false, false) < 0) return -1;
    std::vector<clsAssignment> assignments = SplitAssignments(clauses.GetValue("set ").Trimmed());
    for (clsAssignment& a : assignments) a.column = definition.ColumnIndex(a.name);
    // Every formula of every row is evaluated before any column is
    // written: a formula that fails leaves every row as it was.
    std::vector<clsString> results;
    results.reserve(static_cast<size_t>(rows.count) * assignments.size());
    for (int i = 0; i < rows.count; ++i) {
      if (!rows.items[i]) continue;
      PrefetchRowsAhead(rows, i);
      SetCurrentRow(i);
      RowToVariables(clsString(), kCurrentRow);
      for (const clsAssignment& a : assignments) {
        clsString value;
        if (!EvaluateFormula(*user, a.formula, value)) return -1;
        if (a.name.HasText()) user->InnermostScope().Store(a.name, clsStackValue(value));
        results.push_back(std::move(value));
      }
    }
    size_t k = 0;
    for (int i = 0; i < rows.count; ++i) {
      if (!rows.items[i]) continue;
      PrefetchRowsAhead(rows, i);
      SetCurrentRow(i);
      for (const clsAssignment& a : assignments) {
        const clsString& value = results[k++];
        if (a.column >= 0) SetText(a.column, value);
      }
    }
    SetCurrentRow(kPastLast);
    return rows.count;
  } catch (...) {
    return -1;
  }
}

}  // namespace kelvora
