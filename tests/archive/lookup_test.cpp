// The table lookup, macro, execute and choice functions evaluated by a
// real archive's current user: formula -> result, or the GetError text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/archive/archive_support.h"
#include "tests/archive/lookup_support.h"
#include "tests/support/scale.h"

namespace kelvora {
namespace {

using testsupport::AddRow;
using testsupport::clsLookupArchive;

struct LookupCase {
  std::string formula;
  std::string expected;
};

// Runs the cases in order on one archive (macros and variables carry on).
void RunCases(clsLookupArchive& db, const std::vector<LookupCase>& cases) {
  for (const LookupCase& c : cases) EXPECT_EQ(db.Run(c.formula), c.expected) << c.formula;
}

// Statement texts and the lookups' soft failures, with the default value
// column "@0".
TEST(TableFunctions, KeyedStatementsAndErrors) {
  clsLookupArchive db;
  RunCases(db, {
      {"FT('T?',20)", "select @0,X from T where X='20'"},
      {"FT('T?',20,1)", "select @0,X,Y from T where X='20' and Y='1'"},
      {"FT('Q?',\"o'k\")", "select @0,X from Q where X='o''k'"},
      {"FTY('T?',2,20)", "select @0[2],X from T where X='20'"},
      {"FTY('T?',2,20,1)", "select @0[2],X,Y from T where X='20' and Y='1'"},
      {"FMIN('T?',25,1)", "select @0,X,Y from T where X<='25' and Y<='1' order by X desc,Y desc"},
      {"FMAX('T?',25)", "select @0,X from T where X>='25' order by X asc"},
      {"FT('T')", "Error in Function: FT('T')"},
      {"FT('T',1,2,3)", "Error in Function: FT('T',1,2,3)"},
      {"FT('',20)", "Error in Function: FT('',20)"},
      {"FT('?',20)", "Error in Function: FT('?',20)"},
      {"FT('T',1/0)", "Error in Function: FT('T',1/0)"},
      {"FT('T',20,1/0)", "Error in Function: FT('T',20,1/0)"},
      {"FT('NOSUCH',1)", "Error in Function: FT('NOSUCH',1)"},
      {"FTY('T',20)", "Error in Function: FTY('T',20)"},
      {"FTY('T',2,1/0,1)", "Error in Function: FTY('T',2,1/0,1)"},
      {"FSETOPT('FT_FIELD','X')", "X"},
      {"FT('T?',20)", "select X,X from T where X='20'"},
  });
}

// The lookups themselves, with the value column named as the table has it.
TEST(TableFunctions, KeyedLookups) {
  clsLookupArchive db;
  RunCases(db, {
      {"FSETOPT('FT_FIELD','Valore')", "Valore"},
      {"FT('T',20,1)", "200"},
      {"FT('T',20,2)", "250"},
      {"FT('Q',\"o'k\")", "quoted"},
      {"FT('Q','ok')", "plain"},
      {"FT('T',99)", "Error in Function: FT('T',99)"},
      {"FT('T',99)&'x'", "Error in Function: FT('T',99)&'x'"},
      {"FMIN('T',25,1)", "200"},
      {"FMIN('T',20,2)", "250"},
      {"FMIN('T',20,1)", "200"},
      {"FMAX('T',15,1)", "200"},
      {"FMIN('T',5)", "Error in Function: FMIN('T',5)"},
      {"FMAX('T',35)", "Error in Function: FMAX('T',35)"},
  });
}

// The same lookups through the default value column "@0", which the table
// definition resolves to Valore.
TEST(TableFunctions, DefaultValueColumn) {
  clsLookupArchive db;
  RunCases(db, {
      {"FT('T',20,1)", "200"},
      {"FMIN('T',25,1)", "200"},
      {"FMAX('T',15,1)", "200"},
      {"FLIST('K','Nome','Nome<>''zzz''',',','X','G','a')", "one,two"},
  });
}

TEST(TableFunctions, Interpolation) {
  clsLookupArchive db;
  RunCases(db, {
      {"FINTER('R',20)", "200"},
      {"FINTER('R',22.5)", "262"},
      {"FINTER('R',40)", "450"},
      {"FINTER('R',5)", "50"},
      {"FINTER('R')", "Too many or missing parameters: FINTER('R')"},
      {"FINTER('R',1,2)", "Too many or missing parameters: FINTER('R',1,2)"},
      {"FINTER('NOSUCH',1)", "Error in FINTER: FINTER('NOSUCH',1)"},
  });
}

TEST(TableFunctions, StatementsAndConditions) {
  clsLookupArchive db;
  RunCases(db, {
      {"FGET('select Valore from R where X=20')", "200"},
      {"FGET('select Valore from R?')", "select Valore from R"},
      {"FGET('R','Valore','X=30')", "450"},
      {"FGET('R?','Valore','X=30',0,'X')", "select Valore,X from R where X=30"},
      {"FGET('R','Valore')", "Error in Function: FGET('R','Valore')"},
      {"FGET('R','Valore','X=99')", "Error in Function: FGET('R','Valore','X=99')"},
      {"FGET('R','Nope','X=30')", "Error in Function: FGET('R','Nope','X=30')"},
      {"FGETX('ZSYSFOLDERS','Name','Parent=','4','Code=','6')", "ZSYSTRASH"},
      {"FGETF('ZSYSFOLDERS','Name','Parent=4','Code=6')", "ZSYSTRASH"},
      {"FGETV('ZSYSFOLDERS',4,'System')", "1"},
      {"FGETV('ZSYSFOLDERS?',4,'System')", "select Parent from ZSYSFOLDERS where Code='4' and Name='System'"},
      {"FGETV('NOSUCH?','Valore','X=','10')", "select Valore from NOSUCH where 'X=''10'"},
      {"FGETX('R?','Valore','X>','10','X<','30')", "select Valore from R where X>10 and X<30"},
      // A name without a value ends the condition.
      {"FGETX('R?','Valore','X=','10','Y=')", "select Valore from R where X=10 and Y="},
      {"FGETX('R','Valore','X=','10','Y=')", "Error in Function: FGETX('R','Valore','X=','10','Y=')"},
      {"FGETX('R','Valore')", "Error in Function: FGETX('R','Valore')"},
      {"FGETX('R')", "Error in Function: FGETX('R')"},
      {"FLIST('ZSYSFOLDERS','Name,Code','Parent=4',';')", "ZSYSCOPY;5;ZSYSTRASH;6"},
      {"FLIST('R','Valore,Valore','X>10','|')", "200|200|450|450"},
      {"FLIST('R','R.X','X>0',';')", ""},
      {"FLIST('R','Valore','X>99',';')", "Error in Function: FLIST('R','Valore','X>99',';')"},
      {"FLIST('R','Valore','X>0')", "Error in Function: FLIST('R','Valore','X>0')"},
      {"FLIST('R','Valore','X>0',',','X','G')", "Error in Function: FLIST('R','Valore','X>0',',','X','G')"},
      {"FLIST('R?','Valore','X>0',',','X','G','a')", "select Valore,X from R where X>0"},
      {"FSETOPT('FT_FIELD','Valore')", "Valore"},
      // K's X 20 lies in G's range a (15 to 25), 40 in none; an empty X stays.
      {"FLIST('K','Nome','Nome<>''zzz''',',','X','G','a')", "one,two"},
      {"FLIST('K','Nome,X','Nome<>''zzz''',';','X','G','b')", "two;"},
      {"FLIST('R','Valore','X>0',',','X','G','a')", "200"},
      {"FLIST('R','Valore','X>0',',','X','NOSUCH','a')", "100,200,450"},
      {"FRCOUNT('ZSYSFOLDERS','')", "6"},
      {"FRCOUNT('T','Y=1')", "3"},
      {"FRCOUNT('T','X=99')", "0"},
      {"FRCOUNT('T')", "Too many or missing parameters: FRCOUNT('T')"},
      {"FRCOUNT('NOSUCH','')", "Too many or missing parameters: FRCOUNT('NOSUCH','')"},
  });
}

TEST(TableFunctions, SearchesAndSums) {
  clsLookupArchive db;
  RunCases(db, {
      {"FSEARCH('Folder')", "#Folder#"},
      {"FSEARCH('table','ZSYSMODULI')", "Tables.Application"},
      {"FSEARCH('table','ZSYSMODULI','x')", "Too many or missing parameters: FSEARCH('table','ZSYSMODULI','x')"},
      {"FSEARCH('nothing')", "Too many or missing parameters: FSEARCH('nothing')"},
      {"FSEARCH('')", "Too many or missing parameters: FSEARCH('')"},
      {"FSEARCH('value','X')", "Too many or missing parameters: FSEARCH('value','X')"},
      // A table is named when every value matched one of its rows.
      {"FSEARCH('value','Valore','450')", "R"},
      {"FSEARCH('value','Valore','100','200')", "R,T"},
      {"FSEARCH('value','Valore','450','quoted')", ""},
      {"FTSEARCH('quoted')", "Q"},
      {"FTSEARCH('nowhere')", ""},
      // One table's row variables never answer for the next table.
      {"FSEARCH('tables formula','R.Valore=450')", "R"},
      {"FSEARCH('tables', 'ignored') # ',T,ZSYSARIANNA,'", "1"},
      {"SUM(1,2,1/0)", "3"},
      {"SUM()", "Missing operator or too many parameters: SUM()"},
      {"SUM(S1.A1:B2,1)", "16"},
      {"SUM($S1$.A1:A3)", "110"},
      {"SUM(A1:B2,5)", "5"},
      {"SUM(NOSHEET.A1:B2)", "0"},
  });
}

TEST(MacroFunctions, MacrosAndChoices) {
  clsLookupArchive db;
  RunCases(db, {
      {"FMACROADD('m','#1#+#2#')", "m"},
      {"FMACROGET('m',2,3)", "2+3"},
      {"FMACRO('m',2,3)", "5"},
      {"FMACRO('M',2,3)", "5"},
      {"FMACRO('zz',1)", "zz"},
      {"FMACRO()", "Error in macro: FMACRO()"},
      {"FMACROGET()", "Error in macro: FMACROGET()"},
      // A later argument's placeholder in an earlier argument's text is filled too.
      {"FMACROGET('m','#2#',7)", "7+7"},
      {"FMACROADD('q','^^a^^ \xC2\xB0" "b\xC2\xB0')", "q"},
      {"FMACROGET('q')", "\"a\" 'b'"},
      {"FMACROADD('bad','1+')", "bad"},
      {"FMACRO('bad')&'x'", "x"},
      {"FMACROADD('','1')", ""},
      {"FMACROADD('a')", "Error in macro: FMACROADD('a')"},
      {"FMACRODEL('m')", "m"},
      {"FMACRO('m',2,3)", "m"},
      {"FMACRODEL('m','n')", "Error in macro: FMACRODEL('m','n')"},
      {"FMACROCLEAR()", "Missing operator or too many parameters: FMACROCLEAR()"},
      {"FMACRO('q')", "q"},
      {"FMACROCLEAR(1)", "Error in macro: FMACROCLEAR(1)"},
      {"FSELECT('b','a',1,'b',2)", "2"},
      {"FSELECT('B','a',1,'b',2)", "2"},
      {"FSELECT('c','a',1,'b',2)", ""},
      {"FSELECT('b','a',1,'b')", ""},
      {"FSELECT('b','a',1)", "Too many or missing parameters: FSELECT('b','a',1)"},
      {"FVALIDATE('$>3',2,'$>3',5)", "5"},
      {"$", "5"},
      {"FVALIDATE('$>3',2,'1+',9)", ""},
      {"FVALIDATE('$>3',2,'$>3')", "Too many or missing parameters: FVALIDATE('$>3',2,'$>3')"},
      {"FRMAX(7,9)", "7"},
      {"FRADD('a',1,2)&FRZERO(0)", "a0"},
  });
}

TEST(MacroFunctions, ExecuteBlocksAndPatches) {
  clsLookupArchive db;
  RunCases(db, {
      {"FEXECUTE('1+1'&LF&'2+2')", "2\n4"},
      {"FEXECUTE('1+'&LF&'2+2')", "4"},
      {"FEXECUTE('1+1'&LF&'1+')", "Error in macro: FEXECUTE('1+1'&LF&'1+')"},
      {"FEXECUTE('')", ""},
      {"FEXECUTE()", "Error in macro: FEXECUTE()"},
      {"FEXECUTE('1+1','PATCH','select * from P')", "first\xA6second"},
      {"FEXECUTE('1+','patch','select * from P')", "first\xA6second"},
      {"FEXECUTE('1+1','PATCH','select * from NOSUCH')", "2"},
      {"FEXECUTE('1+1','PATCH','select * from P where Tipo=9')", "2"},
      {"FEXECUTE('1+1','OTHER','select * from P')", "2"},
      {"FSCRIPT('set never = 1','x')", "0"},
      {"FVAROK('never')", "0"},
  });
}

// FLIST's rows and FEXECUTE's patch rows are checked against the text
// limit as they are added: at the limit the text is built, past it the
// formula fails with code 1.
TEST(MacroFunctions, ListsAndPatchesStopAtTheTextLimit) {
  clsLookupArchive db;
  const char* list = "FLIST('R','Valore,Valore','X>10','|')";  // 15 bytes
  const char* patch = "FEXECUTE('1+1','PATCH','select * from P')";  // 12 bytes
  db.User().maxTextBytes = 15;
  RunCases(db, {{list, "200|200|450|450"}, {patch, "first\xA6second"}});
  db.User().maxTextBytes = 14;
  EXPECT_EQ(db.Run(list), "Generic error: " + std::string(list));
  db.User().maxTextBytes = 11;
  EXPECT_EQ(db.Run(patch), "Generic error: " + std::string(patch));
  db.User().maxTextBytes = clsParser::kDefaultMaxTextBytes;
  RunCases(db, {{list, "200|200|450|450"}});
}

// A function that reaches itself ends with its code after 64 nested
// states, all of them popped, and the next formula runs normally.
TEST(NestingGuards, SelfReachingFormulasEnd) {
  clsLookupArchive db;
  clsUser& user = db.User();
  const int scopes = user.ScopeIndex();
  RunCases(db, {
      {"FMACROADD('r','FMACRO(^^r^^)')", "r"},
      {"FMACROADD('r2','FMACRO(^^r2^^)&FMACRO(^^r2^^)')", "r2"},
      {"FSET('e',\"FEXECUTE(FV('e'))\",'s',\"print FSCRIPT(FV('s'))\",'v',\"FVALIDATE(FV('v'),1)\")",
       "FVALIDATE(FV('v'),1)"},
  });
  const std::vector<LookupCase> guarded = {
      {"FMACRO('r')", "Error in macro: FMACRO('r')"},
      {"FMACRO('r2')", "Error in macro: FMACRO('r2')"},
      {"'x'&FMACRO('r2')", "Error in macro: 'x'&FMACRO('r2')"},
      {"FEXECUTE(FV('e'))", "Error in macro: FEXECUTE(FV('e'))"},
      {"FSCRIPT(FV('s'))", "Generic error: FSCRIPT(FV('s'))"},
      {"FVALIDATE(FV('v'),1)", "Generic error: FVALIDATE(FV('v'),1)"},
  };
  for (const LookupCase& c : guarded) {
    EXPECT_EQ(db.Run(c.formula), c.expected) << c.formula;
    EXPECT_EQ(user.StateIndex(), 0) << c.formula;
    EXPECT_EQ(user.ScopeIndex(), scopes) << c.formula;
    EXPECT_EQ(db.Run("1+1"), "2");
  }
  EXPECT_EQ(user.queryHandles.count, 0);
}

// Macros m1 to m40 each call the one below twice: m_k makes 2^(k+1)-1
// macro calls. Within one formula the calls are bounded as a script's
// jumps are: m18 (524,287 calls) gives its sum, m19 (1,048,575) and m40
// fail with the macro error, their states popped, and every formula counts
// afresh. At small scale the bound is 1,000: m8 gives its sum, m9 fails.
TEST(NestingGuards, MacroCallsAreBounded) {
  static_assert(clsParser::kMaxNestedEvaluations == clsParser::kMaxScriptJumps);
  clsLookupArchive db;
  clsUser& user = db.User();
  user.maxNestedEvaluations = ::testsupport::Scaled<int64_t>(clsParser::kMaxNestedEvaluations, 1000);
  int deepest = 0;  // the deepest macro whose calls fit the bound
  while ((int64_t{4} << deepest) - 1 <= user.maxNestedEvaluations) ++deepest;
  const int scopes = user.ScopeIndex();
  db.Run("FMACROADD('m0','1')");
  for (int k = 1; k <= 40; ++k) {
    const std::string below = "FMACRO(\"m" + std::to_string(k - 1) + "\")";
    db.Run("FMACROADD('m" + std::to_string(k) + "','" + below + "+" + below + "')");
  }
  const std::string fits = "FMACRO('m" + std::to_string(deepest) + "')";
  const std::string passes = "FMACRO('m" + std::to_string(deepest + 1) + "')";
  const std::string sum = std::to_string(int64_t{1} << deepest);
  RunCases(db, {
      {fits, sum},
      {fits, sum},
      {passes, "Error in macro: " + passes},
      {"FMACRO('m40')", "Error in macro: FMACRO('m40')"},
      {"FSCRIPT(\"print FMACRO('m40')\")", "Error in macro: FSCRIPT(\"print FMACRO('m40')\")"},
      {"1+1", "2"},
  });
  EXPECT_EQ(user.StateIndex(), 0);
  EXPECT_EQ(user.ScopeIndex(), scopes);
}

// The formulas the archive evaluates for a function's rows count within
// the formula that called it, as macro calls do: FSEARCH's row test once
// for each table until a row holds, a where clause's formula once for each
// row it tests when it runs inside another where formula (an outer where
// over R whose formula counts R again), and whatever they evaluate in turn.
// A where formula reading its own table's rows is not counted: the same
// where without braces never was. At the bound the formula gives its
// result, one past it it fails with the macro error. Fill(n) evaluates n
// empty lines.
TEST(NestingGuards, RowFormulasCountWithinTheirFormula) {
  clsLookupArchive db;
  const int64_t bound = clsParser::kMaxNestedEvaluations;
  auto Fill = [](int64_t n) { return "FLEN(FEXECUTE(FFILL(''," + std::to_string(n) + ",LF)))"; };
  const std::string tables = db.Run("FSEARCH('tables formula','1')");  // every table with rows
  const struct {
    std::string formula;
    int64_t evaluations;
    std::string result;
  } cases[] = {
      {"FRCOUNT('R','{1}=1')", 0, "3"},
      {"FRCOUNT('R','X>{FEXECUTE(15)}')", 3, "2"},
      {"FLIST('R','Valore','X={FEXECUTE(20)}',';')", 3, "200"},
      {"FSCRIPT(\"query q as 'select * from R where {1}=1'\")", 1, "0"},
      {"FRCOUNT(\"R\",\"{FRCOUNT('R','{1}=1')}=3\")", 3 * 3, "3"},
      {"FRCOUNT(\"R\",\"{FRCOUNT('R','X>{FEXECUTE(15)}')}=2\")", 3 * (3 + 3), "3"},
      {"FSEARCH('tables formula','1')", std::count(tables.begin(), tables.end(), ',') + 1, tables},
  };
  std::string all;
  std::string results;
  int64_t total = 0;
  for (const auto& c : cases) {
    all += "&'/'&" + c.formula;
    results += "/" + c.result;
    total += c.evaluations;
  }
  EXPECT_EQ(db.Run(Fill(bound - total) + all), std::to_string(bound - total - 1) + results);
  for (const auto& c : cases) {
    EXPECT_EQ(db.Run(Fill(bound - c.evaluations) + "&'/'&" + c.formula),
              std::to_string(bound - c.evaluations - 1) + "/" + c.result);
    if (c.evaluations == 0) continue;
    const std::string passes = Fill(bound - c.evaluations + 1) + "&" + c.formula;
    EXPECT_EQ(db.Run(passes), "Error in macro: " + passes);
  }
  EXPECT_EQ(db.User().StateIndex(), 0);
  EXPECT_EQ(db.User().queryHandles.count, 0);
}

// With the bound at 500, a table of 1,500 rows shows both sides: where
// formulas read over its rows compute, also twice in a formula and through
// a script's cursor (which tests each row twice); a where whose formula
// reads the table through a where formula of its own, a where formula that
// evaluates a text for each row, and a formula column read for each row
// fail with the macro error. Once the bound is passed nothing more of the
// formula runs: the outer where formula, which adds a macro for each row it
// is evaluated for, is not evaluated for the remaining 1,499 rows, so a
// where over a where does not go on through rows times rows refusals (a
// name that holds no macro reads as itself).
TEST(NestingGuards, WhereFormulasOverOneTableAreLinearWork) {
  clsLookupArchive db;
  db.User().maxNestedEvaluations = 500;
  const clsTableDef definition("Big", "Id,Value,Twice", "LL=", "Id", "", clsString(), 0, -1, 0, clsString(), "");
  ASSERT_TRUE(db.archive.CreateTable(definition));
  clsRowSet& big = *db.archive.FindTable("Big");
  big.definition.enumerations.Put("Twice", "Big.Value*2", false);
  for (int id = 1; id <= 1500; ++id) AddRow(big, {std::to_string(id).c_str(), "1"});
  const std::string nested = "FRCOUNT(\"Big\",\"{FRCOUNT('Big','{1}=1')}=1500\")";
  const std::string inner = "FRCOUNT('Big','Id<{FEXECUTE(3)}')";
  const std::string column = "FRCOUNT('Big','Twice=2')";
  const std::string marked =
      "FRCOUNT(\"Big\",\"{FMACROADD('row'&Id,'1')&FRCOUNT('Big','{1}=1')}=1\")";
  RunCases(db, {
      {"FRCOUNT('Big','Value={1}')+FRCOUNT('Big','Value={1}')", "3000"},
      {"FSCRIPT(\"query q as 'select * from Big where {1}=1'\"&CR&\"loop on q\"&CR&"
       "\"set c = FVARN('c')+1\"&CR&\"next q\")&'/'&FVARN('c')", "0/1500"},
      {"FSCRIPT(\"query q as 'select * from Big where {1}=1'\")", "0"},
      {"FRCOUNT('Big','Id<{3}')", "2"},
      {nested, "Error in macro: " + nested},
      {inner, "Error in macro: " + inner},
      {column, "Error in macro: " + column},
      {marked, "Error in macro: " + marked},
      {"FMACROGET('row1')&'/'&FMACROGET('row2')&'/'&FMACROGET('row1500')", "1/row2/row1500"},
  });
  EXPECT_EQ(db.User().StateIndex(), 0);
  EXPECT_EQ(db.User().queryHandles.count, 0);
}

// Every function over its success and failure paths, many times over
// (10,000 rounds; 100 at small scale): afterwards only the tables are left,
// the user holds no handle and the next query takes the first free handle.
TEST(TableFunctions, NoHandleOutlivesAFormula) {
  clsLookupArchive db;
  db.Run("FMACROADD('r2','FMACRO(^^r2^^)&FMACRO(^^r2^^)')");
  db.Run("FSET('s',\"print FSCRIPT(FV('s'))\")");
  const std::vector<std::string> formulas = {
      "FT('T',20,1)", "FT('T')", "FT('T',99)", "FT('NOSUCH',1)", "FT('T?',20)", "FTY('T',2,20)",
      "FMIN('T',25,1)", "FMIN('T',5)", "FMAX('T',15)", "FINTER('R',22.5)", "FINTER('R',40)",
      "FINTER('NOSUCH',1)", "FINTER('R')", "FGET('select Valore from R where X=20')",
      "FGET('R','Valore','X=99')", "FGET('R','Valore')", "FGET('select * from NOSUCH')",
      "FGETX('ZSYSFOLDERS','Name','Parent=','4','Code=','6')", "FGETF('ZSYSFOLDERS','Name','Parent=4')",
      "FGETV('ZSYSFOLDERS',4,'System')", "FGETV('NOSUCH',1)", "FLIST('R','Valore','X>0',',')",
      "FLIST('R','Valore','X>99',',')", "FLIST('R','Valore','X>0',',','X','G','a')",
      "FLIST('R','Valore','X>0',',','X','NOSUCH','a')", "FLIST('R','Valore','X>0',',','X','G','a',1)",
      "FRCOUNT('T','')", "FRCOUNT('NOSUCH','')", "FSEARCH('table','ZSYSMODULI')",
      "FSEARCH('tables formula','R.Valore=450')", "FTSEARCH('450')", "SUM(S1.A1:B2)",
      "FEXECUTE('1+1','PATCH','select * from P')", "FEXECUTE('1+','PATCH','select * from NOSUCH')",
      "FSCRIPT(\"query q as 'select * from R'\"&CR&\"loop on q\"&CR&\"print q.X\"&CR&\"next q\")",
      "FSCRIPT(\"query q as 'select * from R'\"&CR&\"query q as 'select * from T'\"&CR&\"loop on q\")",
      "FMACRO('r2')", "FSCRIPT(FV('s'))",
  };
  const int rounds = ::testsupport::Scaled(10000, 100);
  for (int round = 0; round < rounds; ++round) {
    for (const std::string& formula : formulas) db.Run(formula);
  }
  ASSERT_EQ(db.RowSets(), clsLookupArchive::kTables);
  for (int h = 0; h < db.RowSets(); ++h) EXPECT_TRUE(db.archive.IsTable(db.archive.rowsets.items[h])) << h;
  EXPECT_EQ(db.User().queryHandles.count, 0);
  EXPECT_EQ(db.User().StateIndex(), 0);
  const int handle = db.archive.Query("select * from R", zorbbase::GlobalEmptyString, false);
  EXPECT_EQ(handle, clsLookupArchive::kTables);
  db.archive.CloseQuery(handle);
}

}  // namespace
}  // namespace kelvora
