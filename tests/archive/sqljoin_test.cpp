// Joins: the order of the joined rows against a plain nested-loop reading
// of the merge, the copies of a reordered column list, and what a join
// leaves behind: the first table's numbering, the query handles, and a
// cleared result when it fails.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/sql.h"
#include "archive_support.h"

namespace kelvora {
namespace {

using testsupport::Str;

class SqlJoin : public ::testing::Test {
 protected:
  // A table Id (auto-numbered when asked), Seq, Name.
  clsRowSet* Table(const char* name, bool autoNumber) {
    const clsTableDef d(name, "Id,Seq,Name", "LLT", "Id", "", clsString(), 1, autoNumber ? 0 : -1, 0,
                        clsString(), "");
    EXPECT_TRUE(archive.CreateTable(d));
    return archive.FindTable(name);
  }

  void Fill(clsRowSet* table, const std::vector<int>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string id = std::to_string(keys[i]), seq = std::to_string(i);
      const std::string name = "k" + id;  // orders as the key does for keys 0 to 9
      testsupport::AddRow(*table, {id.c_str(), seq.c_str(), name.c_str()});
    }
  }

  // Runs a statement into result, in a scope of its own as a query does.
  int Run(clsSqlRowSet& result, const std::string& text) {
    archive.currentUser->PushScope();
    const int code = result.Execute(text.c_str(), false);
    archive.currentUser->PopScope();
    return code;
  }

  // The Seq of one side of a result row; missing when the side holds a new
  // row's values (an empty Name).
  static std::string Seq(const clsRowSet& result, int row, const std::string& table, const char* missing) {
    const clsString name = result.GetText(result.definition.ColumnIndex((table + ".Name").c_str()), row);
    return name.HasText() ? Str(result.GetText(result.definition.ColumnIndex((table + ".Seq").c_str()), row)) : missing;
  }

  // The rows of a join result as "leftSeq/rightSeq" ("?" and "" for no partner).
  static std::string Pairs(const clsRowSet& result) {
    std::string out;
    for (int i = 0; i < result.rows.count; ++i) out += Seq(result, i, "A", "?") + "/" + Seq(result, i, "B", "") + " ";
    return out;
  }

  clsArchivio archive;
};

// The merge read as nested loops: the walked side in key order (equal keys
// in table order), each row with every partner of equal key in key order.
std::string Expected(const std::vector<int>& a, const std::vector<int>& b, int type) {
  auto order = [](const std::vector<int>& keys) {
    std::vector<int> idx(keys.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    std::stable_sort(idx.begin(), idx.end(), [&](int x, int y) { return keys[x] < keys[y]; });
    return idx;
  };
  const bool right = type == clsSqlRowSet::joinRight;
  const std::vector<int>& outer = right ? b : a;
  const std::vector<int>& inner = right ? a : b;
  std::string out;
  for (int o : order(outer)) {
    bool matched = false;
    for (int in : order(inner)) {
      if (inner[in] != outer[o]) continue;
      matched = true;
      out += right ? std::to_string(in) + "/" + std::to_string(o) + " " : std::to_string(o) + "/" + std::to_string(in) + " ";
    }
    if (!matched && type != clsSqlRowSet::joinInner) {
      out += right ? "?/" + std::to_string(o) + " " : std::to_string(o) + "/ ";
    }
  }
  return out;
}

TEST_F(SqlJoin, RowsComeInTheOrderOfTheMerge) {
  clsRowSet* a = Table("A", false);
  clsRowSet* b = Table("B", false);
  std::mt19937 random(20);
  std::uniform_int_distribution<int> key(0, 6);
  std::vector<int> aKeys(40), bKeys(35);
  for (int& k : aKeys) k = key(random);
  for (int& k : bKeys) k = key(random);
  Fill(a, aKeys);
  Fill(b, bKeys);
  const struct {
    const char* word;
    int type;
  } kinds[] = {{"left", clsSqlRowSet::joinLeft}, {"right", clsSqlRowSet::joinRight}, {"inner", clsSqlRowSet::joinInner}};
  // An integer key and a text key (the general comparison).
  for (const char* on : {" join B on A.Id=B.Id", " join B on A.Name=B.Name"}) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(kind.word) + on);
      clsSqlRowSet result(&archive);
      const int n = Run(result, std::string("select * from A ") + kind.word + on);
      EXPECT_EQ(n, result.rows.count);
      EXPECT_EQ(Pairs(result), Expected(aKeys, bKeys, kind.type));
    }
  }
}

TEST_F(SqlJoin, SmallTablesGiveTheJoinedColumnsAndRows) {
  Fill(Table("A", false), {1, 2, 3});
  Fill(Table("B", false), {2, 3, 3, 4});
  clsSqlRowSet inner(&archive), left(&archive), right(&archive), none(&archive);
  EXPECT_EQ(Run(inner, "select * from A inner join B on A.Id=B.Id"), 3);
  EXPECT_EQ(Str(inner.definition.ColumnList()), "A.Id,A.Seq,A.Name,B.Id,B.Seq,B.Name");
  EXPECT_EQ(Str(inner.definition.typeCodes), "LLTLLT");
  EXPECT_EQ(Pairs(inner), "1/0 2/1 2/2 ");
  EXPECT_EQ(Run(left, "select * from A left join B on A.Id=B.Id"), 4);
  EXPECT_EQ(Pairs(left), "0/ 1/0 2/1 2/2 ");
  EXPECT_EQ(Run(right, "select * from A right join B on A.Id=B.Id"), 4);
  EXPECT_EQ(Pairs(right), "1/0 2/1 2/2 ?/3 ");
  // A right key without the joined table's prefix names no column; a left
  // key that names none fails as sorting the rows on it fails.
  EXPECT_EQ(Run(none, "select * from A inner join B on A.Id=Id"), 0);
  EXPECT_EQ(Run(none, "select * from A inner join B on Id=B.Id"), -1);
}

TEST_F(SqlJoin, ReorderedColumnListCopiesTheRightValues) {
  clsRowSet* a = Table("A", false);
  clsRowSet* b = Table("B", false);
  testsupport::AddRow(*a, {"7", "1", "left seven"});
  testsupport::AddRow(*a, {"5", "2", "left five"});
  testsupport::AddRow(*b, {"5", "3", "right five"});
  clsSqlRowSet result(&archive);
  ASSERT_EQ(Run(result, "select Name,Id from A left join B on A.Id=B.Id"), 2);
  EXPECT_EQ(Str(result.definition.ColumnList()), "A.Name,A.Id,B.Name,B.Id");
  EXPECT_EQ(Str(result.GetText(0, 0)) + "|" + Str(result.GetText(1, 0)) + "|" + Str(result.GetText(2, 0)) + "|" +
                Str(result.GetText(3, 0)),
            "left five|5|right five|5");
  EXPECT_EQ(Str(result.GetText(0, 1)) + "|" + Str(result.GetText(1, 1)) + "|" + Str(result.GetText(2, 1)),
            "left seven|7|");
  // The result holds copies: writing it changes no table.
  result.SetCurrentRow(0);
  result.SetText(0, "changed");
  EXPECT_EQ(Str(a->GetText(2, 1)), "left five");
}

TEST_F(SqlJoin, LeavesTheFirstTableAndTheHandlesAsTheyWere) {
  clsRowSet* a = Table("A", true);
  Fill(Table("B", false), {1, 2, 2});
  for (int i = 0; i < 3; ++i) a->NewRow();
  ASSERT_EQ(a->definition.lastAutoNumber, 3);
  const int rowsets = archive.rowsets.count;
  const int handles = archive.currentUser->queryHandles.count;
  const int handle = archive.Query("select * from A inner join B on A.Id=B.Id", clsString(), false);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(archive.RowCount(handle), 3);
  EXPECT_EQ(a->definition.lastAutoNumber, 3);
  EXPECT_EQ(archive.rowsets.count, rowsets + 1);
  EXPECT_EQ(archive.currentUser->queryHandles.count, handles + 1);
  archive.CloseQuery(handle);
  EXPECT_EQ(archive.rowsets.count, rowsets);
  EXPECT_EQ(archive.currentUser->queryHandles.count, handles);
  // A new row of A goes on from its own numbering.
  a->NewRow();
  EXPECT_EQ(Str(a->GetText(0, 3)), "4");
}

TEST_F(SqlJoin, FailedJoinClearsTheResultAndClosesItsSelect) {
  clsRowSet* a = Table("A", false);
  clsRowSet* b = Table("B", false);
  Fill(a, std::vector<int>(1001, 1));
  Fill(b, std::vector<int>(1000, 1));  // 1 001 000 pairs: above the row limit
  const int rowsets = archive.rowsets.count;
  const int handles = archive.currentUser->queryHandles.count;
  for (const char* text : {"select * from A inner join B on A.Id=B.Id",
                           "select * from A inner join A on A.Id=A.Id",
                           "select * from A inner join B on A.Id=B.Id left join B on A.Id=B.Id"}) {
    SCOPED_TRACE(text);
    clsSqlRowSet result(&archive);
    EXPECT_EQ(Run(result, text), -1);
    EXPECT_EQ(result.rows.count, 0);
    EXPECT_EQ(result.definition.ColumnCount(), 0);
    EXPECT_EQ(archive.rowsets.count, rowsets);
    EXPECT_EQ(archive.currentUser->queryHandles.count, handles);
  }
  EXPECT_EQ(a->rows.count, 1001);
  EXPECT_EQ(b->rows.count, 1000);
}

}  // namespace
}  // namespace kelvora
