// Joins: the rows so far and the rows of a joined table, both ordered on
// their key columns, are merged into data rows of the statement rowset that
// hold copies of the values of both sides.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "archive/sql.h"
#include "fields/scalarfield.h"

namespace kelvora {

namespace {

[[noreturn]] void OutOfMemory() { throw "not enough memory"; }

// Closes the joined table's select however the join ends.
class clsQueryCloser {
 public:
  clsQueryCloser(clsArchivio* archive, int handle) : archive_(archive), handle_(handle) {}
  ~clsQueryCloser() { Close(); }
  void Close() {
    if (handle_ >= 0) archive_->CloseQuery(handle_);
    handle_ = -1;
  }
  clsQueryCloser(const clsQueryCloser&) = delete;
  clsQueryCloser& operator=(const clsQueryCloser&) = delete;

 private:
  clsArchivio* archive_;
  int handle_;
};

// The letter a key of a computed column is read as when no other letter
// is asked: the text it computes, read once before the merge. Computed as
// the pairs are compared, its formula would read the columns of the pair
// the where's braced literal was last shown, not those of its own row.
char ReadComputed(char readAs, char own) { return readAs || own != '=' ? readAs : 'T'; }

// One side of a merge: the field of every column of every row, read once
// in the rows' own order, so that the rows so far can be read after their
// rowset has forgotten the table they show; then put in the order of the
// side's key columns.
class clsJoinSide {
 public:
  clsJoinSide(const zorbbase::clsPCollection<clsRow>& rows, int columnCount) : columns(columnCount) {
    fields.reserve(static_cast<size_t>(rows.count) * static_cast<size_t>(columns));
    for (int i = 0; i < rows.count; ++i) {
      PrefetchRowsAhead(rows, i);
      const clsRow* row = rows.items[i];
      if (!row) continue;
      for (int c = 0; c < columns; ++c) fields.push_back(row->GetField(c));
      rows_.push_back(row);
      ++count;
    }
  }

  // The field of a column of a row; none for a column the side lacks.
  clsField* Field(int row, int column) const {
    if (column < 0 || column >= columns) return nullptr;
    return fields[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
  }

  // The value key k of a row is ordered and matched by.
  const clsField* Key(int row, size_t k) const { return keys_[static_cast<size_t>(row) * keyCount_ + k]; }

  // Orders the rows on the key columns as a stable sort of their rowset
  // on those columns orders them, and reads the key values when every key
  // field is an integer field. Where readAs[k] names a type letter, key k
  // is read as a field of that letter holding the key's text, so that the
  // side is ordered by the rule the other side's key compares with; a key
  // of a computed column of side that names no letter is read as text.
  void SortOn(const clsRowSet& side, const std::vector<int>& keys, std::string readAs) {
    for (size_t k = 0; k < keys.size(); ++k) readAs[k] = ReadComputed(readAs[k], side.ColumnType(keys[k]));
    ReadKeys(keys, readAs);
    ReadInts();
    // One integer key: its values, already read, give SortOrder's order.
    const std::vector<int> order = keys.size() == 1 && !ints.empty() ? clsRowSet::IntOrder(ints, false) : Order();
    std::vector<clsField*> sorted;
    std::vector<const clsField*> sortedKeys;
    std::vector<int32_t> sortedInts;
    sorted.reserve(fields.size());
    sortedKeys.reserve(keys_.size());
    sortedInts.reserve(ints.size());
    for (const int i : order) {
      for (int c = 0; c < columns; ++c) sorted.push_back(Field(i, c));
      for (size_t k = 0; k < keyCount_; ++k) {
        sortedKeys.push_back(Key(i, k));
        if (!ints.empty()) sortedInts.push_back(ints[static_cast<size_t>(i) * keyCount_ + k]);
      }
    }
    fields.swap(sorted);
    keys_.swap(sortedKeys);
    ints.swap(sortedInts);
  }

  int count = 0;
  int columns;
  // The key values when every key field is an integer field (row i, key k
  // at i * keys + k); empty otherwise.
  std::vector<int32_t> ints;

 private:
  // The key fields of every row, each a field of the row or, where readAs
  // names a letter, a field of that letter holding the key's text.
  void ReadKeys(const std::vector<int>& keys, const std::string& readAs) {
    keyCount_ = keys.size();
    keys_.reserve(static_cast<size_t>(count) * keyCount_);
    for (int i = 0; i < count; ++i) {
      for (size_t k = 0; k < keyCount_; ++k) {
        const clsField* f = Field(i, keys[k]);
        if (f && readAs[k]) {
          read_.emplace_back(NewField(readAs[k]));
          read_.back()->SetString(f->AsString(0), 0);
          f = read_.back().get();
        }
        keys_.push_back(f);
      }
    }
  }

  // The order of a stable sort of the rows on the key fields.
  std::vector<int> Order() const {
    zorbbase::clsCInts sortKeys;
    for (size_t k = 0; k < keyCount_; ++k) sortKeys.Add(static_cast<int>(k) + 1);
    return clsRowSet::SortOrder(rows_, keys_, sortKeys);
  }

  void ReadInts() {
    ints.reserve(keys_.size());
    for (const clsField* f : keys_) {
      if (!f || typeid(*f) != typeid(clsTField<int32_t>)) {
        ints.clear();
        return;
      }
      ints.push_back(static_cast<const clsTField<int32_t>*>(f)->value);
    }
  }

  std::vector<clsField*> fields;          // row i, column c at i * columns + c
  std::vector<const clsRow*> rows_;       // the rows the fields were read from
  std::vector<const clsField*> keys_;     // row i, key k at i * keys + k
  size_t keyCount_ = 0;
  std::vector<std::unique_ptr<clsField>> read_;  // the key fields read as another letter
};

// The letter a right key is read as, so that the right side is ordered by
// the comparison the merge makes, the left key's (the left field reads
// the other's text by its own type's rule); 0 when the right key's own
// field already compares so. A formula compares as text; a collection
// matches only collections, so a collection on the left reads nothing.
char ReadAs(char left, char right) {
  auto scalar = [](char letter) -> char {
    if (letter && std::strchr("tlihbfscdu", letter)) return 0;
    return letter && std::strchr("LIHBFSCDU", letter) ? letter : 'T';
  };
  const char l = scalar(left);
  return l && l != scalar(right) ? l : 0;
}

// The two sides with their key columns, merged as the join type orders.
struct clsMerge {
  const clsJoinSide& left;
  const clsJoinSide& right;
  std::vector<int> leftKeys;
  std::vector<int> rightKeys;

  // The first key that differs decides; a missing field sorts first.
  int Compare(int i, int j) const {
    if (!left.ints.empty() && !right.ints.empty()) return CompareInts(i, j);
    for (size_t k = 0; k < leftKeys.size(); ++k) {
      const clsField* a = left.Key(i, k);
      const clsField* b = right.Key(j, k);
      const int d = a ? a->CompareValue(b) : (b ? -1 : 0);
      if (d != 0) return d;
    }
    return 0;
  }

  int CompareInts(int i, int j) const {
    const size_t n = leftKeys.size();
    for (size_t k = 0; k < n; ++k) {
      const int32_t a = left.ints[static_cast<size_t>(i) * n + k];
      const int32_t b = right.ints[static_cast<size_t>(j) * n + k];
      if (a != b) return a < b ? -1 : 1;
    }
    return 0;
  }

  static int Flip(int order) { return order < 0 ? 1 : (order > 0 ? -1 : 0); }

  // The walk of one side (outer) against the other (inner), both in
  // order: each outer row with its matching inner rows, a run of equal
  // inner keys walked again for each outer row of that key; with
  // keepUnmatched an outer row without a match comes alone (inner -1).
  // compare(o, in) orders outer row o against inner row in.
  template <typename Compare, typename Emit>
  static void Walk(int outerCount, int innerCount, bool keepUnmatched, Compare&& compare, Emit&& emit) {
    int o = 0, in = 0, group = 0;
    bool matched = false;
    while (o < outerCount) {
      const bool hasInner = in < innerCount;
      const int c = hasInner ? compare(o, in) : 0;
      if (hasInner && c == 0) {
        emit(o, in);
      } else if (keepUnmatched && !matched && (!hasInner || c < 0)) {
        emit(o, -1);
      }
      if (hasInner && c >= 0) {
        ++in;
        matched = c == 0;
        if (c > 0) group = in;
      } else {
        ++o;
        matched = false;
        in = group;
      }
    }
  }

  // Left and inner joins walk the left rows, right joins the right rows;
  // emit(i, j) gets a left and a right row, -1 for a missing partner.
  template <typename Emit>
  void Run(int type, Emit&& emit) const {
    if (type == clsSqlRowSet::joinRight) {
      Walk(right.count, left.count, true, [this](int j, int i) { return Flip(Compare(i, j)); },
           [&emit](int j, int i) { emit(i, j); });
    } else {
      Walk(left.count, right.count, type == clsSqlRowSet::joinLeft, [this](int i, int j) { return Compare(i, j); },
           emit);
    }
  }
};

// True when a column of definition already carries prefix: the table is
// joined a second time and its prefixed names would collide.
bool HasPrefix(const clsTableDef& definition, const clsString& prefix) {
  for (int c = 0; c < definition.ColumnCount(); ++c) {
    if (definition.ColumnName(c).Compare(prefix, zorbbase::cmpBegins)) return true;
  }
  return false;
}

// True when every name is a column of definition.
bool AllColumns(const clsTableDef& definition, const zorbbase::clsCStrings& names) {
  for (int k = 0; k < names.count; ++k) {
    if (definition.ColumnIndex(*names.items[k]) < 0) return false;
  }
  return true;
}

// A new data row of self holding copies of row i of left (columns 0 on)
// and row j of right (the columns after); a side given as -1 gets the
// fields a new row has. Each field is made once, where a new row's fields
// would all be made and then replaced. Numbered and appended as
// NewRowData appends (a join result numbers no column); null when the
// archive has no row id left.
clsRowData* NewCopiedRow(clsRowSet& self, const clsJoinSide& left, int i, const clsJoinSide& right, int j) {
  clsArchivio* archive = self.archive;
  if (archive && !archive->RowIdsLeft()) return nullptr;
  std::unique_ptr<clsRowData> row(new clsRowData(nullptr));
  row->rowset = &self;
  if (archive) row->rowId = archive->TakeRowId();
  const clsTableDef& d = self.definition;
  const int n = d.typeCodes.GetLength();
  if (!row->fields.SetCapacity(n)) OutOfMemory();
  for (int c = 0; c < n; ++c) {
    const clsField* from = c < left.columns ? (i >= 0 ? left.Field(i, c) : nullptr)
                                            : (j >= 0 ? right.Field(j, c - left.columns) : nullptr);
    if (!from) {
      const char letter = d.typeCodes.data[c];
      row->NewField(letter, letter == '=' ? d.enumerations.GetValue(d.ColumnName(c)) : clsString());
      continue;
    }
    std::unique_ptr<clsField> copy(from->Clone(row.get()));
    if (row->fields.Push(copy.get()) < 0) OutOfMemory();
    copy.release();
  }
  const int at = self.rows.Push(row.get());
  if (at < 0) OutOfMemory();
  self.SetCurrentRow(at);
  return row.release();
}

// True when every row is a view: its values belong to a table, not to it.
bool OnlyViews(const zorbbase::clsPCollection<clsRow>& rows) {
  for (int i = 0; i < rows.count; ++i) {
    if (rows.items[i] && rows.items[i]->DataRow() == rows.items[i]) return false;
  }
  return true;
}

// A joined row not yet made: the fields of left row i and right row j,
// those of a new row for a side given as -1. The where is tested on it,
// so that only the rows the where keeps are made; a {formula} literal of
// the where reads its columns by their prefixed names ("A.Id", "B.V").
class clsPairRow : public clsRow, public clsBoundRows {
 public:
  clsPairRow(clsRowSet& owner, const clsJoinSide& left, const clsJoinSide& right)
      : clsRow(&owner), left_(left), right_(right), blank_(&owner) {}

  void Show(int i, int j) {
    i_ = i;
    j_ = j;
  }
  clsRowData* DataRow() const override { return nullptr; }
  clsField* GetField(int col) const override {
    clsField* f = col < left_.columns ? (i_ >= 0 ? left_.Field(i_, col) : nullptr)
                                      : (j_ >= 0 ? right_.Field(j_, col - left_.columns) : nullptr);
    return f ? f : blank_.GetField(col);
  }
  void Clear() override {}

  // No table name: every column name already carries its table's.
  clsString BoundTableName() const override { return clsString(); }
  int BoundColumnIndex(const clsString& name) const override { return rowset->definition.ColumnIndex(name); }
  int BoundColumnCount() const override { return rowset->definition.ColumnCount(); }
  clsString BoundColumnName(int column) const override { return rowset->definition.ColumnName(column); }
  // The pair shown: a scope bound to it reads no other row.
  clsString BoundText(int column, int) const override {
    const clsField* f = GetField(column);
    return f ? f->AsString(0) : clsString();
  }

 private:
  const clsJoinSide& left_;
  const clsJoinSide& right_;
  clsRowData blank_;  // a new row's fields, for a side without a row
  int i_ = -1;
  int j_ = -1;
};

// Thrown when a join would keep more rows than the archive's limit.
struct clsJoinTooLarge {
  int64_t limit;
};

// Keeps in into, under the select's name for it, the formula of each
// computed column of a select over one table (none once the select is a
// join result): a joined row without a partner on that side computes it as
// a new row of the table does.
void KeepFormulas(const clsRowSet& select, clsTableDef& into) {
  if (!select.source) return;
  const clsTableDef& table = select.source->definition;
  for (int c = 0; c < select.columnMap.count; ++c) {
    if (select.ColumnType(c) != '=' || !select.columnMap.items[c]) continue;
    const clsString formula = table.enumerations.GetValue(table.ColumnName(*select.columnMap.items[c]));
    into.enumerations.Put(select.definition.ColumnName(c), formula, true);
  }
}

// Joins the rows of self with those of right (the joined table's select,
// closed by closer), each side read once and put in the order of its keys;
// with a where, only the pairs that pass it become rows. False when the
// where does not compile; a key that names no column leaves self cleared.
bool MergeRows(clsSqlRowSet& self, int type, clsRowSet& right, clsQueryCloser& closer, const clsString& prefix,
               const zorbbase::clsCStrings& leftNames, const zorbbase::clsCStrings& rightNames,
               const clsString& where) {
  right.definition.ApplyPrefix(prefix);
  const int n = self.definition.ColumnCount();
  clsJoinSide left(self.rows, n);
  clsJoinSide other(right.rows, right.definition.ColumnCount());
  // The old rows are deleted when the join ends. The result owns its
  // values: no table numbers its rows, no map translates its columns.
  zorbbase::clsPCollection<clsRow> old(std::move(self.rows));
  KeepFormulas(self, self.definition);
  self.source = nullptr;
  self.columnMap.DeleteAll();
  for (int c = 0; c < right.definition.ColumnCount(); ++c) {
    self.AddColumn(right.definition.ColumnName(c), right.ColumnType(c));
  }
  KeepFormulas(right, self.definition);
  clsMerge merge{left, other, {}, {}};
  std::string readAs;
  for (int k = 0; k < leftNames.count; ++k) {
    const int l = self.definition.ColumnIndex(*leftNames.items[k]);
    const int r = right.definition.ColumnIndex(*rightNames.items[k]);
    if (l < 0 || r < 0) {
      self.Clear();
      return true;
    }
    merge.leftKeys.push_back(l);
    merge.rightKeys.push_back(r);
    readAs.push_back(ReadAs(self.ColumnType(l), right.ColumnType(r)));
  }
  clsWhereFilter filter(self);
  if (where.HasText() && !filter.Compile(self, where)) return false;
  left.SortOn(self, merge.leftKeys, std::string(readAs.size(), '\0'));
  other.SortOn(right, merge.rightKeys, readAs);
  // Rows that only show table rows go before the copies are made, so that
  // the copies can take their memory.
  if (OnlyViews(old)) old.DeleteAll();
  if (OnlyViews(right.rows)) closer.Close();
  const int64_t limit = self.archive->settings.joinRowLimit;  // Join refuses a set without an archive
  std::vector<std::pair<int, int>> kept;
  clsPairRow pair(self, left, other);
  merge.Run(type, [&](int i, int j) {
    if (where.HasText()) {
      pair.Show(i, j);
      filter.Bind(&pair, 0);
      if (!filter.Passes(pair)) return;
    }
    if (static_cast<int64_t>(kept.size()) >= limit) throw clsJoinTooLarge{limit};
    kept.emplace_back(i, j);
  });
  if (!self.rows.SetCapacity(static_cast<int32_t>(kept.size()))) OutOfMemory();
  for (const auto& [i, j] : kept) {
    if (!NewCopiedRow(self, left, i, other, j)) OutOfMemory();
  }
  return true;
}

}  // namespace

int clsSqlRowSet::Join(int type, const clsString& columns, const clsString& leftKeys,
                       const clsString& rightKeys, const clsString& table, const clsString& where) {
  try {
    const zorbbase::clsCStrings leftNames(leftKeys, ',');
    const zorbbase::clsCStrings rightNames(rightKeys, ',');
    const clsString prefix = table + clsString(".");
    if (leftNames.count != rightNames.count || !archive || HasPrefix(definition, prefix)) {
      Clear();
      return -1;
    }
    // The rows so far are merged in the order of the left keys: a key that
    // names no column fails the join as sorting on it fails (one row is
    // not sorted). Each side is put in key order by MergeRows.
    if (rows.count > 1 && !AllColumns(definition, leftNames)) {
      Clear();
      return -1;
    }
    const int handle = archive->Query(clsString("select ") + columns.Replace(prefix, clsString()) +
                                          clsString(" from ") + table,
                                      zorbbase::GlobalEmptyString, false);
    clsQueryCloser closer(archive, handle);
    clsRowSet* right = handle >= 0 ? archive->RowSetAt(handle) : nullptr;
    if (right && !MergeRows(*this, type, *right, closer, prefix, leftNames, rightNames, where)) {
      Clear();
      return -1;
    }
    if (!right) Clear();
    MoveFirst();
    return rows.count;
  } catch (const clsJoinTooLarge& large) {
    Clear();
    archive->lastError = clsString("join result larger than ") + clsString(large.limit) +
                         clsString(" rows");
    return -1;
  } catch (...) {
    Clear();
    return -1;
  }
}

}  // namespace kelvora
