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
#include <utility>
#include <vector>

#include "archive/archive.h"

namespace kelvora {
namespace {

struct Column {
  const char* name;
  char type;  // L, T or F
};

struct Table {
  const char* name;
  std::vector<Column> columns;
};

const Table kTables[] = {
    {"A", {{"Id", 'L'}, {"Seq", 'L'}, {"Name", 'T'}, {"Score", 'F'}}},
    {"B", {{"Id", 'L'}, {"Seq", 'L'}, {"Code", 'T'}, {"Val", 'F'}}},
    {"C", {{"Id", 'L'}, {"Seq", 'L'}, {"Name", 'T'}}},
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

// A statement as each side writes it, with the result's column types.
struct Statement {
  std::string ours, theirs, types;
};

// One comparison of a where, as each side writes it: a column, an
// operator, and a literal of the column's type or (for integer columns)
// another integer column.
std::pair<std::string, std::string> Comparison(std::mt19937& random, const std::vector<std::string>& tables) {
  // Over one table the columns go by their own names, in a join with the
  // table's name in front.
  const bool prefixed = tables.size() > 1;
  auto pick = [&](size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random); };
  auto ifNull = [](const std::string& column, char type) {
    return "ifnull(" + column + (type == 'T' ? ",'')" : ",0)");
  };
  const Table& t = Find(tables[pick(tables.size())]);
  const Column& c = t.columns[pick(t.columns.size())];
  const std::string prefix = prefixed ? std::string(t.name) + "." : "";
  const std::string column = prefix + c.name;
  const char* const ops[] = {"=", "<", ">", "<=", ">=", "!="};
  const std::string op = ops[pick(std::size(ops))];
  std::string literal, theirLiteral;
  if (c.type == 'T') {
    literal = std::string("'") + kWords[pick(std::size(kWords))] + "'";
  } else if (c.type == 'F') {
    literal = kScores[pick(std::size(kScores))];
  } else if (pick(4) == 0) {
    literal = (prefixed ? tables[pick(tables.size())] + "." : "") + (pick(2) ? "Seq" : "Id");
    theirLiteral = ifNull(literal, 'L');
  } else {
    literal = std::to_string(pick(10));
  }
  if (theirLiteral.empty()) theirLiteral = literal;
  return {column + op + literal, ifNull(column, c.type) + op + theirLiteral};
}

// Up to three comparisons; SQLite gets the left-to-right reading in
// parentheses.
void AddWhere(std::mt19937& random, const std::vector<std::string>& tables, Statement& s) {
  const int n = std::uniform_int_distribution<int>(0, 3)(random);
  std::string ours, theirs;
  for (int i = 0; i < n; ++i) {
    const auto [mine, sqlite] = Comparison(random, tables);
    if (i == 0) {
      ours = mine;
      theirs = sqlite;
      continue;
    }
    const char* connective = random() % 2 ? " and " : " or ";
    ours += connective + mine;
    theirs = "(" + theirs + ")" + connective + sqlite;
  }
  if (n == 0) return;
  s.ours += " where " + ours;
  s.theirs += " where " + theirs;
}

std::string Types(const std::vector<std::string>& tables) {
  std::string types;
  for (const std::string& name : tables) {
    for (const Column& c : Find(name).columns) types += c.type;
  }
  return types;
}

// A select over one table, ordered on a few columns and then on Seq.
Statement OneTable(std::mt19937& random) {
  auto pick = [&](size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(random); };
  const Table& t = kTables[pick(std::size(kTables))];
  Statement s{std::string("select * from ") + t.name, std::string("select * from ") + t.name, Types({t.name})};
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
  };
  const char* const kinds[] = {"left", "right", "inner"};
  const auto& p = pairs[pick(std::size(pairs))];
  std::vector<std::string> tables = {p.first, p.second};
  std::string on = p.on;
  std::string theirOn = on;
  if (theirOn.find(' ') != std::string::npos) theirOn.replace(theirOn.find(' '), 1, " and ");
  std::string from = std::string(p.first) + " " + kinds[pick(3)] + " join " + p.second;
  Statement s{"select * from " + from + " on " + on, "select * from " + from + " on " + theirOn, ""};
  // A third table joined to the first on its Id.
  if (pick(3) == 0 && std::string(p.second) != "C" && std::string(p.first) != "C") {
    const std::string third = std::string(" ") + kinds[pick(3)] + " join C on " + p.first + ".Id=C.Id";
    s.ours += third;
    s.theirs += third;
    tables.push_back("C");
  }
  s.types = Types(tables);
  AddWhere(random, tables, s);
  std::string order;
  for (const std::string& t : tables) order += (order.empty() ? "" : ",") + t + ".Seq";
  s.ours += " order by " + order;
  s.theirs += " order by " + order;
  return s;
}

// Texts equal, or for a floating column the same number.
bool SameRows(const std::vector<std::vector<std::string>>& ours, const std::vector<std::vector<std::string>>& theirs,
              const std::string& types, std::string& difference) {
  if (ours.size() != theirs.size()) {
    difference = std::to_string(ours.size()) + " rows, SQLite " + std::to_string(theirs.size());
    return false;
  }
  for (size_t r = 0; r < ours.size(); ++r) {
    for (size_t c = 0; c < ours[r].size() && c < theirs[r].size(); ++c) {
      const bool same = c < types.size() && types[c] == 'F'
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

  // The same random rows in both: Seq numbers the rows from 1; keys run
  // from 1 to 6, so that every key has a few rows on each side.
  void Fill(std::mt19937& random) {
    for (const Table& t : kTables) {
      std::string names, types, sqlColumns;
      for (const Column& c : t.columns) {
        names += std::string(names.empty() ? "" : ",") + c.name;
        types += c.type;
        sqlColumns += std::string(sqlColumns.empty() ? "" : ",") + c.name +
                      (c.type == 'L' ? " integer" : c.type == 'F' ? " real" : " text");
      }
      ASSERT_TRUE(archive_.CreateTable(
          clsTableDef(t.name, names.c_str(), types.c_str(), "", "", clsString(), 1, -1, 0, clsString(), "")));
      Sqlite(std::string("create table ") + t.name + "(" + sqlColumns + ")");
      clsRowSet* table = archive_.FindTable(t.name);
      // A join whose first table has no rows gives none, whatever its type:
      // every table has rows.
      const int rows = std::uniform_int_distribution<int>(1, 14)(random);
      for (int r = 1; r <= rows; ++r) {
        const int at = table->NewRow();
        std::string values;
        for (size_t c = 0; c < t.columns.size(); ++c) {
          const std::string name = t.columns[c].name;
          std::string text;
          if (name == "Seq") text = std::to_string(r);
          else if (name == "Id") text = std::to_string(Pick(random, 6) + 1);
          else if (name == "Code") text = kCodes[Pick(random, std::size(kCodes))];
          else if (name == "Val") text = std::to_string(Pick(random, 6) + 1);
          else if (name == "Score") text = kScores[Pick(random, std::size(kScores))];
          else text = kWords[Pick(random, std::size(kWords))];
          table->rows.items[at]->SetString(static_cast<int>(c), text.c_str(), 0);
          if (c) values += ',';
          values += t.columns[c].type == 'T' ? "'" + text + "'" : text;
        }
        Sqlite(std::string("insert into ") + t.name + " values(" + values + ")");
      }
    }
  }

  // Table name in both with the given rows of the columns it stores:
  // columns and types as the archive reads them, sqlColumns as SQLite
  // does. A formula column F holds formula here and is a generated column
  // in SQLite.
  void AddTable(const std::string& name, const char* columns, const char* types, const char* formula,
                const std::string& sqlColumns, const std::string& stored,
                const std::vector<std::vector<std::string>>& rows) {
    ASSERT_TRUE(archive_.CreateTable(
        clsTableDef(name.c_str(), columns, types, "", "", clsString(), 1, -1, 0, clsString(), "")));
    clsRowSet* table = archive_.FindTable(name.c_str());
    if (formula) table->definition.enumerations.Put("F", formula, false);
    Sqlite("create table " + name + "(" + sqlColumns + ")");
    for (const std::vector<std::string>& row : rows) {
      const int at = table->NewRow();
      std::string values;
      for (size_t c = 0; c < row.size(); ++c) {
        table->rows.items[at]->SetString(static_cast<int>(c), row[c].c_str(), 0);
        values += (c ? ",'" : "'") + row[c] + "'";
      }
      Sqlite("insert into " + name + "(" + stored + ") values(" + values + ")");
    }
  }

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

  // SQLite's rows, NULL read as the value a new row holds in that column.
  std::vector<std::vector<std::string>> Theirs(const std::string& text, const std::string& types) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, text.c_str(), -1, &statement, nullptr) != SQLITE_OK) return {{"ERR"}};
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* value = sqlite3_column_text(statement, c);
        row.push_back(value ? reinterpret_cast<const char*>(value) : (types[c] == 'T' ? "" : "0"));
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
      const auto theirs = both.Theirs(s.theirs, s.types);
      ASSERT_NE(theirs, (std::vector<std::vector<std::string>>{{"ERR"}}));
      std::string difference;
      const bool same = SameRows(both.Ours(s.ours), theirs, s.types, difference);
      EXPECT_TRUE(same) << difference;
      failed += !same;
      compared += !theirs.empty();
    }
  }
  // Most statements give rows: the comparison is not of empty results.
  EXPECT_GT(compared, 1000);
}

// A formula column keeps its computed value in every joined row, as a
// generated column does in SQLite.
TEST(SqlDiff, FormulaColumnInAJoinGivesSqlitesRows) {
  Databases both;
  both.AddTable("P", "Id,Score,F", "LL=", "FS('s', FV('P.Score'))",
                "Id integer, Score integer, F text generated always as ('s' || Score)", "Id,Score",
                {{"1", "10"}, {"2", "20"}, {"3", "30"}});
  both.AddTable("Q", "PId,Note", "LT", nullptr, "PId integer, Note text", "PId,Note",
                {{"2", "b"}, {"1", "a"}, {"2", "c"}, {"4", "d"}});
  for (const char* kind : {"inner", "left"}) {
    const std::string statement =
        std::string("select * from P ") + kind + " join Q on P.Id=Q.PId order by P.Id,Q.Note";
    SCOPED_TRACE(statement);
    const auto theirs = both.Theirs(statement, "LL=LT");
    std::string difference;
    EXPECT_TRUE(SameRows(both.Ours(statement), theirs, "LL=LT", difference)) << difference;
    EXPECT_GE(theirs.size(), 3u);
  }
}

}  // namespace
}  // namespace kelvora
