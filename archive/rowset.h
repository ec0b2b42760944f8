// clsRowSet: one table of the archive or one query result. It owns its rows
// and its table definition and keeps a current-row position for
// navigation; a view (a query result) also has a source rowset, a column
// map, per-column element indexes and sort keys.
//
// Positions: the current row is -1 before the first row, -2 past the last,
// otherwise a row index; -3 passed as a row stands for the current row.
// A position that names no present slot reads as "no row".
#pragma once
#include <cstdint>
#include <vector>

#include "archive/row.h"
#include "archive/tabledef.h"
#include "base/collection.h"
#include "base/pcollection.h"
#include "base/string.h"
#include "base/strings.h"
#include "base/textlists.h"
#include "expr/scopes.h"

namespace kelvora {

class clsArchivio;

constexpr int kCurrentRow = -3;
constexpr int kBeforeFirst = -1;
constexpr int kPastLast = -2;

// A master link: every new row takes the value of the master rowset's
// current row in the master column.
class clsMaster {
 public:
  int32_t handle = 0;
  clsString masterColumn;
  clsString ownColumn;
};

// One linked lookup column, parsed from "column=TABLE.key?suffix:description"
// or "column=|enumeration".
class clsLinkedField {
 public:
  clsLinkedField(clsRowSet* owner, const clsString& lookup);

  clsRowSet* owner;
  clsString column;
  clsString table;
  clsString keyColumn;
  clsString keySuffix;
  clsString descriptionColumn;
  clsString enumeration;
  zorbbase::clsStrings values;
};

class clsRowSet : public clsBoundRows {
 public:
  zorbbase::clsPCollection<clsRow> rows;  // owned; a slot may be null
  zorbbase::clsCInts sortKeys;        // k > 0: column k-1 ascending; k < 0: -k-1 descending
  zorbbase::clsCInts columnMap;       // view column i shows source column map[i]
  zorbbase::clsCInts elementIndexes;  // element index per column
  clsArchivio* archive;               // not owned
  clsRowSet* source = nullptr;        // the rowset a view reads; not owned
  clsString statement;                // the select that built a query result
  zorbbase::clsPCollection<clsMaster> masters;
  clsString lookupText;
  zorbbase::clsCollection<clsLinkedField> linkedFields;  // keyed by column name
  uint32_t number;
  clsTableDef definition;

  explicit clsRowSet(clsArchivio* owner);
  clsRowSet(const clsRowSet&) = delete;
  clsRowSet& operator=(const clsRowSet&) = delete;
  virtual ~clsRowSet();

  void Clear();
  int CurrentRow() const { return currentRow_; }
  // Stores a position: -1 and -2 as given, an index that names a present
  // slot as given; any other row -1 when negative, else -2.
  int SetCurrentRow(int row);

  // --- rows ---------------------------------------------------------------------------
  // A new data row (auto-numbered), or null when no row can be made.
  clsRowData* NewRowData();
  clsRowData* NewRootRowData();
  // Appends a view row on data; its index. Throws "Error in clsRowReference"
  // for a null data row.
  int AddReference(clsRowData* data);
  int NewRow();
  bool DeleteRow(int row);
  int CopyRowTo(int from, int to);
  // The row at a position (-3: the current one), or null.
  clsRow* RowAt(int row) const;
  // Drops the null slots, keeping the order of the rows.
  void CompactRows();

  // --- values ---------------------------------------------------------------------------
  clsString GetText(int column, int row) const;
  clsString GetTextByName(const clsString& name) const;

  // --- what a variable scope bound to this rowset reads -------------------------------
  clsString BoundTableName() const override { return definition.name; }
  int BoundColumnIndex(const clsString& name) const override { return definition.ColumnIndex(name); }
  int BoundColumnCount() const override { return definition.ColumnCount(); }
  clsString BoundColumnName(int column) const override { return definition.ColumnName(column); }
  clsString BoundText(int column, int row) const override { return GetText(column, row); }
  int32_t GetInt(int column, int row, int elem) const;
  int SetText(int column, const clsString& text);
  char ColumnType(int column) const;
  int ElementIndex(int column) const;

  // --- navigation ---------------------------------------------------------------------------
  bool IsEof() const { return currentRow_ == kPastLast || rows.count == 0; }
  int MoveFirst();
  int MoveNext();

  // --- numbering, links, order ------------------------------------------------------------------
  bool AutoNumber(clsRow* row, bool increment);
  bool ApplyMasterLinks(clsRow* row);
  clsString LookupText() const;
  void BuildLinkedFields();
  // Sort-key order of two rows of this rowset.
  static int CompareRows(const clsRow* a, const clsRow* b);
  // Orders the rows by CompareRows, stably.
  void SortRows();
  // The stable order (indexes into rows) of rows on keys, given as
  // sortKeys are (column + 1, negated for descending), from each row's key
  // fields (fields[i * keys.count + j]: row i, key j); a null row ranks as
  // CompareRows ranks it. SortRows applies it to its rows, a join to the
  // rows it merges.
  static std::vector<int> SortOrder(const std::vector<const clsRow*>& rows,
                                    const std::vector<const clsField*>& fields, const zorbbase::clsCInts& keys);
  // The stable order (indexes into values) of integer values, ascending or
  // descending.
  static std::vector<int> IntOrder(const std::vector<int32_t>& values, bool descending);
  clsRowSet* Root();

  // --- export and utilities ----------------------------------------------------------------------
  int RowToVariables(const clsString& prefix, int row);
  // The same for a row given by its object; index is its $ROW_INDEX.
  int RowToVariables(const clsString& prefix, const clsRow* row, int index);
  int AnyRowMatches(const clsString& expression);
  bool SearchText(const clsString& column, const zorbbase::clsStrings& words,
                  zorbbase::clsCInts& rowIds, unsigned compareFlags);
  int FindRowByField(int column, const clsField* field);
  int AddColumn(const clsString& name, char letter);
  bool SetDefinition(const clsTableDef& other);

 private:
  int Resolve(int row) const { return row == kCurrentRow ? currentRow_ : row; }
  bool HoldsRow(int row) const { return row >= 0 && row < rows.count && rows.items[row]; }
  // The first slot from `from` on that holds a row; -2 at the end.
  int Advance(int from);

  int32_t currentRow_ = kBeforeFirst;
};

}  // namespace kelvora
