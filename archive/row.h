// Rows: clsRow is the one interface every row is reached through. A data
// row (clsRowData) owns one field object per column; a view row
// (clsRowReference) owns nothing and shows a data row of another rowset,
// translating its column numbers through its own rowset's column map.
//
// Everything that is not a column value — flags, tag, the field list, the
// text and file forms — belongs to the data row: on a view those
// operations act on the target (DataRow()). Column values go through
// GetField, which a view translates. A view whose data row is gone (its
// rowset cleared, the row removed) or that was cleared has no data row and
// answers as a deleted row without fields.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/pcollection.h"
#include "base/smallpool.h"
#include "base/string.h"
#include "base/textlists.h"
#include "fields/field.h"

namespace kelvora {

class clsRowSet;
class clsRowData;
class clsTableDef;
class clsArchivio;

// Row flag bits.
enum : int32_t { rowDeleted = 0x1, rowModified = 0x2, rowNew = 0x4 };

// Condition-test flag bits of clsRow::TestColumns.
enum : unsigned {
  testInvert = 0x1,
  testEqual = 0x10,    // value: equal; text: contains
  testLess = 0x20,     // value: less; text: begins with
  testGreater = 0x40,  // value: greater; text: ends with
  testText = 0x80,
  testPattern = 0x100,
  testSwap = 0x200,
  testAlways = 0x400,
};

using clsFieldList = zorbbase::clsPCollection<clsField>;

class clsRow : public zorbbase::clsSmallObject {
 public:
  clsRowSet* rowset;   // the rowset the row belongs to; not owned
  uint32_t rowId = 0;  // from the archive's row-id counter; a view's is its target's

  explicit clsRow(clsRowSet* owner) : rowset(owner) {}
  clsRow(const clsRow&) = delete;
  clsRow& operator=(const clsRow&) = delete;
  virtual ~clsRow() = default;

  // The row that holds the values: this row, a view's target, or null.
  virtual clsRowData* DataRow() const = 0;
  // The field of column col (a view translates col), or null.
  virtual clsField* GetField(int col) const = 0;
  // Deletes the fields of a data row; a view forgets its target.
  virtual void Clear() = 0;
  [[noreturn]] static void FieldError();

  clsRowSet* GetRowSet() const { return rowset; }
  clsRowSet* GetDataRowSet() const;
  int Same(int n) const { return n; }

  // --- flags and tag (the data row's) -------------------------------------------
  bool IsModified() const { return HasFlag(rowModified); }
  bool IsDeleted() const;
  bool IsNew() const { return HasFlag(rowNew); }
  void SetModified() { ChangeFlags(rowModified, 0); }
  void ClearModified() { ChangeFlags(0, rowModified); }
  void SetDeleted() { ChangeFlags(rowDeleted | rowModified, 0); }
  void Undelete() { ChangeFlags(rowModified, rowDeleted); }
  void SetNew() { ChangeFlags(rowNew | rowModified, 0); }
  void ClearNew() { ChangeFlags(rowModified, rowNew); }
  int32_t GetTag() const;
  void SetTag(int32_t value);

  // --- column values ------------------------------------------------------------------
  void SetString(int col, const clsString& text, int elem);
  void SetInt(int col, int32_t value, int elem);
  void SetChar(int col, char value, int elem);
  void SetBool(int col, bool value, int elem);
  void SetUInt64(int col, uint64_t value, int elem);
  void SetDouble(int col, double value, int elem);
  void SetCurrency(int col, const clsCurrency& value, int elem);
  void SetDateTime(int col, const clsDateTime& value, int elem);
  clsVariant* NewVariant(int col, int elem) const;
  clsString GetString(int col, int elem) const;
  int32_t GetInt(int col, int elem) const;
  char GetChar(int col, int elem) const;
  bool GetBool(int col, int elem) const;
  uint64_t GetUInt64(int col, int elem) const;
  double GetDouble(int col, int elem) const;
  clsCurrency GetCurrency(int col, int elem) const;
  clsDateTime GetDateTime(int col, int elem) const;

  // --- conditions and comparisons -------------------------------------------------------
  // A negative column c names entry -c-1 of extra.
  bool TestColumns(int left, int right, unsigned testFlags, const clsFieldList* extra) const;
  int CompareColumnWithField(int col, const clsField* field) const;
  int CompareColumns(int col, const clsRow* other, int otherCol) const;
  bool MatchStrings(const zorbbase::clsCStrings& texts) const;

  // --- the data row's field list and forms (a view acts on its target) ----------------------
  bool CopyFrom(const clsRow* source, int first, bool copyId);
  // Stores text (evaluated as a formula by the archive's current user
  // unless quoted) in column col, or in a new field of letter appended
  // when newField; col, or -1 without a field.
  int SetColumnText(clsArchivio* archive, char letter, const clsString& text, bool newField,
                    bool quoted, int col);
  bool SetFromTabText(const clsString& line, bool trim, const clsString& token, bool useMap,
                      const zorbbase::clsCInts* columnMap, int keyColumn);
  bool LoadRaw(uint32_t code, const void* bytes);
  bool ReadFile(uint32_t code, FILE* file, bool statusByte);
  bool DelimitedText(clsString& out, bool trim, int mode, const clsString& token) const;
  bool WriteFile(uint32_t code, FILE* file, bool keepDeleted) const;
  int AddField(clsField* field);
  bool RemoveField(int col);
  void SetFromStrings(const zorbbase::clsCStrings& texts, const zorbbase::clsCInts* skip);
  void ToStrings(zorbbase::clsCStrings& list) const;
  int FieldCount() const;
  int GetFieldCount() const;
  int GetColumnWidth(int col) const;
  int SetColumnWidth(int col, int width);
  // Start of column col's bytes in a packed buffer of n columns, as an
  // offset from the buffer start; -1 when the offset table is cut off.
  static int PackedOffset(const unsigned char* buffer, size_t length, int col, int n);
  // Loads every column from a packed buffer of length bytes; false for an
  // offset outside it or a span shorter than its fixed-size field.
  bool LoadPacked(const void* buffer, size_t length);
  int RebuildFields(const clsTableDef& definition);
  bool TrimStrings();
  bool SwapFields(int a, int b);
  bool MoveField(int from, int to);
  uint32_t ColumnSignature(int col) const;

 protected:
  // The column a view shows for col (-1 for none); col itself on a data row.
  virtual int MapColumn(int col) const { return col; }

 private:
  bool HasFlag(int32_t bit) const;
  void ChangeFlags(int32_t set, int32_t clear);
  // The field at col for a setter, with the modified flag set; or null.
  clsField* FieldToSet(int col);
};

class clsRowReference;

class clsRowData : public clsRow, public clsFieldOwner {
 public:
  clsFieldList fields;  // one per column, owned
  int32_t flags = 0;
  int32_t tag = 0;

  // Fields built from the rowset's definition; id from the archive.
  explicit clsRowData(clsRowSet* owner);
  ~clsRowData() override;

  clsRowData* DataRow() const override { return const_cast<clsRowData*>(this); }
  clsField* GetField(int col) const override;
  void Clear() override;
  // Appends the field of a type letter ("=" keeps this row and formula).
  clsField* NewField(char letter, const clsString& formula);
  // A formula field's value: this row's values exported as "table.column"
  // variables, then the formula evaluated by the archive's current user in
  // a state of its own; empty when it fails.
  clsString ComputeFormula(const clsString& formula) override;

 protected:
  // ComputeFormula, the formula evaluated as a where clause's formula
  // (clsParser::ComputeWhereFormula) when whereFormula.
  clsString ComputeFormulaOfRow(const clsString& formula, bool whereFormula);

 private:
  friend class clsRowReference;
  clsRowReference* views_ = nullptr;  // the view rows on this row
};

// Loads the values of the rows ahead of row i of rows into the cache in
// stages (the row, its data row, the field list, the fields: those of
// columns, or all), each stage a few rows nearer: a pass that reads one row
// at a time, in an order the heap does not follow, then finds them there.
void PrefetchRowsAhead(const zorbbase::clsPCollection<clsRow>& rows, int i,
                       const std::vector<int>* columns = nullptr);

class clsRowReference : public clsRow {
 public:
  // A view in rowset view on target; throws "Error in clsRowReference"
  // for a null target.
  clsRowReference(clsRowSet* view, clsRowData* target);
  ~clsRowReference() override;

  clsRowData* DataRow() const override { return target_; }
  clsField* GetField(int col) const override;
  void Clear() override { Detach(); }

 protected:
  int MapColumn(int col) const override;

 private:
  friend class clsRowData;
  void Detach();
  clsRowData* target_;
  clsRowReference* prev_ = nullptr;
  clsRowReference* next_ = nullptr;
};

}  // namespace kelvora
