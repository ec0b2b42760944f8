// clsSqlRowSet::Select: select statements. A select over one table makes
// the rowset a view of that table (its rows write through); a from clause
// with join clauses selects the first table, prefixes its column names and
// replaces the rows by each join's copies, then filters and sorts them.
#include <algorithm>
#include <set>
#include <vector>

#include "archive/archive.h"
#include "archive/sql.h"

namespace kelvora {

namespace {

// One join clause: "left|right|inner [join] table on a=b c=d ...".
struct clsJoinClause {
  int type;
  clsString table;
  clsString leftKeys;
  clsString rightKeys;
};

int JoinType(const clsString& word) {
  if (word.CompareText("left") == 0) return clsSqlRowSet::joinLeft;
  if (word.CompareText("right") == 0) return clsSqlRowSet::joinRight;
  if (word.CompareText("inner") == 0) return clsSqlRowSet::joinInner;
  return 0;
}

// The key pairs of a join condition: each pair runs from the current place
// to the next "=" (left key) and on to the next blank (right key).
void ReadKeyPairs(const clsString& condition, clsJoinClause& join) {
  zorbbase::clsCStrings lefts, rights;
  const int n = condition.GetLength();
  const auto nextBlank = [&](int start) {
    while (start < n && condition.data[start] != ' ') ++start;
    return start;
  };
  zorbbase::ForEachNameValue(condition, nextBlank, [&](const clsString& name, const clsString& value) {
    const clsString left = name.Trimmed();
    const clsString right = value.Trimmed();
    if (!left.HasText() || !right.HasText()) return false;
    lefts.Add(left);
    rights.Add(right);
    return true;
  });
  join.leftKeys = lefts.GetText(",");
  join.rightKeys = rights.GetText(",");
}

// Reads the join clauses after the first table; words that open no join
// (an alias, a lone "join") are passed over. False when a joined table is
// not followed by "on".
bool ReadJoins(const clsString& rest, std::vector<clsJoinClause>& joins) {
  zorbbase::clsCStrings words;
  words.SetText(rest, ' ', true);
  const int n = words.count;
  auto word = [&](int i) { return i < n ? words.GetAt(i) : clsString(); };
  for (int i = 0; i < n;) {
    const int type = JoinType(word(i++));
    if (!type) continue;
    clsJoinClause join{type, word(i++), clsString(), clsString()};
    if (join.table.CompareText("join") == 0) join.table = word(i++);
    if (word(i++).CompareText("on") != 0) return false;
    zorbbase::clsCStrings condition;
    while (i < n && !JoinType(word(i))) condition.Add(word(i++));
    ReadKeyPairs(condition.GetText(" "), join);
    joins.push_back(join);
  }
  return true;
}

// The result columns of a select over one table: names, type letters,
// column map and element indexes from the column list; false for an item
// that names no column.
bool MapColumns(clsSqlRowSet& rowset, const clsString& tableName, clsString columns) {
  const clsRowSet& source = *rowset.source;
  const clsTableDef& table = source.definition;
  if (columns.GetLength() == 1 && columns.data[0] == '*') columns = table.ColumnList();
  columns.ReplaceAll(tableName + ".", clsString());
  const zorbbase::clsCStrings items(columns, ',');
  for (int i = 0; i < items.count; ++i) {
    clsString item = items.GetAt(i).Trimmed();
    if (item.GetLength() > 11 && zorbbase::CompareNoCase(item.data, "count(*)as ", 11) == 0) {
      item = item.After(' ');
    }
    int element = 0;
    const clsString name = item.Before('[');
    if (name.HasText() && name.GetLength() < item.GetLength()) {
      element = zorbbase::TextToInt(item.From(name.GetLength() + 1).Before(']').CharAt(0));
    }
    const int c = table.ColumnIndex(name.HasText() ? name : item);
    if (c < 0) return false;
    AddSelfKeyed(rowset.definition.columns, table.ColumnName(c));
    const char letter = source.ColumnType(c) ? source.ColumnType(c) : 'T';
    rowset.definition.typeCodes.Append(&letter, 1);
    rowset.elementIndexes.Add(element);
    rowset.columnMap.Add(c);
  }
  return true;
}

// True when every name is a column name prefixed with one of tables.
bool NamesOnly(const std::vector<clsString>& names, const std::vector<clsString>& tables) {
  for (const clsString& name : names) {
    auto prefixes = [&name](const clsString& table) { return name.Compare(table + ".", zorbbase::cmpBegins) != 0; };
    if (std::none_of(tables.begin(), tables.end(), prefixes)) return false;
  }
  return true;
}

// The where each join keeps its rows by: a condition of the where that
// must hold (see clsWhereFilter::Factors) and names only the tables
// joined so far is tested at that join, so that the rows it would drop
// are never made; the rest at the last join. A {formula} literal may read
// any table: its condition waits for the last join. No condition goes
// before a right join, which brings the rows of its table without a
// partner back with the other tables' columns blank.
std::vector<clsString> JoinWheres(const clsString& where, const clsString& first,
                                  const std::vector<clsJoinClause>& joins) {
  std::vector<clsString> wheres(joins.size());
  if (joins.empty()) return wheres;
  size_t from = 0;
  for (size_t k = 0; k < joins.size(); ++k) {
    if (joins[k].type == clsSqlRowSet::joinRight) from = k;
  }
  std::vector<clsString> tables{first};
  for (size_t k = 0; k < from; ++k) tables.push_back(joins[k].table);
  std::vector<clsWhereFactor> factors = clsWhereFilter::Factors(where);
  for (size_t k = from; k < joins.size(); ++k) {
    tables.push_back(joins[k].table);
    const bool last = k + 1 == joins.size();
    for (clsWhereFactor& factor : factors) {
      if (!factor.text.HasText() || (!last && (factor.hasFormula || !NamesOnly(factor.names, tables)))) continue;
      wheres[k] = wheres[k].HasText() ? wheres[k] + " and " + factor.text : factor.text;
      factor.text = clsString();
    }
  }
  return wheres;
}

// The select of a from clause with join clauses: the first table as a view
// (its columns prefixed with its name), each join in turn, then the where
// and the order on the joined rows.
int SelectJoined(clsSqlRowSet& rowset, zorbbase::clsStrings& clauses, const clsString& first,
                 bool firstExists, const std::vector<clsJoinClause>& joins) {
  clauses.PutByText("from ", first, true);
  const clsString columns = clauses.GetValue("select ").Trimmed();
  const clsString where = clauses.ExtractValue("where ").Trimmed();
  const clsString having = clauses.ExtractValue("having ").Trimmed();
  const clsString order = clauses.ExtractValue("order by ").Trimmed();
  if (having.HasText()) clauses.PutByText("where ", having, true);
  // The first-match rule is for one table: it would keep one row before
  // the joins. Only a first table that does not exist gives an empty
  // result; a having or column list it cannot read fails the statement.
  const int selected = rowset.SelectTable(clauses, false, false);
  if (selected < 0 && firstExists) return -1;
  // An empty first table gives no rows, whatever the join types. With a
  // where the joins still run, as inner joins that make no row, so that
  // the where is read as over rows and one it cannot read fails alike.
  const bool empty = selected == 0;
  if (selected < 0 || (empty && !where.HasText())) return rowset.rows.count;
  rowset.definition.ApplyPrefix(first + ".");
  // The joins apply the where as they merge, so that only the rows it
  // keeps are made.
  const std::vector<clsString> wheres = JoinWheres(where, first, joins);
  for (size_t k = 0; k < joins.size(); ++k) {
    const clsJoinClause& join = joins[k];
    const int type = empty ? clsSqlRowSet::joinInner : join.type;
    if (rowset.Join(type, columns, join.leftKeys, join.rightKeys, join.table, wheres[k]) < 0) {
      rowset.Clear();
      return -1;
    }
  }
  // Without a join the where is read here. A join that found no table or
  // key leaves no rows and no column: the where filters nothing then, so
  // the result stays empty rather than failing.
  if (joins.empty() && !rowset.Fetch(where, false, false, true)) return -1;
  // The empty result keeps the first table's columns, as without a where.
  if (empty) return rowset.SelectTable(clauses, false, false);
  rowset.OrderBy(order);
  return rowset.rows.count;
}

}  // namespace

int clsSqlRowSet::Select(const clsString& text, bool deleteFlag, bool firstMatch) {
  try {
    statement = text;
    statement.CompactBlanks();
    zorbbase::clsStrings clauses;
    statement.SplitByKeywords(SelectKeywords(), clauses);
    if (clauses.count < 2 || LostWhere(statement, clauses)) return -1;
    const clsString from = clauses.GetValue("from ");
    const clsString first = from.Before(' ');
    clsString rest = from.After(' ');
    const clsRowSet* table = archive ? archive->FindTable(first) : nullptr;
    if (table && table->definition.odbcName.HasText()) rest = clsString();
    if (!rest.HasText()) return SelectTable(clauses, deleteFlag, firstMatch);
    // A delete names its table alone: anything more would drop its where.
    if (deleteFlag) return -1;
    // Join clauses are read first, so a missing "on" fails also when the
    // first table gives no rows.
    std::vector<clsJoinClause> joins;
    if (!ReadJoins(rest, joins)) return -3;
    return SelectJoined(*this, clauses, first, table != nullptr, joins);
  } catch (...) {
    return -1;
  }
}

int clsSqlRowSet::SelectTable(zorbbase::clsStrings& clauses, bool deleteFlag, bool firstMatch) {
  Clear();
  const clsString tableName = clauses.GetValue("from ").Trimmed().Before(' ');
  const clsString where = clauses.GetValue("where ").Trimmed();
  const clsString order = clauses.GetValue("order by ").Trimmed();
  if (order.HasText()) firstMatch = false;
  source = archive ? archive->FindTable(tableName) : nullptr;
  if (!source || !MapColumns(*this, tableName, clauses.GetValue("select ").Trimmed())) return -1;
  definition.folderCode = 0;
  definition.order = order;
  definition.widths.DeleteAll();
  if (!Fetch(where, deleteFlag, firstMatch, false)) return -1;
  if (rows.count > 0 && !OrderBy(order)) return -1;
  BuildLinkedFields();
  return rows.count;
}

bool clsSqlRowSet::OrderBy(const clsString& sortList) {
  if (!sortList.HasText() || rows.count < 2) {
    SetCurrentRow(0);
    return true;
  }
  sortKeys.DeleteAll();
  std::set<int> seen;
  zorbbase::clsCStrings pieces;
  sortList.Tokenize(",", pieces, true, '\'', zorbbase::GlobalEmptyString, zorbbase::GlobalEmptyString);
  for (int i = 0; i < pieces.count; ++i) {
    const clsString piece = pieces.GetAt(i).Trimmed();
    if (piece.GetLength() == 1 && piece.data[0] == ',') continue;
    const clsString name = piece.Before(' ');
    if (!name.HasText()) continue;
    const int c = definition.ColumnIndex(name);
    if (c < 0) return false;
    // A column sorted on already decides nothing more: its later keys go.
    if (!seen.insert(c).second) continue;
    sortKeys.Add(piece.After(' ').CompareText("desc") == 0 ? -(c + 1) : c + 1);
  }
  SortRows();
  SetCurrentRow(0);
  return true;
}

}  // namespace kelvora
