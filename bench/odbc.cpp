// Reading 100,000 rows (integer, double, text) as text through clsOdbcSql
// against a raw ODBC loop (SQLExecDirect, SQLBindCol as text, SQLFetch) on
// the same SQLite ODBC connection. bench/odbc_vs_raw.sh prints the ratio.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "archive/odbc.h"

namespace {

// Must equal the 100000 limit in the recursive insert in SharedDatabase; both benchmarks abort
// when a pass fetches any other number of rows.
constexpr int kRows = 100000;
const char* const kSelect = "select id, score, label from rows_table";

// One temporary database holding the rows, shared by both benchmarks.
struct SharedDatabase {
  std::string dir;
  std::unique_ptr<kvodbc::clsOdbcDatabase> db;

  // mkdtemp rewrites the six X's in place, so pattern then names the created directory. The
  // recursive insert yields x = 1..100000, so row 4 is (4, 1.0, 'row label 4'). Any failure
  // aborts, because neither benchmark can run without the rows.
  SharedDatabase() {
    char pattern[] = "/tmp/tavolen-odbc-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    const std::string connect = "Driver=SQLite3;Database=" + dir + "/rows.db";
    db = std::make_unique<kvodbc::clsOdbcDatabase>("bench", connect.c_str());
    if (!db->Open() || !db->Execute("create table rows_table (id integer, score double, label text)") ||
        !db->Execute("insert into rows_table with recursive n(x) as (select 1 union all select x + 1 from n "
                     "where x < 100000) select x, x * 0.25, 'row label ' || x from n")) {
      std::abort();
    }
  }
  // The connection is released before the database file is unlinked, and rmdir succeeds only once
  // that file is gone.
  ~SharedDatabase() {
    db.reset();
    unlink((dir + "/rows.db").c_str());
    rmdir(dir.c_str());
  }
};

// A function-local static, built by whichever benchmark calls it first, then reused by both and
// destroyed at exit.
SharedDatabase& Shared() {
  static SharedDatabase shared;
  return shared;
}

void BM_OdbcSqlRowsAsText(benchmark::State& state) {
  kvodbc::clsOdbcDatabase& db = *Shared().db;
  for (auto _ : state) {
    // A new statement is opened each iteration, so executing the query is timed along with the
    // fetching.
    auto sql = db.OpenSql(kSelect);
    if (!sql) std::abort();
    // Each Column(c)->GetText() result goes to DoNotOptimize, so every value of every row is
    // fetched as text and cannot be dropped by the optimiser.
    int rows = 0;
    while (sql->Fetch() == kvodbc::clsOdbcSql::Fetched::row) {
      for (int c = 0; c < sql->ColumnCount(); ++c) {
        zorbbase::clsString text = sql->Column(c)->GetText();
        benchmark::DoNotOptimize(text.data);
      }
      ++rows;
    }
    if (rows != kRows) std::abort();
  }
  // Counting rows as items makes the reported rate rows per second, comparable between the two
  // benchmarks.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OdbcSqlRowsAsText)->Unit(benchmark::kMillisecond);

void BM_RawOdbcRowsAsText(benchmark::State& state) {
  kvodbc::clsOdbcDatabase& db = *Shared().db;
  // The buffers outlast the loop because SQLBindCol keeps their addresses. The longest label, 'row
  // label 100000', is 16 characters, well within label.
  char id[32];
  char score[64];
  char label[256];
  SQLLEN lengths[3];
  for (auto _ : state) {
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!kvodbc::IsSuccess(SQLAllocHandle(SQL_HANDLE_STMT, db.connection, &statement))) std::abort();
    if (!kvodbc::IsSuccess(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kSelect)), SQL_NTS))) {
      std::abort();
    }
    // Binding after SQLExecDirect means each SQLFetch writes the three columns, converted to text,
    // into these buffers, with byte counts in lengths.
    SQLBindCol(statement, 1, SQL_C_CHAR, id, sizeof id, &lengths[0]);
    SQLBindCol(statement, 2, SQL_C_CHAR, score, sizeof score, &lengths[1]);
    SQLBindCol(statement, 3, SQL_C_CHAR, label, sizeof label, &lengths[2]);
    int rows = 0;
    // The loop stops at the first fetch result that IsSuccess rejects; rows is then checked
    // against kRows.
    while (kvodbc::IsSuccess(SQLFetch(statement))) {
      benchmark::DoNotOptimize(id);
      benchmark::DoNotOptimize(score);
      benchmark::DoNotOptimize(label);
      ++rows;
    }
    // The handle is freed before the count check so a passing iteration leaves no statement
    // behind.
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    if (rows != kRows) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawOdbcRowsAsText)->Unit(benchmark::kMillisecond);

}  // namespace
