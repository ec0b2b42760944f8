// Selects on a table linked to a database entry: the rows come from the
// database through the ODBC wrapper (real unixODBC and the SQLite driver).
#include <string>

#include "tests/archive/archive_support.h"
#include "tests/archive/odbc_support.h"
#include "tests/archive/sqlfixture_support.h"

namespace kelvora {
namespace {

class SqlLinked : public testsupport::SqlFixture {
 public:
  void SetUp() override {
    // The base SetUp runs first, so table T and its rows exist alongside the linked table L.
    testsupport::SqlFixture::SetUp();
    // The archive's database list takes this entry, and TearDown clears that list.
    auto* database = new kvodbc::clsOdbcDatabase("shop", temp.connect.c_str());
    archive.odbcDatabases.AddByName("shop", database);
    ASSERT_TRUE(database->Open()) << testsupport::Bytes(database->lastError);
    ASSERT_TRUE(database->Execute("create table L (Id integer, Name varchar(20))"));
    ASSERT_TRUE(database->Execute("insert into L values (1, 'one'), (2, 'two'), (3, 'three')"));
    // The "shop" argument links L to the database entry registered above, so a select on L reads
    // that database.
    const clsTableDef definition("L", "Id,Name", "LT", "Id", "", clsString(), 0, -1, 0, "shop", "");
    ASSERT_TRUE(archive.CreateTable(definition));
    linked = archive.FindTable("L");
  }
  void TearDown() override {
    // Clears the entries added in SetUp, including "shop".
    archive.odbcDatabases.Clear(true);
  }

  testsupport::TempDatabase temp;
  clsRowSet* linked = nullptr;
};

TEST_F(SqlLinked, RowsComeFromTheDatabase) {
  EXPECT_EQ(Column("select * from L", "Name"), "one,two,three");
  EXPECT_EQ(Column("select * from L where Id>=2", "Name"), "two,three");
  EXPECT_EQ(Column("select Name from L where Name='one'", "Name"), "one");
  EXPECT_EQ(Column("select * from L x where Id=3", "Name"), "three");  // no join on a linked table
  // The rows are read from the database and not stored in L's in-memory rows.
  EXPECT_EQ(linked->rows.count, 0);
}

TEST_F(SqlLinked, PassThroughSendsTheStatementAsWritten) {
  linked->definition.passThrough = true;
  // The expected result holds the order by desc from the statement.
  EXPECT_EQ(Column("select * from L where Id<3 order by Id desc", "Name"), "two,one");
}

TEST_F(SqlLinked, MissingOrRefusingDatabaseFails) {
  EXPECT_EQ(Column("select * from L where Nosuch=1"), "ERR");
  // No database is registered under this name, so the select fails.
  linked->definition.odbcName = "nowhere";
  EXPECT_EQ(Column("select * from L"), "ERR");
}

}  // namespace
}  // namespace kelvora
