// The SQL engine against SQLite: the same random tables in both, the same
// selects (wheres, orders, and left, right and inner joins, keys of
// different types among them), compared row by row. The statements keep
// to what both read alike: lower-case texts, a column left of each
// comparison, integer-valued keys, and a where that SQLite reads with
// explicit parentheses, as the engine reads connectives left to right. A
// side without a partner holds a new row's values here and NULL there.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "archive/archive.h"

namespace kelvora {
namespace {

struct Column {
  const char* name;
  char type;                      // L, T, F, or = for a computed column
  const char* formula = nullptr;  // a computed column's formula here
  const char* theirs = nullptr;   // and SQLite's expression of it
  const char* newRow = "";        // what the formula gives a new row
};

struct Table {
  const char* name;
  std::vector<Column> columns;
};

const Table kTables[] = {
    {"A", {{"Id", 'L'}, {"Seq", 'L'}, {"Name", 'T'}, {"Score", 'F'}}},
    {"B", {{"Id", 'L'}, {"Seq", 'L'}, {"Code", 'T'}, {"Val", 'F'}}},
    {"C", {{"Id", 'L'}, {"Seq", 'L'}, {"Name", 'T'}, {"Key", '=', "7-C.Id", "cast(7-Id as text)", "7"}}},
};

const char* const kWords[] = {"", "a", "ab", "abc", "b", "ba", "x", "zz"};
const char* const kCodes[] = {"1", "2", "3", "4", "5", "6", "ab", "zz"};  // texts read as keys of A.Id
const char* const kScores[] = {"0", "0.5", "1", "2.25", "-3", "10", "2"};

const Table& Find(const std::string& name) {
  for (const Table& t : kTables) {
    if (name == t.name) return t;
  }
  return kTables[0];
}

// A statement as each side writes it, with the result's columns.
struct Statement {
  std::string ours, theirs;
  std::vector<Column> columns;
};

// One comparison of a where, as each side writes it: a column, an
// operator, and a literal of the column's type (a digit's text for a
// computed column) or, for integer columns, another integer column or a
// braced literal that SQLite reads as the number.
std::pair<std::string, std::string> Comparison(std::mt19937& random, const std::vector<std::string>& tables) {
  // Over one table the columns go by their own names, in a join with the
  // table's name in front.
  const bool prefixed = tables.size() > 1;
  auto pick = [&](size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random); };
  const Table& t = Find(tables[pick(tables.size())]);
  const Column& c = t.columns[pick(t.columns.size())];
  auto ifNull = [](const std::string& column, const Column& c) {
    return "ifnull(" + column + (c.type == 'T' ? ",'')" : c.type == '=' ? ",'" + std::string(c.newRow) + "')" : ",0)");
  };
  const std::string prefix = prefixed ? std::string(t.name) + "." : "";
  const std::string column = prefix + c.name;
  const char* const ops[] = {"=", "<", ">", "<=", ">=", "!="};
  const std::string op = ops[pick(std::size(ops))];
  std::string literal, theirLiteral;
  if (c.type == 'T') {
    literal = std::string("'") + kWords[pick(std::size(kWords))] + "'";
  } else if (c.type == 'F') {
    literal = kScores[pick(std::size(kScores))];
  } else if (c.type == '=') {
    literal = "'" + std::to_string(pick(10)) + "'";
  } else if (pick(4) == 0) {
    literal = (prefixed ? tables[pick(tables.size())] + "." : "") + (pick(2) ? "Seq" : "Id");
    theirLiteral = "ifnull(" + literal + ",0)";
  } else if (pick(3) == 0) {
    theirLiteral = std::to_string(pick(10));
    literal = "{" + theirLiteral + "}";
  } else {
    literal = std::to_string(pick(10));
  }
  if (theirLiteral.empty()) theirLiteral = literal;
  return {column + op + literal, ifNull(column, c) + op + theirLiteral};
}

// Comparisons of literals alone, as each side writes them: each holds for
// every row or for none, whatever type the column before it gives them.
const std::pair<const char*, const char*> kConstants[] = {
    {"1=1", "1=1"}, {"'a'='a'", "'a'='a'"}, {"{1}=1", "1=1"}, {"1=0", "1=0"}};

// Up to three comparisons, now and then with one of literals alone among
// them; SQLite gets the left-to-right reading in parentheses.
void AddWhere(std::mt19937& random, const std::vector<std::string>& tables, Statement& s) {
  auto pick = [&](size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random); };
  const int n = pick(4);
  if (n == 0) return;
  std::vector<std::pair<std::string, std::string>> comparisons;
  for (int i = 0; i < n; ++i) comparisons.push_back(Comparison(random, tables));
  if (pick(3) == 0) {
    const auto& [mine, sqlite] = kConstants[pick(std::size(kConstants))];
    comparisons.insert(comparisons.begin() + pick(comparisons.size() + 1), {mine, sqlite});
  }
  std::string ours = comparisons[0].first, theirs = comparisons[0].second;
  for (size_t i = 1; i < comparisons.size(); ++i) {
    const char* connective = random() % 2 ? " and " : " or ";
    ours += connective + comparisons[i].first;
    theirs = "(" + theirs + ")" + connective + comparisons[i].second;
  }
  s.ours += " where " + ours;
  s.theirs += " where " + theirs;
}

// The columns of a join's result: those of each table in turn.
std::vector<Column> Columns(const std::vector<const Table*>& tables) {
  std::vector<Column> columns;
  for (const Table* t : tables) columns.insert(columns.end(), t->columns.begin(), t->columns.end());
  return columns;
}

std::vector<Column> Columns(const std::vector<std::string>& tables) {
  std::vector<const Table*> found;
  for (const std::string& name : tables) found.push_back(&Find(name));
  return Columns(found);
}

// A select over one table, ordered on a few columns and then on Seq.
Statement OneTable(std::mt19937& random) {
  auto pick = [&](size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random); };
  const Table& t = kTables[pick(std::size(kTables))];
  Statement s{std::string("select * from ") + t.name, std::string("select * from ") + t.name, t.columns};
  AddWhere(random, {t.name}, s);
  std::string order;
  for (int k = pick(3); k > 0; --k) {
    const Column& c = t.columns[pick(t.columns.size())];
    order += std::string(c.name) + (pick(2) ? " desc," : ",");
  }
  order += "Seq";
  s.ours += " order by " + order;
  s.theirs += " order by " + order;
  return s;
}

// A join of two or three tables on keys of the same or of different types.
Statement Joined(std::mt19937& random) {
  auto pick = [&](size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random); };
  const struct {
    const char* first;
    const char* second;
    const char* on;
  } pairs[] = {
      {"A", "B", "A.Id=B.Id"},     {"A", "C", "A.Name=C.Name"}, {"A", "B", "A.Id=B.Code"},
      {"B", "A", "B.Code=A.Id"},   {"A", "B", "A.Id=B.Val"},    {"B", "A", "B.Val=A.Id"},
      {"A", "C", "A.Id=C.Id A.Name=C.Name"},
      {"A", "C", "A.Id=C.Key"},   {"C", "A", "C.Key=A.Id"},   {"B", "C", "B.Code=C.Key"},
      {"C", "B", "C.Key=B.Val"},
  };
  const char* const kinds[] = {"left", "right", "inner"};
  const auto& p = pairs[pick(std::size(pairs))];
  std::vector<std::string> tables = {p.first, p.second};
  std::string on = p.on;
  std::string theirOn = on;
  if (theirOn.find(' ') != std::string::npos) theirOn.replace(theirOn.find(' '), 1, " and ");
  std::string from = std::string(p.first) + " " + kinds[pick(3)] + " join " + p.second;
  Statement s{"select * from " + from + " on " + on, "select * from " + from + " on " + theirOn, {}};
  // A third table joined to the first on its Id, or on C's computed key.
  if (pick(3) == 0 && std::string(p.second) != "C" && std::string(p.first) != "C") {
    const std::string third =
        std::string(" ") + kinds[pick(3)] + " join C on " + p.first + ".Id=C." + (pick(2) ? "Id" : "Key");
    s.ours += third;
    s.theirs += third;
    tables.push_back("C");
  }
  s.columns = Columns(tables);
  AddWhere(random, tables, s);
  std::string order;
  for (const std::string& t : tables) order += (order.empty() ? "" : ",") + t + ".Seq";
  s.ours += " order by " + order;
  s.theirs += " order by " + order;
  return s;
}

// Texts equal, or for a floating column the same number.
bool SameRows(const std::vector<std::vector<std::string>>& ours, const std::vector<std::vector<std::string>>& theirs,
              const std::vector<Column>& columns, std::string& difference) {
  if (ours.size() != theirs.size()) {
    difference = std::to_string(ours.size()) + " rows, SQLite " + std::to_string(theirs.size());
    return false;
  }
  for (size_t r = 0; r < ours.size(); ++r) {
    for (size_t c = 0; c < ours[r].size() && c < theirs[r].size(); ++c) {
      const bool same = c < columns.size() && columns[c].type == 'F'
                            ? std::strtod(ours[r][c].c_str(), nullptr) == std::strtod(theirs[r][c].c_str(), nullptr)
                            : ours[r][c] == theirs[r][c];
      if (!same || ours[r].size() != theirs[r].size()) {
        difference = "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + ours[r][c] + " / " +
                     theirs[r][c];
        return false;
      }
    }
  }
  return true;
}

// The same random tables in the archive and in SQLite's in-memory database.
class Databases {
 public:
  Databases() { EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
  ~Databases() { sqlite3_close(db_); }
  Databases(const Databases&) = delete;
  Databases& operator=(const Databases&) = delete;

  void Sqlite(const std::string& text) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error), SQLITE_OK) << text << ": " << error;
  }

  // The table in both; a computed column is a generated column there.
  void Create(const Table& t) {
    std::string names, types, sqlColumns;
    for (const Column& c : t.columns) {
      names += std::string(names.empty() ? "" : ",") + c.name;
      types += c.type;
      sqlColumns += std::string(sqlColumns.empty() ? "" : ",") + c.name +
                    (c.type == 'L' ? " integer" : c.type == 'F' ? " real" : " text");
      if (c.theirs) sqlColumns += std::string(" generated always as (") + c.theirs + ")";
    }
    ASSERT_TRUE(archive_.CreateTable(
        clsTableDef(t.name, names.c_str(), types.c_str(), "", "", clsString(), 1, -1, 0, clsString(), "")));
    for (const Column& c : t.columns) {
      if (c.formula) archive_.FindTable(t.name)->definition.enumerations.Put(c.name, c.formula, false);
    }
    Sqlite(std::string("create table ") + t.name + "(" + sqlColumns + ")");
  }

  // One row in both: a text for each column that is not computed.
  void Insert(const Table& t, const std::vector<std::string>& texts) {
    clsRowSet* table = archive_.FindTable(t.name);
    const int at = table->NewRow();
    std::string names, values;
    for (size_t c = 0, k = 0; c < t.columns.size() && k < texts.size(); ++c) {
      if (t.columns[c].formula) continue;
      const std::string& text = texts[k++];
      table->rows.items[at]->SetString(static_cast<int>(c), text.c_str(), 0);
      names += std::string(names.empty() ? "" : ",") + t.columns[c].name;
      values += (values.empty() ? "" : ",") + (t.columns[c].type == 'T' ? "'" + text + "'" : text);
    }
    Sqlite(std::string("insert into ") + t.name + "(" + names + ") values(" + values + ")");
  }

  // The same random rows in both: Seq numbers the rows from 1; keys run
  // from 1 to 6, so that every key has a few rows on each side.
  void Fill(std::mt19937& random) {
    for (const Table& t : kTables) {
      Create(t);
      // A join whose first table has no rows gives none, whatever its type:
      // every table has rows.
      const int rows = std::uniform_int_distribution<int>(1, 14)(random);
      for (int r = 1; r <= rows; ++r) {
        std::vector<std::string> texts;
        for (const Column& c : t.columns) {
          const std::string name = c.name;
          if (c.formula) continue;
          if (name == "Seq") texts.push_back(std::to_string(r));
          else if (name == "Id") texts.push_back(std::to_string(Pick(random, 6) + 1));
          else if (name == "Code") texts.push_back(kCodes[Pick(random, std::size(kCodes))]);
          else if (name == "Val") texts.push_back(std::to_string(Pick(random, 6) + 1));
          else if (name == "Score") texts.push_back(kScores[Pick(random, std::size(kScores))]);
          else texts.push_back(kWords[Pick(random, std::size(kWords))]);
        }
        Insert(t, texts);
      }
    }
  }

  clsArchivio& Archive() { return archive_; }

  static int Pick(std::mt19937& random, size_t n) {
    return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random);
  }

  // The rows of our result, each column's text; "ERR" for a failure.
  std::vector<std::vector<std::string>> Ours(const std::string& text) {
    const int handle = archive_.Query(text.c_str(), "", false);
    if (handle < 0) return {{"ERR"}};
    std::vector<std::vector<std::string>> rows;
    const clsRowSet* result = archive_.RowSetAt(handle);
    for (int r = 0; r < result->rows.count; ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < result->definition.ColumnCount(); ++c) {
        const clsString value = result->GetText(c, r);
        row.emplace_back(value.CharAt(0), static_cast<size_t>(value.GetLength()));
      }
      rows.push_back(row);
    }
    archive_.CloseQuery(handle);
    return rows;
  }

  // SQLite's rows, NULL read as the value a partner-less row shows here,
  // a new row's: 0 in a number column, the empty text in a text one, what
  // the formula gives a new row in a computed one.
  std::vector<std::vector<std::string>> Theirs(const std::string& text, const std::vector<Column>& columns) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, text.c_str(), -1, &statement, nullptr) != SQLITE_OK) return {{"ERR"}};
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* value = sqlite3_column_text(statement, c);
        const Column& column = columns[static_cast<size_t>(c)];
        row.push_back(value             ? reinterpret_cast<const char*>(value)
                      : column.type == '=' ? column.newRow
                      : column.type == 'T' ? ""
                                           : "0");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(statement);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
  clsArchivio archive_;
};

TEST(SqlDiff, SelectsAndJoinsGiveSqlitesRows) {
  std::mt19937 random(20261215);
  int compared = 0, failed = 0;
  for (int round = 0; round < 20 && failed < 5; ++round) {
    Databases both;
    both.Fill(random);
    for (int i = 0; i < 100; ++i) {
      const Statement s = i % 3 == 0 ? OneTable(random) : Joined(random);
      SCOPED_TRACE(s.ours + "  |  " + s.theirs);
      const auto theirs = both.Theirs(s.theirs, s.columns);
      ASSERT_NE(theirs, (std::vector<std::vector<std::string>>{{"ERR"}}));
      std::string difference;
      const bool same = SameRows(both.Ours(s.ours), theirs, s.columns, difference);
      EXPECT_TRUE(same) << difference;
      failed += !same;
      compared += !theirs.empty();
    }
  }
  // Most statements give rows: the comparison is not of empty results.
  EXPECT_GT(compared, 1000);
}

// Small fixed tables for the cases below. P and A have a computed column
// (P.F, A.G: the row's Id times 6, a text there and here); B pairs with A
// on AId, C with B on BId (C's BId 9 has no B).
const Table kTableP{"P", {{"Id", 'L'}, {"F", '=', "P.Id*6", "cast(Id*6 as text)", "0"}}};
const Table kTableA{"A", {{"Id", 'L'}, {"G", '=', "A.Id*6", "cast(Id*6 as text)", "0"}}};
const Table kTableB{"B", {{"Id", 'L'}, {"AId", 'L'}, {"V", 'L'}}};
const Table kTableC{"C", {{"BId", 'L'}, {"W", 'L'}}};

class SqlDiffCases : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Table* t : {&kTableP, &kTableA, &kTableB, &kTableC}) both.Create(*t);
    for (int id = 1; id <= 7; ++id) both.Insert(kTableP, {std::to_string(id)});
    for (int id = 1; id <= 5; ++id) both.Insert(kTableA, {std::to_string(id)});
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"1", "1", "3"}, {"2", "1", "10"}, {"3", "2", "20"}, {"4", "2", "5"},
             {"5", "3", "19"}, {"6", "4", "30"}, {"7", "5", "31"}, {"8", "5", "2"}}) {
      both.Insert(kTableB, row);
    }
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"1", "1"}, {"2", "2"}, {"3", "3"}, {"3", "4"}, {"6", "5"}, {"9", "6"}}) {
      both.Insert(kTableC, row);
    }
  }

  // Each statement against SQLite's reading of it (the same text when
  // theirs is empty); the tables are listed for the result's columns.
  struct Case {
    std::string ours;
    std::string theirs;
    std::vector<const Table*> tables;
  };

  void Compare(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.ours);
      const std::vector<Column> columns = Columns(c.tables);
      const auto theirs = both.Theirs(c.theirs.empty() ? c.ours : c.theirs, columns);
      ASSERT_NE(theirs, (std::vector<std::vector<std::string>>{{"ERR"}}));
      std::string difference;
      EXPECT_TRUE(SameRows(both.Ours(c.ours), theirs, columns, difference)) << difference;
    }
  }

  Databases both;
};

// A plain literal after a computed column is the text the column's result
// is compared with; a braced literal is still a formula of the row.
TEST_F(SqlDiffCases, LiteralsAfterAComputedColumnAreTexts) {
  Compare({
      {"select * from P where F='36' order by Id", "", {&kTableP}},
      {"select * from P where F=36 order by Id", "", {&kTableP}},
      {"select * from P where F<'36' order by Id", "", {&kTableP}},
      {"select * from P where F>'40' order by Id", "", {&kTableP}},
      {"select * from P where F!='36' order by Id", "", {&kTableP}},
      {"select * from P where F#'36' order by Id", "select * from P where instr(F,'36')>0 order by Id", {&kTableP}},
      {"select * from P where F={P.Id*6} order by Id", "select * from P where F=cast(Id*6 as text) order by Id",
       {&kTableP}},
      {"select * from P inner join A on P.Id=A.Id where P.F>'40' order by P.Id", "", {&kTableP, &kTableA}},
      {"select * from A inner join P on A.G=P.F where A.G<'20' order by A.Id", "", {&kTableA, &kTableP}},
  });
}

// A braced literal in a join's where reads the pair under test, by the
// names of both tables, also where a table has a computed column.
TEST_F(SqlDiffCases, JoinWhereFormulasReadEachPair) {
  Compare({
      {"select * from A inner join B on A.Id=B.AId where B.V>{A.Id*6} order by B.Id",
       "select * from A inner join B on A.Id=B.AId where B.V>A.Id*6 order by B.Id", {&kTableA, &kTableB}},
      {"select * from A inner join B on A.Id=B.AId where A.Id<{B.V-18} order by B.Id",
       "select * from A inner join B on A.Id=B.AId where A.Id<B.V-18 order by B.Id", {&kTableA, &kTableB}},
      {"select * from A left join B on A.Id=B.AId where B.V>{A.Id*6} order by B.Id",
       "select * from A left join B on A.Id=B.AId where ifnull(B.V,0)>A.Id*6 order by B.Id", {&kTableA, &kTableB}},
      {"select * from B inner join P on B.AId=P.Id where B.V>{P.F-1} order by B.Id",
       "select * from B inner join P on B.AId=P.Id where B.V>P.F-1 order by B.Id", {&kTableB, &kTableP}},
      {"select * from A inner join B on A.Id=B.AId inner join C on B.Id=C.BId where C.W<{B.AId*2} order by C.W",
       "select * from A inner join B on A.Id=B.AId inner join C on B.Id=C.BId where C.W<B.AId*2 order by C.W",
       {&kTableA, &kTableB, &kTableC}},
  });
}

// A computed column keeps its value in every joined row, as a generated
// column does in SQLite.
TEST_F(SqlDiffCases, ComputedColumnInAJoinGivesSqlitesRows) {
  Compare({
      {"select * from P inner join B on P.Id=B.AId order by B.Id", "", {&kTableP, &kTableB}},
      {"select * from P left join B on P.Id=B.AId order by P.Id,B.Id", "", {&kTableP, &kTableB}},
      {"select * from B inner join A on B.AId=A.Id inner join C on B.Id=C.BId order by C.W", "",
       {&kTableB, &kTableA, &kTableC}},
  });
}

// Conditions that name only the tables joined so far are tested at that
// join; those held by an "or", and any before a right join, wait.
TEST_F(SqlDiffCases, ThreeTableWheresKeepSqlitesRows) {
  const std::string inner = "select * from A inner join B on A.Id=B.AId inner join C on B.Id=C.BId where ";
  const std::string right = "select * from A inner join B on A.Id=B.AId right join C on B.Id=C.BId where ";
  const std::vector<const Table*> abc{&kTableA, &kTableB, &kTableC};
  Compare({
      {inner + "A.Id=2 order by C.W", "", abc},
      {inner + "C.W>1 and A.Id<3 and B.V>3 order by C.W", "", abc},
      {inner + "A.Id=2 or C.W=1 order by C.W", "", abc},
      {inner + "A.Id=1 and B.V=3 or C.W=5 order by C.W", "", abc},
      {inner + "A.Id>1 and C.W=3;4 order by C.W", inner + "(A.Id>1 and C.W=3) or C.W=4 order by C.W", abc},
      {inner + "A.Id>1 and B.V=20;5 and C.W>3 order by C.W",
       inner + "((A.Id>1 and B.V=20) or B.V=5) and C.W>3 order by C.W", abc},
      // C's rows without a partner come back with A and B blank: the
      // condition on A is tested then, not before the right join.
      {right + "A.Id<2 order by C.W", right + "ifnull(A.Id,0)<2 order by C.W", abc},
      {right + "B.V>3 and A.Id>1 order by C.W", "", abc},
  });
}

// A condition that names no column, leading, in the middle or trailing,
// holds or fails alike whichever join its neighbours are tested at, with
// two to four tables joined every way: also when no other condition names
// only the first two tables. The conditions that name columns compare
// with ">" and a positive number, which a blank column here and a NULL
// there both fail.
TEST_F(SqlDiffCases, ConditionsOnLiteralsAloneKeepSqlitesRows) {
  const struct {
    const char* clause;
    const Table* table;
    const char* condition;  // on the table just joined
    const char* order;
  } joins[] = {{" join B on A.Id=B.AId", &kTableB, "B.V>3", ",B.Id"},
               {" join C on B.Id=C.BId", &kTableC, "C.W>1", ",C.W"},
               {" join P on A.Id=P.Id", &kTableP, "P.Id>1", ",P.Id"}};
  const char* const kinds[] = {"inner", "left", "right"};
  std::vector<Case> cases;
  // Every choice of a kind for each of one to three joins, counted in base 3.
  for (size_t n = 1, shapes = 3; n <= std::size(joins); ++n, shapes *= 3) {
    for (size_t shape = 0; shape < shapes; ++shape) {
      std::string from = "select * from A";
      std::string order = " order by A.Id";
      std::vector<const Table*> tables{&kTableA};
      for (size_t k = 0, rest = shape; k < n; ++k, rest /= 3) {
        from += std::string(" ") + kinds[rest % 3] + joins[k].clause;
        order += joins[k].order;
        tables.push_back(joins[k].table);
      }
      const std::string last = joins[n - 1].condition;
      // Leading before a condition on the last table alone, in the middle,
      // trailing, and leading before one on the first table.
      const auto wheres = [&last](const std::string& k) {
        return std::vector<std::string>{k + " and " + last, last + " and " + k + " and A.Id>1",
                                        "A.Id>1 and " + last + " and " + k, k + " and A.Id>1"};
      };
      for (const auto& [mine, sqlite] : kConstants) {
        const std::vector<std::string> ours = wheres(mine), theirs = wheres(sqlite);
        for (size_t i = 0; i < ours.size(); ++i) {
          cases.push_back({from + " where " + ours[i] + order, from + " where " + theirs[i] + order, tables});
        }
      }
    }
  }
  Compare(cases);
}

// The same where in a formula's count of joined rows.
TEST_F(SqlDiffCases, RowCountOfAJoinReadsAConditionOnLiteralsAlone) {
  const std::string joined = "A inner join B on A.Id=B.AId inner join C on B.Id=C.BId";
  const std::vector<Column> columns = Columns({&kTableA, &kTableB, &kTableC});
  ASSERT_EQ(both.Theirs("select * from " + joined + " where 1=1 and C.W=3", columns).size(), 1u);
  clsString count;
  ASSERT_EQ(both.Archive().currentUser->Compute(("FRCOUNT(\"" + joined + "\",\"1=1 and C.W=3\")").c_str(), count,
                                                false),
            0);
  EXPECT_EQ(std::string(count.CharAt(0)), "1");
}

// A where of formula literals alone reads the row it tests, over one table
// and in joins of every kind, as the same condition on the columns does
// there. (A formula's result compares as a text: the keys here are single
// digits, which order alike as texts and as numbers.)
TEST_F(SqlDiffCases, WheresOfFormulaLiteralsAloneReadTheRow) {
  const std::vector<const Table*> ab{&kTableA, &kTableB};
  const std::string joined = " join B on A.Id=B.AId where ";
  std::vector<Case> cases = {
      {"select * from A where {A.Id}=2 order by Id", "select * from A where Id=2 order by Id", {&kTableA}},
      {"select * from A where {Id}>2 order by Id", "select * from A where Id>2 order by Id", {&kTableA}},
      {"select * from A where {A.Id}=2 or {A.Id}=4 order by Id",
       "select * from A where Id=2 or Id=4 order by Id", {&kTableA}},
      {"select * from A where {1}=1 order by Id", "select * from A where 1=1 order by Id", {&kTableA}},
      {"select * from A where {1}={1} order by Id", "select * from A where 1=1 order by Id", {&kTableA}},
      {"select * from A where {1}=0 order by Id", "select * from A where 1=0 order by Id", {&kTableA}},
      {"select * from P where {P.F}='36' order by Id", "select * from P where F='36' order by Id", {&kTableP}},
  };
  for (const char* kind : {"inner", "left", "right"}) {
    const std::string from = std::string("select * from A ") + kind + joined;
    cases.push_back({from + "{B.AId}=2 order by A.Id,B.Id", from + "ifnull(B.AId,0)=2 order by A.Id,B.Id", ab});
    cases.push_back({from + "{A.Id}<3 order by A.Id,B.Id", from + "ifnull(A.Id,0)<3 order by A.Id,B.Id", ab});
  }
  Compare(cases);
}

// The same wheres in a formula's count of rows.
TEST_F(SqlDiffCases, RowCountReadsAWhereOfFormulaLiteralsAlone) {
  for (const auto& [table, ours, theirs] : {std::tuple{"A", "{A.Id}=2", "Id=2"},
                                            std::tuple{"A inner join B on A.Id=B.AId", "{B.AId}=2", "B.AId=2"}}) {
    SCOPED_TRACE(ours);
    const auto rows = both.Theirs(std::string("select count(*) from ") + table + " where " + theirs, {{"n", 'L'}});
    ASSERT_EQ(rows.size(), 1u);
    clsString count;
    ASSERT_EQ(both.Archive().currentUser->Compute(
                  (std::string("FRCOUNT(\"") + table + "\",\"" + ours + "\")").c_str(), count, false),
              0);
    EXPECT_EQ(std::string(count.CharAt(0)), rows[0][0]);
  }
}

// Joins on a computed key: S.F is twice S.Score (6 10 12 14 18), matched
// by D.K as a number, by D.N as a text and by P.F (6 12 18 ...); D5 and
// S5 have no partner in each other.
const Table kS{"S", {{"Id", 'L'}, {"Score", 'L'}, {"F", '=', "S.Score*2", "cast(Score*2 as text)", "0"}}};
const Table kD{"D", {{"Id", 'L'}, {"K", 'L'}, {"N", 'T'}}};

class SqlDiffFormulaKeys : public SqlDiffCases {
 protected:
  void SetUp() override {
    SqlDiffCases::SetUp();
    for (const Table* t : {&kS, &kD}) both.Create(*t);
    for (const auto& row : std::vector<std::vector<std::string>>{{"1", "3"}, {"2", "5"}, {"3", "6"}, {"4", "7"},
                                                                 {"5", "9"}}) {
      both.Insert(kS, row);
    }
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"1", "10", "10"}, {"2", "12", "12"}, {"3", "14", "14"}, {"4", "6", "6"}, {"5", "20", "20"}}) {
      both.Insert(kD, row);
    }
  }
};

// Every pair is matched on the keys of its own rows, whatever pair a
// braced literal of the where was last shown.
TEST_F(SqlDiffFormulaKeys, ComputedKeysPairTheirOwnRows) {
  const std::vector<const Table*> sd{&kS, &kD}, ds{&kD, &kS};
  Compare({
      {"select * from S inner join D on S.F=D.K order by S.Id", "", sd},
      {"select * from S inner join D on S.F=D.K where D.Id>{0} order by S.Id",
       "select * from S inner join D on S.F=D.K where D.Id>0 order by S.Id", sd},
      {"select * from S left join D on S.F=D.K where D.Id>{-1} order by S.Id",
       "select * from S left join D on S.F=D.K where ifnull(D.Id,0)>-1 order by S.Id", sd},
      {"select * from S right join D on S.F=D.K where D.Id>{0} order by D.Id",
       "select * from S right join D on S.F=D.K where D.Id>0 order by D.Id", sd},
      {"select * from D inner join S on D.N=S.F where D.Id>{0} order by D.Id",
       "select * from D inner join S on D.N=S.F where D.Id>0 order by D.Id", ds},
      {"select * from D left join S on D.K=S.F where S.Score<{D.Id*3} order by D.Id",
       "select * from D left join S on D.K=S.F where ifnull(S.Score,0)<D.Id*3 order by D.Id", ds},
      {"select * from D left join S on D.K=S.F where S.F='0' order by D.Id",
       "select * from D left join S on D.K=S.F where ifnull(S.F,'0')='0' order by D.Id", ds},
      {"select * from D right join S on D.N=S.F where S.Id>{0} order by S.Id",
       "select * from D right join S on D.N=S.F where S.Id>0 order by S.Id", ds},
      {"select * from S inner join P on S.F=P.F where P.Id>{0} order by S.Id",
       "select * from S inner join P on S.F=P.F where P.Id>0 order by S.Id", {&kS, &kTableP}},
      {"select * from S inner join D on S.F=D.K inner join P on S.F=P.F where D.Id>{0} order by S.Id",
       "select * from S inner join D on S.F=D.K inner join P on S.F=P.F where D.Id>0 order by S.Id",
       {&kS, &kD, &kTableP}},
      {"select * from D left join S on D.K=S.F left join P on S.F=P.F where D.Id>{0} order by D.Id",
       "select * from D left join S on D.K=S.F left join P on S.F=P.F where D.Id>0 order by D.Id",
       {&kD, &kS, &kTableP}},
      {"select * from P right join S on P.F=S.F inner join D on S.F=D.K where S.Id>{0} order by S.Id",
       "select * from P right join S on P.F=S.F inner join D on S.F=D.K where S.Id>0 order by S.Id",
       {&kTableP, &kS, &kD}},
  });
}

// Three tables of 1,000 rows, 20 rows a key: A and B alone join into
// 20,000 rows, over the join limit, lowered here to 10,000 (the archive's
// own is 10,000,000, which 1,000,000-row tables pass the same way). A
// where on A keeps 20 of them at the first join; one on C alone cannot.
TEST(SqlDiffLarge, ThreeTableJoinKeepsItsWhereAtEachJoin) {
  const Table a{"A", {{"Id", 'L'}, {"K", 'L'}}};
  const Table b{"B", {{"Id", 'L'}, {"K", 'L'}}};
  const Table c{"C", {{"BId", 'L'}, {"W", 'L'}}};
  Databases both;
  for (const Table* t : {&a, &b, &c}) both.Create(*t);
  both.Sqlite("begin");
  for (int id = 1; id <= 1000; ++id) {
    const std::string text = std::to_string(id);
    const std::string key = std::to_string(id % 50);
    both.Insert(a, {text, key});
    both.Insert(b, {text, key});
    both.Insert(c, {text, std::to_string(id % 7)});
  }
  both.Sqlite("commit");
  both.Archive().settings.joinRowLimit = 10000;
  const std::string join = "select * from A inner join B on A.K=B.K inner join C on B.Id=C.BId where ";
  const std::string kept = join + "A.Id=123 order by B.Id";
  const std::vector<Column> columns = Columns({&a, &b, &c});
  const auto theirs = both.Theirs(kept, columns);
  ASSERT_EQ(theirs.size(), 20u);
  std::string difference;
  EXPECT_TRUE(SameRows(both.Ours(kept), theirs, columns, difference)) << difference;
  EXPECT_EQ(both.Ours(join + "C.W=1"), (std::vector<std::vector<std::string>>{{"ERR"}}));
  EXPECT_EQ(std::string(both.Archive().lastError.CharAt(0)), "join result larger than 10000 rows");
}

}  // namespace
}  // namespace kelvora
