// Select statements: cleaning and the star rewrite, clause splitting,
// column lists, element indexes, order by, the join path's first table,
// and the dispatch on the first letter.
#include <string>
#include <vector>

#include "tests/archive/archive_support.h"
#include "tests/archive/sqlfixture_support.h"

namespace kelvora {
namespace {

using SqlSelect = testsupport::SqlFixture;
using testsupport::Bytes;

// Joins the result's column names with commas in definition order, so a whole column list can be
// compared with one expected string; a definition with no columns gives "".
std::string ColumnNames(const clsRowSet& rowset) {
  std::string out;
  for (int i = 0; i < rowset.definition.ColumnCount(); ++i) {
    if (i > 0) out += ",";
    out += Bytes(rowset.definition.ColumnName(i));
  }
  return out;
}

// Each case checks the text kept in `statement` after Execute. Blanks are added around a bare
// star, runs of blanks and CR LF outside quotes shrink to one blank, and blanks around commas, "="
// and ")" go. Keyword case stays as written. A quoted literal keeps every byte, including its
// double blank and CR LF.
TEST_F(SqlSelect, StatementsAreCleanedBeforeTheyRun) {
  struct Case {
    const char* given;
    const char* kept;  // the statement text the result keeps
  };
  const std::vector<Case> cases = {
      {"SELECT*FROM T", "SELECT * FROM T"},
      {"  select  Name ,  Id  from T", "select Name,Id from T"},
      {"select *\r\nfrom T\r\n where Id = 3", "select * from T where Id=3"},
      {"select * from T where Note = 'x  where\r\ny'", "select * from T where Note='x  where\r\ny'"},
      {"select count(*) as Name from T", "select count(*)as Name from T"},
  };
  for (const Case& c : cases) {
    clsSqlRowSet result(&archive);
    // Only a non-negative return is required; the exact value is not checked.
    EXPECT_GE(result.Execute(c.given, false), 0) << c.given;
    EXPECT_EQ(Bytes(result.statement), c.kept) << c.given;
  }
}

// Each keyword is sought only after the previous keyword's match. So in the second case "where" is
// found past "order by", and "order by" stays inside the from value. Quoted text is not searched.
// A match inside a word still counts: "elsewhere" is cut at "where", leaving "else". Keys and
// values keep their surrounding blanks.
TEST_F(SqlSelect, ClausesAreFoundInListOrderOutsideQuotes) {
  struct Case {
    const char* text;
    const char* clauses;  // key=value pairs joined by "|"
  };
  const std::vector<Case> cases = {
      {"select * from T where Id=1 order by Name", "select =* |from =T |where =Id=1 |order by =Name"},
      {"select * from T order by Name where Id=1", "select =* |from =T order by Name |where =Id=1"},
      {"select * from T where Name='a where b'", "select =* |from =T |where =Name='a where b'"},
      {"select * from elsewhere x", "select =* |from =else|where =x"},
      {"select * from T having Id=1", "select =* |from =T |having =Id=1"},
      {"update T set N='a'where Id=1 order by Id", "update =T |set =N='a'where Id=1 "},
  };
  for (const Case& c : cases) {
    // A statement starting with 'u' is split with the update keyword list; any other uses the
    // select list.
    const bool update = c.text[0] == 'u';
    zorbbase::clsStrings clauses;
    clsString(c.text).SplitByKeywords(update ? clsSqlRowSet::UpdateKeywords() : clsSqlRowSet::SelectKeywords(),
                                      clauses);
    std::string out;
    for (int i = 0; i < clauses.count; ++i) {
      if (i > 0) out += "|";
      out += Bytes(clauses.items[i]->key->ToString()) + "=" + Bytes(clauses.GetAt(i));
    }
    // The update case is compared only up to the first "|order by" entry. When that entry is
    // absent, find returns npos and substr keeps the whole string.
    if (update) out = out.substr(0, out.find("|order by"));
    EXPECT_EQ(out, c.clauses) << c.text;
  }
}

// Names match ignoring case, and the result uses the definition's spelling: "name,ID" gives
// "Name,Id". A table prefix in any case is dropped. The "as" alias picks the column it names,
// repeats stay, and an element index keeps the bare name. When a word follows the table name,
// every column takes a "T." prefix.
TEST_F(SqlSelect, ColumnListForms) {
  struct Case {
    const char* statement;
    const char* names;  // result column names, "ERR" when refused
  };
  const std::vector<Case> cases = {
      {"select * from T", "Id,Name,Score,Note,Codes,When"},
      {"select name,ID from T", "Name,Id"},
      {"select T.Name,t.Score from T", "Name,Score"},
      {"select count(*)as score from T", "Score"},
      {"select Id,Id from T", "Id,Id"},
      {"select Codes[2] from T", "Codes"},
      {"select Nosuch from T", "ERR"},
      {"select from T", "ERR"},
      {"select T.* from T", "ERR"},
      {"select * from Nosuch", "ERR"},
      {"select * from elsewhere x", "ERR"},
      {"show T", "ERR"},
      {"select * from T x where T.Id=1", "T.Id,T.Name,T.Score,T.Note,T.Codes,T.When"},
  };
  for (const Case& c : cases) {
    const int handle = archive.Query(c.statement, clsString(), false);
    // A negative handle marks a refusal, and the conditional keeps RowSetAt from being called with
    // it.
    EXPECT_EQ(handle < 0 ? "ERR" : ColumnNames(*archive.RowSetAt(handle)), c.names) << c.statement;
    archive.CloseQuery(handle);
  }
}

// The result is tied to the table itself, with type codes in select order: Score then Name gives
// "LT". Text set through the result's second column shows up in the table's Name for that row.
TEST_F(SqlSelect, ResultIsAViewThatWritesThrough) {
  const int handle = archive.Query("select Score,Name from T where Id=2", clsString(), false);
  ASSERT_GE(handle, 0);
  clsRowSet* result = archive.RowSetAt(handle);
  EXPECT_EQ(result->source, table);
  EXPECT_EQ(Bytes(result->definition.typeCodes), "LT");
  EXPECT_EQ(result->CurrentRow(), 0);
  EXPECT_EQ(result->SetText(1, "robert"), 0);
  EXPECT_EQ(Bytes(table->GetText(1, 1)), "robert");
  archive.CloseQuery(handle);
  // A where that matches nothing gives an empty column, not a refusal.
  EXPECT_EQ(Column("select * from T where Id=99"), "");
}

TEST_F(SqlSelect, ElementIndexesShowListElements) {
  EXPECT_EQ(Column("select Codes[2] from T where Id<=3", "Codes"), "3,6,9");
  EXPECT_EQ(Column("select Codes[0],Id from T where Id<=2", "Codes"), "1,4");
  // For Id 2, an empty index gives the same element as index 0, "4".
  EXPECT_EQ(Column("select Codes[] from T where Id=2", "Codes"), "4");
}

// Rows with equal keys keep table order. Ids 2 and 4 both have Score 20, so they stay 2 then 4
// unless "Id desc" reverses them. "Name asc" gives 1..5 even though Bob and Eve are capitalised,
// so names sort ignoring case. A sort column missing from the select list is refused.
TEST_F(SqlSelect, OrderByIsStable) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"select * from T order by Score", "5,1,2,4,3"},
      {"select * from T order by Score desc,Id", "3,2,4,1,5"},
      {"select * from T order by Score desc,Id desc", "3,4,2,1,5"},
      {"select * from T order by Score desc,score,Id", "3,2,4,1,5"},
      {"select * from T order by Name desc", "5,4,3,2,1"},
      {"select * from T order by Name asc", "1,2,3,4,5"},
      {"select * from T where Score=20 order by When desc", "4,2"},
      {"select Id from T order by Score", "ERR"},
      {"select * from T order by Nosuch", "ERR"},
  };
  for (const auto& [statement, ids] : cases) EXPECT_EQ(Column(statement), ids) << statement;
}

// Texts compare their bytes as signed: a name from 0x80 up sorts and
// compares before the ASCII names.
TEST_F(SqlSelect, HighBytesOrderBeforeAscii) {
  // The two added rows are expected back as Ids 8 and 9, named 0xE9 and "a".
  for (const char* name : {"\xe9", "a"}) {
    const int at = table->NewRow();
    table->rows.items[at]->SetString(1, name, 0);
  }
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"select * from T order by Name", "8,9,1,2,3,4,5"},
      {"select * from T order by Name desc", "5,4,3,2,1,9,8"},
      {"select * from T where Name<'a'", "8"},
      {"select * from T where Name>'\xe9'", "1,2,3,4,5,9"},
  };
  for (const auto& [statement, ids] : cases) EXPECT_EQ(Column(statement), ids) << statement;
}

// With a word after the table, where and order by need the "T." prefix, and the alias "x" is not
// accepted. In the third line "order by Name" ends up in the from value, so the columns are
// prefixed and the unprefixed "Id" in where is refused. Having still accepts the bare "Score". An
// unknown table gives an empty result here, and join forms return -3.
TEST_F(SqlSelect, FromClauseWithMoreWordsPrefixesTheColumns) {
  EXPECT_EQ(Column("select * from T x where T.Score=20 order by T.Id desc", "T.Id"), "4,2");
  EXPECT_EQ(Column("select * from T x where x.Id=1"), "ERR");
  EXPECT_EQ(Column("select * from T order by Name where Id=1"), "ERR");
  EXPECT_EQ(Column("select * from T x having Score=20", "T.Id"), "2,4");
  EXPECT_EQ(Column("select * from T x having Nosuch=20"), "ERR");
  EXPECT_EQ(Column("select * from Nosuch x"), "");
  EXPECT_EQ(Code("select * from T left join U Id=Id"), -3);
  EXPECT_EQ(Code("select * from T inner U"), -3);
}

// Empty, blank, unknown and unclosed-quote statements give -1. The two successful codes equal the
// row counts of their selects, and the uppercase form with "ID" is accepted.
TEST_F(SqlSelect, DispatchOnTheFirstLetter) {
  EXPECT_EQ(Code(""), -1);
  EXPECT_EQ(Code("   "), -1);
  EXPECT_EQ(Code("xyz"), -1);
  EXPECT_EQ(Code("select * from T where Name='open"), -1);
  EXPECT_EQ(Code("select * from T"), 5);
  EXPECT_EQ(Code("SELECT * FROM T WHERE ID=2"), 1);
}

}  // namespace
}  // namespace kelvora
