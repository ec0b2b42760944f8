// The ODBC wrapper against the real unixODBC driver manager and the SQLite
// ODBC driver, each test on its own temporary database file.
#include <sqlext.h>

#include "archive/odbc.h"
#include "tests/archive/odbc_support.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>

using kvodbc::clsOdbcDatabase;
using kvodbc::clsOdbcSql;
using zorbbase::clsString;

namespace {

using ::testsupport::Bytes;

// Each test gets a fresh TempDatabase, so tables made in one test never exist in another; dir and
// connect are references into temp and stay valid because temp is declared before them.
class OdbcTest : public ::testing::Test {
 protected:
  kelvora::testsupport::TempDatabase temp;
  const std::string& dir = temp.folder;
  const std::string& connect = temp.connect;

  // Every call builds a new clsOdbcDatabase on the same file, which is how tests check what a
  // second connection sees.
  std::unique_ptr<clsOdbcDatabase> Connect() { return temp.Connect(); }

  // The first column of the first row of a select, or "<none>".
  static std::string Scalar(clsOdbcDatabase& db, const char* select) {
    auto sql = db.OpenSql(select);
    if (!sql || !IsFetched(sql.get())) return "<none>";
    return Bytes(sql->Column(0)->GetText());
  }
  // True only for Fetched::row; the end of the rows and any other outcome read as false, so
  // asserts and loops stop there.
  static bool IsFetched(clsOdbcSql* sql) { return sql->Fetch() == clsOdbcSql::Fetched::row; }
  // A long text compared without printing it whole.
  static testing::AssertionResult Same(const clsString& text, const std::string& expected) {
    const std::string got = Bytes(text);
    // On a mismatch it reports only the two lengths and the first 8 bytes, which keeps values of
    // 200000 bytes out of the failure log.
    if (got == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "length " << got.size() << " instead of " << expected.size()
                                       << ", begins \"" << got.substr(0, 8) << "\"";
  }
};

TEST_F(OdbcTest, ExecuteCommitsSoThatASecondConnectionSeesTheRows) {
  auto db = Connect();
  EXPECT_TRUE(db->Execute("create table p (id integer, name varchar(20))"));
  EXPECT_TRUE(db->Execute("insert into p values (1, 'one')"));
  EXPECT_TRUE(db->Execute("insert into p values (2, 'two')"));
  // Opened only after the inserts, this connection counts 2 only if each Execute has committed its
  // own work.
  auto other = Connect();
  EXPECT_EQ(Scalar(*other, "select count(*) from p"), "2");
  EXPECT_EQ(Scalar(*other, "select name from p where id = 2"), "two");
}

TEST_F(OdbcTest, AFailedExecuteRollsBackWorkDoneThroughOpenSql) {
  auto db = Connect();
  ASSERT_TRUE(db->Execute("create table p (id integer)"));
  {
    // The statement lives only inside this block, so it is destroyed before the count below; its
    // insert is still uncommitted.
    auto insert = db->OpenSql("insert into p values (7)");
    ASSERT_NE(insert, nullptr) << Bytes(db->lastError);
    // An insert has no result set, so it reports no columns.
    EXPECT_EQ(insert->ColumnCount(), 0);
  }
  EXPECT_EQ(Scalar(*db, "select count(*) from p"), "1");  // seen inside the transaction
  // The misspelt keyword makes Execute fail; the test expects that failure to roll back the insert
  // opened earlier through OpenSql, so this connection and a new one both count 0.
  EXPECT_FALSE(db->Execute("insert into p valeus (8)"));
  EXPECT_EQ(Scalar(*db, "select count(*) from p"), "0");
  auto other = Connect();
  EXPECT_EQ(Scalar(*other, "select count(*) from p"), "0");
}

TEST_F(OdbcTest, StatementsTouchingNoRowSucceed) {
  auto db = Connect();
  ASSERT_TRUE(db->Execute("create table p (id integer)"));
  // Matching no row is not a failure: both statements return true and lastError stays empty.
  EXPECT_TRUE(db->Execute("update p set id = 1 where id = 99"));
  EXPECT_TRUE(db->Execute("delete from p where id = 99"));
  EXPECT_EQ(Bytes(db->lastError), "");
}

TEST_F(OdbcTest, EveryBoundTypeReadsAsText) {
  auto db = Connect();
  // A single row covering every integer width, bit, double, text, date, time, timestamp, NULL and
  // blob; each must come back through GetText as the text listed below.
  ASSERT_TRUE(db->Execute(
      "create table t (i integer, b bigint, s smallint, f bit, d double, v varchar(10), x text, "
      "dt date, ts timestamp, n integer, bl blob, ti tinyint, tm time)"));
  ASSERT_TRUE(db->Execute(
      "insert into t values (42, 9007199254740993, -7, 1, 2.25, 'abcdefghijklmnopqrst', 'some longer text', "
      "'2024-05-06', '2024-05-06 07:08:09', NULL, x'0102', -5, '10:11:12')"));
  auto sql = db->OpenSql("select * from t");
  ASSERT_NE(sql, nullptr) << Bytes(db->lastError);
  ASSERT_TRUE(IsFetched(sql.get()));
  const struct {
    const char* name;
    const char* text;
  } expected[] = {
      {"i", "42"},
      {"b", "9007199254740993"},
      {"s", "-7"},
      {"f", "1"},
      {"d", "2.25"},
      {"v", "abcdefghijklmnopqrst"},  // longer than the declared width
      {"x", "some longer text"},
      {"dt", "2024-05-06"},
      {"ts", "2024-05-06 07:08:09"},
      {"n", ""},
      {"bl", ""},  // binary values are not read
      {"ti", "-5"},
      {"tm", "10:11:12"},
  };
  // Asserted first so the loop never reads past the end of expected.
  ASSERT_EQ(sql->ColumnCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < sql->ColumnCount(); ++i) {
    const kvodbc::clsOdbcColumn* column = sql->Column(i);
    // Column numbers start at 1 while Column and FindByName use 0-based indexes, so column i is
    // number i + 1.
    EXPECT_EQ(column->number, i + 1);
    EXPECT_EQ(Bytes(column->name), expected[i].name);
    EXPECT_EQ(Bytes(column->GetText()), expected[i].text) << expected[i].name;
    EXPECT_EQ(sql->columns.FindByName(expected[i].name), i);
  }
  // Only one row was inserted, so the second fetch reports no row.
  EXPECT_FALSE(IsFetched(sql.get()));
  // An ODBC 3 environment: dates and timestamps come as the ODBC 3 types.
  EXPECT_EQ(sql->Column(7)->sqlType, SQL_TYPE_DATE);
  EXPECT_EQ(sql->Column(8)->sqlType, SQL_TYPE_TIMESTAMP);
}

TEST_F(OdbcTest, LongValuesReadCutAtTheBufferCap) {
  auto db = Connect();
  // The driver gives c the largest size there is: size + 1 would wrap.
  ASSERT_TRUE(db->Execute("create table t (a text, b varchar(1000000), c varchar(4294967295))"));
  // hex(zeroblob(100000)) is 200000 '0' characters, so a and b each hold 200000 letters, more than
  // the cap, while c holds one letter.
  ASSERT_TRUE(db->Execute("insert into t select replace(hex(zeroblob(100000)), '0', 'a'), "
                          "replace(hex(zeroblob(100000)), '0', 'b'), 'c'"));
  auto sql = db->OpenSql("select * from t");
  ASSERT_NE(sql, nullptr) << Bytes(db->lastError);
  ASSERT_TRUE(IsFetched(sql.get()));
  // A value longer than the cap comes back kMaxBuffer - 1 bytes long.
  const auto cut = static_cast<size_t>(kvodbc::clsOdbcColumn::kMaxBuffer - 1);
  EXPECT_EQ(Bytes(sql->Column(0)->GetText()), std::string(cut, 'a'));
  EXPECT_EQ(Bytes(sql->Column(1)->GetText()), std::string(cut, 'b'));
  EXPECT_EQ(Bytes(sql->Column(2)->GetText()), "c");
}

TEST_F(OdbcTest, TextsLongerThanTheBoundBufferReadWholeOncePerRow) {
  auto db = Connect();
  // Asserted because the rest of the test relies on this driver's behaviour.
  ASSERT_TRUE(db->readsLate);  // the SQLite driver reads bound columns again
  ASSERT_TRUE(db->Execute("create table t (n integer, a text, b varchar(5000))"));
  constexpr int kBound = static_cast<int>(kvodbc::clsOdbcColumn::kBoundText);
  // Lengths around the bound buffer, NULL between long values.
  const int lengths[] = {kBound - 1, kBound, 3000, -1, kBound + 1, 5, 200000};
  for (int i = 0; i < static_cast<int>(std::size(lengths)); ++i) {
    const std::string n = std::to_string(i);
    // Row i gets its length in zero bytes as hex, each "00" pair replaced by the letter 'a' + i,
    // then cut to that length; for i = 6 that is 200000 'g's, and NULL is written literally.
    const std::string value = lengths[i] < 0 ? "NULL"
                                             : "substr(replace(hex(zeroblob(" + std::to_string(lengths[i]) +
                                                   ")), '00', char(97 + " + n + ")), 1, " +
                                                   std::to_string(lengths[i]) + ")";
    // The same value goes into the text column a and the varchar(5000) column b.
    ASSERT_TRUE(db->Execute(("insert into t values (" + n + ", " + value + ", " + value + ")").c_str()));
  }
  auto sql = db->OpenSql("select n, a, b from t order by n");
  ASSERT_NE(sql, nullptr) << Bytes(db->lastError);
  // Both text columns are bound with kBoundText, whatever their declared types.
  for (int c : {1, 2}) EXPECT_EQ(sql->Column(c)->bufferLength, kvodbc::clsOdbcColumn::kBoundText);
  for (int i = 0; i < static_cast<int>(std::size(lengths)); ++i) {
    SCOPED_TRACE(lengths[i]);
    ASSERT_TRUE(IsFetched(sql.get()));
    const char letter = static_cast<char>('a' + i);
    // A NULL is expected as the empty text.
    const size_t length = lengths[i] < 0 ? 0 : static_cast<size_t>(lengths[i]);
    // Each value whole up to the cap.
    const std::string value(std::min<size_t>(length, kvodbc::clsOdbcColumn::kMaxBuffer - 1), letter);
    // Asked twice, in any order: the same value.
    EXPECT_TRUE(Same(sql->Column(2)->GetText(), value));
    EXPECT_TRUE(Same(sql->Column(1)->GetText(), value));
    EXPECT_TRUE(Same(sql->Column(1)->GetText(), value));
    EXPECT_TRUE(Same(sql->Column(2)->GetText(), value));
    // The number column checks that rows arrive in n order.
    EXPECT_EQ(Bytes(sql->Column(0)->GetText()), std::to_string(i));
  }
  // Seven rows were inserted, so the eighth fetch reports no row.
  EXPECT_FALSE(IsFetched(sql.get()));
}

// The SQLite driver describes every integer expression as SQL_INTEGER and
// every computed text as VARCHAR(255), and keeps texts longer than their
// column's declared width: no value is narrowed or cut to what the driver
// describes.
TEST_F(OdbcTest, ValuesReadWholeWhateverTheDriverDescribes) {
  auto db = Connect();
  // Every stored value exceeds its declared type: 3000000000 is beyond 32 bits, 70000 beyond
  // smallint, 300 beyond tinyint, and both texts are longer than five characters.
  ASSERT_TRUE(db->Execute("create table t (id integer, s varchar(5), sm smallint, ti tinyint, v varchar(5))"));
  ASSERT_TRUE(db->Execute("insert into t values (3000000000, 'toolongtext', 70000, 300, "
                          "substr(replace(hex(zeroblob(2003)), '0', 'v'), 1, 2003))"));
  ASSERT_TRUE(db->Execute("create table n (x integer)"));
  // A recursive CTE fills n with 1 to 100000, so sum(x) is 100000 × 100001 / 2 = 5000050000.
  ASSERT_TRUE(db->Execute("insert into n with recursive c(x) as (select 1 union all select x + 1 from c "
                          "where x < 100000) select x from c"));
  std::string numbers;
  // Built the way group_concat joins by default, with commas, so its first cap bytes are the
  // expected cut value.
  for (int x = 1; x <= 100000; ++x) numbers += (x > 1 ? "," : "") + std::to_string(x);
  const auto cap = static_cast<size_t>(kvodbc::clsOdbcColumn::kMaxBuffer - 1);
  const struct {
    const char* select;
    SQLSMALLINT described;
    std::string text;
  } cases[] = {
      {"select id from t", SQL_INTEGER, "3000000000"},
      {"select sm from t", SQL_SMALLINT, "70000"},
      {"select ti from t", SQL_TINYINT, "300"},
      {"select 3000000000 as lit", SQL_INTEGER, "3000000000"},
      {"select -id from t", SQL_INTEGER, "-3000000000"},
      {"select 9223372036854775807", SQL_INTEGER, "9223372036854775807"},
      {"select sum(x) from n", SQL_INTEGER, "5000050000"},
      {"select s from t", SQL_VARCHAR, "toolongtext"},
      {"select s || '' from t", SQL_VARCHAR, "toolongtext"},
      {"select v || '' from t", SQL_VARCHAR, std::string(2003, 'v')},
      {"select v from t", SQL_VARCHAR, std::string(2003, 'v')},
      // Longer than the cap: cut there.
      {"select group_concat(x) from (select x from n order by x)", SQL_VARCHAR, numbers.substr(0, cap)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.select);
    auto sql = db->OpenSql(c.select);
    ASSERT_NE(sql, nullptr) << Bytes(db->lastError);
    ASSERT_TRUE(IsFetched(sql.get()));
    // The narrow type the driver reports is checked too, to show that the text still comes back
    // whole.
    EXPECT_EQ(sql->Column(0)->sqlType, c.described);
    EXPECT_TRUE(Same(sql->Column(0)->GetText(), c.text));
    // A second GetText on the same row must return the same value.
    EXPECT_TRUE(Same(sql->Column(0)->GetText(), c.text));  // asked again
  }
}

// A text of white space alone is refused when it is opened, as the empty
// text is, with the same error, rather than failing its first fetch.
TEST_F(OdbcTest, BlankStatementsAreRefusedAsTheEmptyOne) {
  auto db = Connect();
  // The error left by the empty statement is the reference that every blank text must match.
  EXPECT_EQ(db->OpenSql(""), nullptr);
  const std::string refused = Bytes(db->lastError);
  EXPECT_NE(refused, "");
  for (const char* blank : {" ", "   ", "\t\r\n \f\v"}) {
    SCOPED_TRACE(testing::PrintToString(blank));
    EXPECT_EQ(db->OpenSql(blank), nullptr);
    EXPECT_EQ(Bytes(db->lastError), refused);
    // Execute refuses the blank text in the same way and leaves the same lastError.
    EXPECT_FALSE(db->Execute(blank));
    EXPECT_EQ(Bytes(db->lastError), refused);
  }
  // Blanks around a statement are the statement's own.
  EXPECT_EQ(Scalar(*db, "  select 7 \n"), "7");
}

TEST_F(OdbcTest, NegativeAndZeroValuesKeepTheirWidth) {
  auto db = Connect();
  ASSERT_TRUE(db->Execute("create table t (s smallint, f bit, b bigint, i integer)"));
  ASSERT_TRUE(db->Execute("insert into t values (-32768, 0, -9223372036854775808, -2147483648)"));
  auto sql = db->OpenSql("select * from t");
  ASSERT_NE(sql, nullptr);
  ASSERT_TRUE(IsFetched(sql.get()));
  EXPECT_EQ(Bytes(sql->Column(0)->GetText()), "-32768");
  EXPECT_EQ(Bytes(sql->Column(1)->GetText()), "0");
  EXPECT_EQ(Bytes(sql->Column(2)->GetText()), "-9223372036854775808");
  EXPECT_EQ(Bytes(sql->Column(3)->GetText()), "-2147483648");
}

TEST_F(OdbcTest, ADriverErrorLeavesItsDiagnosticsInTheEntry) {
  auto db = Connect();
  // One statement names an unknown table and one has a syntax error, so both the prepare and the
  // parse paths are covered.
  for (const char* bad : {"select * from missing_table", "selct 1"}) {
    EXPECT_EQ(db->OpenSql(bad), nullptr);
    const std::string error = Bytes(db->lastError);
    // The diagnostics must be a message, then a space and, in brackets, a five-character state,
    // the digit 1 and a native code that may be negative.
    EXPECT_TRUE(std::regex_search(error, std::regex(R"(^\S.* \([0-9A-Z]{5},1,-?[0-9]+\)$)"))) << error;
    EXPECT_FALSE(db->Execute(bad));
    // Execute on the same text must leave exactly the diagnostics that OpenSql left.
    EXPECT_EQ(Bytes(db->lastError), error);
  }
  // After the loop, lastError holds the diagnostics of "selct 1".
  EXPECT_NE(Bytes(db->lastError).find("syntax error"), std::string::npos);
  db->OpenSql("select 1");
  // The successful OpenSql clears lastError; its statement is dropped at once.
  EXPECT_EQ(Bytes(db->lastError), "");
}

TEST_F(OdbcTest, ARefusedConnectionNeverShowsItsPassword) {
  const std::string marker = "Zq7MarkerSecret";
  // The three texts fail at different stages: a database file in a missing folder, an unknown
  // driver, and an unknown DSN with a braced password.
  const std::string refused[] = {
      "Driver=SQLite3;Database=" + dir + "/missing/dir/x.db;UID=me;PWD=" + marker,
      "Driver=NoSuchOdbcDriver;PWD=" + marker,
      "DSN=no_such_dsn_here;PWD={" + marker + "}",
  };
  for (const std::string& text : refused) {
    // Both streams are captured across construction and Open, so anything printed on the way is
    // checked for the password too.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    clsOdbcDatabase db("refused", text.c_str());
    const bool opened = db.Open();
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    // Commit on an entry whose Open failed returns false.
    EXPECT_FALSE(db.Commit());
    const std::string error = Bytes(db.GetLastError());
    EXPECT_NE(error, "") << text;
    EXPECT_EQ(error.find(marker), std::string::npos) << error;
    EXPECT_EQ(output.find(marker), std::string::npos) << output;
  }
}

TEST(OdbcMask, PasswordValuesAreMaskedInAnyText) {
  const struct {
    const char* connect;
    const char* text;
    const char* masked;
  } cases[] = {
      {"DSN=x;PWD=abc123", "login abc123 refused", "login *** refused"},
      {"DSN=x; password = s3cr ;UID=abc", "s3cr for abc", "*** for abc"},
      {"PWD={a;b}}c};UID=u", "got a;b}c or {a;b}}c}", "got *** or ***"},
      {"DSN=x;UID=abc", "abc", "abc"},
      {"PWD=", "nothing to hide", "nothing to hide"},
  };
  for (const auto& c : cases) {
    // Each occurrence of the connection's password value becomes "***". The cases cover a
    // "password" key with spaces trimmed around the value, and a braced value where "}}" stands
    // for "}", with both its read and raw forms masked. Text stays unchanged when there is no
    // password or it is empty.
    EXPECT_EQ(Bytes(kvodbc::MaskPasswords(c.text, c.connect)), c.masked) << c.connect;
  }
}

TEST_F(OdbcTest, WithoutAConnectionNothingRuns) {
  clsOdbcDatabase db("idle", connect.c_str());
  // The entry is never opened, so Commit fails, OpenSql gives null without setting lastError, and
  // Execute fails.
  EXPECT_FALSE(db.Commit());
  EXPECT_EQ(db.OpenSql("select 1"), nullptr);
  EXPECT_EQ(Bytes(db.lastError), "");
  EXPECT_FALSE(db.Execute("select 1"));
  clsOdbcSql orphan(nullptr, "select 1");
  // A statement with no database cannot open.
  EXPECT_FALSE(orphan.Open());
  EXPECT_EQ(Bytes(orphan.GetLastError()), "uncknow error");
}

TEST_F(OdbcTest, ClosedStatementsAreReusedWithNewHandles) {
  auto db = Connect();
  ASSERT_TRUE(db->Execute("create table p (id integer, name text)"));
  ASSERT_TRUE(db->Execute("insert into p values (1, 'one')"));
  auto sql = db->OpenSql("select id, name from p");
  ASSERT_NE(sql, nullptr);
  // The raw pointer is kept to check that the pool lends out this same statement again.
  kvodbc::clsOdbcStatement* statement = sql->statement;
  ASSERT_NE(statement->handle, nullptr);
  // Close releases the driver handle, marks the pooled statement free and drops its columns.
  sql->Close();
  EXPECT_EQ(statement->handle, nullptr);
  EXPECT_TRUE(statement->isFree);
  EXPECT_EQ(sql->ColumnCount(), 0);
  // Reopening numbers the columns from 1 again, on the same pooled statement.
  ASSERT_TRUE(sql->Open());
  EXPECT_EQ(sql->statement, statement);
  EXPECT_NE(statement->handle, nullptr);
  ASSERT_EQ(sql->ColumnCount(), 2);
  EXPECT_EQ(sql->Column(0)->number, 1);
  ASSERT_TRUE(IsFetched(sql.get()));
  EXPECT_EQ(Bytes(sql->Column(1)->GetText()), "one");
  // Once sql is gone, each OpenSql in the loop hands back its statement when cycle goes out of
  // scope. All 1000 reuse the same one, and the pool holds a single statement.
  sql.reset();
  for (int i = 0; i < 1000; ++i) {
    auto cycle = db->OpenSql("select name from p");
    ASSERT_NE(cycle, nullptr);
    ASSERT_EQ(cycle->statement, statement);
  }
  EXPECT_EQ(db->statements.count, 1);
}

TEST_F(OdbcTest, StatementsOpenTogetherGetTheirOwnHandles) {
  auto db = Connect();
  ASSERT_TRUE(db->Execute("create table p (id integer)"));
  ASSERT_TRUE(db->Execute("insert into p values (1)"));
  auto first = db->OpenSql("select id from p");
  // While first is still open, second cannot take its statement, so the pool grows to two.
  auto second = db->OpenSql("select id + 1 from p");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->statement, second->statement);
  ASSERT_TRUE(IsFetched(first.get()));
  ASSERT_TRUE(IsFetched(second.get()));
  EXPECT_EQ(Bytes(first->Column(0)->GetText()), "1");
  EXPECT_EQ(Bytes(second->Column(0)->GetText()), "2");
  EXPECT_EQ(db->statements.count, 2);
}

TEST_F(OdbcTest, ClosingTheEntryRollsBackAndReleasesHandles) {
  auto db = Connect();
  ASSERT_TRUE(db->Execute("create table p (id integer)"));
  auto open = db->OpenSql("insert into p values (3)");
  ASSERT_NE(open, nullptr);
  // Closing the entry clears the handle even of a statement still lent out. The statement becomes
  // free only when its clsOdbcSql is destroyed by the reset.
  db->Close();
  EXPECT_EQ(open->Handle(), nullptr);
  EXPECT_FALSE(open->statement->isFree);  // still lent out
  open.reset();
  ASSERT_TRUE(db->Open());
  // After reopening, the uncommitted insert is gone, and Scalar reuses the statement freed by the
  // reset, so the pool still counts one.
  EXPECT_EQ(Scalar(*db, "select count(*) from p"), "0");
  EXPECT_EQ(db->statements.count, 1);
}

}  // namespace
