// Formula columns through the archive and the script interpreter: a
// formula that queries its own table, and formula fields carried into new
// rows by the script's copy line and by a join.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive.h"
#include "tests/archive/archive_support.h"
#include "fields/textfields.h"

namespace kelvora {
namespace {

using namespace testsupport;

// P(Id, Score, F) with F a formula column, and Q(PId, Note) pointing at P.
class FormulaColumnTest : public ::testing::Test {
 protected:
  clsArchivio archive;
  clsUser& User() { return *archive.currentUser; }

  clsRowSet* TableP(const char* formula) {
    const clsTableDef definition("P", "Id,Score,F", "LL=", "Id", "", clsString(), 0, -1, 0, clsString(), "");
    if (!archive.CreateTable(definition)) return nullptr;
    clsRowSet* p = archive.FindTable("P");
    p->definition.enumerations.Put("F", formula, false);
    return p;
  }
  clsRowSet* TableQ() {
    const clsTableDef definition("Q", "PId,Note", "LT", "", "", clsString(), 0, -1, 0, clsString(), "");
    return archive.CreateTable(definition) ? archive.FindTable("Q") : nullptr;
  }
  // The texts of column of the statement's result, "," between rows.
  std::string Selected(const char* statement, const char* column) {
    const int handle = archive.Query(statement, clsString(), false);
    if (handle < 0) return "query failed";
    clsRowSet* result = archive.RowSetAt(handle);
    const std::string texts = ColumnTexts(*result, result->definition.ColumnIndex(column));
    archive.CloseQuery(handle);
    return texts;
  }
};

// A formula whose script queries its own table by the formula column reads
// the column as empty where it is being computed: the select ends at once
// and every row shows the script's code. Inside the computation the other
// rows' F read as empty too, so the nested query does not compute them
// again (once for each row, nested as deep as the table is long).
TEST_F(FormulaColumnTest, FormulaQueryingItsOwnTableEnds) {
  clsRowSet* p = TableP("FSCRIPT(\"query q as 'select * from P where F=1'\")");
  ASSERT_NE(p, nullptr);
  AddRow(*p, {"1", "10"});
  EXPECT_EQ(Selected("select Id,F from P", "F"), "0");
  std::string codes = "0";
  for (int id = 2; id <= 40; ++id) {
    AddRow(*p, {std::to_string(id).c_str(), "0"});
    codes += ",0";
  }
  EXPECT_EQ(Selected("select Id,F from P", "F"), codes);
  EXPECT_EQ(User().StateIndex(), 0);
  EXPECT_EQ(Bytes(User().Evaluate("1+1", false)), "2");
}

// The script's copy line makes a row whose formula column is still the
// formula, computed from the copy's own values.
TEST_F(FormulaColumnTest, CopiedRowKeepsItsFormula) {
  clsRowSet* p = TableP("P.Score*2");
  ASSERT_NE(p, nullptr);
  AddRow(*p, {"1", "10"});
  zorbbase::clsCStrings lines;
  for (const char* line : {"query q as 'select * from P where Id=1'", "copy q", "set q.Id = 2",
                           "set q.Score = 21"}) {
    lines.Add(clsString(line));
  }
  zorbbase::clsStrings output;
  ASSERT_EQ(User().RunScript(lines, output), 0);
  EXPECT_EQ(Selected("select Id,F from P order by Id", "F"), "20,42");
  EXPECT_EQ(p->definition.typeCodes.data[2], '=');
  for (int i = 0; i < p->rows.count; ++i) {
    EXPECT_NE(dynamic_cast<clsTFormulaField<clsString>*>(p->rows.items[i]->GetField(2)), nullptr) << i;
  }
}

// A joined row shows the formula column's computed value, the same value
// the table's own row shows, on every row of the join.
TEST_F(FormulaColumnTest, JoinShowsTheComputedValue) {
  clsRowSet* p = TableP("FS('s', FV('P.Score'))");
  clsRowSet* q = TableQ();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  AddRow(*p, {"1", "10"});
  AddRow(*p, {"2", "20"});
  AddRow(*q, {"2", "b"});
  AddRow(*q, {"1", "a"});
  AddRow(*q, {"2", "c"});
  EXPECT_EQ(Selected("select Id,F from P order by Id", "F"), "s10,s20");
  const int handle = archive.Query("select * from P inner join Q on P.Id=Q.PId", clsString(), false);
  ASSERT_GE(handle, 0);
  clsRowSet* joined = archive.RowSetAt(handle);
  ASSERT_EQ(joined->rows.count, 3);
  const int id = joined->definition.ColumnIndex("P.Id");
  const int f = joined->definition.ColumnIndex("P.F");
  ASSERT_GE(id, 0);
  ASSERT_GE(f, 0);
  for (int i = 0; i < joined->rows.count; ++i) {
    const clsRow* row = joined->rows.items[i];
    EXPECT_EQ(Bytes(row->GetString(f, 0)), row->GetInt(id, 0) == 1 ? "s10" : "s20") << i;
  }
  archive.CloseQuery(handle);
}

// A join's row without a partner shows, in the missing table's formula
// column, what a new row of that table computes, whichever side is
// missing; a where reads the same value.
TEST_F(FormulaColumnTest, MissingPartnerComputesAsANewRow) {
  clsRowSet* p = TableP("P.Score+1000");
  clsRowSet* q = TableQ();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  AddRow(*p, {"1", "10"});
  AddRow(*q, {"1", "a"});
  AddRow(*q, {"3", "c"});
  EXPECT_EQ(Selected("select * from Q left join P on Q.PId=P.Id order by Q.PId", "P.F"), "1010,1000");
  EXPECT_EQ(Selected("select * from P right join Q on P.Id=Q.PId order by Q.PId", "P.F"), "1010,1000");
  EXPECT_EQ(Selected("select * from Q left join P on Q.PId=P.Id where P.F='1000'", "Q.Note"), "c");
  const int fresh = p->NewRow();
  EXPECT_EQ(Bytes(p->rows.items[fresh]->GetString(2, 0)), "1000");
}

}  // namespace
}  // namespace kelvora
