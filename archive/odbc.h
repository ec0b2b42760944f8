// kvodbc: runs SQL statements against an external database through the ODBC
// call-level interface (narrow-character functions of the driver manager).
// A database entry connects from a connection string and pools statement
// handles; an SQL object borrows one statement, executes its text and binds
// every result column to a buffer read back as text after each SQLFetch.
#pragma once
#include <limits>
#include <memory>

#include "base/collection.h"
#include "base/pcollection.h"
#include "base/string.h"

namespace kvodbc {

// The driver's integer and handle types under names of this header, so that
// no includer sees the driver's headers and their macros; odbc.cpp checks
// that each is the driver's own type.
using SqlReturn = short;              // SQLRETURN
using SqlSmallInt = short;            // SQLSMALLINT
using SqlUSmallInt = unsigned short;  // SQLUSMALLINT
using SqlLen = long;                  // SQLLEN
using SqlULen = unsigned long;        // SQLULEN
using SqlHandle = void*;              // SQLHANDLE, SQLHENV, SQLHDBC, SQLHSTMT

// The ODBC success test: SQL_SUCCESS, SQL_SUCCESS_WITH_INFO and SQL_NEED_DATA.
bool IsSuccess(SqlReturn code);

// Every diagnostic record of a handle, each as "message (SQLSTATE,n,native)",
// records following each other without a separator; empty without a handle.
zorbbase::clsString DiagnosticText(SqlSmallInt handleType, SqlHandle handle);

// The text returned where no handle exists to ask.
extern const char* const kUnknownError;

// The base of every wrapper object: the outcome of its last complete
// operation and the code of the last ODBC call made for it.
class clsOdbc {
 public:
  bool ok = false;
  SqlReturn returnCode = 0;

  clsOdbc() = default;
  clsOdbc(const clsOdbc&) = delete;
  clsOdbc& operator=(const clsOdbc&) = delete;
  virtual ~clsOdbc() = default;
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual zorbbase::clsString GetLastError() const = 0;
};

class clsOdbcDatabase;

// One pooled statement handle of a database entry.
class clsOdbcStatement : public clsOdbc {
 public:
  clsOdbcDatabase* database;  // not owned
  SqlHandle handle = nullptr;
  bool isFree = false;  // may be handed out again

  explicit clsOdbcStatement(clsOdbcDatabase* owner) : database(owner) {}
  ~clsOdbcStatement() override { Free(); }

  // Frees the old handle and allocates a new one on the entry's connection.
  bool Alloc();
  // Releases the handle and flags the statement free.
  void Free();
  // Releases the handle only; a statement lent out stays lent out.
  void DropHandle();
  bool Open() override { return Alloc(); }
  void Close() override { Free(); }
  zorbbase::clsString GetLastError() const override;
};

// One bound result column; its buffer holds the value of the current row.
// Integer columns are bound at 64 bits whatever width the driver describes.
// Drivers fill a bound text buffer whole on every fetch, so where the
// driver allows reading a bound column again after the fetch, a long text
// column is bound with a short buffer. A text value that does not fit the
// bound buffer, whatever size the column was described with, is read whole
// (up to kMaxBuffer) when it is asked for.
class clsOdbcColumn : public clsOdbc {
 public:
  // The longest value a column reads, terminator included; longer values
  // read cut.
  static constexpr SqlLen kMaxBuffer = 0x20000;
  // The bound buffer of a text column whose values are read late.
  static constexpr SqlLen kBoundText = 1024;

  clsOdbcStatement* statement;  // not owned
  SqlUSmallInt number;          // 1-based position in the result
  std::unique_ptr<char[]> buffer;
  SqlLen bufferLength = 0;  // passed to SQLBindCol; the buffer has one byte more
  mutable SqlLen indicator = 0;  // length, or SQL_NULL_DATA
  zorbbase::clsString name;
  SqlSmallInt nameLength = 0;
  SqlSmallInt sqlType = 0;
  SqlULen columnSize = 0;
  SqlSmallInt decimalDigits = 0;
  SqlSmallInt nullable = 0;

  clsOdbcColumn(clsOdbcStatement* owner, SqlUSmallInt position) : statement(owner), number(position) {}

  // Reads name and type and sizes the buffer for the type.
  bool Describe();
  void FreeBuffer() { buffer.reset(); }
  // The C type the column is bound with; 0 when it is not bound.
  SqlSmallInt BindType() const;
  // The current row's value as text; empty for NULL and unreadable types.
  zorbbase::clsString GetText() const;
  bool Open() override { return Describe(); }
  void Close() override { FreeBuffer(); }
  zorbbase::clsString GetLastError() const override;

 private:
  // Set in the indicator once the current row's long value has been read:
  // the next fetch overwrites it.
  static constexpr SqlLen kReadLate = std::numeric_limits<SqlLen>::min();
  mutable zorbbase::clsString lateValue;

  // True when the current value did not fit the bound buffer and is read late.
  bool IsCut() const;
  zorbbase::clsString ReadLate() const;
};

// One statement text run on a database entry, with its result columns.
class clsOdbcSql : public clsOdbc {
 public:
  clsOdbcDatabase* database;             // not owned
  clsOdbcStatement* statement = nullptr;  // borrowed from the pool while open
  zorbbase::clsString sqlText;
  zorbbase::clsCollection<clsOdbcColumn> columns;  // keyed by name, in result order

  clsOdbcSql(clsOdbcDatabase* owner, const zorbbase::clsString& text) : database(owner), sqlText(text) {}
  ~clsOdbcSql() override { Close(); }

  // Takes a statement and prepares text on it.
  bool Prepare(const zorbbase::clsString& text);
  // Prepares and executes the text and binds the result columns.
  bool Open() override;
  // Returns the statement to the pool and drops the columns.
  void Close() override;
  zorbbase::clsString GetLastError() const override;

  // What a fetch found.
  enum class Fetched { row, end, failed };
  // Fetches the next row into the columns; returnCode keeps the driver's
  // code, GetLastError its diagnostics on a failure. Not open: the end.
  Fetched Fetch();
  // The statement handle; null when not open.
  SqlHandle Handle() const { return statement ? statement->handle : nullptr; }
  int ColumnCount() const { return columns.count; }
  // The column at a 0-based position, or null.
  clsOdbcColumn* Column(int index) const { return columns.GetItem(index); }

 private:
  void DescribeColumns(SqlSmallInt count);
  void BindColumns();
};

// A database entry: one connection made from a connection string (a setting
// that may hold credentials: it is never logged, shown or put into an error
// text), its statement pool and the error text of its last failed OpenSql.
class clsOdbcDatabase : public clsOdbc {
 public:
  zorbbase::clsString name;
  SqlHandle connection = nullptr;
  zorbbase::clsPCollection<clsOdbcStatement> statements;
  zorbbase::clsString lastError;
  // The driver reads any column, bound or not, again after a fetch.
  bool readsLate = false;

  clsOdbcDatabase(const zorbbase::clsString& entryName, const zorbbase::clsString& connectionString)
      : name(entryName), connectString(connectionString) {}
  ~clsOdbcDatabase() override { Close(); }

  // Connects (ODBC 3, no prompt, autocommit off); the error text on failure
  // holds the driver's diagnostics with every password value masked.
  bool Open() override;
  // Frees the statement handles, rolls back and disconnects.
  void Close() override;
  zorbbase::clsString GetLastError() const override { return lastError; }

  // A free pooled statement with a handle, or a new one; null when the pool
  // cannot grow.
  clsOdbcStatement* GetStatement();
  // Commits the connection's transaction; on failure the error text holds
  // the driver's diagnostics.
  bool Commit();
  // Runs text and returns its result, or null with the error text set.
  std::unique_ptr<clsOdbcSql> OpenSql(const zorbbase::clsString& text);
  // Runs text and ends the transaction: commit on success, rollback on
  // failure; a refused commit is a failure, rolled back.
  bool Execute(const zorbbase::clsString& text);

 private:
  zorbbase::clsString connectString;
  SqlHandle environment = nullptr;

  bool EndTransaction(SqlSmallInt completion);
  // Stores code; on failure the error text becomes the handle's diagnostics.
  bool Check(SqlReturn code, SqlSmallInt handleType, SqlHandle handle);
};

// text with every value of a PWD or PASSWORD attribute of connectionString
// replaced by "***".
zorbbase::clsString MaskPasswords(const zorbbase::clsString& text, const zorbbase::clsString& connectionString);

}  // namespace kvodbc
