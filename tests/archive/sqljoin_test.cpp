// Joins: the order of the joined rows against a plain nested-loop reading
// of the merge, the copies of a reordered column list, and what a join
// leaves behind: the first table's numbering, the query handles, and a
// cleared result when it fails.
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/sql.h"
#include "tests/archive/archive_support.h"

namespace kelvora {
namespace {

using testsupport::Bytes;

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
    return name.HasText() ? Bytes(result.GetText(result.definition.ColumnIndex((table + ".Seq").c_str()), row)) : missing;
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
  EXPECT_EQ(Bytes(inner.definition.ColumnList()), "A.Id,A.Seq,A.Name,B.Id,B.Seq,B.Name");
  EXPECT_EQ(Bytes(inner.definition.typeCodes), "LLTLLT");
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
  EXPECT_EQ(Bytes(result.definition.ColumnList()), "A.Name,A.Id,B.Name,B.Id");
  EXPECT_EQ(Bytes(result.GetText(0, 0)) + "|" + Bytes(result.GetText(1, 0)) + "|" + Bytes(result.GetText(2, 0)) + "|" +
                Bytes(result.GetText(3, 0)),
            "left five|5|right five|5");
  EXPECT_EQ(Bytes(result.GetText(0, 1)) + "|" + Bytes(result.GetText(1, 1)) + "|" + Bytes(result.GetText(2, 1)),
            "left seven|7|");
  // The result holds copies: writing it changes no table.
  result.SetCurrentRow(0);
  result.SetText(0, "changed");
  EXPECT_EQ(Bytes(a->GetText(2, 1)), "left five");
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
  EXPECT_EQ(Bytes(a->GetText(0, 3)), "4");
}

TEST_F(SqlJoin, FailedJoinClearsTheResultAndClosesItsSelect) {
  clsRowSet* a = Table("A", false);
  clsRowSet* b = Table("B", false);
  Fill(a, std::vector<int>(1001, 1));
  Fill(b, std::vector<int>(1000, 1));  // 1 001 000 pairs
  archive.settings.joinRowLimit = 1000;
  const int rowsets = archive.rowsets.count;
  const int handles = archive.currentUser->queryHandles.count;
  for (const char* text : {"select * from A inner join B on A.Id=B.Id",
                           "select * from A inner join B on A.Id=B.Id where B.Seq=7",  // 1001 rows kept
                           "select * from A inner join A on A.Id=A.Id",
                           "select * from A inner join B on A.Id=B.Id left join B on A.Id=B.Id"}) {
    SCOPED_TRACE(text);
    archive.lastError = clsString();
    clsSqlRowSet result(&archive);
    EXPECT_EQ(Run(result, text), -1);
    EXPECT_EQ(result.rows.count, 0);
    EXPECT_EQ(result.definition.ColumnCount(), 0);
    EXPECT_EQ(archive.rowsets.count, rowsets);
    EXPECT_EQ(archive.currentUser->queryHandles.count, handles);
    if (std::string(text).find("A inner join A") == std::string::npos) {
      EXPECT_EQ(Bytes(archive.lastError), "join result larger than 1000 rows");
    }
  }
  EXPECT_EQ(a->rows.count, 1001);
  EXPECT_EQ(b->rows.count, 1000);
}

// The where is tested on each pair the merge makes, so the limit counts
// only the rows it keeps; a side without a partner reads a new row's values.
TEST_F(SqlJoin, WhereKeepsRowsAsTheMergeMakesThem) {
  Fill(Table("A", false), std::vector<int>(1001, 1));
  Fill(Table("B", false), std::vector<int>(1000, 1));
  archive.settings.joinRowLimit = 1000;
  const struct {
    const char* where;
    int rows;
    const char* pairs;
  } cases[] = {
      {"A.Seq=5 and B.Seq=7", 1, "5/7 "},
      {"A.Seq>997 and B.Seq<1", 3, "998/0 999/0 1000/0 "},
      {"A.Seq=5", 1000, nullptr},  // the limit itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    clsSqlRowSet result(&archive);
    EXPECT_EQ(Run(result, std::string("select * from A inner join B on A.Id=B.Id where ") + c.where), c.rows);
    if (c.pairs) {
      EXPECT_EQ(Pairs(result), c.pairs);
    }
  }
  Fill(Table("C", false), {1, 2, 3});
  clsSqlRowSet left(&archive), none(&archive);
  EXPECT_EQ(Run(left, "select * from C left join B on C.Id=B.Id where B.Name='' order by C.Seq"), 2);
  EXPECT_EQ(Bytes(left.GetText(left.definition.ColumnIndex("C.Id"), 0)) + "," +
                Bytes(left.GetText(left.definition.ColumnIndex("C.Id"), 1)),
            "2,3");
  EXPECT_EQ(Run(none, "select * from C left join B on C.Id=B.Id where Nosuch=1"), -1);
}

// A join to a table or a key that does not exist gives no rows; a where,
// which filters what the join gives, keeps that empty, whatever it names.
TEST_F(SqlJoin, WhereOfAJoinThatFindsNothingKeepsItEmpty) {
  Fill(Table("A", false), {1, 2, 3});
  Fill(Table("B", false), {2, 3, 3, 4});
  for (const char* join : {"A inner join B on A.Id=B.Nosuch", "A left join B on A.Id=B.Nosuch",
                           "A right join B on A.Id=B.Nosuch", "A inner join Nosuch on A.Id=Nosuch.Id",
                           "A left join Nosuch on A.Id=Nosuch.Id",
                           "A inner join Nosuch on A.Id=Nosuch.Id inner join B on A.Id=B.Id"}) {
    for (const char* where : {"", " where A.Id=1", " where A.Id>0 and B.Seq>0", " where Nosuch=1"}) {
      const std::string text = std::string("select * from ") + join + where;
      SCOPED_TRACE(text);
      clsSqlRowSet result(&archive);
      EXPECT_EQ(Run(result, text), 0);
      const int handle = archive.Query(text.c_str(), clsString(), false);
      EXPECT_EQ(archive.RowCount(handle), 0);
      archive.CloseQuery(handle);
    }
  }
}

// Keys of different types: every pair whose left key compares equal to the
// right key (the left field reading the right one's text by its own rule)
// is joined once, and every other row of the walked side comes alone.
TEST_F(SqlJoin, KeysOfDifferentTypesJoinEveryEqualPair) {
  const struct {
    const char* types;  // left and right key letters
    std::vector<const char*> leftKeys, rightKeys;
  } cases[] = {
      {"LT", {"2", "10"}, {"2", "10"}},
      {"TL", {"2", "10"}, {"2", "10"}},
      {"LT", {"2", "10", "7", "0", "3", "10"}, {"2", "10", "02", "7", "x", "", "3.5", "10", "9"}},
      {"TL", {"2", "10", "02", "7", "x", "", "9"}, {"2", "10", "7", "0", "3", "10"}},
      {"DT", {"15/01/2024", "02/03/2023", ""}, {"15/01/2024", "2/3/2023", "02/03/2023", "x", ""}},
      {"TD", {"15/01/2024", "2/3/2023", "02/03/2023", "x"}, {"15/01/2024", "02/03/2023", ""}},
      {"FL", {"2", "2.5", "10", "-1"}, {"2", "10", "3", "-1"}},
      {"LF", {"2", "10", "3", "-1"}, {"2", "2.5", "10.75", "-1.5", "3"}},
  };
  const struct {
    const char* word;
    int type;
  } kinds[] = {{"left", clsSqlRowSet::joinLeft}, {"right", clsSqlRowSet::joinRight}, {"inner", clsSqlRowSet::joinInner}};
  std::mt19937 random(31);
  int n = 0;
  for (const auto& c : cases) {
    // Each table holds its key texts several times, in a shuffled order.
    const std::string a = std::string("A").append(std::to_string(n));
    const std::string b = std::string("B").append(std::to_string(n++));
    std::vector<std::string> tables[2];
    for (int side = 0; side < 2; ++side) {
      const std::string& name = side ? b : a;
      const std::string letters = std::string(1, c.types[side]) + "L";
      ASSERT_TRUE(archive.CreateTable(
          clsTableDef(name.c_str(), "K,Seq", letters.c_str(), "", "", clsString(), 1, -1, 0, clsString(), "")));
      clsRowSet* t = archive.FindTable(name.c_str());
      const auto& keys = side ? c.rightKeys : c.leftKeys;
      std::vector<const char*> texts;
      for (int copy = 0; copy < 3; ++copy) texts.insert(texts.end(), keys.begin(), keys.end());
      std::shuffle(texts.begin(), texts.end(), random);
      for (size_t i = 0; i < texts.size(); ++i) {
        testsupport::AddRow(*t, {texts[i], std::to_string(i + 1).c_str()});
        tables[side].push_back(texts[i]);
      }
    }
    for (const auto& kind : kinds) {
      const std::string text = "select * from " + a + " " + kind.word + " join " + b + " on " + a + ".K=" + b + ".K";
      SCOPED_TRACE(std::string(c.types) + ": " + text);
      // The pairs by nested loops over the fields' own comparison, as
      // "leftSeq/rightSeq"; a side without a partner reads Seq 0.
      std::vector<std::string> expected;
      std::vector<bool> matchedRight(tables[1].size());
      for (size_t i = 0; i < tables[0].size(); ++i) {
        std::unique_ptr<clsField> l(NewField(c.types[0]));
        l->SetString(tables[0][i].c_str(), 0);
        bool matched = false;
        for (size_t j = 0; j < tables[1].size(); ++j) {
          std::unique_ptr<clsField> r(NewField(c.types[1]));
          r->SetString(tables[1][j].c_str(), 0);
          if (l->CompareValue(r.get()) != 0) continue;
          matched = matchedRight[j] = true;
          expected.push_back(std::to_string(i + 1) + "/" + std::to_string(j + 1));
        }
        if (!matched && kind.type == clsSqlRowSet::joinLeft) expected.push_back(std::to_string(i + 1) + "/0");
      }
      for (size_t j = 0; j < tables[1].size() && kind.type == clsSqlRowSet::joinRight; ++j) {
        if (!matchedRight[j]) expected.push_back("0/" + std::to_string(j + 1));
      }
      clsSqlRowSet result(&archive);
      ASSERT_EQ(Run(result, text), static_cast<int>(expected.size()));
      std::vector<std::string> got;
      const int aSeq = result.definition.ColumnIndex((a + ".Seq").c_str());
      const int bSeq = result.definition.ColumnIndex((b + ".Seq").c_str());
      for (int r = 0; r < result.rows.count; ++r) {
        got.push_back(Bytes(result.GetText(aSeq, r)) + "/" + Bytes(result.GetText(bSeq, r)));
      }
      std::sort(expected.begin(), expected.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, expected);
    }
  }
}

}  // namespace
}  // namespace kelvora
