// clsSqlRowSet: the rowset one SQL statement builds. The archive's query
// interface makes an empty one, runs one statement into it with Execute and
// keeps it as a query handle. After a select over one table it is a view of
// that table whose rows write through to it; after a join it holds rows of
// its own; after an update it shows the updated rows; after an insert or a
// delete it is empty. The dialect is small and positional: the first letter
// tells the statement kind, clauses are found by keyword in a fixed order,
// and each clause goes on as raw text to the code that reads it.
//
// Results: 0 or more is success (rows of a select or update, 1 for an
// insert, 0 for a delete), -1 failure, -3 a join clause without "on".
#pragma once
#include <memory>
#include <vector>

#include "archive/rowset.h"
#include "base/strings.h"
#include "base/textlists.h"

namespace kelvora {

class clsSqlRowSet : public clsRowSet {
 public:
  using clsRowSet::clsRowSet;
  ~clsSqlRowSet() override = default;

  // Join types of Join.
  enum : int { joinLeft = 1, joinRight = 2, joinInner = 3 };

  // --- dispatch (archive/sql.cpp) ------------------------------------------------------------
  // Cleans the statement and runs it by its first letter (d, i, s, u).
  int Execute(const clsString& statement, bool firstMatch);
  // True when Execute runs the statement as a select: the cleaning drops
  // the blanks before its first letter, which is "s".
  static bool IsSelect(const clsString& statement);
  // The clause keywords of each statement kind, in the order they must come.
  static const zorbbase::clsCStrings& SelectKeywords();
  static const zorbbase::clsCStrings& InsertKeywords();
  static const zorbbase::clsCStrings& UpdateKeywords();
  // True when every single- or double-quoted run of text is closed.
  static bool QuotesClosed(const clsString& text);
  // True when the word "where" stands alone outside quotes in text but the
  // split clauses hold no "where " clause: the condition would be lost and
  // the statement would touch every row.
  static bool LostWhere(const clsString& text, const zorbbase::clsStrings& clauses);

  // --- select (archive/sqlselect.cpp) ----------------------------------------------------------
  // A select, or the select a delete becomes (deleteFlag): the number of
  // result rows, -1, or -3 for a join clause without "on".
  int Select(const clsString& statement, bool deleteFlag, bool firstMatch);
  // The select over the from clause's first word: the number of rows or -1.
  int SelectTable(zorbbase::clsStrings& clauses, bool deleteFlag, bool firstMatch);
  // Sorts the rows by a list such as "Name desc,Id"; false for a name that
  // is no column.
  bool OrderBy(const clsString& sortList);

  // --- where and row fetching ------------------------------------------------------------------
  // Fills this rowset with the source rows that pass where (build mode),
  // deletes them in the source (deleteFlag), or removes from this rowset's
  // own rows those that fail (inPlace). False without a rowset to test,
  // for a where that does not compile, or when a linked database fails.
  bool Fetch(const clsString& where, bool deleteFlag, bool firstMatch, bool inPlace);
  // Fills this rowset from the database a linked table names; false when
  // the database is missing or refuses the statement.
  bool FetchFromDatabase(const clsRowSet& tested, const clsString& where);

  // --- insert, update, delete (archive/sqlmodify.cpp) -------------------------------------------
  // Offers the statement to the database of the table named by word
  // wordIndex: 1 when the database ran it, -1 when it refused it, 0 when
  // the table is not linked to a database entry (the statement then runs
  // on the in-memory table).
  int Delete(const clsString& statement, int wordIndex);
  // An insert statement: 1 or -1.
  int ParseInsert(const clsString& statement);
  // Runs the clauses of a split insert statement: 1 or -1.
  int RunInsertClauses(zorbbase::clsStrings& clauses);
  // Appends one row to the table and sets the listed columns: 1 or -1.
  int Insert(const clsString& table, const clsString& columns, const clsString& values);
  // An update statement: the number of rows updated, 1 (database) or -1.
  int ParseUpdate(const clsString& statement);
  // Runs the clauses of a split update statement: rows updated or -1.
  int Update(zorbbase::clsStrings& clauses);

  // --- joins (archive/sqljoin.cpp) ---------------------------------------------------------------
  // Replaces the rows by the join (type 1 left, 2 right, 3 inner) with
  // table on the key lists (names separated by ","), keeping only the
  // joined rows that pass where (every row when it is empty): the row
  // count, or -1 (a where that does not compile; more rows than the
  // archive's join limit, with its error text set).
  int Join(int type, const clsString& columnList, const clsString& leftKeys,
           const clsString& rightKeys, const clsString& table, const clsString& where);
};

// One of the conditions a where is split into by Factors: all of them must
// hold for the where to hold.
struct clsWhereFactor {
  clsString text;                        // the condition as written
  std::vector<clsString> names;          // the names it reads outside braces
  bool hasFormula = false;               // it holds a {formula} literal
};

// A where clause compiled against the columns of a rowset, testing rows
// one at a time: the rows of a scan, or the rows a join would make before
// they are made.
class clsWhereFilter {
 public:
  // Literal fields are made in a scratch row of owner.
  explicit clsWhereFilter(clsSqlRowSet& owner);
  ~clsWhereFilter();
  clsWhereFilter(const clsWhereFilter&) = delete;
  clsWhereFilter& operator=(const clsWhereFilter&) = delete;

  // False for a where that does not compile against tested's columns.
  bool Compile(const clsRowSet& tested, const clsString& where);
  // A {formula} literal then reads the columns of row k of rows (a scan
  // binds each row it tests, a join each pair of rows).
  void Bind(const clsBoundRows* rows, int k);
  // True when row, whose columns are those of the tested rowset, passes.
  bool Passes(const clsRow& row) const;
  // The columns the where reads, each once.
  const std::vector<int>& Columns() const;

  // The where as conditions that must all hold: connectives are read left
  // to right, so each "and" after the last "or" or "xor" ends one. A
  // condition that opens with no name stays with the one before it, so
  // that its literals take the same column's type as in the whole where;
  // those before the first condition that names a column stay with it.
  // So every condition names a column, unless the whole where names none.
  static std::vector<clsWhereFactor> Factors(const clsString& where);

 private:
  struct clsState;
  std::unique_ptr<clsState> state_;
};

}  // namespace kelvora
