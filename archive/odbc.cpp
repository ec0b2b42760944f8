// The ODBC statement wrapper: database entries, pooled statements, SQL
// objects and their bound columns.
#include "archive/odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kvodbc {

static_assert(std::is_same_v<SqlReturn, SQLRETURN>);
static_assert(std::is_same_v<SqlSmallInt, SQLSMALLINT>);
static_assert(std::is_same_v<SqlUSmallInt, SQLUSMALLINT>);
static_assert(std::is_same_v<SqlLen, SQLLEN>);
static_assert(std::is_same_v<SqlULen, SQLULEN>);
static_assert(std::is_same_v<SqlHandle, SQLHANDLE> && std::is_same_v<SqlHandle, SQLHENV> &&
              std::is_same_v<SqlHandle, SQLHDBC> && std::is_same_v<SqlHandle, SQLHSTMT>);

using zorbbase::clsString;

const char* const kUnknownError = "uncknow error";

bool IsSuccess(SQLRETURN code) {
  const auto u = static_cast<uint16_t>(code);
  return u <= 1 || code == SQL_NEED_DATA;
}

namespace {

// SQLExecute's success: an update or delete touching no row gives
// SQL_NO_DATA, which is a correct outcome too.
bool ExecuteSucceeded(SQLRETURN code) { return IsSuccess(code) || code == SQL_NO_DATA; }

bool IsInterval(SQLSMALLINT type) { return type >= SQL_INTERVAL_YEAR && type <= SQL_INTERVAL_MINUTE_TO_SECOND; }
bool IsDateTime(SQLSMALLINT type) { return type >= SQL_TYPE_DATE && type <= SQL_TYPE_TIMESTAMP; }
bool IsBinary(SQLSMALLINT type) { return type >= SQL_LONGVARBINARY && type <= SQL_BINARY; }
bool IsApproximate(SQLSMALLINT type) {
  return type == SQL_NUMERIC || type == SQL_DECIMAL || type == SQL_FLOAT || type == SQL_REAL ||
         type == SQL_DOUBLE;
}

// Character types whose value is read as the text in the buffer; the wide
// types are bound as narrow text like their narrow twins.
bool IsText(SQLSMALLINT type) {
  switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_GUID:
      return true;
    default:
      return IsDateTime(type) || IsInterval(type);
  }
}

// The buffer length for a column of the type and size; 0: not bound.
SQLLEN BufferLengthFor(SQLSMALLINT type, SQLULEN size) {
  switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
      if (size == 0) return 0;
      return size >= static_cast<SQLULEN>(clsOdbcColumn::kMaxBuffer) ? clsOdbcColumn::kMaxBuffer
                                                                       : static_cast<SQLLEN>(size) + 1;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return clsOdbcColumn::kMaxBuffer;
    case SQL_BIGINT:
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
      return 8;
    case SQL_BIT:
      return 4;
    case SQL_GUID:
      return 64;
    default:
      if (IsApproximate(type)) return 8;
      return IsDateTime(type) || IsInterval(type) || IsBinary(type) ? 64 : 0;
  }
}

bool IsWhiteSpaceOnly(const clsString& text) {
  const std::string_view all(text.data ? text.data : "", static_cast<size_t>(text.GetLength()));
  return zorbbase::TrimWhiteSpace(all).empty();
}

template <typename T>
T ReadAs(const char* buffer) {
  T value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

}  // namespace

clsString DiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle) {
  clsString text;
  if (!handle) return text;
  for (SQLSMALLINT record = 1; record < INT16_MAX; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[256] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN code =
        SQLGetDiagRec(handleType, handle, record, state, &native, message, sizeof message, &length);
    if (code != SQL_SUCCESS && code != SQL_SUCCESS_WITH_INFO) break;
    message[sizeof message - 1] = 0;
    text.Append(reinterpret_cast<const char*>(message));
    text.Append(" (");
    text.Append(reinterpret_cast<const char*>(state));
    text.Append(",");
    text.Append(clsString(static_cast<int>(record)));
    text.Append(",");
    text.Append(clsString(static_cast<int>(native)));
    text.Append(")");
  }
  return text;
}

namespace {

// The password values of a connection string, each as written and, when it
// is braced, also without its braces and with "}}" read as "}".
std::vector<std::string> PasswordValues(const clsString& connectionString) {
  std::vector<std::string> secrets;
  const char* p = connectionString.data ? connectionString.data : "";
  const char* const stop = p + connectionString.GetLength();
  while (p < stop) {
    // key=value or key={value}, up to the next ";" outside the braces.
    const char* keyEnd = p;
    while (keyEnd < stop && *keyEnd != '=' && *keyEnd != ';') ++keyEnd;
    clsString key(p, static_cast<int>(keyEnd - p));
    key.Trim();
    const char* value = keyEnd < stop && *keyEnd == '=' ? keyEnd + 1 : keyEnd;
    while (value < stop && *value == ' ') ++value;
    const char* end = value;
    if (end < stop && *end == '{') {
      ++end;
      while (end < stop && !(*end == '}' && (end + 1 == stop || end[1] != '}'))) end += *end == '}' ? 2 : 1;
      if (end < stop) ++end;
    }
    while (end < stop && *end != ';') ++end;
    const char* name = key.data ? key.data : "";
    if (zorbbase::CompareNoCase(name, "PWD") == 0 || zorbbase::CompareNoCase(name, "PASSWORD") == 0) {
      std::string secret(value, end);
      while (!secret.empty() && secret.back() == ' ') secret.pop_back();
      if (secret.size() > 2 && secret.front() == '{' && secret.back() == '}') {
        std::string inner = secret.substr(1, secret.size() - 2);
        secrets.push_back(inner);
        for (size_t at = inner.find("}}"); at != std::string::npos; at = inner.find("}}", at + 1)) inner.erase(at, 1);
        secrets.push_back(inner);
      }
      secrets.push_back(std::move(secret));
    }
    p = end < stop ? end + 1 : stop;
  }
  // Longest first, so that a value containing another is masked whole.
  std::sort(secrets.begin(), secrets.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return secrets;
}

}  // namespace

clsString MaskPasswords(const clsString& text, const clsString& connectionString) {
  const std::vector<std::string> secrets = PasswordValues(connectionString);
  clsString masked;
  const int length = text.GetLength();
  for (int i = 0; i < length;) {
    const std::string* found = nullptr;
    for (const std::string& secret : secrets) {
      const auto n = static_cast<int>(secret.size());
      if (n > 0 && n <= length - i && zorbbase::CompareBytesNoCase(text.data + i, secret.data(), n) == 0) {
        found = &secret;
        break;
      }
    }
    if (found) {
      masked.Append("***");
      i += static_cast<int>(found->size());
    } else {
      masked.Append(text.data + i, 1);
      ++i;
    }
  }
  return masked;
}

// --- statement ------------------------------------------------------------------

bool clsOdbcStatement::Alloc() {
  Free();
  if (!database) return ok;
  if (database->connection) {
    returnCode = SQLAllocHandle(SQL_HANDLE_STMT, database->connection, &handle);
  } else {
    returnCode = SQL_INVALID_HANDLE;
  }
  ok = IsSuccess(returnCode);
  if (!ok) handle = SQL_NULL_HSTMT;
  return ok;
}

void clsOdbcStatement::Free() {
  DropHandle();
  isFree = true;
}

void clsOdbcStatement::DropHandle() {
  if (handle) SQLFreeHandle(SQL_HANDLE_STMT, handle);
  handle = SQL_NULL_HSTMT;
  ok = false;
}

clsString clsOdbcStatement::GetLastError() const { return DiagnosticText(SQL_HANDLE_STMT, handle); }

// --- column ---------------------------------------------------------------------

bool clsOdbcColumn::Describe() {
  if (!statement || !statement->handle) return false;
  SQLCHAR nameBuffer[256] = {};
  returnCode = SQLDescribeCol(statement->handle, number, nameBuffer, sizeof nameBuffer, &nameLength, &sqlType,
                              &columnSize, &decimalDigits, &nullable);
  if (!IsSuccess(returnCode)) return false;
  FreeBuffer();
  bufferLength = BufferLengthFor(sqlType, columnSize);
  const bool late = statement->database && statement->database->readsLate;
  if (late && IsText(sqlType) && bufferLength > kBoundText) bufferLength = kBoundText;
  // Zeroed so that a one-byte bit value reads alone.
  if (bufferLength > 0) buffer.reset(new char[static_cast<size_t>(bufferLength) + 1]());
  nameBuffer[sizeof nameBuffer - 1] = 0;
  name = reinterpret_cast<const char*>(nameBuffer);
  ok = true;
  return ok;
}

SQLSMALLINT clsOdbcColumn::BindType() const {
  switch (sqlType) {
    // Drivers describe integer expressions by a declared or guessed type
    // (SQLite: every one as SQL_INTEGER) and narrow a wider value without a
    // diagnostic, so every integer column is read at 64 bits.
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
      return SQL_C_SBIGINT;
    case SQL_BIT:
      return SQL_C_BIT;
    default:
      if (IsApproximate(sqlType)) return SQL_C_DOUBLE;
      return IsText(sqlType) || IsBinary(sqlType) ? SQL_C_CHAR : 0;
  }
}

clsString clsOdbcColumn::GetText() const {
  if (indicator == SQL_NULL_DATA || !buffer) return clsString();
  const char* value = buffer.get();
  switch (sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
      return clsString(ReadAs<int64_t>(value));
    case SQL_BIT:
      return clsString(static_cast<int>(ReadAs<uint8_t>(value)));
    default:
      break;
  }
  if (IsText(sqlType)) return IsCut() ? ReadLate() : clsString(value);
  clsString text;
  if (IsApproximate(sqlType)) text.FromDouble(ReadAs<double>(value), -1);
  return text;
}

// A value of bufferLength bytes or more leaves the terminator no room;
// SQL_NO_TOTAL: the driver cannot tell the length. The column's described
// size is no bound: drivers describe computed texts by a guess, and SQLite
// keeps texts longer than the declared width.
bool clsOdbcColumn::IsCut() const {
  return indicator == kReadLate || indicator == SQL_NO_TOTAL || indicator >= bufferLength;
}

// The whole value, cut at kMaxBuffer; read once per row. Should the driver
// refuse, the part in the bound buffer is all there is.
clsString clsOdbcColumn::ReadLate() const {
  if (indicator == kReadLate) return lateValue;
  const SQLLEN room = indicator >= 0 && indicator < kMaxBuffer ? indicator + 1 : kMaxBuffer;
  std::unique_ptr<char[]> whole(new char[static_cast<size_t>(room) + 1]());
  SQLLEN length = 0;
  const SQLRETURN code = SQLGetData(statement->handle, number, SQL_C_CHAR, whole.get(), room, &length);
  lateValue = clsString(IsSuccess(code) ? whole.get() : buffer.get());
  indicator = kReadLate;
  return lateValue;
}

clsString clsOdbcColumn::GetLastError() const {
  return statement ? statement->GetLastError() : clsString(kUnknownError);
}

// --- SQL object -----------------------------------------------------------------

bool clsOdbcSql::Prepare(const clsString& text) {
  const clsString given(text);  // text may be this object's own
  Close();
  sqlText = given;
  if (!database) return false;
  statement = database->GetStatement();
  if (!statement || !statement->handle) return false;
  statement->returnCode =
      SQLSetStmtAttr(statement->handle, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_DYNAMIC), 0);
  static SQLCHAR empty[1] = {0};
  SQLCHAR* sql = sqlText.data ? reinterpret_cast<SQLCHAR*>(sqlText.data) : empty;
  // A text of white space alone is no statement: drivers run it as one
  // giving no result, which only a later fetch would fail. It is prepared
  // as the empty text, which the driver manager refuses.
  returnCode = SQLPrepare(statement->handle, sql, IsWhiteSpaceOnly(sqlText) ? 0 : sqlText.GetLength());
  return IsSuccess(returnCode);
}

bool clsOdbcSql::Open() {
  if (!Prepare(sqlText)) return false;
  const SQLHSTMT handle = statement->handle;
  returnCode = SQLExecute(handle);
  if (ExecuteSucceeded(returnCode)) {
    SQLSMALLINT count = 0;
    returnCode = SQLNumResultCols(handle, &count);
    if (IsSuccess(returnCode)) DescribeColumns(count);
    returnCode = SQLFreeStmt(handle, SQL_UNBIND);
    if (IsSuccess(returnCode)) BindColumns();
  }
  ok = IsSuccess(returnCode);
  return ok;
}

void clsOdbcSql::DescribeColumns(SQLSMALLINT count) {
  for (SQLSMALLINT i = 1; i <= count; ++i) {
    auto column = std::make_unique<clsOdbcColumn>(statement, static_cast<SQLUSMALLINT>(i));
    column->Describe();
    if (columns.AddByName(column->name, column.get()) >= 0) column.release();
  }
}

void clsOdbcSql::BindColumns() {
  for (int i = 0; i < columns.count; ++i) {
    clsOdbcColumn* column = columns.GetItem(i);
    const SQLSMALLINT type = column ? column->BindType() : 0;
    if (!column || !column->buffer || type == 0) continue;
    column->returnCode = SQLBindCol(statement->handle, column->number, type, column->buffer.get(),
                                    column->bufferLength, &column->indicator);
  }
}

void clsOdbcSql::Close() {
  if (statement) {
    if (statement->handle) SQLFreeStmt(statement->handle, SQL_UNBIND);
    statement->Free();
    statement = nullptr;
  }
  columns.Clear(true);
}

clsOdbcSql::Fetched clsOdbcSql::Fetch() {
  if (!statement || !statement->handle) return Fetched::end;
  returnCode = SQLFetch(statement->handle);
  if (returnCode == SQL_NO_DATA) return Fetched::end;
  return IsSuccess(returnCode) ? Fetched::row : Fetched::failed;
}

clsString clsOdbcSql::GetLastError() const {
  if (statement) return statement->GetLastError();
  return database ? database->GetLastError() : clsString(kUnknownError);
}

// --- database entry -------------------------------------------------------------

bool clsOdbcDatabase::Open() {
  Close();
  lastError = clsString();
  SQLHDBC dbc = SQL_NULL_HDBC;
  const bool made =
      Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment), SQL_HANDLE_ENV, environment) &&
      Check(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
            SQL_HANDLE_ENV, environment) &&
      Check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &dbc), SQL_HANDLE_ENV, environment);
  static SQLCHAR empty[1] = {0};
  SQLCHAR* text = connectString.data ? reinterpret_cast<SQLCHAR*>(connectString.data) : empty;
  if (made && Check(SQLDriverConnect(dbc, nullptr, text, static_cast<SQLSMALLINT>(connectString.GetLength()),
                                     nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
                    SQL_HANDLE_DBC, dbc)) {
    connection = dbc;
    // Autocommit off, so that Execute's commit and rollback end the work.
    ok = Check(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                 SQL_IS_UINTEGER),
               SQL_HANDLE_DBC, dbc);
    if (!ok) {
      Close();
      return ok;
    }
    SQLUINTEGER extensions = 0;
    constexpr SQLUINTEGER kAnyRead = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
    readsLate = IsSuccess(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr)) &&
                (extensions & kAnyRead) == kAnyRead;
    return ok;
  }
  if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  Close();
  return false;
}

bool clsOdbcDatabase::Check(SQLRETURN code, SQLSMALLINT handleType, SQLHANDLE handle) {
  returnCode = code;
  if (IsSuccess(code)) return true;
  lastError = MaskPasswords(DiagnosticText(handleType, handle), connectString);
  return false;
}

void clsOdbcDatabase::Close() {
  // Statements still lent out keep their place; only the handles go.
  for (int i = 0; i < statements.count; ++i) {
    if (statements.items[i]) statements.items[i]->DropHandle();
  }
  if (connection) {
    SQLEndTran(SQL_HANDLE_DBC, connection, SQL_ROLLBACK);
    SQLDisconnect(connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    connection = SQL_NULL_HDBC;
  }
  if (environment) SQLFreeHandle(SQL_HANDLE_ENV, environment);
  environment = SQL_NULL_HENV;
  readsLate = false;
  ok = false;
}

clsOdbcStatement* clsOdbcDatabase::GetStatement() {
  for (int i = 0; i < statements.count; ++i) {
    clsOdbcStatement* statement = statements.items[i];
    if (statement && statement->isFree && (statement->ok || statement->Alloc())) {
      statement->isFree = false;
      return statement;
    }
  }
  auto fresh = std::make_unique<clsOdbcStatement>(this);
  if (statements.Push(fresh.get()) < 0) return nullptr;
  clsOdbcStatement* statement = fresh.release();
  statement->Alloc();
  statement->isFree = false;
  return statement;
}

bool clsOdbcDatabase::EndTransaction(SQLSMALLINT completion) {
  returnCode = SQLEndTran(SQL_HANDLE_DBC, connection, completion);
  return IsSuccess(returnCode);
}

bool clsOdbcDatabase::Commit() {
  return connection && Check(SQLEndTran(SQL_HANDLE_DBC, connection, SQL_COMMIT), SQL_HANDLE_DBC, connection);
}

std::unique_ptr<clsOdbcSql> clsOdbcDatabase::OpenSql(const clsString& text) {
  lastError = clsString();
  auto sql = std::make_unique<clsOdbcSql>(this, text);
  if (sql->Open()) return sql;
  lastError = sql->GetLastError();
  return nullptr;
}

bool clsOdbcDatabase::Execute(const clsString& text) {
  auto sql = OpenSql(text);
  if (!sql) {
    if (connection) EndTransaction(SQL_ROLLBACK);
    return false;
  }
  const bool result = IsSuccess(sql->returnCode);
  sql.reset();  // the statement is closed before the transaction ends
  // A commit the database refuses (another connection holds a lock) fails
  // the statement with the driver's message; its work is rolled back, so
  // that no later commit stores what was reported as not done.
  if (!Commit()) {
    if (connection) EndTransaction(SQL_ROLLBACK);
    return false;
  }
  return result;
}

}  // namespace kvodbc
