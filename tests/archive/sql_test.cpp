// SQL statements on the archive's in-memory tables, run through the
// archive's query handles: each case gives a statement, the rows of its
// result (or -1 for a failure), what the result shows and what every table
// of the fixture holds afterwards. Hostile statements must fail and leave the
// archive, saved in the clear, byte for byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "archive/sql.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/workdir_support.h"

namespace kelvora {
namespace {

using testsupport::ClsText;
using testsupport::Bytes;

// --- the fixture ----------------------------------------------------------------------------

void Create(clsArchivio& archive, const char* name, const char* columns) {
  // ASSERT_TRUE in this void helper returns only from Create, so a failed CreateTable is reported
  // with the table name while the calling test goes on.
  const clsTableDef definition(name, columns, "", "", "", clsString(), 1, -1, 0, clsString(), "");
  ASSERT_TRUE(archive.CreateTable(definition)) << name;
}

// A row of the texts given per column (null keeps the new row's value);
// list elements are separated by ";".
clsRow* Add(clsRowSet& table, std::initializer_list<const char*> texts) {
  // NewRow gives the index of the new slot, and the row is then fetched from rows.items at that
  // index.
  const int at = table.NewRow();
  clsRow* row = table.rows.items[at];
  int column = 0;
  // Texts are positional: a null entry still advances the column, so {nullptr, "Ann", ...} leaves
  // column 0 (T's auto-numbered Id) as the new row gave it and puts "Ann" in column 1.
  for (const char* text : texts) {
    // A lowercase type letter marks a list column (Codes is "l"), whose text is split on ";". Any
    // other column gets an empty separator, so "3;1;4" stays one value there.
    if (text) row->GetField(column)->SetText(text, std::islower(table.ColumnType(column)) ? ";" : "");
    ++column;
  }
  return row;
}

// T: an auto-numbered Id, texts, a score, a list of codes and a date, with a
// deleted row (4) and a row flagged new (6). A: ids 1, 2, 3 (auto-numbered);
// B: ids 2, 3, 3, 4.
std::unique_ptr<clsArchivio> MakeArchive() {
  // The returned archive is always freshly built, so cases that change tables cannot affect one
  // another.
  auto archive = std::make_unique<clsArchivio>();
  archive->settings.scrambleCode = 0;
  // In the column specs, "+" marks the auto-numbered Id, and the letter gives the type code that
  // ColumnType returns. Add and TableText read a lowercase letter as a list column.
  Create(*archive, "T", "Id(+),Name(T),Score(L),Note(T),Codes(l),When(D)");
  Create(*archive, "A", "Id(+),Code(T),V(T)");
  // B's Id is a plain "L" column, so its ids are given explicitly, may repeat (two 3s), and leave
  // B's last auto-number at 0, as kB's "B#0" expects.
  Create(*archive, "B", "Id(L),Code(T),W(T)");
  clsRowSet& t = *archive->FindTable("T");
  Add(t, {nullptr, "Ann", "5", "first", "3;1;4", "15/01/2024"});
  Add(t, {nullptr, "bob", "12", "ab cd", "1;5", "02/03/2023"});
  Add(t, {nullptr, "Cid", "3", "", "9;2;6", "01/12/2023"});
  // Dan is flagged deleted but stays in its slot. Selects pass over it, which is why kAllT shows
  // no row 4.
  Add(t, {nullptr, "Dan", "7", "gone", "8", "10/10/2022"})->SetDeleted();
  Add(t, {nullptr, "ann", "20", "Abba", "7", "28/02/2024"});
  // Eve, flagged new, is also left out of select results (kAllT ends at 5), but a delete still
  // flags it, giving "DN".
  Add(t, {nullptr, "Eve", "1", "new", "2", "01/01/2025"})->SetNew();
  clsRowSet& a = *archive->FindTable("A");
  Add(a, {nullptr, "x", "a1"});
  Add(a, {nullptr, "y", "a2"});
  Add(a, {nullptr, "x", "a3"});
  clsRowSet& b = *archive->FindTable("B");
  Add(b, {"2", "y", "b1"});
  Add(b, {"3", "x", "b2"});
  Add(b, {"3", "z", "b3"});
  Add(b, {"4", "x", "b4"});
  return archive;
}

// A table as text: name, "#", its last auto-number, then every row slot:
// "D " / "N " / "DN " for the deleted and new flags, the values joined with
// "|" (a list's elements with ";"), "-" for an empty slot.
std::string TableText(const clsRowSet& table) {
  // Reading lastAutoNumber makes every expected table text also check the auto-number: an insert
  // into T must raise "T#6" to "T#7".
  std::string out = Bytes(table.definition.name) + "#" + std::to_string(table.definition.lastAutoNumber) + ":";
  for (int i = 0; i < table.rows.count; ++i) {
    const clsRow* row = table.rows.items[i];
    // The first slot follows ":" with a single blank, and later slots follow " / ". This is the
    // format TRows rebuilds.
    out += i ? " / " : " ";
    // Null slots only appear when a table removes deleted rows at once (see
    // ImmediateRemovalLeavesEmptySlots).
    if (!row) {
      out += "-";
      continue;
    }
    const std::string flags = std::string(row->IsDeleted() ? "D" : "") + (row->IsNew() ? "N" : "");
    if (!flags.empty()) out += flags + " ";
    for (int c = 0; c < table.definition.ColumnCount(); ++c) {
      const clsField* field = row->GetField(c);
      if (c) out += "|";
      // List columns are read with GetText(";") so every element shows, e.g. "3;1;4". Others use
      // AsString(0). A null field writes nothing, but its "|" is still written.
      if (field) out += Bytes(std::islower(table.ColumnType(c)) ? field->GetText(";") : field->AsString(0));
    }
  }
  return out;
}

std::string Tables(clsArchivio& archive) {
  std::string out;
  // The tables are always listed in the order T, A, B, each followed by "\n", matching
  // TablesAfter. FindTable is dereferenced directly, which relies on all three existing in every
  // fixture.
  for (const char* name : {"T", "A", "B"}) out += TableText(*archive.FindTable(name)) + "\n";
  return out;
}

// A result as text: its column names, ":", then each row's values as the
// handle readers give them.
std::string ResultText(const clsRowSet& result) {
  // Column names come from the result's own definition, so qualified names such as "A.Id" in join
  // results appear as the result defines them.
  std::string out;
  for (int c = 0; c < result.definition.ColumnCount(); ++c) {
    if (c) out += "|";
    out += Bytes(result.definition.ColumnName(c));
  }
  out += ":";
  for (int i = 0; i < result.rows.count; ++i) {
    out += i ? " / " : " ";
    for (int c = 0; c < result.definition.ColumnCount(); ++c) {
      if (c) out += "|";
      // GetText on a result shows only the first element of a list column, e.g. "3" for "3;1;4" in
      // kAllT, unlike TableText.
      out += Bytes(result.GetText(c, i));
    }
  }
  return out;
}

// The fixture's rows of T, A and B as TableText writes them.
const std::string t1 = "1|Ann|5|first|3;1;4|15/01/2024";
// Each t-string is a T row as TableText writes it, with the "D " or "N " prefix that row 4 and row
// 6 carry.
const std::string t2 = "2|bob|12|ab cd|1;5|02/03/2023";
const std::string t3 = "3|Cid|3||9;2;6|01/12/2023";
const std::string t4 = "D 4|Dan|7|gone|8|10/10/2022";
const std::string t5 = "5|ann|20|Abba|7|28/02/2024";
const std::string t6 = "N 6|Eve|1|new|2|01/01/2025";
// "A#3" because A's three Ids were auto-numbered 1 to 3.
const std::string kA = "A#3: 1|x|a1 / 2|y|a2 / 3|x|a3";
const std::string kB = "B#0: 2|y|b1 / 3|x|b2 / 3|z|b3 / 4|x|b4";

// Builds the expected text of T with a chosen last auto-number. An insert case passes 7 and the
// six fixture rows plus the new one.
std::string TRows(int autoNumber, std::initializer_list<std::string> rows) {
  std::string out = "T#" + std::to_string(autoNumber) + ":";
  bool first = true;
  for (const std::string& row : rows) {
    out += (first ? " " : " / ") + row;
    first = false;
  }
  return out;
}
// A fixture row with its deleted flag set.
std::string Deleted(const std::string& row) {
  // rfind(prefix, 0) == 0 tests whether the text starts with the prefix. An already deleted row
  // (t4) comes back unchanged.
  if (row.rfind("D ", 0) == 0) return row;
  // A new row gains "DN " in place of "N ": Deleted(t6) is "DN 6|Eve|1|new|2|01/01/2025". Any
  // other row just gets "D " in front.
  return row.rfind("N ", 0) == 0 ? "DN " + row.substr(2) : "D " + row;
}
// Six rows were auto-numbered, the deleted and the new one included, so the fixture's T text
// starts "T#6".
const std::string kT = TRows(6, {t1, t2, t3, t4, t5, t6});

// --- the table of statements ------------------------------------------------------------------

struct SqlCase {
  // The table texts default to the fixture as built, so a case that names no table expects the
  // statement to change nothing. Every failing case relies on this.
  SqlCase(std::string statement, int rows, std::string result = "", std::string t = kT, std::string a = kA,
       std::string b = kB)
      : statement(std::move(statement)), rows(rows), result(std::move(result)), t(std::move(t)), a(std::move(a)),
        b(std::move(b)) {}
  // Returns *this so the flag can be chained onto a constructed case, like After.
  SqlCase& FirstMatch() {
    firstMatch = true;
    return *this;
  }
  SqlCase& After(std::string statement) {
    setup = std::move(statement);
    return *this;
  }

  std::string statement;
  int rows;            // rows of the result; -1: the statement fails
  std::string result;  // ResultText of the result; empty: not looked at
  std::string t;       // the tables afterwards
  std::string a;
  std::string b;
  // Passed to Query as its third argument. Check skips the Execute run when it is set.
  bool firstMatch = false;
  std::string setup;  // a statement run first, which must succeed
};

// Joins the expected texts in the same order and with the same trailing newlines that Tables
// produces, so the two compare as whole strings.
std::string TablesAfter(const SqlCase& c) { return c.t + "\n" + c.a + "\n" + c.b + "\n"; }

// Runs the case through Query (and, without the first-match flag, through
// Execute on a second fixture): the result, the tables after, and no handle
// left open.
void Check(const SqlCase& c) {
  // Traces are cut at 200 characters because some statements run to 100 KB.
  SCOPED_TRACE(c.statement.size() > 200 ? c.statement.substr(0, 200) + "..." : c.statement);
  auto archive = MakeArchive();
  if (!c.setup.empty()) {
    // ASSERT ends this Check call if the setup fails, since the expected tables would then mean
    // nothing.
    ASSERT_TRUE(archive->Execute(c.setup.c_str()));
  }
  // Counts are taken before the query, so the checks below prove the query's rowset slot and
  // handle are released by CloseQuery, or never kept on failure.
  const int slots = archive->rowsets.count;
  const int open = archive->currentUser->queryHandles.count;
  // The length is passed explicitly, so a statement holding a NUL byte reaches Query whole rather
  // than cut at the NUL.
  const int handle = archive->Query(clsString(c.statement.data(), static_cast<int>(c.statement.size())), "",
                                    c.firstMatch);
  // A negative handle is mapped to -1, so one comparison covers both the failing cases and the row
  // count of a successful one.
  EXPECT_EQ(handle < 0 ? -1 : archive->RowCount(handle), c.rows);
  if (handle >= 0) {
    if (!c.result.empty()) {
      EXPECT_EQ(ResultText(*archive->RowSetAt(handle)), c.result);
    }
    // The close itself must report 1 for every handle Query gave.
    EXPECT_EQ(archive->CloseQuery(handle), 1);
  }
  EXPECT_EQ(archive->rowsets.count, slots);
  EXPECT_EQ(archive->currentUser->queryHandles.count, open);
  EXPECT_EQ(Tables(*archive), TablesAfter(c));
  // Execute is called with the statement alone and no first-match flag, so first-match cases are
  // checked through Query only.
  if (c.firstMatch) return;
  // A second, untouched fixture, so what the Query run changed does not feed into the Execute run.
  auto again = MakeArchive();
  if (!c.setup.empty()) {
    ASSERT_TRUE(again->Execute(c.setup.c_str()));
  }
  // Execute's result is compared as a truth value: it must succeed exactly when the case expects
  // rows (0 included) and fail when it expects -1.
  EXPECT_EQ(again->Execute(clsString(c.statement.data(), static_cast<int>(c.statement.size()))), c.rows >= 0);
  EXPECT_EQ(again->rowsets.count, slots);
  EXPECT_EQ(Tables(*again), TablesAfter(c));
}

void CheckAll(const std::vector<SqlCase>& cases) {
  for (const SqlCase& c : cases) Check(c);
}

// Pins the fixture to the expected-text constants. Every other case rests on kT, kA and kB being
// right.
TEST(SqlFixture, TablesAsBuilt) {
  auto archive = MakeArchive();
  EXPECT_EQ(Tables(*archive), kT + "\n" + kA + "\n" + kB + "\n");
}

// The rows a plain select sees: 1, 2, 3 and 5, with deleted row 4 and new row 6 left out, and each
// Codes list shown by its first element.
const std::string kAllT = "Id|Name|Score|Note|Codes|When: 1|Ann|5|first|3|15/01/2024 / 2|bob|12|ab cd|1|02/03/2023 / "
                          "3|Cid|3||9|01/12/2023 / 5|ann|20|Abba|7|28/02/2024";

// Keywords, table names and column names match in any case, but result columns carry the defined
// spelling: "name,ID" gives "Name|Id". Single-table columns are unqualified unless a word follows
// the table, which makes them "T.…" and rejects both bare and "x."-prefixed names in the where.
TEST(SqlSelectStatement, ColumnsTablesAndOrder) {
  // Text sorts ignore case and keep ties in table order even when descending: "Ann" stays before
  // "ann". Dates sort by date, Score by number, Codes by its first element. Codes[n] counts from
  // 0, so Codes[2] of "3;1;4" is "4". Having is ignored on one table.
  CheckAll({
      {"select * from T", 4, kAllT},
      {"SELECT*FROM T", 4, kAllT},
      {"select * from t", 4, kAllT},
      {"  select  Name ,  Score  from T", 4, "Name|Score: Ann|5 / bob|12 / Cid|3 / ann|20"},
      {"select T.Name,Score from T", 4, "Name|Score: Ann|5 / bob|12 / Cid|3 / ann|20"},
      {"select count(*)as Name from T", 4, "Name: Ann / bob / Cid / ann"},
      {"select count(*) as Name from T", 4, "Name: Ann / bob / Cid / ann"},
      {"select name,ID from T", 4, "Name|Id: Ann|1 / bob|2 / Cid|3 / ann|5"},
      {"select Id,Id from T where Id=2", 1, "Id|Id: 2|2"},
      {"select Codes[2],Codes,Codes[1] from T", 4, "Codes|Codes|Codes: 4|3|1 / |1|5 / 6|9|2 / |7|"},
      {"select Id,Name from T order by Name desc,Id", 4, "Id|Name: 3|Cid / 2|bob / 1|Ann / 5|ann"},
      {"select Id,Name from T order by Name", 4, "Id|Name: 1|Ann / 5|ann / 2|bob / 3|Cid"},
      {"select Id,Name from T order by Name desc", 4, "Id|Name: 3|Cid / 2|bob / 1|Ann / 5|ann"},
      {"select Id,When from T order by When", 4, "Id|When: 2|02/03/2023 / 3|01/12/2023 / 1|15/01/2024 / 5|28/02/2024"},
      {"select Id,Score from T order by Score desc", 4, "Id|Score: 5|20 / 2|12 / 1|5 / 3|3"},
      {"select Id,Codes from T order by Codes", 4, "Id|Codes: 2|1 / 1|3 / 5|7 / 3|9"},
      // The sort names columns of the result.
      {"select Id from T order by Score", -1},
      {"select * from T having Id=1", 4, kAllT},
      {"select * from T x where T.Id=1", 1,
       "T.Id|T.Name|T.Score|T.Note|T.Codes|T.When: 1|Ann|5|first|3|15/01/2024"},
      {"select * from T where Name='a where b'", 0, "Id|Name|Score|Note|Codes|When:"},
      {"select * from Nosuch x", 0},
      {"select * from Nosuch", -1},
      {"select Nosuch from T", -1},
      {"select from T", -1},
      {"select T.* from T", -1},
      {"select * from T order by Nosuch", -1},
      {"select * from T order by Name where Id=1", -1},
      {"select * from elsewhere x", -1},
      {"select * from T x where x.Id=1", -1},
      {"select * from T x where Id=1", -1},
      {"xyz", -1},
      {"show T", -1},
      {"drop table T", -1},
  });
}

// The flag cuts a filtered select to its first match (Score>4 gives only Id 1), but with no where,
// with an order by, or with a join every match is kept.
TEST(SqlSelectStatement, FirstMatch) {
  CheckAll({
      SqlCase("select Id from T where Score>4", 3, "Id: 1 / 2 / 5"),
      SqlCase("select Id from T where Score>4", 1, "Id: 1").FirstMatch(),
      SqlCase("select Id from T where Score>100", 0, "Id:").FirstMatch(),
      SqlCase("select Id from T", 4, "Id: 1 / 2 / 3 / 5").FirstMatch(),
      SqlCase("select Id,Name from T where Score>4 order by Name desc", 3, "Id|Name: 2|bob / 1|Ann / 5|ann")
          .FirstMatch(),
      // A join ignores the flag: the having keeps both rows of A.
      SqlCase("select * from A inner join B on A.Id=B.Id having Id>1", 3,
           "A.Id|A.Code|A.V|B.Id|B.Code|B.W: 2|y|a2|2|y|b1 / 3|x|a3|3|x|b2 / 3|x|a3|3|z|b3")
          .FirstMatch(),
  });
}

// The rows of T (by Id) that pass a where.
SqlCase Where(const std::string& where, const std::string& ids) {
  // ids "-1" means the where must fail, "" means no rows, and otherwise the count of commas plus
  // one, e.g. "2,5" gives 2 rows.
  const int rows = ids == "-1" ? -1 : ids.empty() ? 0 : static_cast<int>(std::count(ids.begin(), ids.end(), ',')) + 1;
  std::string result = "Id:";
  // The bound at <= ids.size() lets the last id through: find gives npos there, min turns it into
  // the size, and at then passes the end.
  for (size_t at = 0; rows > 0 && at <= ids.size();) {
    const size_t end = std::min(ids.find(',', at), ids.size());
    // Only the piece at position 0 gets a single blank, so "2,5" yields "Id: 2 / 5".
    result += (at ? " / " : " ") + ids.substr(at, end - at);
    at = end + 1;
  }
  // A failing case gets an empty expected result, which Check does not look at.
  return {"select Id from T where " + where, rows, rows < 0 ? "" : result};
}

// Text comparisons ignore case ('ANN' matches Ann and ann). "#" finds a part anywhere, "#<" at the
// start and "#>" at the end: Score#'2' gives 12 and 20, Score#<'1' gives 12, Note#>'ST' gives
// "first". Dates compare as dates, and '1/1/2024' is read without leading zeros.
TEST(SqlWhereStatement, OperatorsOnNumbersTextsAndDates) {
  // "%" wildcards in "#%/" span any text: 'a%%d' matches "ab cd" and 'f%rs%t' matches "first". On
  // Score, "%" and "/" match no row and "!%" every row. "#=" and "%=" are expected to fail to
  // compile.
  CheckAll({
      Where("Score=12", "2"),
      Where("Score = 12", "2"),
      Where("Score<5", "3"),
      Where("Score>5", "2,5"),
      Where("Score<=5", "1,3"),
      Where("Score>=12", "2,5"),
      Where("Score<>5", "2,3,5"),
      Where("Score!=5", "2,3,5"),
      Where("Score==5", "1,2,3,5"),
      Where("Score#'2'", "2,5"),
      Where("Score#<'1'", "2"),
      Where("Score#>'0'", "5"),
      Where("Score!#'2'", "1,3"),
      Where("Score%'1'", ""),
      Where("Score/'1'", ""),
      Where("Score!%'1'", "1,2,3,5"),
      Where("Name='bob'", "2"),
      Where("Name='ANN'", "1,5"),
      Where("Name<'bob'", "1,5"),
      Where("Name>='bob'", "2,3"),
      Where("Name<>'cid'", "1,2,5"),
      Where("Note#'B'", "2,5"),
      Where("Name#<'a'", "1,5"),
      Where("Note#>'ST'", "1"),
      Where("Note!#'b'", "1,3"),
      Where("Note#%/'a%%d'", "2"),
      Where("Note#%/'f%rs%t'", "1"),
      Where("Note='ab cd'", "2"),
      Where("Note=''", "3"),
      Where("When='01/12/2023'", "3"),
      Where("When>'01/06/2023'", "1,3,5"),
      Where("When<'1/1/2024'", "2,3"),
      Where("When>='15/01/2024'", "1,5"),
      Where("When<>'01/12/2023'", "1,2,5"),
      Where("Name#='bob'", "-1"),
      Where("Name%='bob'", "-1"),
  });
}

// Connectives apply left to right, and "and" does not bind tighter than "or": "Id=1 or Id=2 and
// Name='bob'" is (Id 1 or 2) and bob, so only 2. Likewise, "Score>4 and Name#'a'" gives 1 and 5,
// and "or Id=3" adds 3.
TEST(SqlWhereStatement, ConnectivesRepeatsLiteralsAndFormulas) {
  // ";" lists alternative values for one comparison: Id=3;5 and Name='bob';'Cid' each match two
  // rows. For xor, Score>4 gives 1, 2, 5 and Name#'a' gives 1, 5, leaving 2.
  CheckAll({
      Where("Id=3 or Id=5", "3,5"),
      Where("Id=3;5", "3,5"),
      Where("Name='bob';'Cid'", "2,3"),
      Where("Score>2:12", "5"),
      Where("Score>2^12", "1,2,3"),
      Where("Id>=2 and Id<4", "2,3"),
      Where("Id=1 or Id=2 and Name='bob'", "2"),
      Where("Id=1 OR Id=2 AND Name='bob'", "2"),
      Where("Score>4 xor Name#'a'", "2"),
      Where("Score>4 and Name#'a' or Id=3", "1,3,5"),
      // No column named yet: the literal is a text. A quoted literal or a
      // formula literal keeps the blank that parts it from the keyword.
      Where("1=Id", "1"),
      Where("'ann'=Name", "1,5"),
      Where("{'ann'}=Name and Id>{1}", "5"),
      Where("10>Id", "1"),
      // A formula literal is a formula field, whose value is its result.
      Where("Score={2+3}", "1"),
      Where("Score={ 2 + 3 } or Id=3", "1,3"),
      // Its columns are those of the row under test.
      Where("Score>{Id*4}", "1,2"),
      Where("Score<{T.Id*4}", "3"),
      // So a where of formula literals alone reads the row and compiles.
      Where("{Id}=3", "3"),
      Where("{T.Name}='ann' or {Id}=2", "1,2,5"),
      Where("{1}={1}", "1,2,3,5"),
      Where("{1}=2", ""),
      // In double quotes a blank next to no word goes, also before the
      // closing quote, as in a formula literal's text.
      Where("Note=\"ab cd \"", "2"),
      Where("Note=\" ab  cd\"", "2"),
      Where("Id={FLEN(\"ab \")}", "2"),
      // Wheres that do not compile.
      Where("Id", "-1"),
      Where("Id=1 Name='x'", "-1"),
      Where("Nosuch=1", "-1"),
      Where("T.Id=1", "-1"),
      Where("=1", "-1"),
      Where("Id=1 or =2", "-1"),
      Where("Id Name=1", "-1"),
      Where("Id=1 or", "-1"),
      Where("and Id=1", "-1"),
      Where("Id=1 and or Id=2", "-1"),
      Where("1=1", "-1"),  // plain literals alone read no row
      // A where the cleaning glues to the next character is lost.
      Where("(Id=3)", "-1"),
      Where("-1<Id", "-1"),
  });
}

// Join results qualify every column with its table, taking all of A's columns and then all of B's,
// in definition order.
const std::string kJoinHead = "A.Id|A.Code|A.V|B.Id|B.Code|B.W:";
// After "delete from A" every A row is flagged, and the auto-number stays 3.
const std::string kEmptyA = "A#3: D 1|x|a1 / D 2|y|a2 / D 3|x|a3";

// Inner joins pair equal keys. Left adds A's row 1 with B's part as a new row holds it (Id 0,
// empty texts), and right adds B's row 4 likewise. A second key written after a blank narrows the
// pairs, while "and" between keys fails.
TEST(SqlJoinStatement, InnerLeftRightAndKeys) {
  // A bare "join" opens no join, so B is ignored and only A's columns come back. An unqualified
  // key or an unknown table gives no rows rather than a failure, but an unqualified or unknown
  // name in the where fails, and so does joining A to itself.
  CheckAll({
      {"select * from A inner join B on A.Id=B.Id", 3, kJoinHead + " 2|y|a2|2|y|b1 / 3|x|a3|3|x|b2 / 3|x|a3|3|z|b3"},
      {"select * from A INNER JOIN B ON A.Id=B.Id", 3, kJoinHead + " 2|y|a2|2|y|b1 / 3|x|a3|3|x|b2 / 3|x|a3|3|z|b3"},
      {"select * from A inner B on A.Id=B.Id", 3, kJoinHead + " 2|y|a2|2|y|b1 / 3|x|a3|3|x|b2 / 3|x|a3|3|z|b3"},
      {"select * from A left join B on A.Id=B.Id", 4,
       kJoinHead + " 1|x|a1|0|| / 2|y|a2|2|y|b1 / 3|x|a3|3|x|b2 / 3|x|a3|3|z|b3"},
      {"select * from A right join B on A.Id=B.Id", 4,
       kJoinHead + " 2|y|a2|2|y|b1 / 3|x|a3|3|x|b2 / 3|x|a3|3|z|b3 / 0|||4|x|b4"},
      // A part without a partner holds what a new row holds.
      {"select * from A left join B on A.Id=B.Id where B.Id=0", 1, kJoinHead + " 1|x|a1|0||"},
      {"select * from A right join B on A.Id=B.Id where A.Code=''", 1, kJoinHead + " 0|||4|x|b4"},
      {"select * from A inner join B on A.Id=B.Id A.Code=B.Code", 2, kJoinHead + " 2|y|a2|2|y|b1 / 3|x|a3|3|x|b2"},
      {"select * from A inner join B on A.Code=B.Code", 5,
       kJoinHead + " 1|x|a1|3|x|b2 / 1|x|a1|4|x|b4 / 3|x|a3|3|x|b2 / 3|x|a3|4|x|b4 / 2|y|a2|2|y|b1"},
      {"select * from A inner join B on A.Id=B.Id where B.W='b3'", 1, kJoinHead + " 3|x|a3|3|z|b3"},
      {"select * from A inner join B on A.Id=B.Id where B.Code#'z' or A.Id=2", 2,
       kJoinHead + " 2|y|a2|2|y|b1 / 3|x|a3|3|z|b3"},
      {"select * from A inner join B on A.Id=B.Id order by B.W desc", 3,
       kJoinHead + " 3|x|a3|3|z|b3 / 3|x|a3|3|x|b2 / 2|y|a2|2|y|b1"},
      {"select * from A inner join B on A.Id=B.Id having Code='x'", 2, kJoinHead + " 3|x|a3|3|x|b2 / 3|x|a3|3|z|b3"},
      {"select * from A inner join B on A.Id=B.Id left join T on A.Id=T.Id", 3,
       "A.Id|A.Code|A.V|B.Id|B.Code|B.W|T.Id|T.Name|T.Score|T.Note|T.Codes|T.When: 2|y|a2|2|y|b1|2|bob|12|ab cd|1|02/03/2023 / "
                   "3|x|a3|3|x|b2|3|Cid|3||9|01/12/2023 / 3|x|a3|3|z|b3|3|Cid|3||9|01/12/2023"},
      // Only "left", "right" and "inner" open a join.
      {"select * from A join B on A.Id=B.Id", 3, "A.Id|A.Code|A.V: 1|x|a1 / 2|y|a2 / 3|x|a3"},
      {"select * from A inner join B on A.Id=Id", 0},
      {"select * from A inner join Nosuch on A.Id=Nosuch.Id", 0},
      {"select * from Nosuch inner join B on Nosuch.Id=B.Id", 0},
      {"select * from A inner join B on A.Id=B.Id where Nosuch=1", -1},
      {"select * from A inner join B on A.Id=B.Id where Id=1", -1},
      {"select * from A inner join B on A.Id=B.Id and A.Code=B.Code", -1},
      {"select Code from A inner join B on A.Id=B.Id", -1},
      {"select * from A left join B A.Id=B.Id", -1},
      {"select * from A inner join B", -1},
      {"select * from A inner join A on A.Id=A.Id", -1},
      // The same with every row of A deleted.
      SqlCase("select * from A left join B A.Id=B.Id", -1, "", kT, kEmptyA).After("delete from A"),
      SqlCase("select * from A right join B on A.Id=B.Id", 0, "", kT, kEmptyA).After("delete from A"),
      // No rows whatever the join, but a where it cannot read fails as
      // over rows; a join that finds no table or key still gives no rows.
      SqlCase("select * from A left join B on A.Id=B.Id where garbage (((", -1, "", kT, kEmptyA).After("delete from A"),
      SqlCase("select * from A right join B on A.Id=B.Id where Nosuch=1", -1, "", kT, kEmptyA).After("delete from A"),
      SqlCase("select * from A inner join B on A.Id=B.Id where Id=1", -1, "", kT, kEmptyA).After("delete from A"),
      SqlCase("select * from A x where Id=1", -1, "", kT, kEmptyA).After("delete from A"),
      SqlCase("select * from A right join B on A.Id=B.Id where B.W='b3'", 0, "Id|Code|V:", kT, kEmptyA)
          .After("delete from A"),
      SqlCase("select * from A x where A.Id=1", 0, "Id|Code|V:", kT, kEmptyA).After("delete from A"),
      SqlCase("select * from A inner join Nosuch on A.Id=Nosuch.Id where garbage (((", 0, "", kT, kEmptyA)
          .After("delete from A"),
      SqlCase("select * from A left join B on A.Id=B.Nosuch where Nosuch=1", 0, "", kT, kEmptyA).After("delete from A"),
  });
}

// Duplicate keys on both sides give every pair, in each join type.
TEST(SqlJoinStatement, DuplicateKeysGiveEveryPair) {
  // L and R are added to the fixture archive only for this test, each with two rows on key 5.
  auto archive = MakeArchive();
  Create(*archive, "L", "K(L),Lv(T)");
  Create(*archive, "R", "K(L),Rv(T)");
  Add(*archive->FindTable("L"), {"5", "l1"});
  Add(*archive->FindTable("L"), {"5", "l2"});
  Add(*archive->FindTable("R"), {"5", "r1"});
  Add(*archive->FindTable("R"), {"5", "r2"});
  const std::string head = "L.K|L.Lv|R.K|R.Rv:";
  // Inner and left joins run over the left table's rows and, within each, over every right match.
  // Two rows on each side give 2 × 2 = 4 pairs.
  const std::string byLeft = head + " 5|l1|5|r1 / 5|l1|5|r2 / 5|l2|5|r1 / 5|l2|5|r2";
  // A right join walks the right table first, so r1's two partners come before r2's.
  const std::string byRight = head + " 5|l1|5|r1 / 5|l2|5|r1 / 5|l1|5|r2 / 5|l2|5|r2";
  for (const auto& [type, expected] : {std::pair{"inner", byLeft}, {"left", byLeft}, {"right", byRight}}) {
    // The statement is built per join type. Each handle is closed before the next query.
    const int handle = archive->Query(("select * from L " + std::string(type) + " join R on L.K=R.K").c_str(), "", false);
    ASSERT_GE(handle, 0) << type;
    EXPECT_EQ(ResultText(*archive->RowSetAt(handle)), expected) << type;
    archive->CloseQuery(handle);
  }
}

// A join's result holds copies: changing it changes no table.
TEST(SqlJoinStatement, ResultRowsAreCopies) {
  // Column indexes follow kJoinHead: 2 is A.V and 5 is B.W, so both parts of the first pair are
  // edited.
  auto archive = MakeArchive();
  const int handle = archive->Query("select * from A inner join B on A.Id=B.Id", "", false);
  ASSERT_GE(handle, 0);
  clsRowSet& result = *archive->RowSetAt(handle);
  ASSERT_EQ(result.MoveFirst(), 0);
  EXPECT_EQ(result.SetText(2, "changed"), 0);
  EXPECT_EQ(result.SetText(5, "changed"), 0);
  // NewRow on the result gives index 3, after its three pairs, and adds no row to A or B.
  EXPECT_EQ(result.NewRow(), 3);
  EXPECT_EQ(Bytes(archive->GetValueByName(handle, "A.V")), "");
  archive->CloseQuery(handle);
  // Both edits and the added row left every table as built, so the result rows do not share
  // storage with the tables.
  EXPECT_EQ(Tables(*archive), kT + "\n" + kA + "\n" + kB + "\n");
}

// An insert gives a handle with 0 rows, while SqlCodes shows the statement rowset itself returning
// 1. Every T insert raises the last auto-number to 7, even when Id is given as 9.
TEST(SqlInsert, ValuesColumnsAndRowIds) {
  // In the cases, a doubled quote inside single quotes is one apostrophe, an unquoted word is
  // taken as text, unquoted NULL leaves the column empty while 'NULL' stores the word, and
  // '5/6/2024' is stored as "05/06/2024". An empty column list takes values in column order.
  // DummyROWID is no column of the row and accepts 0 to 2147483646 only.
  CheckAll({
      {"insert into T(Name,Note)values('a,b','it''s')", 0, "", TRows(7, {t1, t2, t3, t4, t5, t6, "7|a,b|0|it's||"})},
      {"insert into T (Name, Note) values ('a b', \"x\")", 0, "", TRows(7, {t1, t2, t3, t4, t5, t6, "7|a b|0|x||"})},
      {"insert into T(Name,Note)values(x)", 0, "", TRows(7, {t1, t2, t3, t4, t5, t6, "7|x|0|||"})},
      {"insert into T(Name)values(NULL)", 0, "", TRows(7, {t1, t2, t3, t4, t5, t6, "7||0|||"})},
      {"insert into T(Name)values('NULL')", 0, "", TRows(7, {t1, t2, t3, t4, t5, t6, "7|NULL|0|||"})},
      {"insert into T()values(9,'z',4)", 0, "", TRows(7, {t1, t2, t3, t4, t5, t6, "9|z|4||0|"})},
      {"insert into T(Name,Codes,When)values('d','8','5/6/2024')", 0, "",
       TRows(7, {t1, t2, t3, t4, t5, t6, "7|d|0||8|05/06/2024"})},
      {"insert into t(name,score)values('e',-3)", 0, "", TRows(7, {t1, t2, t3, t4, t5, t6, "7|e|-3|||"})},
      {"insert into A(Code)values('w')", 0, "", kT, "A#4: 1|x|a1 / 2|y|a2 / 3|x|a3 / 4|w|"},
      {"insert into T(DummyROWID,Name)values(0,'x')", 0, "", TRows(7, {t1, t2, t3, t4, t5, t6, "7|x|0|||"})},
      {"insert into T(DummyROWID,Name)values(2147483646,'x')", 0, "", TRows(7, {t1, t2, t3, t4, t5, t6, "7|x|0|||"})},
      {"insert into T values(1)", -1},
      {"insert into T(Nosuch)values(1)", -1},
      {"insert into T(Name,Nosuch)values('x',1)", -1},
      {"insert into Nosuch(Name)values('x')", -1},
      {"insert into T(DummyROWID,Name)values(-1,'x')", -1},
      {"insert into T(DummyROWID,Name)values(2147483647,'x')", -1},
      {"insert into T(DummyROWID,Name)values(4294967295,'x')", -1},
  });
}

// The ASSERT makes sure 500 lies above the counter, so the checks below show the counter moved
// because of DummyROWID.
TEST(SqlInsert, DummyRowIdNumbersTheRow) {
  auto archive = MakeArchive();
  ASSERT_LT(archive->rowIdCounter, 500u);
  ASSERT_TRUE(archive->Execute("insert into T(DummyROWID,Name)values(500,'x')"));
  clsRowSet& t = *archive->FindTable("T");
  EXPECT_EQ(t.rows.items[t.rows.count - 1]->rowId, 500u);
  // Asking for row id 500 pushes the counter up to at least 500, so the next plain insert gets a
  // higher id (checked next).
  EXPECT_GE(archive->rowIdCounter, 500u);
  ASSERT_TRUE(archive->Execute("insert into T(Name)values('y')"));
  EXPECT_GT(t.rows.items[t.rows.count - 1]->rowId, 500u);
  // 0 leaves the numbering alone.
  const uint32_t before = archive->rowIdCounter;
  ASSERT_TRUE(archive->Execute("insert into T(DummyROWID,Name)values(0,'z')"));
  EXPECT_GT(t.rows.items[t.rows.count - 1]->rowId, before);
  // With DummyROWID 0 the counter only takes its usual step, staying within 10 of where it was.
  EXPECT_LT(archive->rowIdCounter, before + 10);
}

// Rows are the count of updated rows. A failing assignment such as 1/0 fails the whole statement,
// and T stays as built, including the Score+1 before it. "order by" is accepted before the where
// but not after it.
TEST(SqlUpdate, AssignmentsAndTheirRows) {
  // Compared as text, "5" > "4" holds while "12", "3" and "20" do not, giving a, b, b, b. With the
  // number 4 on the left the comparison is numeric, so 5, 12 and 20 get "a". Setting x, which is
  // no column, feeds Score=x*10, making every Score 20 while no column named x appears.
  CheckAll({
      {"update T set Score=Score+1 where Id=3", 1, "", TRows(6, {t1, t2, "3|Cid|4||9;2;6|01/12/2023", t4, t5, t6})},
      {"update T set Score=Score+1 where Id=99", 0},
      {"update T set x=2,Score=x*10", 4, "",
       TRows(6, {"1|Ann|20|first|3;1;4|15/01/2024", "2|bob|20|ab cd|1;5|02/03/2023", "3|Cid|20||9;2;6|01/12/2023", t4,
                 "5|ann|20|Abba|7|28/02/2024", t6})},
      // The row's values are texts: a text left operand compares as text.
      {"update T set Name=IF(Score>4,'a','b')", 4, "",
       TRows(6, {"1|a|5|first|3;1;4|15/01/2024", "2|b|12|ab cd|1;5|02/03/2023", "3|b|3||9;2;6|01/12/2023", t4,
                 "5|b|20|Abba|7|28/02/2024", t6})},
      {"update T set Name=IF(4<Score,'a','b')", 4, "",
       TRows(6, {"1|a|5|first|3;1;4|15/01/2024", "2|a|12|ab cd|1;5|02/03/2023", "3|b|3||9;2;6|01/12/2023", t4,
                 "5|a|20|Abba|7|28/02/2024", t6})},
      {"update T set Note=IF(Name='bob','x,y','z') where Score<20", 3, "",
       TRows(6, {"1|Ann|5|z|3;1;4|15/01/2024", "2|bob|12|x,y|1;5|02/03/2023", "3|Cid|3|z|9;2;6|01/12/2023", t4, t5, t6})},
      {"update T set Note='a,b',Name='c' where Id=2", 1, "",
       TRows(6, {t1, "2|c|12|a,b|1;5|02/03/2023", t3, t4, t5, t6})},
      {"update T set Name='a' order by Id where Id=1", 1, "", TRows(6, {"1|a|5|first|3;1;4|15/01/2024", t2, t3, t4, t5, t6})},
      {"update T set When='2/2/2022' where Name#'n'", 2, "",
       TRows(6, {"1|Ann|5|first|3;1;4|02/02/2022", t2, t3, t4, "5|ann|20|Abba|7|02/02/2022", t6})},
      SqlCase("update T set Score=0 where Score>4", 3, "",
           TRows(6, {"1|Ann|0|first|3;1;4|15/01/2024", "2|bob|0|ab cd|1;5|02/03/2023", t3, t4,
                     "5|ann|0|Abba|7|28/02/2024", t6}))
          .FirstMatch(),
      // A name that is no column is a variable of the row only.
      {"update T set Nosuch=1", 4},
      {"update T set Score=Score+1,Note=1/0", -1},
      {"update T set Note=1/0 where Id=2", -1},
      {"update T set Name='a' where Id=1 order by Id", -1},
      {"update T set Name='a' where", -1},
      {"update T set Name='a' where Nosuch=1", -1},
      {"update Nosuch set Name='a'", -1},
      {"update T set Name='a' where Id=1 or", -1},
  });
}

// The value stored in row 7's Note reads like a delete statement, and deleting by it must match it
// as data.
TEST(SqlDelete, RowsOfTheWhere) {
  const std::string added = "7|z|0|delete from x||";
  // A delete gives no rows and only flags rows: Deleted(t3) keeps row 3 in its slot, and deleting
  // everything turns t6 into "DN" while t4 stays as it was. The where takes the same forms as a
  // select's, a literal first included.
  CheckAll({
      {"delete from T where Id=3", 0, "", TRows(6, {t1, t2, Deleted(t3), t4, t5, t6})},
      {"Delete From T where Id=3", 0, "", TRows(6, {t1, t2, Deleted(t3), t4, t5, t6})},
      {"delete from T where Name='ann'", 0, "", TRows(6, {Deleted(t1), t2, t3, t4, Deleted(t5), t6})},
      {"delete from T", 0, "",
       TRows(6, {Deleted(t1), Deleted(t2), Deleted(t3), t4, Deleted(t5), Deleted(t6)})},
      {"delete from B where Id=3", 0, "", kT, kA, "B#0: 2|y|b1 / D 3|x|b2 / D 3|z|b3 / 4|x|b4"},
      // The first-match flag is for selects only.
      SqlCase("delete from T where Score>4", 0, "", TRows(6, {Deleted(t1), Deleted(t2), t3, t4, Deleted(t5), t6}))
          .FirstMatch(),
      SqlCase("delete from T where Note='delete from x'", 0, "", TRows(7, {t1, t2, t3, t4, t5, t6, Deleted(added)}))
          .After("insert into T(Name,Note)values('z','delete from x')"),
      {"delete from T where Nosuch=1", -1},
      {"delete from Nosuch", -1},
      {"delete from T x where Id=1", -1},
      {"delete from T inner join A on T.Id=A.Id", -1},
      {"delete from T where", -1},
      {"delete from T where (Id=3)", -1},
      {"delete from T where -1<Id", -1},
      {"delete from T where 'bob'=Name", 0, "", TRows(6, {t1, Deleted(t2), t3, t4, t5, t6})},
  });
}

// A table that removes deleted rows at once keeps empty slots, which every
// later statement passes over.
TEST(SqlDelete, ImmediateRemovalLeavesEmptySlots) {
  auto archive = MakeArchive();
  // Only A removes deleted rows at once. T and B keep flagging them.
  archive->FindTable("A")->definition.removesDeletedRows = true;
  const auto rows = [&](const char* statement) {
    const int handle = archive->Query(statement, "", false);
    const int count = handle < 0 ? -1 : archive->RowCount(handle);
    if (handle >= 0) archive->CloseQuery(handle);
    return count;
  };
  EXPECT_EQ(rows("delete from A where Id=2"), 0);
  // The deleted row's slot becomes null ("-"), and the rows after it keep their slots.
  EXPECT_EQ(TableText(*archive->FindTable("A")), "A#3: 1|x|a1 / - / 3|x|a3");
  EXPECT_EQ(rows("select * from A"), 2);
  EXPECT_EQ(rows("select * from A where Code='x'"), 2);
  EXPECT_EQ(rows("select * from A inner join B on A.Id=B.Id"), 2);
  EXPECT_EQ(rows("select * from B left join A on B.Id=A.Id"), 4);
  // The update counts the two live rows and passes over the null slot.
  EXPECT_EQ(rows("update A set V='z'"), 2);
  EXPECT_EQ(TableText(*archive->FindTable("A")), "A#3: 1|x|z / - / 3|x|z");
  EXPECT_EQ(rows("delete from A where Id=3"), 0);
  // With rows 2 and 3 gone, the trailing empty slots are dropped too, leaving one slot.
  EXPECT_EQ(TableText(*archive->FindTable("A")), "A#3: 1|x|z");
  EXPECT_EQ(rows("insert into A(Code)values('w')"), 0);
  EXPECT_EQ(rows("delete from A"), 0);
  // The insert raised A's auto-number to 4, which stays after every row is removed and no slot is
  // left.
  EXPECT_EQ(TableText(*archive->FindTable("A")), "A#4:");
  EXPECT_EQ(rows("select * from A right join B on A.Id=B.Id"), 0);
}

// A table's standing filter formula gives a condition that goes in front of
// every where on it; a formula that fails or gives nothing is left out.
TEST(SqlWhereStatement, StandingFilter) {
  // The filter text comes from evaluating filterFormula: "'Score>4'" is a quoted formula whose
  // result is the condition Score>4.
  auto archive = MakeArchive();
  clsTableDef& definition = archive->FindTable("T")->definition;
  const auto ids = [&](const char* statement) {
    const int handle = archive->Query(statement, "", false);
    if (handle < 0) return std::string("-1");
    const std::string text = ResultText(*archive->RowSetAt(handle));
    archive->CloseQuery(handle);
    return text;
  };
  definition.filterFormula = "'Score>4'";
  EXPECT_EQ(ids("select Id from T where Id<4"), "Id: 1 / 2 / 3");  // the switch is off
  definition.filterSwitch = 1;
  // With the switch on, the condition joins the where: Id<4 and Score>4 leaves 1 and 2, and Id=3
  // (Score 3) leaves nothing.
  EXPECT_EQ(ids("select Id from T where Id<4"), "Id: 1 / 2");
  EXPECT_EQ(ids("select Id from T where Id=3"), "Id:");
  EXPECT_EQ(ids("select Id from T"), "Id: 1 / 2 / 5");
  // A where that fails to compile still fails under a filter.
  EXPECT_EQ(ids("select Id from T where Nosuch=1"), "-1");
  definition.filterFormula = "1/0";
  // A formula that fails (1/0) or gives empty text adds no condition, so all three rows under 4
  // come back.
  EXPECT_EQ(ids("select Id from T where Id<4"), "Id: 1 / 2 / 3");
  definition.filterFormula = "''";
  EXPECT_EQ(ids("select Id from T where Id<4"), "Id: 1 / 2 / 3");
  definition.filterFormula = "'Score>4'";
  // A delete honours the filter too: of Ids 1 to 3 only Scores 5 and 12 pass, and row 3 stays
  // live.
  EXPECT_TRUE(archive->Execute("delete from T where Id<4"));
  EXPECT_EQ(TableText(*archive->FindTable("T")), TRows(6, {Deleted(t1), Deleted(t2), t3, t4, t5, t6}));
}

// The result numbers of the statement rowset itself, which Query turns into
// a handle or -1: rows of a select or update, 1 for an insert, 0 for a
// delete, -3 for a join clause without "on" (also when the first table has
// no rows), -1 for anything else.
TEST(SqlCodes, ResultNumbers) {
  // The steps share one archive, so earlier ones change later counts. The update with Id<3 counts
  // Ids 1 and 2, and the second full select still counts 4, because the inserted row 7 takes the
  // place of the deleted row 1.
  auto archive = MakeArchive();
  const std::pair<const char*, int> steps[] = {
      {"select * from T", 4},
      {"select * from A left join B A.Id=B.Id", -3},
      {"select * from A inner join B", -3},
      {"insert into T(Name)values('x')", 1},
      {"update T set Score=1 where Id<3", 2},
      {"update T set Score=1 where Id<0", 0},
      {"delete from T where Id=1", 0},
      {"select * from T", 4},
      {"xyz", -1},
      {"delete from A", 0},
      {"select * from A left join B A.Id=B.Id", -3},
      {"select * from A left join B on A.Id=B.Id", 0},
  };
  for (const auto& [statement, code] : steps) {
    // Each step uses its own clsSqlRowSet, run inside a scope pushed on the current user and
    // popped right after.
    clsSqlRowSet result(archive.get());
    archive->currentUser->PushScope();
    EXPECT_EQ(result.Execute(statement, false), code) << statement;
    archive->currentUser->PopScope();
  }
}

// --- quoting ------------------------------------------------------------------------------------

std::string Quoted(const std::string& value) { return Bytes(ClsText(value).Quoted('\'')); }

// The value of column Note in the one row a select finds.
std::string NoteOf(clsArchivio& archive, const std::string& statement, int& rows) {
  const int handle = archive.Query(ClsText(statement), "", false);
  // rows reports -1 on a failed query, and the function then returns an empty note without
  // touching a handle.
  rows = handle < 0 ? -1 : archive.RowCount(handle);
  if (handle < 0) return "";
  // Moves to the first row before reading Note by name, and closes the handle before returning.
  archive.MoveFirst(handle);
  const std::string note = Bytes(archive.GetValueByName(handle, "Note"));
  archive.CloseQuery(handle);
  return note;
}

// Inserts value, finds it with an equality where, updates it to changed and
// reads both back.
void RoundTrip(clsArchivio& archive, const std::string& value, const std::string& changed) {
  // Traces stop at 60 characters, since one value exceeds 100 KB.
  SCOPED_TRACE(value.size() > 60 ? value.substr(0, 60) + "..." : value);
  // "rt" in Name marks the round trip's row, so the final check can look for it alone.
  ASSERT_TRUE(archive.Execute(ClsText("insert into T(Name,Note)values('rt'," + Quoted(value) + ")")));
  int rows = 0;
  // The stored note must come back unchanged and be found by exactly one equality match.
  EXPECT_EQ(NoteOf(archive, "select Id,Note from T where Note=" + Quoted(value), rows), value);
  EXPECT_EQ(rows, 1);
  const int handle = archive.Query(ClsText("update T set Note=" + Quoted(changed) + " where Note=" + Quoted(value)), "", false);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(archive.RowCount(handle), 1);
  archive.CloseQuery(handle);
  EXPECT_EQ(NoteOf(archive, "select Note from T where Note=" + Quoted(changed), rows), changed);
  EXPECT_EQ(rows, 1);
  // The old value must no longer match any row once it has been changed.
  EXPECT_EQ(NoteOf(archive, "select Note from T where Note=" + Quoted(value), rows), "");
  EXPECT_EQ(rows, 0);
  ASSERT_TRUE(archive.Execute(ClsText("delete from T where Note=" + Quoted(changed))));
  // The delete flags the row, and flagged rows are not selected, so no "rt" row is left.
  EXPECT_EQ(NoteOf(archive, "select Note from T where Name='rt'", rows), "");
  EXPECT_EQ(rows, 0);
}

TEST(SqlQuoting, ValuesComeBackByteForByte) {
  auto archive = MakeArchive();
  // The values hold quotes, doubled quotes, CR LF, lead and trail blanks, separator signs and text
  // shaped like keywords or statements, each of which must stay data.
  for (const std::string value :
       {"'", "''", "\"", "\",\"", "a  b ", " lead", "x\r\ny", "\r\n", " where ", "delete from ", "and", "=#%{}|;:^",
        "it's \"quoted\", (really)", "select * from T where Id=1", "')", "x' or 'a'='a"}) {
    // Appending "!" makes the changed value differ from the old one while keeping its quoting.
    RoundTrip(*archive, value, value + "!");
  }
  // Every round trip deleted its own row.
  int rows = 0;
  NoteOf(*archive, "select Note from T", rows);
  // Four is the fixture's visible row count, so every round trip's row was removed again.
  EXPECT_EQ(rows, 4);
}

// --- hostile and long statements -----------------------------------------------------------------

std::string Repeat(const std::string& piece, int times) {
  // A times of 0 gives an empty string.
  std::string out;
  out.reserve(piece.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

using SqlHostile = testsupport::WorkDirTest;

std::string SavedBytes(clsArchivio& archive, const std::string& name) {
  // EXPECT rather than ASSERT, so a failed save is reported and the file is still read back.
  EXPECT_TRUE(archive.Save(ClsText(name), ""));
  return testsupport::WorkDirTest::Read(name);
}

TEST_F(SqlHostile, FailAndLeaveEveryTableAsItWas) {
  // Every statement here must fail through Query with either flag and through Execute, leaving
  // tables, rowset slots, handles and the saved file unchanged.
  const std::string hostile[] = {
      // A quote left open in each clause.
      "select 'a from T",
      "select * from 'T",
      "select * from T where Name='bob",
      "select * from T order by 'Name",
      "insert into T(Name)values('x)",
      "insert into T('Name)values('x')",
      "insert into 'T(Name)values('x')",
      "update T set Name='x where Id=1",
      "update T set Name='x' where Name='bob",
      "update T set Note=\"x where Id=1",
      "update 'T set Name='x'",
      "delete from T where Name='bob",
      "delete from T where Name=\"bob",
      "delete from 'T where Id=1",
      "select * from A inner join B on A.Id=B.Id where B.W='b1",
      "select * from A inner join B on 'A.Id=B.Id",
      "select * from A inner join B on A.Id=B.Id having Code='x",
      "insert into T(Name)values('it's')",
      "select * from T where Name='it's'",
      "update T set Name='a' order by 'Id where Id=1",
      "insert into T(Name)values(\"x)",
      // Unknown tables and columns.
      "select * from Nosuch",
      "select Nosuch from T",
      "select * from T where Nosuch=1",
      "select * from T order by Nosuch",
      "insert into Nosuch(Name)values('x')",
      "insert into T(Nosuch)values('x')",
      "insert into T(Name,Nosuch)values('x','y')",
      "update Nosuch set Name='x'",
      "update T set Name='x' where Nosuch=1",
      "delete from Nosuch",
      "delete from T where Nosuch=1",
      // Lost wheres.
      "delete from T where (Id=3)",
      "delete from T where -1<Id",
      "update T set Name='a' where Id=1 order by Id",
      "delete from T where",
      "update T set Name='a' where",
      // Wheres that do not compile, a delete with more than its table, a
      // failing assignment, row ids out of range, joins that cannot run.
      "delete from T where =1",
      "delete from T where Id=1 or =2",
      "delete from T where Id Name=1",
      "delete from T where Id=1 or",
      "delete from T where 1=1",
      "delete from T where 'a'='a' or 'b'='b'",
      "delete from T x where Id=1",
      "delete from T,A where Id=1",
      "update T set Score=Score+1,Note=1/0",
      "insert into T(DummyROWID,Name)values(-1,'x')",
      "insert into T(DummyROWID,Name)values(2147483647,'x')",
      "select * from A left join B A.Id=B.Id",
      "select * from A inner join A on A.Id=A.Id",
      "select * from T x where x.Id=1",
      "drop table T",
      "xyz",
      // A NUL byte: the part before it would run alone.
      std::string("delete from T where Id=3\0 or Id=2", 33),
      std::string("insert into T(Name)values('ab\0cd')", 34),
      std::string("update T set Name='x' where Id=1\0 or Id>0", 41),
      std::string("select * from T\0", 16),
      // 10,000 nested parentheses; 100 KB wheres that name no column.
      "delete from T where " + Repeat("(", 10000) + "Id=3" + Repeat(")", 10000),
      "select * from T where " + Repeat("(", 10000) + "Id=3" + Repeat(")", 10000),
      "delete from T where Id>0 and " + Repeat("(", 10000) + "Id=3" + Repeat(")", 10000),
      "select * from T where Id>0 and " + Repeat("(", 10000) + "Id=3" + Repeat(")", 10000),
      "delete from T where " + Repeat("x", 100000) + "=1",
      "delete from T where " + Repeat("1=1 or ", 15000) + "1=1",
      "update T set Name='x' where " + Repeat("1=1 and ", 12500) + "1=1",
  };
  // Numbers the before and after files, so each statement's saves land in files of their own.
  int n = 0;
  for (const std::string& statement : hostile) {
    SCOPED_TRACE(statement.size() > 200 ? statement.substr(0, 200) + "..." : statement);
    auto archive = MakeArchive();
    archive->SetArchiveId(0x5A17);
    // The bytes are saved before any statement runs, to be compared with a save made after all
    // three attempts.
    const std::string bytes = SavedBytes(*archive, "before" + std::to_string(n) + ".zrb");
    const std::string tables = Tables(*archive);
    const int slots = archive->rowsets.count;
    const int open = archive->currentUser->queryHandles.count;
    // Both flag values must give exactly -1, not merely a negative handle.
    for (const bool firstMatch : {false, true}) {
      const int handle = archive->Query(ClsText(statement), "", firstMatch);
      EXPECT_EQ(handle, -1);
      // Closes a handle that should not exist, so one wrong success does not leave a handle open
      // for the counts below.
      if (handle >= 0) archive->CloseQuery(handle);
    }
    EXPECT_FALSE(archive->Execute(ClsText(statement)));
    EXPECT_EQ(Tables(*archive), tables);
    EXPECT_EQ(archive->rowsets.count, slots);
    EXPECT_EQ(archive->currentUser->queryHandles.count, open);
    // n is advanced here, after both file names for this statement have been built.
    EXPECT_EQ(SavedBytes(*archive, "after" + std::to_string(n++) + ".zrb"), bytes);
  }
}

// Long statements that are valid run as written.
TEST(SqlLong, HundredKilobyteStatementsRun) {
  std::string chain;
  // Each link such as "Name='name100000' or " is 21 bytes, so 4999 links give 104,979 bytes before
  // "Name='bob'" is added. 100000 + i keeps every number at six digits.
  for (int i = 0; i < 4999; ++i) chain += "Name='name" + std::to_string(100000 + i) + "' or ";
  chain += "Name='bob'";
  ASSERT_GE(chain.size(), 100000u);
  std::string repeats = "Name='x'";
  // Each ";'name1000NN'" alternative is 13 bytes, so 9000 of them come to 117,000 bytes.
  for (int i = 0; i < 9000; ++i) repeats += ";'name" + std::to_string(100000 + i) + "'";
  repeats += ";'Cid'";
  ASSERT_GE(repeats.size(), 100000u);
  // Only bob (Id 2) and Cid (Id 3) match, and Score>100 matches no row, so the third where still
  // finds only 2.
  CheckAll({Where(chain, "2"), Where(repeats, "3"), Where("Score>100 or " + chain, "2")});

  auto archive = MakeArchive();
  // The 19-byte piece, repeated 6000 times, gives 114,000 bytes of quotes, commas and keyword-like
  // text, and the changed value "z'" repeated 50,000 times is 100,000 bytes.
  std::string value = Repeat("ab 'c' \"d\", where =", 6000);
  ASSERT_GE(value.size(), 100000u);
  RoundTrip(*archive, value, Repeat("z'", 50000));
}

}  // namespace
}  // namespace kelvora
