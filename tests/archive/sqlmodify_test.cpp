// Insert, update and delete statements: what a refused statement leaves
// (nothing), row ids given by DummyROWID, the evaluation of every update
// formula before any column is written, and values that survive the trip
// through a quoted literal byte for byte.
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/sql.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/odbc_support.h"

namespace kelvora {
namespace {

using testsupport::Bytes;

// T: Id (auto-numbered), Name, Score, Note; rows 1 a 1, 2 b 2, 3 c 3.
class SqlModify : public ::testing::Test {
 protected:
  void SetUp() override {
    const clsTableDef t("T", "Id,Name,Score,Note", "LTLT", "Id", "", clsString(), 1, 0, 0, clsString(), "");
    ASSERT_TRUE(archive.CreateTable(t));
    table = archive.FindTable("T");
    for (const char* row : {"'a',1", "'b',2", "'c',3"}) {
      ASSERT_EQ(Run(std::string("insert into T(Name,Score)values(") + row + ")"), 1);
    }
  }

  // The result of one statement, run in a scope of its own as a query runs.
  int Run(const std::string& text) {
    clsSqlRowSet result(&archive);
    archive.currentUser->PushScope();
    const int code = result.Execute(text.c_str(), false);
    archive.currentUser->PopScope();
    return code;
  }

  // Every row of T as "Id Name Score Note", rows separated by "|".
  std::string Contents() const {
    std::string out;
    for (int i = 0; i < table->rows.count; ++i) {
      if (i > 0) out += "|";
      for (int c = 0; c < 4; ++c) {
        if (c > 0) out += " ";
        out += Bytes(table->GetText(c, i));
      }
    }
    return out;
  }

  clsArchivio archive;
  clsRowSet* table = nullptr;
};

TEST_F(SqlModify, InsertReadsTheValueListAsWritten) {
  EXPECT_EQ(Contents(), "1 a 1 |2 b 2 |3 c 3 ");
  EXPECT_EQ(Run("insert into T(Name,Note)values('a,b','it''s')"), 1);
  EXPECT_EQ(Run("insert into T(Name,Note)values(x)"), 1);
  EXPECT_EQ(Run("insert into T(Name,Note)values(NULL,'NULL')"), 1);
  EXPECT_EQ(Run("insert into T()values(9,\"q\")"), 1);
  EXPECT_EQ(Run("insert into T values(1)"), -1);
  EXPECT_EQ(Contents(), "1 a 1 |2 b 2 |3 c 3 |4 a,b 0 it's|5 x 0 |6  0 NULL|9 q 0 ");
  // The insert leaves the new row as the table's current row.
  EXPECT_EQ(table->CurrentRow(), 6);
}

TEST_F(SqlModify, RefusedInsertAppendsNothing) {
  const std::string before = Contents();
  const uint32_t counter = archive.rowIdCounter;
  for (const char* text : {"insert into T(Nosuch)values(1)", "insert into T(Name,,Score)values(1,2,3)",
                           "insert into T(DummyROWID,Name)values(-1,'x')",
                           "insert into T(DummyROWID,Name)values(2147483647,'x')",
                           "insert into T(DummyROWID,Name)values(99999999999,'x')", "insert into Nosuch(Name)values(1)"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Run(text), -1);
  }
  EXPECT_EQ(Contents(), before);
  EXPECT_EQ(table->definition.lastAutoNumber, 3);
  // Only the statement rowsets took ids.
  EXPECT_EQ(archive.rowIdCounter, counter + 6);
  // No row can be made once the row ids are spent.
  archive.rowIdCounter = clsArchivio::kLastRowId;
  EXPECT_EQ(Run("insert into T(Name)values('x')"), -1);
  EXPECT_EQ(Contents(), before);
}

TEST_F(SqlModify, DummyRowIdNumbersTheRowAndRaisesTheCounter) {
  ASSERT_EQ(Run("insert into T(DummyROWID,Name)values(500,'x')"), 1);
  EXPECT_EQ(table->rows.items[3]->rowId, 500u);
  ASSERT_EQ(Run("insert into T(Name)values('y')"), 1);
  EXPECT_EQ(table->rows.items[4]->rowId, 502u);  // the statement rowset took 501
  // A lower id does not lower the counter; 0 (and a text that reads as 0) is no id.
  ASSERT_EQ(Run("insert into T(DummyROWID,Name)values(40,'z')"), 1);
  EXPECT_EQ(table->rows.items[5]->rowId, 40u);
  EXPECT_EQ(archive.rowIdCounter, 504u);
  ASSERT_EQ(Run("insert into T(Name,DummyROWID)values('w',0)"), 1);
  EXPECT_EQ(table->rows.items[6]->rowId, 506u);
  ASSERT_EQ(Run("insert into T(DummyROWID,Name)values(2147483646,'top')"), 1);
  EXPECT_EQ(table->rows.items[7]->rowId, 2147483646u);
  ASSERT_EQ(Run("insert into T(Name)values('after')"), 1);
  EXPECT_EQ(table->rows.items[8]->rowId, 2147483648u);
}

TEST_F(SqlModify, UpdateEvaluatesEachRowWithItsColumnsAsVariables) {
  EXPECT_EQ(Run("update T set Score=Score+1 where Id=3"), 1);
  EXPECT_EQ(Run("update T set Score=Score+1 where Id=7"), 0);
  EXPECT_EQ(Run("update T set x=2,Score=x*10 where Id=1"), 1);
  EXPECT_EQ(Run("update T set Name=IF(Score>2,'a,b','c'),Note=Name"), 3);
  EXPECT_EQ(Contents(), "1 a,b 20 a,b|2 c 2 c|3 a,b 4 a,b");
  // The order-by clause ends the set clause and is not applied.
  EXPECT_EQ(Run("update T set Note='o' order by Id where Id=2"), 1);
  EXPECT_EQ(Contents(), "1 a,b 20 a,b|2 c 2 o|3 a,b 4 a,b");
}

TEST_F(SqlModify, FailingFormulaOrLostWhereChangesNoRow) {
  const std::string before = Contents();
  for (const char* text : {"update T set Score=Score+1,Note=IF(Id=3,1/0,'x')", "update T set Note=NOSUCHFUNCTION(1)",
                           "update T set Name='a' where Id=1 order by Id", "update T set Name='a' where(Id=1)",
                           "update T set Name='a' where", "update T set Name='a' where Nosuch=1",
                           "update Nosuch set Name='a'", "update T set Name='a where"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Run(text), -1);
    EXPECT_EQ(Contents(), before);
  }
}

TEST_F(SqlModify, QuotedValuesTravelUnchanged) {
  const std::vector<std::string> values = {"it's", "''", "say \"hi\"", "a\",\"b", "  two  blanks  ",
                                           "line\r\nbreak", " where Id=1", "delete from T", "and", "=#%{}|;:^",
                                           "(x,y)", "NULL"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    const std::string quoted = Bytes(clsString(value.c_str()).Quoted('\''));
    ASSERT_EQ(Run("insert into T(Name,Note)values(" + quoted + ",'n')"), 1);
    ASSERT_EQ(Run("update T set Note=" + quoted + " where Name=" + quoted), 1);
    const int last = table->rows.count - 1;
    EXPECT_EQ(Bytes(table->GetText(1, last)), value);
    EXPECT_EQ(Bytes(table->GetText(3, last)), value);
    ASSERT_EQ(Run("delete from T where Name=" + quoted), 0);
    EXPECT_TRUE(table->rows.items[last]->IsDeleted());
  }
}

// A table linked to a database entry (real unixODBC and the SQLite driver):
// the statements go to the database as written and change no in-memory row.
class SqlModifyLinked : public SqlModify {
 protected:
  void SetUp() override {
    SqlModify::SetUp();
    database = new kvodbc::clsOdbcDatabase("shop", temp.connect.c_str());
    archive.odbcDatabases.AddByName("shop", database);
    ASSERT_TRUE(database->Open()) << Bytes(database->lastError);
    ASSERT_TRUE(database->Execute("create table L (Id integer, Name varchar(20))"));
    ASSERT_TRUE(database->Execute("insert into L values (1, 'one'), (2, 'two')"));
    const clsTableDef definition("L", "Id,Name", "LT", "Id", "", clsString(), 0, -1, 0, "shop", "");
    ASSERT_TRUE(archive.CreateTable(definition));
  }
  void TearDown() override {
    archive.odbcDatabases.Clear(true);
  }

  // The database's rows of L as "Id Name", ordered by Id.
  std::string Rows() {
    auto sql = database->OpenSql("select Id, Name from L order by Id");
    std::string out;
    while (sql && sql->Fetch() == kvodbc::clsOdbcSql::Fetched::row) {
      out += Bytes(sql->Column(0)->GetText()) + " " + Bytes(sql->Column(1)->GetText()) + "|";
    }
    return out;
  }

  testsupport::TempDatabase temp;
  kvodbc::clsOdbcDatabase* database = nullptr;
};

TEST_F(SqlModifyLinked, StatementsRunOnTheDatabase) {
  EXPECT_EQ(Run("insert into L(Id,Name)values(3,'it''s')"), 1);
  EXPECT_EQ(Run("update L set Name='uno' where Id=1"), 1);
  EXPECT_EQ(Run("delete from L where Id=2"), 1);
  // A statement the database refuses fails.
  EXPECT_EQ(Run("insert into L(Nosuch)values(1)"), -1);
  EXPECT_EQ(Rows(), "1 uno|3 it's|");
  EXPECT_EQ(archive.FindTable("L")->rows.count, 0);
}

TEST_F(SqlModifyLinked, JoinedTableRowsComeFromTheDatabase) {
  clsSqlRowSet result(&archive);
  archive.currentUser->PushScope();
  EXPECT_EQ(result.Execute("select * from T left join L on T.Id=L.Id", false), 3);
  archive.currentUser->PopScope();
  const int name = result.definition.ColumnIndex("L.Name");
  EXPECT_EQ(Bytes(result.GetText(name, 0)) + "," + Bytes(result.GetText(name, 1)) + "," + Bytes(result.GetText(name, 2)),
            "one,two,");
}

TEST_F(SqlModifyLinked, MissingDatabaseRefusesEveryStatement) {
  archive.FindTable("L")->definition.odbcName = "nowhere";
  for (const char* text : {"insert into L(Id,Name)values(3,'x')", "update L set Name='x'", "delete from L where Id=1"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Run(text), -1);
  }
  EXPECT_EQ(Rows(), "1 one|2 two|");
}

}  // namespace
}  // namespace kelvora
