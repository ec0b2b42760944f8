// Joins at scale: a million rows on each side, twenty of each key on both,
// give 20,000,000 pairs, above the archive's join limit; a selective where,
// tested as the merge makes each pair, keeps ten of them, and in a join of
// three such tables keeps the first join's rows down to twenty.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive.h"
#include "archive/sql.h"
#include "tests/support/text.h"

namespace kelvora {
namespace {

using ::testsupport::Bytes;

TEST(SqlScale, MillionRowTablesJoinWithASelectiveWhere) {
  constexpr int kRows = 1000000, kKeys = 50000;
  clsArchivio archive;
  for (const char* name : {"A", "B"}) {
    ASSERT_TRUE(archive.CreateTable(clsTableDef(name, "Id,Seq", "LL", "", "", clsString(), 1, -1, 0, clsString(), "")));
    clsRowSet* t = archive.FindTable(name);
    ASSERT_TRUE(t->rows.SetCapacity(kRows));
    for (int i = 0; i < kRows; ++i) {
      clsRow* row = t->rows.items[t->NewRow()];
      row->SetInt(0, i % kKeys, 0);
      row->SetInt(1, i, 0);
    }
  }
  const int some = archive.Query(
      "select * from A inner join B on A.Id=B.Id where A.Seq=123456 and B.Seq<500000 order by B.Seq", "", false);
  ASSERT_GE(some, 0);
  std::string seqs;
  for (archive.MoveFirst(some); !archive.IsEof(some); archive.MoveNext(some)) {
    seqs += Bytes(archive.GetValueByName(some, "A.Seq")) + "/" + Bytes(archive.GetValueByName(some, "B.Seq")) + " ";
  }
  EXPECT_EQ(seqs,
            "123456/23456 123456/73456 123456/123456 123456/173456 123456/223456 123456/273456 123456/323456 "
            "123456/373456 123456/423456 123456/473456 ");
  archive.CloseQuery(some);
  EXPECT_EQ(archive.Query("select * from A left join B on A.Id=B.Id", "", false), -1);
  EXPECT_EQ(Bytes(archive.lastError), "join result larger than 10000000 rows");

  // A third table, a row for each row of B: the where on A is tested at
  // the first join, which keeps 20 rows, not the 20,000,000 pairs of A and B.
  ASSERT_TRUE(archive.CreateTable(clsTableDef("C", "BSeq,W", "LL", "", "", clsString(), 1, -1, 0, clsString(), "")));
  clsRowSet* c = archive.FindTable("C");
  ASSERT_TRUE(c->rows.SetCapacity(kRows));
  for (int i = 0; i < kRows; ++i) {
    clsRow* row = c->rows.items[c->NewRow()];
    row->SetInt(0, i, 0);
    row->SetInt(1, i % 7, 0);
  }
  const int three = archive.Query(
      "select * from A inner join B on A.Id=B.Id inner join C on B.Seq=C.BSeq where A.Seq=123456 order by C.BSeq", "",
      false);
  ASSERT_GE(three, 0);
  std::string bseqs;
  for (archive.MoveFirst(three); !archive.IsEof(three); archive.MoveNext(three)) {
    bseqs += Bytes(archive.GetValueByName(three, "C.BSeq")) + " ";
  }
  std::string expected;
  for (int k = 0; k < 20; ++k) expected += std::to_string(23456 + k * kKeys) + " ";
  EXPECT_EQ(bseqs, expected);
  archive.CloseQuery(three);
}

}  // namespace
}  // namespace kelvora
