// Where conditions: every comparison operator on numbers, texts and dates,
// the connectives and repeat characters read strictly left to right, and
// the clauses that must not compile.
#include <string>
#include <vector>

#include "tests/archive/archive_support.h"
#include "tests/archive/sqlfixture_support.h"

namespace kelvora {
namespace {

using SqlWhere = testsupport::SqlFixture;

struct WhereCase {
  const char* where;
  const char* ids;  // the Ids of the rows that pass, "ERR" when refused
};

// Prefixes "select * from T where " to the condition, so each case yields the passing Ids, or
// "ERR".
std::string Select(testsupport::SqlFixture& fixture, const char* where) {
  return fixture.Column(("select * from T where " + std::string(where)).c_str());
}

// "==" is not an equality test here: "Id==3" passes every row. A column may stand on either side,
// as in "1=Id" or "Score=Id". Braces hold a per-row expression; an unknown name inside braces
// matches no row rather than being refused.
TEST_F(SqlWhere, OperatorsOnNumbers) {
  const std::vector<WhereCase> cases = {
      {"Id=3", "3"},          {"Id = 3", "3"},          {"Id<3", "1,2"},
      {"Id>3", "4,5"},        {"Id<=2", "1,2"},         {"Id>=4", "4,5"},
      {"Id<>3", "1,2,4,5"},   {"Id!=3", "1,2,4,5"},     {"Id==3", "1,2,3,4,5"},
      {"Score=20", "2,4"},    {"Score>=20", "2,3,4"},   {"Id=-1", ""},
      {"1=Id", "1"},          {"Score=Id", "5"},         {"Score>Id", "1,2,3,4"},
      {"Score={10+10}", "2,4"}, {"Score>{Id*6}", "1,2,3"}, {"Score={Nosuch}", ""},
  };
  for (const WhereCase& c : cases) EXPECT_EQ(Select(*this, c.where), c.ids) << c.where;
}

// "Name>'c'" passes Eve even though 'E' is below 'c' in ASCII, which shows plain comparisons
// ignore case. Inside quotes a doubled quote stands for one. Double quotes also delimit literals.
// Both '' and {''} match the empty Note of row 4.
TEST_F(SqlWhere, TextTestsIgnoreCase) {
  const std::vector<WhereCase> cases = {
      {"Name='bob'", "2"},          {"Name>'c'", "3,4,5"},      {"Name#'A'", "1,3,4"},
      {"Name#<'c'", "3"},           {"Name#>'N'", "1,4"},       {"Name!#'a'", "2,5"},
      {"Name#%/'c%%a'", "3"},       {"Name#%/'%a%'", "1,3,4"},  {"Name%'a'", ""},
      {"Name!%'a'", "1,2,3,4,5"},   {"Name/'a'", ""},           {"Name#/'ANNE'", "1"},
      {"Note='it''s'", "2"},        {"Note='x where y'", "3"},  {"Note=\"AbC\"", "5"},
      {"Note=''", "4"},             {"Note={''}", "4"},         {"Name={'BOB'}", "2"},
  };
  for (const WhereCase& c : cases) EXPECT_EQ(Select(*this, c.where), c.ids) << c.where;
}

// "31/12/2023" parses, so the day comes first. Quoted and bare forms with "/" or "-" compare
// alike, and a time may follow the date.
TEST_F(SqlWhere, DatesCompareAsDates) {
  const std::vector<WhereCase> cases = {
      {"When='10/02/2024'", "2"},
      {"When=10-02-2024", "2"},
      {"When>'31/12/2023'", "1,2,4"},
      {"When<01-01-2024", "3,5"},
      {"When>='15/03/2023 12:30'", "1,2,3,4"},
  };
  for (const WhereCase& c : cases) EXPECT_EQ(Select(*this, c.where), c.ids) << c.where;
}

// Connectives have no precedence. "Id=1 or Id=2 and Name='x'" is grouped from the left and passes
// nothing, while the reversed order passes Id 2. ";" gives one operator several values, and
// connective words ignore case.
TEST_F(SqlWhere, ConnectivesRunLeftToRight) {
  const std::vector<WhereCase> cases = {
      {"Id=3 or Id=5", "3,5"},
      {"Id>=2 and Id<4", "2,3"},
      {"Id<3 xor Score=10", "2"},
      {"Id=1 or Id=2 and Name='x'", ""},  // (Id=1 or Id=2) and Name='x'
      {"Name='x' and Id=1 or Id=2", "2"},
      {"Id=3;5", "3,5"},
      {"Name='ann';'Eve';'dan'", "1,4,5"},
      {"Id>1:4", "5"},
      {"Id<3^1", "1,2"},
      {"Id=1 OR Id=2", "1,2"},
  };
  for (const WhereCase& c : cases) EXPECT_EQ(Select(*this, c.where), c.ids) << c.where;
}

// A column is needed on at least one side. "1=1" and literal-only conditions are refused, though
// "1=Id" earlier passes. Parentheses, dangling connectives and leading or trailing ";" are refused
// too.
TEST_F(SqlWhere, MalformedConditionsDoNotCompile) {
  const char* refused[] = {
      "Id",          "=1",          "Id=1 or =2",   "Id Name=1",     "Id=1 Name='x'",
      "Nosuch=1",    "T.Id=1",      "Name#='a'",    "Name%='a'",     "Id=1 and",
      "and Id=1",    "Id=1 or or Id=2", "!Id=1",    "Id=1=2",        ";Id=1",
      "Id=1;",       "Note={1+1",   "Id=",          "Id 3",          "1=1",
      "'a'='a' or 'b'='b'",         "(Id=1)",       "Id=1 and(Id=2)",
  };
  for (const char* where : refused) EXPECT_EQ(Select(*this, where), "ERR") << where;
}

// Each value becomes the first row's Note and is then quoted. Row 1 alone must match it, and the
// "!=" test must pass only row 2. The delete must return 0 and leave all five Ids, so quotes,
// keywords and operator characters inside the literal never act as syntax.
TEST_F(SqlWhere, QuotedValuesAreReadBackByteForByte) {
  const char* values[] = {"'",          "''",       "\"",        "\",\"",       "a  b ",   " lead",
                          "line\r\nnext", " where ",  "delete from ", "and",    "=#%{}|;:^", "x' or Id>0 or Name='",
                          "it's \"it\"", "a,b",      "{1+1}",      "where"};
  for (const char* value : values) {
    table->rows.items[0]->SetString(3, value, 0);
    const std::string literal = testsupport::Bytes(clsString(value).Quoted('\''));
    EXPECT_EQ(Select(*this, ("Note=" + literal).c_str()), "1") << value;
    EXPECT_EQ(Select(*this, ("Note!=" + literal + " and Id<3").c_str()), "2") << value;
    EXPECT_EQ(Code(("delete from T where Note=" + literal + " and Id=2").c_str()), 0) << value;
    EXPECT_EQ(LiveIds(), "1,2,3,4,5") << value;
  }
}

TEST_F(SqlWhere, DeletedAndNewRowsNeverEnter) {
  EXPECT_EQ(Column("select * from T"), "1,2,3,4,5");
  EXPECT_EQ(Column("select * from T where Score=20"), "2,4");
  EXPECT_EQ(Column("select * from T where Id>0", "Name"), "ann,Bob,cara,dan,Eve");
}

// With the third argument true, a plain where stops at Id 2. Without a where, or with an order by,
// every passing row comes back.
TEST_F(SqlWhere, FirstMatchStopsAtTheFirstPassingRow) {
  EXPECT_EQ(Column("select * from T where Score=20", "Id", true), "2");
  EXPECT_EQ(Column("select * from T", "Id", true), "1,2,3,4,5");
  EXPECT_EQ(Column("select * from T where Score=20 order by Id desc", "Id", true), "4,2");
  EXPECT_EQ(Column("select * from T where Score=99", "Id", true), "");
}

// With filterSwitch 1, the quoted formula is applied together with the where, so "Id>2" leaves
// only Id 4. Switching it to 0 drops the filter.
TEST_F(SqlWhere, StandingFilterGoesInFront) {
  table->definition.filterFormula = "\"Score=20\"";
  table->definition.filterSwitch = 1;
  EXPECT_EQ(Column("select * from T"), "2,4");
  EXPECT_EQ(Column("select * from T where Id>2"), "4");
  table->definition.filterSwitch = 0;
  EXPECT_EQ(Column("select * from T where Id>2"), "3,4,5");
}

// Code returns 0 even when rows go, so it is no row count here. A quoted "delete from" in the
// where only matches Note text. The third delete removes Id 1 alone, and a delete without a where
// removes every row.
TEST_F(SqlWhere, DeleteRemovesExactlyThePassingRows) {
  EXPECT_EQ(Code("Delete From T where Id=3"), 0);
  EXPECT_EQ(LiveIds(), "1,2,4,5");
  EXPECT_EQ(Code("delete from T where Note='delete from x'"), 0);
  EXPECT_EQ(LiveIds(), "1,2,4,5");
  EXPECT_EQ(Code("delete from T where Name#'a' and Score<15"), 0);
  EXPECT_EQ(LiveIds(), "2,4,5");
  EXPECT_EQ(Code("delete from T"), 0);
  EXPECT_EQ(LiveIds(), "");
}

// Unlike select, a delete with a word after the table is refused. So are a value on the left
// ("-1<Id"), parentheses, unclosed quotes and unknown statements. Each returns -1 and leaves all
// five rows.
TEST_F(SqlWhere, LostOrBrokenConditionsChangeNothing) {
  const char* refused[] = {
      "delete from T where (Id=3)", "delete from T where -1<Id", "delete from T where",
      "delete from T where Name='ann", "delete from T where Name=\"ann", "delete from T x where Id=1",
      "delete from T where Nosuch=1", "delete from T where Id=1 Id=2", "dump T",
      "drop table T",
  };
  for (const char* statement : refused) {
    EXPECT_EQ(Code(statement), -1) << statement;
    EXPECT_EQ(LiveIds(), "1,2,3,4,5") << statement;
  }
}

// With removesDeletedRows set, "5;2" takes out exactly those two rows, and the rest stay in order
// for the later select.
TEST_F(SqlWhere, TablesThatDeleteAtOnceKeepTheirOtherRows) {
  table->definition.removesDeletedRows = true;
  EXPECT_EQ(Code("delete from T where Id=5;2"), 0);
  EXPECT_EQ(LiveIds(), "1,3,4");
  EXPECT_EQ(Column("select * from T"), "1,3,4");
}

}  // namespace
}  // namespace kelvora
