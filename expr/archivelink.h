// clsArchiveLink: what the formula evaluator needs of the archive it works
// for. The archive implements it; the evaluator holds a pointer to it and
// never owns it. A parser without one refuses to apply any operator.
//
// The table functions and the script interpreter reach the archive's
// tables only through the query-handle operations below. Their defaults
// fail (no handle, no row, no table), which is what a link without tables
// answers.
#pragma once
#include <cstdint>

#include "base/string.h"
#include "base/strings.h"
#include "base/textlists.h"

namespace kelvora {

class clsParser;
class clsVariabili;

class clsArchiveLink {
 public:
  virtual ~clsArchiveLink() = default;
  // Fills scope 0 of the parser with the archive's variables.
  virtual void LoadVariables(clsParser& parser) = 0;
  // True while formulas are to be logged.
  virtual bool FormulaLogOn() const { return false; }
  virtual void LogFormula(const zorbbase::clsString& /*formula*/) {}

  // --- query handles -----------------------------------------------------------
  // A handle (0 or more) on the statement's result, its current row the
  // first; -1 when the statement fails. firstMatch lets the row filter stop
  // at the first matching row.
  virtual int Query(const zorbbase::clsString& /*statement*/, const zorbbase::clsString& /*name*/,
                    bool /*firstMatch*/) {
    return -1;
  }
  // True when the statement is a select: the one kind that only reads the
  // tables and whose result has rows to walk.
  virtual bool IsSelect(const zorbbase::clsString& /*statement*/) const { return false; }
  // 1 when a query result was released; 0 for a bad handle or a table.
  virtual int CloseQuery(int /*handle*/) { return 0; }
  // Texts of a column of the handle's current row; empty when unknown.
  virtual zorbbase::clsString GetValue(int /*handle*/, int /*column*/) { return {}; }
  virtual zorbbase::clsString GetValueByName(int /*handle*/, const zorbbase::clsString& /*column*/) {
    return {};
  }
  virtual int32_t GetIntByName(int /*handle*/, const zorbbase::clsString& /*column*/) { return 0; }
  // Rows of the result; -1 for a bad handle.
  virtual int RowCount(int /*handle*/) { return -1; }
  virtual bool IsEof(int /*handle*/) { return true; }
  // The new current row: 0 or more when a row was reached.
  virtual int MoveNext(int /*handle*/) { return -1; }
  virtual int MoveFirst(int /*handle*/) { return -1; }
  virtual int SetRow(int /*handle*/, int /*row*/) { return -1; }
  // The handle's current row (-1 before the first, -2 past the last); -1
  // for a bad handle.
  virtual int CurrentRow(int /*handle*/) { return -1; }
  // A column's index in the handle's rowset, or -1.
  virtual int ColumnIndex(int /*handle*/, const zorbbase::clsString& /*column*/) { return -1; }
  // Exports the current row as prefix.column variables of the current
  // user's innermost scope; -1 for a bad handle.
  virtual int RowToVariables(int /*handle*/, const zorbbase::clsString& /*prefix*/) { return -1; }
  // A new row at the end; its index or -1.
  virtual int AddRow(int /*handle*/) { return -1; }
  // A copy of row appended; its index or -1.
  virtual int CopyRow(int /*handle*/, int /*row*/) { return -1; }
  // Sets a column of the handle's current row (flagging the archive
  // modified): 1 when set, 0 when the column or row is missing, -1 for a
  // bad handle.
  virtual int SetColumnText(int /*handle*/, const zorbbase::clsString& /*column*/,
                            const zorbbase::clsString& /*text*/) {
    return -1;
  }
  // A column of the handle's current row compared with a text field
  // holding text: negative, zero or positive; -1 without such a field.
  virtual int CompareWithText(int /*handle*/, const zorbbase::clsString& /*column*/,
                              const zorbbase::clsString& /*text*/) {
    return -1;
  }
  // The integer in the first column of the first row; 0 when none.
  virtual int32_t QueryInt(const zorbbase::clsString& /*statement*/) { return 0; }

  // --- tables ----------------------------------------------------------------------
  // Appends the names of all tables (name keyed by itself).
  virtual void ListTables(zorbbase::clsStrings& /*names*/) const {}
  // False when there is no such table; else its column names joined with
  // "," and its definition's pair text.
  virtual bool TableTexts(const zorbbase::clsString& /*table*/, zorbbase::clsString& /*columns*/,
                          zorbbase::clsString& /*pairText*/) {
    return false;
  }
  // 1 when the formula holds for some row of the table, else 0.
  virtual int AnyRowMatches(const zorbbase::clsString& /*table*/,
                            const zorbbase::clsString& /*formula*/) {
    return 0;
  }
  // Names of the tables where a row's column (every column when empty)
  // matches one of the values by the compare mode; the count.
  virtual int Search(const zorbbase::clsString& /*column*/, const zorbbase::clsStrings& /*values*/,
                     zorbbase::clsStrings& names, zorbbase::clsCInts& /*rowIds*/, unsigned /*mode*/) {
    return names.count;
  }
  // The dotted folder path of a table; empty when unknown.
  virtual zorbbase::clsString FolderPath(const zorbbase::clsString& /*table*/) { return {}; }
  // The sum of the spreadsheet cells of a sheet in rows r1..r2 and columns
  // c1..c2, stopping once as many cells as the rectangle holds were added.
  virtual double SumCells(int /*sheet*/, int /*r1*/, int /*r2*/, int /*c1*/, int /*c2*/) { return 0; }
};

// Sets the variables every archive starts with: CR, LF, CRLF, TAB and NULL
// (the empty text).
void SetStandardVariables(clsVariabili& scope);

// An archive without tables: it loads the standard variables only. Used
// where formulas run on their own (the benchmark, the fuzz target, tests).
class clsPlainArchive : public clsArchiveLink {
 public:
  void LoadVariables(clsParser& parser) override;
};

// Closes the query handle it holds when it leaves scope, whichever way:
// a handle of -1 (a failed query) is skipped.
class clsQueryHandle {
 public:
  clsQueryHandle(clsArchiveLink& link, int handle) : link_(link), handle_(handle) {}
  ~clsQueryHandle() { Close(); }
  clsQueryHandle(const clsQueryHandle&) = delete;
  clsQueryHandle& operator=(const clsQueryHandle&) = delete;

  int get() const { return handle_; }
  bool Valid() const { return handle_ >= 0; }
  void Close() {
    if (handle_ >= 0) link_.CloseQuery(handle_);
    handle_ = -1;
  }

 private:
  clsArchiveLink& link_;
  int handle_;
};

}  // namespace kelvora
