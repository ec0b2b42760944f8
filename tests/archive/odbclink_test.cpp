// A table of the archive linked to an ODBC database entry: statements on it
// run through clsArchivio::Query reach the real SQLite database behind the
// unixODBC driver manager and the SQLite ODBC driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/odbc.h"
#include "archive/tabledef.h"
#include "tests/archive/odbc_support.h"
#include "tests/support/text.h"

namespace {

using kvodbc::clsOdbcDatabase;
using zorbbase::clsString;

using ::testsupport::Bytes;

class OdbcLinkTest : public ::testing::Test {
 protected:
  kelvora::testsupport::TempDatabase temp;
  kelvora::clsArchivio archive;

  void SetUp() override {
    auto direct = Direct();
    ASSERT_TRUE(direct->Execute("create table people (id integer, name varchar(20), score integer)"));
    ASSERT_TRUE(direct->Execute("insert into people values (1, 'ann', 10), (2, 'bob', 25), (3, 'cid', 40)"));
    // The entry the archive finds by name, and the table linked to it.
    // A locked database fails a statement after a quarter of a second.
    auto entry = std::make_unique<clsOdbcDatabase>("ext", (temp.connect + ";Timeout=250").c_str());
    ASSERT_TRUE(entry->Open()) << Bytes(entry->lastError);
    ASSERT_GE(archive.odbcDatabases.AddByName("ext", entry.get()), 0);
    entry.release();
    const kelvora::clsTableDef people("people", "id,name,score", "LTL", "", "", clsString(), 3, -1, 0,
                                      clsString("ext"), "");
    ASSERT_TRUE(archive.CreateTable(people));
  }

  // A connection of its own to the same database, past the archive.
  std::unique_ptr<clsOdbcDatabase> Direct() { return temp.Connect("direct"); }

  // Every row of a select run straight on SQLite, columns joined by "|".
  std::vector<std::string> InSqlite(const char* select) {
    auto db = Direct();
    std::vector<std::string> rows;
    auto sql = db->OpenSql(select);
    if (!sql) return {"<error> " + Bytes(db->lastError)};
    while (sql->Fetch() == kvodbc::clsOdbcSql::Fetched::row) {
      std::string row;
      for (int c = 0; c < sql->ColumnCount(); ++c) {
        if (c) row += '|';
        row += Bytes(sql->Column(c)->GetText());
      }
      rows.push_back(row);
    }
    return rows;
  }

  // The rows of a query result through the handle interface.
  std::vector<std::string> Rows(int handle, const std::vector<const char*>& columns) {
    std::vector<std::string> rows;
    for (archive.MoveFirst(handle); !archive.IsEof(handle); archive.MoveNext(handle)) {
      std::string row;
      for (size_t c = 0; c < columns.size(); ++c) {
        if (c) row += '|';
        row += Bytes(archive.GetValueByName(handle, columns[c]));
      }
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(OdbcLinkTest, SelectWithAWhereReadsTheDatabaseRows) {
  const int handle = archive.Query("select id, name from people where score > 20", "", false);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(Rows(handle, {"id", "name"}), (std::vector<std::string>{"2|bob", "3|cid"}));
  EXPECT_EQ(archive.CloseQuery(handle), 1);
}

// Integers beyond 32 bits reach the rows whole in columns whose type holds
// them (U unsigned 64-bit, F double, T text); an L column is 32-bit.
TEST_F(OdbcLinkTest, IntegersBeyond32BitsReachTheRowsWhole) {
  auto direct = Direct();
  ASSERT_TRUE(direct->Execute("create table wide (u integer, f integer, t integer)"));
  ASSERT_TRUE(direct->Execute("insert into wide values (3000000000, -3000000000, 9223372036854775807)"));
  direct.reset();
  const kelvora::clsTableDef wide("wide", "u,f,t", "UFT", "", "", clsString(), 3, -1, 0, clsString("ext"), "");
  ASSERT_TRUE(archive.CreateTable(wide));
  const int handle = archive.Query("select u, f, t from wide", "", false);
  ASSERT_GE(handle, 0) << Bytes(archive.lastError);
  EXPECT_EQ(Rows(handle, {"u", "f", "t"}), std::vector<std::string>{"3000000000|-3000000000|9223372036854775807"});
  archive.CloseQuery(handle);
}

TEST_F(OdbcLinkTest, InsertUpdateAndDeleteReachTheDatabase) {
  const struct {
    const char* statement;
    std::vector<std::string> rows;  // the table in SQLite afterwards
  } steps[] = {
      {"insert into people (id, name, score) values (4, 'dee', 55)",
       {"1|ann|10", "2|bob|25", "3|cid|40", "4|dee|55"}},
      {"update people set score = 99 where id = 1", {"1|ann|99", "2|bob|25", "3|cid|40", "4|dee|55"}},
      {"delete from people where score < 41", {"1|ann|99", "4|dee|55"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.statement);
    const int handle = archive.Query(step.statement, "", false);
    EXPECT_GE(handle, 0);
    archive.CloseQuery(handle);
    EXPECT_EQ(InSqlite("select id, name, score from people order by id"), step.rows);
  }
}

TEST_F(OdbcLinkTest, AStatementTheDatabaseRefusesFails) {
  for (const char* refused : {"insert into people (id, nosuch) values (5, 1)",
                              "update people set nosuch = 1 where id = 1", "delete from people where nosuch = 1"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(archive.Query(refused, "", false), -1);
  }
  EXPECT_EQ(InSqlite("select count(*) from people"), std::vector<std::string>{"3"});
}

// Another connection reading in a transaction of its own holds a shared
// lock: the insert runs, but its commit is refused.
TEST_F(OdbcLinkTest, ACommitTheLockedDatabaseRefusesFailsAndStoresNothing) {
  const char* insert = "insert into people (id, name, score) values (4, 'dee', 55)";
  auto reader = Direct();
  auto cursor = reader->OpenSql("select id from people");
  ASSERT_TRUE(cursor);
  ASSERT_EQ(cursor->Fetch(), kvodbc::clsOdbcSql::Fetched::row);
  EXPECT_EQ(archive.Query(insert, "", false), -1);
  EXPECT_THAT(Bytes(archive.lastError), ::testing::HasSubstr("locked"));
  cursor.reset();
  reader.reset();
  EXPECT_EQ(InSqlite("select count(*) from people"), std::vector<std::string>{"3"});
  // With the lock gone the same insert is stored, and nothing before it.
  const int handle = archive.Query(insert, "", false);
  EXPECT_GE(handle, 0);
  archive.CloseQuery(handle);
  EXPECT_EQ(InSqlite("select count(*) from people"), std::vector<std::string>{"4"});
}

// A select the database fails on its third row is a failed select with
// the driver's message, not the rows before it. (With autocommit off this
// driver reads the whole result when the statement runs, so the failure
// comes there rather than from a later fetch.)
TEST_F(OdbcLinkTest, ASelectTheDatabaseFailsPartWayFails) {
  EXPECT_EQ(archive.Query("select id from people where abs(case when id=3 then -9223372036854775807-1 else 1 end)>0",
                          "", false),
            -1);
  EXPECT_THAT(Bytes(archive.lastError), ::testing::HasSubstr("overflow"));
}

}  // namespace
