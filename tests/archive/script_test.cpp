// The line script interpreter over a real archive: cursors, loops, jumps,
// assignments and output lines, and the limits that end runaway scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/archive/archive_support.h"
#include "tests/archive/lookup_support.h"
#include "tests/support/scale.h"

namespace kelvora {
namespace {

using testsupport::clsLookupArchive;
using testsupport::Bytes;

struct Outcome {
  int code;
  std::vector<std::string> lines;  // "key=value" for keyed entries
};

Outcome RunLines(clsLookupArchive& db, const std::vector<std::string>& script) {
  zorbbase::clsCStrings lines;
  for (const std::string& line : script) lines.Add(clsString(line.c_str()));
  zorbbase::clsStrings output;
  Outcome out;
  out.code = db.User().RunScript(lines, output);
  for (int i = 0; i < output.count; ++i) {
    const std::string key = Bytes(output.GetKeyText(i));
    out.lines.push_back(key.empty() ? Bytes(output.GetAt(i)) : key + "=" + Bytes(output.GetAt(i)));
  }
  return out;
}

using Lines = std::vector<std::string>;

// After a script every handle it opened is closed: only the tables are
// left and the user holds no handle.
void ExpectNoOpenHandles(clsLookupArchive& db) {
  EXPECT_EQ(db.RowSets(), clsLookupArchive::kTables);
  EXPECT_EQ(db.User().queryHandles.count, 0);
}

TEST(Script, LoopPrintsEveryRow) {
  clsLookupArchive db;
  const Outcome got = RunLines(db, {"query q as 'select * from T'", "loop on q", "print q.Valore", "next q"});
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.lines, (Lines{"100", "200", "400", "250"}));
  ExpectNoOpenHandles(db);
}

TEST(Script, SetPrintAndColumns) {
  clsLookupArchive db;
  db.Run("FSETOPT('FT_FIELD','Valore')");
  const Outcome got = RunLines(db, {
                                       "set x = 1+1",
                                       "\tprint   x*10 ",
                                       "printl 'b'",
                                       "",
                                       "frobnicate 1",
                                       "query q as 'select * from R where X=20'",
                                       "set q.Valore = 'changed'",
                                       "set q.Nope = 'kept'",
                                       "set nocursor.Valore = 1",
                                   });
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.lines, (Lines{"x=2", "20b", "changed", "kept"}));
  EXPECT_EQ(db.Run("FV('x')"), "2");
  EXPECT_EQ(db.Run("FT('R',20)"), "changed");
  EXPECT_TRUE(db.archive.modified);
  ExpectNoOpenHandles(db);
}

// A second query line of a name appends a cursor that stays hidden behind
// the first until the first is closed.
TEST(Script, QueryLineOfAnOpenNameWaitsBehindIt) {
  clsLookupArchive db;
  const Outcome got = RunLines(db, {
                                       "query q as 'select * from R where X=10'",
                                       "query q as 'select * from R where X=20'",
                                       "loop on q",
                                       "print q.Valore",
                                       "close q",
                                       "loop on q",
                                       "print q.Valore",
                                       "close q",
                                       "set q.Valore = 'no cursor is left'",
                                       "print 'end'",
                                   });
  EXPECT_EQ(got.lines, (Lines{"100", "200", "end"}));
  ExpectNoOpenHandles(db);
}

// A query line that a jump runs again adds a cursor behind the one the
// jumps follow, which goes on to the end of its table; the script then
// ends, its cursors closed.
TEST(Script, QueryLineRunAgainLeavesTheLoopedCursorGoingOn) {
  clsLookupArchive db;
  EXPECT_EQ(db.Run("FSCRIPT(\"set x = 1\"&CR&\"query q as 'select * from ZSYSFOLDERS'\"&CR&"
                   "\"set cnt = FVARN('cnt')+1\"&CR&\"next q\")"),
            "0");
  EXPECT_EQ(db.Run("FVARN('cnt')"), "6");
  EXPECT_EQ(db.Run("FRCOUNT('ZSYSFOLDERS','')"), "6");
  ExpectNoOpenHandles(db);
  // Each turn holds a cursor more: the handle limit ends a loop of 6000.
  const Outcome loop = RunLines(db, {
                                        "set n = 0",
                                        "query q as 'select * from R'",
                                        "set n = FVARN('n')+1",
                                        "next q IF(FVARN('n')<6000,0,2)",
                                        "print 'not reached'",
                                    });
  EXPECT_EQ(loop.code, 1);
  EXPECT_EQ(loop.lines.back(), "n=" + std::to_string(clsParser::kMaxScriptHandles / 2));
  ExpectNoOpenHandles(db);
}

// A query line's statement changes the tables at most once: any statement
// but a select runs once and makes no cursor, so a seek on its name finds
// none and does not jump; a select opens a cursor that loops as ever.
TEST(Script, QueryLineChangesTheTablesOnceAndOnlyASelectMakesACursor) {
  const struct {
    const char* statement;
    const char* check;  // a formula on R after the run
    const char* want;
  } cases[] = {
      {"insert into R(X,Valore)values(99,'x')", "FRCOUNT('R','X=99')", "1"},
      {"  INSERT into R(X,Valore)values(98,'y')", "FRCOUNT('R','X=98')", "1"},
      {"update R set X=X+1", "FLIST('R','X','X>0',',')", "11,21,31"},
      {"update R set Valore=Valore&'+' where X=20", "FGET('R','Valore','X=20')", "200+"},
      {"delete from R where X=10", "FLIST('R','X','X>0',',')", "20,30"},
      {"update NOSUCH set X=1", "FLIST('R','X','X>0',',')", "10,20,30"},
      {"nonsense", "FLIST('R','X','X>0',',')", "10,20,30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    clsLookupArchive db;
    const Outcome got = RunLines(db, {std::string("query q as \"") + c.statement + "\"", "set n = FVARN('n')+1",
                                      "loop on q", "seek q", "print 'end'"});
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.lines, (Lines{"n=1", "end"}));
    EXPECT_EQ(db.Run(c.check), c.want);
    ExpectNoOpenHandles(db);
  }
  for (const char* select : {"  select * from R", "SELECT * from R where X>10"}) {
    SCOPED_TRACE(select);
    clsLookupArchive db;
    const Outcome got = RunLines(db, {std::string("query q as \"") + select + "\"", "loop on q", "print q.X",
                                      "next q"});
    EXPECT_EQ(got.lines, std::string(select).find("X>10") != std::string::npos ? (Lines{"20", "30"})
                                                                                : (Lines{"10", "20", "30"}));
    ExpectNoOpenHandles(db);
  }
}

// Cursors may hold at most kMaxScriptHandles handles at once within one
// formula, nested scripts included; past it every run stops with code 1
// and every cursor is closed.
TEST(Script, OpenHandlesAreBounded) {
  clsLookupArchive db;
  const int cursors = clsParser::kMaxScriptHandles / 2;
  std::vector<std::string> lines;
  for (int i = 0; i < cursors; ++i) lines.push_back("query q" + std::to_string(i) + " as 'select * from R'");
  EXPECT_EQ(RunLines(db, lines).code, 0);
  ExpectNoOpenHandles(db);
  lines.push_back("print 'past'");
  lines.push_back("query last as 'select * from R'");
  lines.push_back("print 'not reached'");
  const Outcome got = RunLines(db, lines);
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.lines, (Lines{"past"}));
  ExpectNoOpenHandles(db);
  // The outer script's cursors count for the nested one.
  lines.resize(static_cast<size_t>(cursors));
  lines.push_back("print FSCRIPT(\"query inner as 'select * from R'\")");
  lines.push_back("print 'not reached'");
  EXPECT_EQ(RunLines(db, lines).code, 1);
  ExpectNoOpenHandles(db);
  EXPECT_EQ(db.Run("FSCRIPT(\"query q as 'select * from R'\")"), "0");  // the count starts again
}

// The jump limit of a script run: a million jumps, 10,000 at small scale.
void ScaleJumpLimit(clsLookupArchive& db) {
  db.User().maxScriptJumps = ::testsupport::Scaled<int64_t>(clsParser::kMaxScriptJumps, 10000);
}

TEST(Script, LoopLineInsideTheLoopStopsAtTheJumpLimit) {
  // The inner loop line restarts the query at every turn; the run ends at
  // the jump limit instead of growing its list of loop lines without end.
  clsLookupArchive db;
  ScaleJumpLimit(db);
  const Outcome got = RunLines(db, {"query q as 'select * from R'", "loop on q", "loop on q", "next q"});
  EXPECT_EQ(got.code, 1);
  ExpectNoOpenHandles(db);
}

TEST(Script, NextWithoutLoopLineJumpsToTheSecondLine) {
  clsLookupArchive db;
  const Outcome got = RunLines(db, {"query q as 'select * from R'", "set n = FVARN('n')+1", "next q"});
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(got.lines, (Lines{"n=1", "n=2", "n=3"}));
}

TEST(Script, CopyNewAndUpdateWriteThroughTheSecondHandle) {
  clsLookupArchive db;
  db.Run("FSETOPT('FT_FIELD','Valore')");
  const Outcome got = RunLines(db, {
                                       "query q as 'select * from R where X=30'",
                                       "copy q",
                                       "set q.X = 31",
                                       "new q",
                                       "set q.X = 40",
                                       "set q.Valore = q$.Valore & '+'",
                                       "update q",
                                       "set q.Valore = 'again'",
                                   });
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(db.Run("FT('R',31)"), "450");
  EXPECT_EQ(db.Run("FT('R',40)"), "450+");
  EXPECT_EQ(db.Run("FT('R',30)"), "again");
  EXPECT_EQ(db.Run("FRCOUNT('R','')"), "5");
  ExpectNoOpenHandles(db);
}

TEST(Script, CodeIsTheLastFormulasCode) {
  clsLookupArchive db;
  EXPECT_EQ(RunLines(db, {"print 1+"}).code, 16);
  EXPECT_EQ(RunLines(db, {"print 1+", "print 2"}).code, 0);
  EXPECT_EQ(RunLines(db, {"print 1+", "query q as 'select * from R'"}).code, 16);
  EXPECT_EQ(RunLines(db, {"query q as 1+"}).code, 0);
  ExpectNoOpenHandles(db);
}

// Scripts that would jump for ever stop with code 1, their cursors closed.
TEST(Script, EndlessLoopsStop) {
  clsLookupArchive db;
  ScaleJumpLimit(db);
  EXPECT_EQ(RunLines(db, {"query q as 'select * from R'", "loop on q", "seek q 1"}).code, 1);
  ExpectNoOpenHandles(db);
  EXPECT_EQ(RunLines(db, {"query q as 'select * from R'", "loop on q", "next q 0"}).code, 1);
  ExpectNoOpenHandles(db);
  EXPECT_EQ(db.Run("FSCRIPT(\"query q as 'select * from R'\"&CR&\"loop on q\"&CR&\"seek q\")"), "1");
  ExpectNoOpenHandles(db);
}

TEST(Script, FscriptSplitsAtEveryLineEnd) {
  clsLookupArchive db;
  const std::string loop = "\"query q as 'select * from ZSYSFOLDERS'\"&{0}&\"loop on q\"&{0}&"
                           "\"set {1} = FVARN('{1}')+1\"&{0}&\"next q\"";
  const struct {
    const char* end;
    const char* variable;
  } ends[] = {{"CR", "n"}, {"LF", "m"}, {"CRLF", "k"}};
  for (const auto& e : ends) {
    std::string formula = "FSCRIPT(" + loop + ")";
    for (std::string::size_type at; (at = formula.find("{0}")) != std::string::npos;) formula.replace(at, 3, e.end);
    for (std::string::size_type at; (at = formula.find("{1}")) != std::string::npos;) formula.replace(at, 3, e.variable);
    EXPECT_EQ(db.Run(formula), "0") << e.end;
    EXPECT_EQ(db.Run(std::string("FVAR('") + e.variable + "')"), "6") << e.end;
  }
  ExpectNoOpenHandles(db);
}

}  // namespace
}  // namespace kelvora
