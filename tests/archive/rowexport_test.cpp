/*
 * Tests how a row set exports a row into formula variables, tests a formula against every row,
 * searches text, finds a row by field value and adds a column to a table that already has rows.
 * The fixture builds table T with columns Id, Name and Calc and two rows, Id 1 "one" and Id 2
 * "two". Results are read back through the archive's current user, either by evaluating a formula
 * or by asking whether a variable is defined.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/archive.h"
#include "tests/archive/archive_support.h"

namespace kelvora {
namespace {

using namespace testsupport;

class RowExportTest : public ::testing::Test {
 protected:
  clsArchivio archive;
  clsRowSet* table = nullptr;

  void SetUp() override {
    table = MakeTable(archive, "T", "Id,Name,Calc", "LT=");
    AddRow(*table, {"1", "one"});
    AddRow(*table, {"2", "two"});
  }
  std::string Eval(const char* formula) {
    return Bytes(archive.currentUser->Evaluate(formula, false));
  }
  bool Defined(const char* name) {
    clsStackValue value;
    return archive.currentUser->GetVariable(name, value);
  }
};

TEST_F(RowExportTest, RowToVariablesWithThePrefixes) {
  // The count of 3 is Id, Name and the row index, since Calc adds no variable.
  EXPECT_EQ(table->RowToVariables("T", 0), 3);
  EXPECT_EQ(Eval("T.Name"), "one");
  EXPECT_EQ(Eval("T.$ROW_INDEX"), "0");
  EXPECT_EQ(Eval("T.Id+1"), "2");
  EXPECT_FALSE(Defined("T.Calc"));  // a formula column gets no variable

  const struct {
    const char* prefix;
    const char* index;
    const char* name;
  } cases[] = {{"", "$ROW_INDEX", "Name"}, {".x", ".x$ROW_INDEX", ".xName"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    table->RowToVariables(c.prefix, 1);
    EXPECT_TRUE(Defined(c.index));
    clsStackValue value;
    ASSERT_TRUE(archive.currentUser->GetVariable(c.name, value));
    EXPECT_EQ(Bytes(value.text), "two");
  }
  // The current row; a row that does not exist exports empty texts.
  table->SetCurrentRow(1);
  table->RowToVariables("T", -3);
  EXPECT_EQ(Eval("T.Name"), "two");
  // Row 9 lies past both rows, yet its variables are still defined: Name as empty text and the
  // index as the number asked for.
  table->RowToVariables("T", 9);
  clsStackValue value;
  ASSERT_TRUE(archive.currentUser->GetVariable("T.Name", value));
  EXPECT_EQ(Bytes(value.text), "");
  ASSERT_TRUE(archive.currentUser->GetVariable("T.$ROW_INDEX", value));
  EXPECT_EQ(Bytes(value.text), "9");
}

TEST_F(RowExportTest, AnyRowMatches) {
  EXPECT_EQ(table->AnyRowMatches("T.Id=2"), 1);
  EXPECT_EQ(table->AnyRowMatches("T.Id=3"), 0);
  EXPECT_EQ(table->AnyRowMatches("1/0"), 0);        // an error on every row
  EXPECT_EQ(table->AnyRowMatches("(T.Id"), 0);      // a formula that does not parse
  // The result is read as an integer: 0.5 is 0, 1.5 is 1.
  EXPECT_EQ(table->AnyRowMatches("0.5"), 0);
  // Row 0 gives 0.75, which reads as 0, and row 1 gives 1.5, which reads as 1, so one row matches.
  EXPECT_EQ(table->AnyRowMatches("T.Id*0.75"), 1);
  // This covers every call above, the failing ones too.
  EXPECT_EQ(archive.currentUser->StateIndex(), 0);  // every pushed state was popped
  table->rows.items[1]->SetDeleted();
  EXPECT_EQ(table->AnyRowMatches("T.Id=2"), 1);     // deleted rows are tested too
}

TEST_F(RowExportTest, SearchAndFind) {
  zorbbase::clsStrings words;
  words.AddValue("TW");
  words.AddValue("on");
  zorbbase::clsCInts ids;
  EXPECT_TRUE(table->SearchText("", words, ids, zorbbase::cmpContains));
  ASSERT_EQ(ids.count, 2);
  // The ids hold row 1's id first and row 0's second, and "TW" finds "two" whatever its case.
  EXPECT_EQ(static_cast<uint32_t>(*ids.items[0]), table->rows.items[1]->rowId);
  EXPECT_EQ(static_cast<uint32_t>(*ids.items[1]), table->rows.items[0]->rowId);
  EXPECT_TRUE(table->SearchText("Name", words, ids, zorbbase::cmpContains));
  words.AddValue("zz");
  // A word that no row contains makes the search fail, and so does a column name that the table
  // lacks.
  EXPECT_FALSE(table->SearchText("", words, ids, zorbbase::cmpContains));
  EXPECT_FALSE(table->SearchText("Missing", words, ids, zorbbase::cmpContains));

  clsField* two = NewField('L');
  two->SetInt(2, 0);
  // A match returns the row index and makes that row current; a missing column 7 and an empty
  // table both give -2.
  EXPECT_EQ(table->FindRowByField(0, two), 1);
  EXPECT_EQ(table->CurrentRow(), 1);
  EXPECT_EQ(table->FindRowByField(7, two), -2);
  EXPECT_EQ(table->CurrentRow(), -2);
  clsRowSet* empty = MakeTable(archive, "E", "Id", "L");
  EXPECT_EQ(empty->FindRowByField(0, two), -2);
  delete two;
}

TEST_F(RowExportTest, AddColumnFillsEveryDataRow) {
  // "name" clashes with Name despite the case, so nothing is added.
  EXPECT_EQ(table->AddColumn("name", 'T'), -1);
  EXPECT_EQ(table->definition.ColumnCount(), 3);
  EXPECT_EQ(table->AddColumn("Extra", 'L'), 3);
  EXPECT_EQ(table->rows.items[0]->FieldCount(), 4);
  EXPECT_EQ(Bytes(table->GetText(3, 1)), "0");
  // With the fifth argument false the text is evaluated, so "2*21" stores 42.
  table->rows.items[1]->SetColumnText(&archive, 'T', "2*21", false, false, 3);
  EXPECT_EQ(Bytes(table->GetText(3, 1)), "42");
  table->rows.items[1]->SetColumnText(&archive, 'T', "2*21", false, true, 3);
  EXPECT_EQ(Bytes(table->GetText(3, 1)), "2");  // quoted: stored as written, read as int
  // Column 9 lies past the four columns, so the call returns -1.
  EXPECT_EQ(table->rows.items[1]->SetColumnText(&archive, 'T', "x", false, true, 9), -1);
}

}  // namespace
}  // namespace kelvora
