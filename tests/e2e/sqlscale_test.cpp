// Joins at scale: a million rows on each side, twenty of each key on both,
// give 20,000,000 pairs, above the archive's join limit; a selective where,
// tested as the merge makes each pair, keeps ten of them, and in a join of
// three such tables keeps the first join's rows down to twenty. The join
// limit is the archive's default of 10,000,000 rows; at small scale the
// tables hold 20,000 rows and the test sets a limit of 200,000.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive.h"
#include "archive/sql.h"
#include "tests/support/scale.h"
#include "tests/support/text.h"

namespace kelvora {
namespace {

using ::testsupport::Bytes;
using ::testsupport::Scaled;
using ::testsupport::SmallScale;

TEST(SqlScale, MillionRowTablesJoinWithASelectiveWhere) {
  const int rows = Scaled(1000000, 20000), keys = rows / 20;
  // The row of A the wheres pick, by its Seq.
  const int picked = 123456 % rows;
  clsArchivio archive;
  const int64_t joinLimit = Scaled<int64_t>(10000000, rows * 10);
  if (SmallScale()) archive.settings.joinRowLimit = joinLimit;
  for (const char* name : {"A", "B"}) {
    ASSERT_TRUE(archive.CreateTable(clsTableDef(name, "Id,Seq", "LL", "", "", clsString(), 1, -1, 0, clsString(), "")));
    clsRowSet* t = archive.FindTable(name);
    ASSERT_TRUE(t->rows.SetCapacity(rows));
    for (int i = 0; i < rows; ++i) {
      clsRow* row = t->rows.items[t->NewRow()];
      row->SetInt(0, i % keys, 0);
      row->SetInt(1, i, 0);
    }
  }
  // The ten rows of B under half the table that share the picked row's key.
  const std::string where = " where A.Seq=" + std::to_string(picked) + " and B.Seq<" + std::to_string(rows / 2);
  const int some = archive.Query(
      clsString(("select * from A inner join B on A.Id=B.Id" + where + " order by B.Seq").c_str()), "", false);
  ASSERT_GE(some, 0);
  std::string seqs;
  for (archive.MoveFirst(some); !archive.IsEof(some); archive.MoveNext(some)) {
    seqs += Bytes(archive.GetValueByName(some, "A.Seq")) + "/" + Bytes(archive.GetValueByName(some, "B.Seq")) + " ";
  }
  std::string expected;
  for (int k = 0; k < 10; ++k) expected += std::to_string(picked) + "/" + std::to_string(picked % keys + k * keys) + " ";
  EXPECT_EQ(seqs, expected);
  archive.CloseQuery(some);
  EXPECT_EQ(archive.Query("select * from A left join B on A.Id=B.Id", "", false), -1);
  EXPECT_EQ(Bytes(archive.lastError), "join result larger than " + std::to_string(joinLimit) + " rows");

  // A third table, a row for each row of B: the where on A is tested at
  // the first join, which keeps 20 rows, not the 20 times rows pairs of A and B.
  ASSERT_TRUE(archive.CreateTable(clsTableDef("C", "BSeq,W", "LL", "", "", clsString(), 1, -1, 0, clsString(), "")));
  clsRowSet* c = archive.FindTable("C");
  ASSERT_TRUE(c->rows.SetCapacity(rows));
  for (int i = 0; i < rows; ++i) {
    clsRow* row = c->rows.items[c->NewRow()];
    row->SetInt(0, i, 0);
    row->SetInt(1, i % 7, 0);
  }
  const int three = archive.Query(
      clsString(("select * from A inner join B on A.Id=B.Id inner join C on B.Seq=C.BSeq where A.Seq=" +
                 std::to_string(picked) + " order by C.BSeq")
                    .c_str()),
      "", false);
  ASSERT_GE(three, 0);
  std::string bseqs;
  for (archive.MoveFirst(three); !archive.IsEof(three); archive.MoveNext(three)) {
    bseqs += Bytes(archive.GetValueByName(three, "C.BSeq")) + " ";
  }
  expected.clear();
  for (int k = 0; k < 20; ++k) expected += std::to_string(picked % keys + k * keys) + " ";
  EXPECT_EQ(bseqs, expected);
  archive.CloseQuery(three);
}

}  // namespace
}  // namespace kelvora
