// clsArchivio: the in-memory database. This part holds what rows and
// rowsets keep in it: the row-id counter, the rowset list whose index is a
// query handle, and the users — each a formula evaluator — with the
// current user whose evaluator and variables the rowsets use.
#pragma once
#include <cstdint>
#include <unordered_map>

#include "archive/odbc.h"
#include "archive/rowset.h"
#include "archive/settings.h"
#include "base/collection.h"
#include "base/pcollection.h"
#include "base/tarray.h"
#include "base/textlists.h"
#include "expr/archivelink.h"
#include "expr/parser.h"

namespace kelvora {

class clsArchivio;

// A blob: data kept outside the archive file, in a file named by its id.
struct clsBlob {
  int32_t id = 0;
  clsString data;
};

class clsUser : public clsParser {
 public:
  clsUser(clsArchivio* owner, int userIndex);
  // Closes every query handle the user still holds.
  ~clsUser() override;

  // Adds a handle to queryHandles; false when it cannot be held.
  bool HoldHandle(int handle);
  // Removes a handle from queryHandles, in constant time: the last entry
  // takes its slot.
  void ForgetHandle(int handle);

  clsArchivio* archive;  // not owned
  int32_t index;
  zorbbase::clsCollection<clsRowSet> tables;  // by name, not owned
  zorbbase::clsCInts queryHandles;

 private:
  std::unordered_map<int, int> handleSlots_;  // handle -> its slot in queryHandles
};

class clsArchivio : public clsArchiveLink {
 public:
  static constexpr uint32_t kLastRowId = UINT32_MAX;

  clsArchivio();
  clsArchivio(const clsArchivio&) = delete;
  clsArchivio& operator=(const clsArchivio&) = delete;
  ~clsArchivio() override;

  zorbbase::clsPCollection<clsRowSet> rowsets;  // index = handle; owned
  uint32_t rowIdCounter = 1;
  clsUser* systemUser = nullptr;
  zorbbase::clsPCollection<clsUser> users;
  clsUser* currentUser = nullptr;
  // Database entries of linked tables, keyed by name; owned. Nothing in
  // the program adds one, so every statement runs on the in-memory tables.
  zorbbase::clsCollection<kvodbc::clsOdbcDatabase> odbcDatabases;

  // The next row id: the counter incremented first; it stays at
  // kLastRowId once there.
  uint32_t TakeRowId();
  // True while a data row can still get an id of its own.
  bool RowIdsLeft() const { return rowIdCounter < kLastRowId; }
  // Raises the counter to id when it is below.
  void RaiseRowId(uint32_t id);

  bool ResetUsers();
  int AddUser();
  // The rowset at a handle, or null.
  clsRowSet* RowSetAt(int handle) const;

  void LoadVariables(clsParser& parser) override;

  // --- identity, settings, state (archive/archive.cpp) ----------------------------------
  static constexpr int32_t kFileVersion = 35;
  clsKelvoraSettings settings;
  zorbbase::clsCStrings logLines;
  int32_t version = kFileVersion;
  uint32_t revision = 0;
  int32_t backupGeneration = 0;
  // Paged values written in the file header; nothing in this system adds one.
  zorbbase::clsTArray<unsigned int> pageArray;
  uint32_t archiveId = 0;
  clsString archiveIdText;  // archiveId as 8 upper-case hex digits
  clsString blobFolder;     // empty: the working directory
  bool modified = false;
  clsString fileName;
  uint32_t savedFlag = 0;
  uint32_t scrambleCode = 0;
  int32_t logSwitches = 0;  // bit 0: SQL statements, bit 1: formulas
  enum : int32_t { logStatements = 0x1, logFormulas = 0x2 };

  // Sets the id and its text.
  void SetArchiveId(uint32_t id);
  // Fills scope 0 of the current user; false without one.
  bool LoadVariables();
  // Keeps the line (at most 101 are held) and rewrites the log file.
  void Log(const clsString& line);
  bool FormulaLogOn() const override { return (logSwitches & logFormulas) != 0; }
  void LogFormula(const clsString& formula) override { Log(formula); }

  // --- tables (archive/tables.cpp) -----------------------------------------------------------
  clsRowSet* FindTable(const clsString& name, zorbbase::clsCollection<clsRowSet>** found = nullptr);
  void ListTables(zorbbase::clsStrings& names) const override;
  static void ListUserTables(const clsUser* user, zorbbase::clsStrings& names);
  int Search(const clsString& column, const zorbbase::clsStrings& values,
             zorbbase::clsStrings& names, zorbbase::clsCInts& rowIds, unsigned mode) override;
  bool CreateTable(const clsTableDef& definition);
  clsString FolderPath(const clsString& tableName) override;
  bool TableTexts(const clsString& table, clsString& columns, clsString& pairText) override;
  int AnyRowMatches(const clsString& table, const clsString& formula) override;
  double SumCells(int sheet, int r1, int r2, int c1, int c2) override;
  // True for a rowset that is one of the named tables.
  bool IsTable(const clsRowSet* rowset) const;

  // --- system tables (archive/systables.cpp) --------------------------------------------------
  void CreateSystemTables();
  bool InsertInto(const clsString& table, const clsString& columns, const clsString& values);
  int AddFolder(const clsString& name, int code, int parent);

  // --- query handles (archive/handles.cpp) ----------------------------------------------------
  // Why the last statement failed, where it says ("join result larger
  // than N rows"); each Query clears it first.
  clsString lastError;
  int Query(const clsString& statement, const clsString& name, bool firstMatch) override;
  bool IsSelect(const clsString& statement) const override;
  bool Execute(const clsString& statement);
  // 1, or 0 for a bad handle or the handle of a table (tables stay).
  int CloseQuery(int handle) override;
  clsString GetValue(int handle, int column) override;
  clsString GetValueByName(int handle, const clsString& column) override;
  int RowToVariables(int handle, const clsString& prefix) override;
  int RowCount(int handle) override;
  int32_t GetIntByName(int handle, const clsString& column) override;
  bool IsEof(int handle) override;
  int MoveNext(int handle) override;
  int SetRow(int handle, int row) override;
  int MoveFirst(int handle) override;
  int CurrentRow(int handle) override;
  int ColumnIndex(int handle, const clsString& column) override;
  int32_t QueryInt(const clsString& statement) override;
  int AddRow(int handle) override;
  int CopyRow(int handle, int row) override;
  int SetColumnText(int handle, const clsString& column, const clsString& text) override;
  int CompareWithText(int handle, const clsString& column, const clsString& text) override;
  // The database entry of that name, or null.
  kvodbc::clsOdbcDatabase* FindOdbcDatabase(const clsString& name) const;

  // --- the archive file (archive/archivefile.cpp) -----------------------------------------------
  // Writes the archive to name (empty: the file it was last saved to),
  // keeping the older file as a numbered backup; false with errno set.
  bool Save(const clsString& name, const clsString& text);
  bool WriteFile(FILE* file, const clsString& text);

  // --- blob files (archive/blob.cpp) ---------------------------------------------------------
  virtual bool SaveBlob(clsRowSet* rowset, const clsBlob& blob);
  virtual bool LoadBlob(clsRowSet* rowset, const clsBlob& blob, clsString& target);
  virtual bool DeleteBlob(clsRowSet* rowset);
  clsString BlobPath(int32_t blobId) const;

 private:
  // Fills scope 0 of parser with the standard variables and ZSYSVARS.
  void FillVariables(clsParser& parser);
};

}  // namespace kelvora
