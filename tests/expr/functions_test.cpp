// The logic, number, text, list, token, variable and option functions of
// the expression language, evaluated through Compute.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "expr/parser.h"
#include "tests/support/tempdir.h"
#include "tests/support/text.h"

namespace {

using kelvora::clsParser;
using zorbbase::clsString;

using testsupport::ClsText;
using testsupport::Bytes;

// The code of one Compute and its text: the result on success, otherwise
// GetError's message with the formula tail.
struct Outcome {
  // 0 on success, otherwise Compute's nonzero code, such as 8 for a wrong argument count or 20 for
  // division by zero.
  int code;
  // On failure the tables expect a category, a colon and the formula from the failing point
  // onward, e.g. "Error in Function: 1/0, 2)" for IF(1, 1/0, 2).
  std::string text;
};

// Runs one formula and reads GetError only when Compute returns nonzero, so the message belongs to
// this formula. The parser keeps its variables and options between calls, which
// VariablesAcrossFormulas relies on.
Outcome Eval(clsParser& parser, const std::string& formula) {
  clsString result;
  const int code = parser.Compute(ClsText(formula), result, false);
  if (code == 0) return {0, Bytes(result)};
  clsString error;
  parser.GetError(error);
  return {code, Bytes(error)};
}

// One table case: name labels a failure, formula is the input, and code and text are the Outcome
// it must give.
struct Row {
  const char* name;
  const char* formula;
  int code;
  std::string text;
};

// Every row runs on a fresh parser.
void RunTable(const std::vector<Row>& rows) {
  // A new archive and parser for each row stop a variable stored by FSET in one row from reaching
  // the next. FV('nothing') gives an empty text only because no earlier row stored it.
  for (const Row& row : rows) {
    kelvora::clsPlainArchive archive;
    clsParser parser(&archive);
    const Outcome got = Eval(parser, row.formula);
    // Both checks name the row and its formula, so a failing case can be found in the table.
    EXPECT_EQ(got.code, row.code) << row.name << ": " << row.formula;
    EXPECT_EQ(got.text, row.text) << row.name << ": " << row.formula;
  }
}

// A wrong argument count: code 8 with the formula from the function's name.
Row Arity(const char* name, const char* formula) {
  // The whole formula is quoted because the count is rejected at the function's name. Arity("IF",
  // "IF(1, 2)") expects code 8 and "Too many or missing parameters: IF(1, 2)". An argument past
  // the 511 limit is reported at that argument instead.
  return {name, formula, 8, std::string("Too many or missing parameters: ") + formula};
}

TEST(Functions, LogicAndNumbers) {
  // A condition or logic argument of 1/0 counts as false without an error, but an IF branch of 1/0
  // fails with code 14. FINT rounds halves away from zero; a second argument of -1 or 1 rounds
  // down or up. Any value outside 32 bits, including nan, gives -2147483648. ROUND accepts 0 to 10
  // digits; 11 and -1 give code 12.
  RunTable({
      {"IF", R"(IF(1, "a", "b"))", 0, "a"},
      {"IF", R"(IF(0, "a", "b"))", 0, "b"},
      {"IF", R"(IF("0", "a", "b"))", 0, "b"},
      {"IF", R"(IF("x", "a", "b"))", 0, "a"},
      {"IF", R"(IF(1/0, "a", "b"))", 0, "b"},
      {"IF", "IF(1, 1/0, 2)", 14, "Error in Function: 1/0, 2)"},
      Arity("IF", "IF(1, 2)"),
      {"AND", "AND(1, 2, 3)", 0, "1"},
      {"AND", "AND(1, 2, 3)/0x2", 0, "0.5"},  // a number, not an integer
      {"AND", "AND(1, 0)", 0, "0"},
      {"OR", "OR(0, 0)", 0, "0"},
      {"OR", "OR(0, 1/0, 2)", 0, "1"},
      {"NOT", "NOT(0, 0)", 0, "1"},
      {"NOT", "NOT(0, 5)", 0, "0"},
      {"NEG", "NEG(1, 2)", 0, "-2"},
      Arity("AND", "AND()"), Arity("OR", "OR()"), Arity("NOT", "NOT()"), Arity("NEG", "NEG()"),
      {"MIN", "MIN(3, 1, 2)", 0, "1"},
      {"MAX", "MAX(3, 1, 2)", 0, "3"},
      {"MAX", R"(MAX(10, 9) < "9")", 0, "1"},  // a text: compared as text
      {"AVG", "AVG(1, 2)", 0, "1.5"},
      {"AVG", "AVG(1, 2, 4)", 0, "2.333333333"},
      {"MIN", R"(MIN(1, 2) & "x")", 0, "1x"},
      {"MIN", "MIN()", 6, "Missing operator or too many parameters: MIN()"},
      {"FN", R"(FN("12abc"))", 0, "12"},
      {"FN", R"(FN("2.5", "x")/0x2)", 0, "1.25"},
      {"FABS", "FABS(-3.5)", 0, "3.5"},
      {"FSIN", "FSIN(0)", 0, "0"},
      {"FCOS", "FCOS(0)", 0, "1"},
      {"FTAN", "FTAN(0)", 0, "0"},
      {"FASIN", "FASIN(2)", 0, "nan"},
      {"FACOS", "FACOS(1)", 0, "0"},
      {"FATAN", "FDEG(FATAN(1))", 0, "45"},
      {"FRAD", "FRAD(180)", 0, "3.141592653"},
      {"FDEG", "FDEG(3.141592653589793)", 0, "180"},
      {"FSQR", "FSQR(16)", 0, "4"},
      {"FSQR", "FSQR(-1)", 19, "Value<0 in sqrt: FSQR(-1)"},
      Arity("FABS", "FABS(1, 2)"), Arity("FSIN", "FSIN()"), Arity("FCOS", "FCOS(1, 2)"),
      Arity("FTAN", "FTAN()"), Arity("FASIN", "FASIN(1, 2)"), Arity("FACOS", "FACOS()"),
      Arity("FATAN", "FATAN(1, 2)"), Arity("FRAD", "FRAD()"), Arity("FDEG", "FDEG(1, 2)"),
      Arity("FSQR", "FSQR(1, 2)"),
      {"FINT", "FINT(2.5)", 0, "3"},
      {"FINT", "FINT(-2.5)", 0, "-3"},
      {"FINT", "FINT(2.49)", 0, "2"},
      {"FINT", "FINT(2.7, -1)", 0, "2"},
      {"FINT", "FINT(2.2, 1)", 0, "3"},
      {"FINT", "FINT(2.7, 5)", 0, "0"},
      {"FINT", "FINT(2.7, 1, 9)", 0, "3"},
      {"FINT", "FINT(3000000000)", 0, "-2147483648"},
      {"FINT", "FINT(0-3000000000, -1)", 0, "-2147483648"},
      {"FINT", "FINT(FASIN(2))", 0, "-2147483648"},
      Arity("FINT", "FINT()"),
      {"FROUND", "FROUND(2.5)", 0, "3"},
      {"FROUND", "FROUND(7.3, 0.5)", 0, "7"},
      {"FROUND", "FROUND(-7.3, 0.5)", 0, "-7"},
      {"FROUND", "FROUND(7, 0)", 20, "Division by zero: FROUND(7, 0)"},
      {"FROUND", "FROUND(10^300)", 0, "-2147483648"},
      Arity("FROUND", "FROUND(1, 2, 3)"), Arity("FROUND", "FROUND()"),
      {"FMOD", "FMOD(7, 3)", 0, "1"},
      {"FMOD", "FMOD(-7, 3)", 0, "-1"},
      {"FMOD", "FMOD(1, 0)", 20, "Division by zero: FMOD(1, 0)"},
      Arity("FMOD", "FMOD(1)"),
      {"ROUND", "ROUND(2.345, 2)", 0, "2.35"},
      {"ROUND", "ROUND(-2.5, 0)", 0, "-3"},
      {"ROUND", "ROUND(2.5, 0)", 0, "3"},
      {"ROUND", "ROUND(10^300, 10) = 10^300", 0, "1"},
      {"ROUND", "ROUND(0-10^300, 10) = 0-10^300", 0, "1"},
      {"ROUND", "ROUND(1234567890123.456, 3)", 0, "1234567890123.456054687"},
      {"ROUND", "ROUND(123456789.125, 2) = 123456789.13", 0, "1"},
      {"ROUNDUP", "ROUNDUP(-1.25, 1)", 0, "-1.2"},
      {"ROUNDUP", "ROUNDUP(1.1, 1)", 0, "1.1"},  // 1.1 * 10 is 11.000000000000002 in binary
      {"ROUNDDOWN", "ROUNDDOWN(4.35, 2)", 0, "4.35"},  // 4.35 * 100 is 434.99999999999994
      {"ROUNDDOWN", "ROUNDDOWN(-1.25, 1)", 0, "-1.3"},
      {"ROUND", "ROUND(1, 11)", 12, "Bad parameter 2 for Function: ROUND(1, 11)"},
      {"ROUND", "ROUND(1, -1)", 12, "Bad parameter 2 for Function: ROUND(1, -1)"},
      Arity("ROUND", "ROUND(1)"), Arity("ROUNDUP", "ROUNDUP(1, 2, 3)"),
      Arity("ROUNDDOWN", "ROUNDDOWN(1)"),
      {"FDIST", "FDIST(0, 0, 0, 3, 4, 0)", 0, "5"},
      Arity("FDIST", "FDIST(1, 2, 3, 4, 5)"),
      {"FCURR", "FCURR(1234.5)", 0, "1,234.50"},
      {"FCURR", "FCURR(1234.5, 1)", 0, "1234.50"},
      {"FCURR", "FCURR(1234.5, 0, 1)", 0, "1.234,50"},
      {"FCURR", "FCURR(-0.5)", 0, "-0.50"},
      {"FCURR", "FCURR(FASIN(2))", 0, "0.00"},
      {"FCURR", "FCURR(1234567.891, 0, 2, 7)", 0, "1,234,567.89"},
      {"FDPIC", "FDPIC(5)", 0, "5"},
      {"FDPIC", "FP(2, FDPIC(1), FCURR(1234.5))", 0, "1.234,50"},
      {"FDPIC", "FP(2, FDPIC(1), FCURR(1234.5, 0, 2))", 0, "1,234.50"},
      {"FDPIC", "FP(3, FDPIC(1), FDPIC(0), FCURR(1234.5))", 0, "1,234.50"},
      Arity("FDPIC", "FDPIC()"), Arity("FCURR", "FCURR()"),
  });
}

// MAX accepts 511 arguments; a 512th is rejected with code 8, and the message starts at that extra
// argument.
TEST(Functions, MaxTakesUpTo511Arguments) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  std::string args = "1";
  // Odd i stays i and even i becomes 1000 - i, so the largest value comes from i = 2: 998. It
  // beats the largest odd value, 511, and shows MAX reads every argument, not only the last.
  for (int i = 2; i <= 511; ++i) {
    args += ',';
    args += std::to_string(i % 2 ? i : 1000 - i);
  }
  EXPECT_EQ(Eval(parser, "MAX(" + args + ")").text, "998");
  // The 512th argument "7)" is where the message starts.
  const Outcome over = Eval(parser, "MAX(" + args + ",7)");
  EXPECT_EQ(over.code, 8);
  EXPECT_EQ(over.text, "Too many or missing parameters: 7)");
}

// F64(1) as text: eight lines of eight digits with only the final digit set, because F64 prints
// the highest bit first.
const char* const kBoardOfOne =
    "00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n00000000\n00000001\n";

// FMID counts from 1 and treats a negative length as "to the end". FINSTR ignores case and answers
// a 0-based position, or -1. FCHAR keeps the value modulo 256, so 321 and -191 both give "A", and
// 0 gives nothing. FFILL pads on the left and keeps the rightmost bytes for a positive width, does
// the reverse for a negative one, and pads with blanks when the fill is empty.
TEST(Functions, Texts) {
  // FCASE modes 0 to 3 are upper, lower, first letter upper, and each word capitalised. A letter
  // after a digit is not a word start ("x2b" stays "X2b"), while one after ' or - is ("o'neil"
  // becomes "O'Neil").
  RunTable({
      {"FP", R"(FP(2, "a", "b", "c"))", 0, "b"},
      {"FP", R"(FP(0, "a"))", 0, ""},
      {"FP", R"(FP(3, "a", "b"))", 0, ""},
      {"FP", R"(FS("x", FP(1, "a", "b")))", 0, "xa"},
      {"FQ", R"(FQ("it's"))", 0, "'it''s'"},
      Arity("FQ", R"(FQ("a", "b"))"),
      {"FS", R"(FS(1, "a", 2.5))", 0, "1a2.5"},
      {"FS", R"(FS("a", 1/0, "b"))", 0, "ab"},
      {"FSS", R"(FSS("-", "a", "b", "c"))", 0, "a-b-c"},
      Arity("FSS", R"(FSS("-"))"), Arity("FS", "FS()"),
      {"FSUBST", R"(FSUBST("aXbxc", "x", "--"))", 0, "a--b--c"},
      {"FSUBST", R"(FSUBST("abc", "", "--"))", 0, "abc"},
      {"FSUBST", R"(FSUBST("", "a", "--"))", 0, ""},
      Arity("FSUBST", R"(FSUBST("a", "b"))"),
      {"FMID", R"(FMID("abcdef", 2, 3))", 0, "bcd"},
      {"FMID", R"(FMID("abcdef", 3))", 0, "cdef"},
      {"FMID", R"(FMID("abcdef", 0, 2))", 0, ""},
      {"FMID", R"(FMID("abcdef", 5, 10))", 0, "ef"},
      {"FMID", R"(FMID("abcdef", 2, -7))", 0, "bcdef"},
      {"FMID", R"(FMID("abcdef", 2, 0))", 0, ""},
      {"FMID", R"(FMID("abcdef", 7))", 0, ""},
      Arity("FMID", R"(FMID("abc"))"), Arity("FMID", R"(FMID("abc", 1, 2, 3))"),
      {"FTRIM", R"(FTRIM("xxaxx", "x"))", 0, "a"},
      {"FTRIML", R"(FTRIML("xxaxx", "x"))", 0, "axx"},
      {"FTRIMR", R"(FTRIMR("xxaxx", "x"))", 0, "xxa"},
      {"FTRIM", R"(FTRIM("xxx", "x"))", 0, ""},
      {"FTRIM", R"(FTRIM("a", "xy"))", 12, R"(Bad parameter 2 for Function: FTRIM("a", "xy"))"},
      {"FTRIML", R"(FTRIML("a", ""))", 12, R"(Bad parameter 2 for Function: FTRIML("a", ""))"},
      Arity("FTRIM", R"(FTRIM("a"))"), Arity("FTRIML", "FTRIML()"), Arity("FTRIMR", R"(FTRIMR("a"))"),
      {"FLEN", R"(FLEN("abc"))", 0, "3"},
      {"FLEN", R"(FLEN("abc")/0x2)", 0, "1"},  // an integer
      {"FLEN", "FLEN(12.5)", 0, "4"},
      {"FLEN", "FLEN(1/0)", 0, "0"},
      Arity("FLEN", "FLEN()"),
      {"FCASE", R"(FCASE("aBc", 0))", 0, "ABC"},
      {"FCASE", R"(FCASE("aBc", 1))", 0, "abc"},
      {"FCASE", R"(FCASE("aBc", 2))", 0, "ABc"},
      {"FCASE", R"(FCASE("o'neil-smith x2b", 3))", 0, "O'Neil-Smith X2b"},
      {"FCASE", "FCASE(5, 9)", 0, "5"},
      {"FCASE", "FCASE(5, 9)/0x2", 0, "2.5"},  // still a number
      Arity("FCASE", R"(FCASE("a"))"),
      {"FTEXT", "FTEXT('/nonexistent/file')", 22, "File not found: FTEXT('/nonexistent/file')"},
      {"FTEXT", "FTEXT('')", 22, "File not found: FTEXT('')"},
      Arity("FTEXT", "FTEXT()"),
      {"FCHAR", "FCHAR(65)", 0, "A"},
      {"FCHAR", "FCHAR(321)", 0, "A"},
      {"FCHAR", "FCHAR(0)", 0, ""},
      {"FCHAR", "FCHAR(-191)", 0, "A"},
      Arity("FCHAR", "FCHAR()"),
      {"FMD5", R"(FMD5("abc"))", 0, "900150983CD24FB0D6963F7D28E17F72"},
      Arity("FMD5", "FMD5(1, 2)"),
      {"FHEX", "FHEX(255)", 0, "00000000000000FF"},
      {"FHEX", "FHEX(-1)", 0, "FFFFFFFFFFFFFFFF"},
      {"FHEX", R"(FHEX("-0x10"))", 0, "0000000000000010"},
      {"FBIN", "FBIN(5)", 0, "101"},
      {"FBIN", "FBIN(31)", 0, "11111"},
      {"FBIN", "FBIN(0)", 0, "0"},
      {"F64", "F64(1)", 0, kBoardOfOne},
      Arity("FHEX", "FHEX()"), Arity("FBIN", "FBIN(1, 2)"), Arity("F64", "F64()"),
      {"FREVERSE", R"(FREVERSE("abcdef", 1))", 0, "fedcba"},
      {"FREVERSE", R"(FREVERSE("abcdef", 2))", 0, "efcdab"},
      {"FREVERSE", R"(FREVERSE("abc", 2))", 0, "abc"},
      {"FREVERSE", R"(FREVERSE("abc", 0))", 0, "abc"},
      {"FREVERSE", R"(FREVERSE("abc", -1))", 0, "abc"},
      Arity("FREVERSE", R"(FREVERSE("abc"))"),
      {"FINSTR", R"(FINSTR("C", "abcabc"))", 0, "2"},
      {"FINSTR", R"(FINSTR("c", "abcabc", 3))", 0, "5"},
      {"FINSTR", R"(FINSTR("z", "abc"))", 0, "-1"},
      {"FINSTR", R"(FINSTR("a", "abc", -1))", 0, "-1"},
      {"FINSTR", R"(FINSTR("a", "abc", 9))", 0, "-1"},
      {"FINSTR", R"(FINSTR("", "abc", 1))", 0, "1"},
      Arity("FINSTR", R"(FINSTR("a"))"),
      {"FNE", R"(FNE("", "", "x", "y"))", 0, "x"},
      {"FNE", R"(FNE("", ""))", 0, ""},
      Arity("FNE", "FNE()"),
      {"FEQ", R"(FEQ("A", "b", "a"))", 0, "1"},
      {"FEQ", R"(FEQ("A", "b"))", 0, "0"},
      {"FEQ", R"(FEQ("", "b", ""))", 0, "1"},
      Arity("FEQ", R"(FEQ("A"))"),
      {"FFILL", R"(FFILL("7", 3, "0"))", 0, "007"},
      {"FFILL", R"(FFILL("12345", 3, "0"))", 0, "345"},
      {"FFILL", R"(FFILL("7", -3, "*"))", 0, "7**"},
      {"FFILL", R"(FFILL("12345", -3, "*"))", 0, "123"},
      {"FFILL", R"(FFILL("7", 0, "*"))", 0, ""},
      {"FFILL", R"(FFILL("7", 3, ""))", 0, "  7"},
      {"FFILL", R"(FFILL("7", -3, ""))", 0, "7  "},
      Arity("FFILL", R"(FFILL("7", 3))"),
  });
}

// FTOKEN indexes from 0. An empty token falls back to the default index: "a,,c" at 1 with default
// 0 gives "a". An index past the end gives an empty text, and a default above the index gives code
// 23. FTOKENLW n keeps tokens 0 to n. FTOKENRW n keeps what follows token n, so index 0 of "a,b,c"
// is "b,c".
TEST(Functions, ListsAndTokens) {
  // FNOREP blanks repeats without regard to case. With a third separator it sums the counts of
  // repeated names: "2:x,1:y,3:x" gives "5:x,1:y,". Two counts of 2147483647 sum to 4294967294
  // without wrapping at 32 bits. The two-list forms of FSUM and FMUL pair items by position and
  // leave a missing partner empty ("11;;").
  RunTable({
      {"FTOKEN", R"(FTOKEN("a,b,c", ",", 1))", 0, "b"},
      {"FTOKEN", R"(FTOKEN("a,b,c", ",", 5))", 0, ""},
      {"FTOKEN", R"(FTOKEN("a,,c", ",", 1, 0))", 0, "a"},
      {"FTOKEN", R"(FTOKEN("a,,c", ",", 9, 0))", 0, ""},
      {"FTOKEN", R"(FTOKEN(",a", ",", 0))", 0, ""},
      {"FTOKEN", R"(FTOKEN("a b", "", 0))", 0, "a b"},
      {"FTOKEN", R"(FTOKEN("a,b", ",", 0, 1))", 23,
       R"(DefaultIndex>Index in FTOKEN: FTOKEN("a,b", ",", 0, 1))"},
      Arity("FTOKEN", R"(FTOKEN("a,b", ","))"),
      {"FTOKENLW", R"(FTOKENLW("a,b,c", ",", 1))", 0, "a,b"},
      {"FTOKENLW", R"(FTOKENLW("a,b,c", ",", 2))", 0, "a,b,c"},
      {"FTOKENLW", R"(FTOKENLW("a,b,c", ",", 3))", 0, ""},
      {"FTOKENRW", R"(FTOKENRW("a,b,c", ",", 1))", 0, "c"},
      {"FTOKENRW", R"(FTOKENRW("a,b,c", ",", 0))", 0, "b,c"},
      {"FTOKENRW", R"(FTOKENRW("a,b", ",", 1, 0))", 0, "a"},
      Arity("FTOKENLW", R"(FTOKENLW("a"))"), Arity("FTOKENRW", "FTOKENRW()"),
      {"FTOKENL", R"(FTOKENL("key=value", "="))", 0, "key"},
      {"FTOKENR", R"(FTOKENR("key=value", "="))", 0, "value"},
      {"FTOKENR", R"(FTOKENR("abc", "="))", 0, ""},
      {"FTOKENL", R"(FTOKENL("abc", "="))", 0, "abc"},
      Arity("FTOKENL", R"(FTOKENL("a"))"), Arity("FTOKENR", R"(FTOKENR("a", "=", 1))"),
      {"FSORT", R"(FSORT("b,a,C", ","))", 0, "a,b,C"},
      {"FSORT", R"(FSORT("b,A,a,B,ab", ","))", 0, "A,a,ab,b,B"},  // stable
      {"FSORT", R"(FSORT("b,,a", ","))", 0, ",a,b"},
      {"FSORT", "FSORT(\"a,\xe9,B\", \",\")", 0, "\xe9,a,B"},  // bytes from 0x80 first
      {"FSORT", R"(FSORT("", ","))", 0, ""},
      Arity("FSORT", R"(FSORT("a"))"),
      {"FNOREP", R"(FNOREP("a,b,a", ","))", 0, "a,b,"},
      {"FNOREP", R"(FNOREP("a,b,A,c", ","))", 0, "a,b,,c"},
      {"FNOREP", R"(FNOREP("2:x,1:y,3:x", ",", ":"))", 0, "5:x,1:y,"},
      {"FNOREP", R"(FNOREP("2147483647:x,2147483647:x", ",", ":"))", 0, "4294967294:x,"},
      {"FNOREP", R"(FNOREP("", ","))", 0, ""},
      {"FNOREP", R"(FNOREP("a", ",,"))", 12, R"(Bad parameter 2 for Function: FNOREP("a", ",,"))"},
      {"FNOREP", R"(FNOREP("a", ",", ""))", 13, R"(Bad parameter 3 for Function: FNOREP("a", ",", ""))"},
      Arity("FNOREP", R"(FNOREP("a"))"),
      {"FONLYONE", R"(FONLYONE("a,,,b", ","))", 0, "a,b"},
      {"FONLYONE", R"(FONLYONE("aXxXb", "x"))", 0, "axb"},
      {"FONLYONE", R"(FONLYONE("a,,b", ""))", 0, "a,,b"},
      Arity("FONLYONE", R"(FONLYONE("a"))"),
      {"FSUM", R"(FSUM(",", "1,2,3"))", 0, "6"},
      {"FMUL", R"(FMUL(",", "2, 3 ,4"))", 0, "24"},
      {"FSUM", R"(FSUM(",", "1,,3"))", 0, "0"},
      {"FSUM", R"(FSUM(",", "0.1,0.2"))", 0, "0.3"},
      {"FSUM", R"(FSUM(",", ""))", 24, R"(Empty list/item: FSUM(",", ""))"},
      {"FSUM", R"(FSUM(",", ";", "1,2,3", "10,20,30"))", 0, "11;22;33"},
      {"FSUM", R"(FSUM(",", ";", "1,2,3", "10"))", 0, "11;;"},
      {"FMUL", R"(FMUL(",", ";", "1,,3", "2,2,2"))", 0, "2;;6"},
      {"FMUL", R"(FMUL(",", ";", "1,2", "  "))", 24, R"(Empty list/item: FMUL(",", ";", "1,2", "  "))"},
      {"FMUL", R"(FMUL(","))", 0, ""},
      Arity("FMUL", "FMUL()"), Arity("FSUM", "FSUM()"),
      {"FMIX", R"(FMIX("a,b,c", ",", "1;2", ";", "=", "&"))", 0, "a=1&b=2&c="},
      {"FMIX", R"(FMIX("", ",", "", ";", "=", "&"))", 0, ""},
      {"FMIX", R"(FMIX("", ",", "1", ";", "=", "&"))", 0, "=1"},
      Arity("FMIX", R"(FMIX("a", ",", "b", ";", "="))"),
      Arity("FMIX", R"(FMIX("a", "", "b", ";", "=", "&"))"),
      {"FANY", R"(FANY("1,2,3", ",", "#ANY#*2", ";"))", 0, "2;4;6"},
      {"FANY", R"~(FANY("x,y", ",", "FS(|#ANY#|, |!|)", ","))~", 0, "x!,y!"},
      {"FANY", R"(FANY("", ",", "#ANY#", ";"))", 0, ""},
      {"FANY", R"(FANY("1,2", ",", "#ANY#+qq", ";"))", 4,
       R"(Unknown variable: FANY("1,2", ",", "#ANY#+qq", ";"))"},
      Arity("FANY", R"(FANY("1", ",", "#ANY#"))"),
      Arity("FANY", R"(FANY("1", ",,", "#ANY#", ";"))"),
  });
}

// FV keeps a stored value's kind, so 0x10 read back and divided by 0x3 is integer 5. FVARN turns
// the text '12' into a number, giving 6. FE('x') and FNOTA read variables with the prefixes FE_
// and NOTA_. CR, CRLF, LF, NULL and TAB are always defined, and FVAROK finds them without regard
// to case.
TEST(Functions, VariablesAndOptions) {
  // FSET returns the last value it stores. FSWAP returns the old value, 0 when none was stored,
  // and stores the new one as text: FV('s') < 10 is then a text comparison of "4" and "10" and
  // gives 0. Option names ignore case, and FT_FIELD reads "@0" before it is set.
  RunTable({
      {"FV", "FV('nothing')", 0, ""},
      {"FVAR", "FVAR('nothing')", 0, "0"},
      {"FVARN", "FVARN('nothing')", 0, "0"},
      {"FVARN", "FP(2, FSET('v', '12'), FVARN('v')/0x2)", 0, "6"},
      {"FV", "FP(2, FSET('v', 0x10), FV('v')/0x3)", 0, "5"},  // the integer kind is kept
      Arity("FV", "FV()"), Arity("FVAR", "FVAR(1, 2)"), Arity("FVARN", "FVARN()"),
      {"FE", "FP(2, FSET('FE_x', 5), FE('x'))", 0, "5"},
      {"FE", "FE('nothing')", 9, "Error in FE: FE('nothing')"},
      {"FE", "FE('a', 'b')", 10, "Bad parameters for FE: FE('a', 'b')"},
      {"FE", "FE()", 10, "Bad parameters for FE: FE()"},
      {"FNOTA", "FP(2, FSET('NOTA_b', 1), FNOTA('a,b'))", 0, "1"},
      {"FNOTA", "FP(2, FSET('NOTA_b', 1), FNOTA('a', 'c,b'))", 0, "1"},
      {"FNOTA", "FNOTA('a,b')", 0, "0"},
      {"FNOTA", "FNOTA('')", 0, "0"},
      Arity("FNOTA", "FNOTA()"),
      {"FVAROK", "FVAROK('cr')", 0, "1"},
      {"FVAROK", "FVAROK('zz')", 0, "0"},
      {"FVARKO", "FVARKO('CR')", 0, "0"},
      {"FVARKO", "FVARKO('zz')", 0, "1"},
      Arity("FVAROK", "FVAROK()"), Arity("FVARKO", "FVARKO(1, 2)"),
      {"FVARNAMES", "FVARNAMES('CR')", 0, "CR,CRLF,"},
      {"FVARNAMES", "FVARNAMES('')", 0, "CR,CRLF,LF,NULL,TAB,"},
      {"FVARNAMES", "FVARNAMES('NULL', ';')", 0, "NULL=;"},
      {"FVARNAMES", "FP(2, FSET('x1', 2/3), FVARNAMES('x', '|'))", 0, "x1=0.666666666"},
      Arity("FVARNAMES", "FVARNAMES()"), Arity("FVARNAMES", "FVARNAMES(1, 2, 3)"),
      {"FSET", "FSET('a', 1, 'b', 'x')", 0, "x"},
      {"FSET", "FS(FSET('a', 1, 'b', 'x'), FV('a'), FV('b'))", 0, "x1x"},
      {"FSET", "FSET('', 7)", 0, "7"},
      Arity("FSET", "FSET('a', 1, 'b')"), Arity("FSET", "FSET('a')"),
      {"FSETVARS", "FSETVARS('a=1;b=2', ';', 1)", 0, "2"},
      {"FSETVARS", "FS(FSETVARS('a=1;b=2', ';', 1), FV('a'), FV('b'))", 0, "212"},
      {"FSETVARS", "FSETVARS('=1;b=2;', ';', 1)", 0, "2"},
      {"FSETVARS", "FS(FSETVARS('a=1,b=2', '', 1), FV('a'))", 0, "11,b=2"},
      {"FSETVARS", "FSETVARS('', ',', 0)", 0, "1"},
      Arity("FSETVARS", "FSETVARS('a=1', ';')"),
      {"FSWAP", "FSWAP('s', 5)", 0, "0"},
      {"FSWAP", "FS(FSWAP('s', 'x'), FV('s'))", 0, "0x"},
      {"FSWAP", "FS(FSET('s', 3), FSWAP('s', 4), FV('s'))", 0, "334"},
      {"FSWAP", "FP(2, FSWAP('s', 4), FV('s') < 10)", 0, "0"},  // stored as text
      Arity("FSWAP", "FSWAP('s')"),
      {"FSETOPT", "FSETOPT('FT_FIELD', 'Other')", 0, "Other"},
      {"FGETOPT", "FS(FSETOPT('k', 'v'), FGETOPT('K'))", 0, "vv"},
      {"FGETOPT", "FGETOPT('ft_field')", 0, "@0"},
      {"FGETOPT", "FGETOPT('none')", 0, ""},
      Arity("FSETOPT", "FSETOPT('k')"), Arity("FGETOPT", "FGETOPT()"),
      {"FPARSE", R"(FPARSE('p', "FE('x')+A*B"))", 0, "FE_x,A,B"},
      {"FPARSE", R"(FPARSE('PARAMETERS', 'A+a'))", 0, "a"},
      {"FPARSE", "FPARSE('q', 'A')", 8, "Too many or missing parameters: FPARSE('q', 'A')"},
      Arity("FPARSE", "FPARSE('p')"), Arity("FPARSE", "FPARSE('', 'A')"),
  });
}

// The board text of F64, built bit by bit: eight lines of eight digits,
// highest bit first.
std::string Board(uint64_t value) {
  // Bit 63 comes first and a newline follows every bit that is a multiple of 8, so the text is
  // always 64 digits plus 8 newlines, the 72 bytes checked below. Board(1) equals kBoardOfOne.
  std::string text;
  for (int bit = 63; bit >= 0; --bit) {
    text += (value >> bit) & 1 ? '1' : '0';
    if (bit % 8 == 0) text += '\n';
  }
  return text;
}

// One parser for the whole test, so the masks stored by the first formula can be used by name in
// every later one.
TEST(Functions, ConsoleFormulas) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  const Outcome constants = Eval(
      parser,
      "FSET('W',0x8080808080808080,'E',0x0101010101010101,'E1',0x0101010101010100,"
      "'N',0xff00000000000000,'S',0x00000000000000FF,'A1H8',0x0102040810204080,"
      "'A1G7',0x0002040810204080,'H1G7',0x0002040810204081,'H1A8',0x8040201008040201,"
      "'H1H8',0x0102040810204081,'A2A8G8',0xFEFCF8F0E0C08000,'A1A8h8',0xFFFEFCF8F0E0C080,"
      "'BIT',0x0000000000080000)");
  // FSET answers its last value, BIT = 0x80000, which prints as 524288.
  ASSERT_EQ(constants.code, 0);
  EXPECT_EQ(constants.text, "524288");

  // The same masks as uint64_t, so the C++ expressions give the expected boards. Their wrap-around
  // at 64 bits matches the formula results, e.g. 0x0-E-0x1.
  const uint64_t W = 0x8080808080808080, E = 0x0101010101010101, E1 = 0x0101010101010100;
  const uint64_t H1G7 = 0x0002040810204081, H1A8 = 0x8040201008040201, H1H8 = 0x0102040810204081;
  const uint64_t BIT = 0x0000000000080000;
  // "#&" and "#^" bind below "-", "-" below "*" and "/"; left to right.
  const struct {
    // Parenthesised in C++ by the binding rule above: "BIT*H1A8#&E" is ((BIT * H1A8) & E).
    const char* formula;
    uint64_t value;
  } demos[] = {
      {"F64((((BIT*H1G7)#&W)-0x1)#&(BIT*H1G7)#^BIT)", ((((BIT * H1G7) & W) - 1) & (BIT * H1G7)) ^ BIT},
      {"F64(((BIT*H1A8#&E)-0x1)#&(BIT*H1A8)#^BIT)", ((((BIT * H1A8) & E) - 1) & (BIT * H1A8)) ^ BIT},
      {"F64((BIT*H1A8)#^((BIT*H1A8)/0x40000000000000)*H1A8)",
       (BIT * H1A8) ^ (((BIT * H1A8) / 0x40000000000000) * H1A8)},
      {"F64((BIT*H1H8)#^((BIT*H1H8)/0x100000000000000*H1H8))",
       (BIT * H1H8) ^ (((BIT * H1H8) / 0x100000000000000) * H1H8)},
      {"F64(BIT*E1)", BIT * E1},
      {"F64((((BIT*E)/0x100000000000000)*E)#^(BIT*E))", (((BIT * E) / 0x100000000000000) * E) ^ (BIT * E)},
      {"F64((E-BIT)#&(0x0-E-0x1)#^BIT)", ((E - BIT) & (0 - E - 1)) ^ BIT},
      {"F64(BIT-((W-BIT)#&W#^W)/0x80)", BIT - ((((W - BIT) & W) ^ W) / 0x80)},
  };
  // Each formula must succeed and print exactly the 72-byte board of its C++ value.
  for (const auto& demo : demos) {
    const Outcome got = Eval(parser, demo.formula);
    EXPECT_EQ(got.code, 0) << demo.formula << ": " << got.text;
    EXPECT_EQ(got.text.size(), 72u) << demo.formula;
    EXPECT_EQ(got.text, Board(demo.value)) << demo.formula;
  }
  // The examples of the console's help text.
  EXPECT_EQ(Eval(parser, "(1 + 2) * 3 / 4").text, "2.25");
  // FSET returns its last value, 0x01, which prints as 1.
  EXPECT_EQ(Eval(parser, "FSET('X',0x00,'Y',0x01)").text, "1");
  EXPECT_EQ(Eval(parser, "FHEX(255)").text, "00000000000000FF");
  EXPECT_EQ(Eval(parser, "FBIN(31)").text, "11111");
  // A mask with bits set at both ends checks the first and last lines of the board.
  EXPECT_EQ(Eval(parser, "F64(0xffff00000000ffff)").text, Board(0xffff00000000ffff));
}

// The digests are expected as 32 uppercase hex digits, including for the empty string.
TEST(Functions, Md5OfTheReferenceStrings) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  for (const auto& c : cases) {
    // Single quotes are safe here because none of the texts contains one.
    EXPECT_EQ(Eval(parser, std::string("FMD5('") + c.text + "')").text, c.digest) << c.text;
  }
}

// A fresh temporary folder per test, removed with all it holds.
class FileFunctions : public testsupport::TempDirTest {
 protected:
  // FTEXT of path through the formula text, quoting it.
  Outcome Ftext(clsParser& parser, const std::string& around, const std::string& path) {
    // Only the first '@' is replaced, and around must contain one: std::string::replace throws
    // std::out_of_range when find returns npos. The path is put inside single quotes unescaped.
    std::string formula = around;
    formula.replace(formula.find('@'), 1, "FTEXT('" + path + "')");
    return Eval(parser, formula);
  }
  // archive_ is declared before parser_, so it is built first and can be handed to parser_'s
  // constructor; swapping the two lines would give the parser an archive that is not yet built.
  kelvora::clsPlainArchive archive_;
  clsParser parser_{&archive_};
};

TEST_F(FileFunctions, FtextReadsWholeRegularFiles) {
  // Bytes 1 to 255 but not 0, since a NUL ends what FTEXT returns (the nul.bin case gives "ab").
  std::string bytes;
  for (int b = 1; b <= 255; ++b) bytes += static_cast<char>(b);
  const std::string all = Write("all.bin", bytes);
  EXPECT_EQ(Ftext(parser_, "FLEN(@)", all).text, "255");
  // Byte value b sits at 1-based position b, so FMID(@, 200, 1) is the byte 200, the same as
  // FCHAR(200).
  EXPECT_EQ(Ftext(parser_, "FMID(@, 200, 1) = FCHAR(200)", all).text, "1");
  EXPECT_EQ(Ftext(parser_, "@", all).text, bytes);

  const std::string empty = Write("empty.txt", "");
  const Outcome none = Ftext(parser_, "@", empty);
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.text, "");

  EXPECT_EQ(Ftext(parser_, "@", Write("nul.bin", std::string("ab\0cd", 5))).text, "ab");
  // Backslashes name the same path.
  std::string dos = all;
  // Every '/' of the absolute path becomes '\', and FTEXT must still find the same 255-byte file.
  for (char& c : dos) c = c == '/' ? '\\' : c;
  EXPECT_EQ(Ftext(parser_, "FLEN(@)", dos).text, "255");
}

// Anything that opens for reading is read without waiting: a FIFO gives
// what its writer has written so far (nothing without a writer), a device
// what it has now. A folder or a missing file is not found.
TEST_F(FileFunctions, FtextReadsWithoutWaiting) {
  // dir comes from TempDirTest and is removed with the FIFO after the test.
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Outcome none = Ftext(parser_, "@", fifo);  // no writer
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.text, "");
  // A writer that has written a few bytes and stays, with more to come.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "abc", 3), 3);
  // FTEXT consumes the three bytes, so the next read finds nothing while the writer stays open.
  EXPECT_EQ(Ftext(parser_, "@", fifo).text, "abc");
  EXPECT_EQ(Ftext(parser_, "FLEN(@)", fifo).text, "0");  // nothing more yet
  close(writer);
  close(reader);
  EXPECT_EQ(Ftext(parser_, "FLEN(@)", "/dev/null").text, "0");

  // A missing file and a folder both give code 22 with the FTEXT call quoted.
  for (const std::string& path : {dir + "/missing.txt", dir}) {
    const Outcome got = Ftext(parser_, "@", path);
    EXPECT_EQ(got.code, 22) << path;
    EXPECT_EQ(got.text, "File not found: FTEXT('" + path + "')");
  }
}

// A file larger than a formula's text may be ends the formula with code 1
// and an empty result; one that tells its size is not read then (a sparse
// file of 300 MiB costs nothing). A file that tells no size (a FIFO, a
// device, the files of /proc) is read up to 16 MiB, or up to the text
// limit when that is lower.
TEST_F(FileFunctions, FtextKeepsToTheTextLimit) {
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Both ends are non-blocking, so neither open waits for the other side and the drain loop below
  // stops once the FIFO is empty.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::string sparse = Write("sparse.txt", "");
  // The file grows to 300 MiB (300 << 20 bytes) without writing any data. It reports that size, so
  // the default limit rejects it without reading it.
  ASSERT_EQ(truncate(sparse.c_str(), off_t{300} << 20), 0);
  struct Case {
    int64_t limit;
    std::string path;
    std::string fifoHolds;  // written to the FIFO first
    int code;
    const char* length;
  };
  // At a limit of 100 the 100-byte cases pass and the 101-byte cases end with code 1. The last
  // three cases use the default limit: a sparse file that reports its size, a device that never
  // ends, and a /proc file.
  const Case cases[] = {
      {100, Write("100.txt", std::string(100, 'a')), "", 0, "100"},
      {100, Write("101.txt", std::string(101, 'a')), "", 1, ""},
      {100, fifo, std::string(100, 'b'), 0, "100"},
      {100, fifo, std::string(101, 'b'), 1, ""},
      {clsParser::kDefaultMaxTextBytes, sparse, "", 1, ""},
      {clsParser::kDefaultMaxTextBytes, "/dev/zero", "", 1, ""},
      {clsParser::kDefaultMaxTextBytes, "/proc/self/pagemap", "", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " at " + std::to_string(c.limit));
    if (!c.fifoHolds.empty()) {
      // The bytes go in before FTEXT runs, so FTEXT sees them at once without waiting.
      ASSERT_EQ(write(writer, c.fifoHolds.data(), c.fifoHolds.size()), static_cast<ssize_t>(c.fifoHolds.size()));
    }
    // The limit stays set after the case, so every case sets its own.
    parser_.maxTextBytes = c.limit;
    // Starting from "unchanged" shows that code 1 also empties the result, not only leaves it
    // alone.
    clsString result("unchanged");
    EXPECT_EQ(parser_.Compute(ClsText("FLEN(FTEXT('" + c.path + "'))"), result, false), c.code);
    EXPECT_EQ(Bytes(result), c.length);
    // Empties what FTEXT left in the FIFO, e.g. after the 101-byte case stopped early, so the next
    // case starts from an empty FIFO. read fails once the FIFO is empty, which ends the loop.
    for (char drain[256]; read(reader, drain, sizeof drain) > 0;) {
    }
  }
  close(writer);
  close(reader);
  // The parser must still compute after the failed reads.
  EXPECT_EQ(Eval(parser_, "1+1").text, "2");
}

TEST(Functions, VariablesAcrossFormulas) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  // Variables persist in the parser: a is 5 and b is x for the next formulas.
  EXPECT_EQ(Eval(parser, "FSET('a', 5, 'b', 'x')").text, "x");
  EXPECT_EQ(Eval(parser, "a*2 & b").text, "10x");
  EXPECT_EQ(Eval(parser, "FSWAP('a', 7)").text, "5");
  // a is now 7, and FSWAP on the unset c returns 0, giving "70".
  EXPECT_EQ(Eval(parser, "a & FSWAP('c', 1)").text, "70");
  EXPECT_EQ(Eval(parser, "FSETVARS('a=1;b=2', ';', 1)").text, "2");
  EXPECT_EQ(Eval(parser, "a+b").text, "3");
  // With a third argument of 0, FSETVARS drops the stored variables: only the five predefined
  // names are left, and a is then unknown (code 4).
  EXPECT_EQ(Eval(parser, "FSETVARS('', ',', 0)").text, "1");
  EXPECT_EQ(Eval(parser, "FVARNAMES('')").text, "CR,CRLF,LF,NULL,TAB,");
  EXPECT_EQ(Eval(parser, "a").code, 4);
  EXPECT_EQ(Eval(parser, "FSETOPT('FT_FIELD','Other')").text, "Other");
  EXPECT_EQ(Eval(parser, "FGETOPT('ft_field')").text, "Other");
  // FSETOPT of FT_FIELD writes the parser's public ftField, readable from C++.
  EXPECT_STREQ(parser.ftField.data, "Other");
  EXPECT_EQ(Eval(parser, "FPARSE('p', \"FE('x')+A*B\")").text, "FE_x,A,B");
}

TEST(Functions, ResettingVariablesKeepsPushedScopes) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  // Pushing moves ScopeIndex to 2, and clearing variables with FSETVARS mode 0 must leave it
  // there.
  ASSERT_TRUE(parser.PushScope());
  EXPECT_EQ(Eval(parser, "FSET('z', 1)").text, "1");
  EXPECT_EQ(parser.ScopeIndex(), 2);
  EXPECT_EQ(Eval(parser, "FSETVARS('y=2', ',', 0)").text, "1");
  EXPECT_EQ(parser.ScopeIndex(), 2);
  // z is gone and y is the only added name. The separator ';' lists each name with '=' and its
  // value, so NULL shows an empty value.
  EXPECT_EQ(Eval(parser, "FVARNAMES('', ';')").text, "CR=\r;CRLF=\r\n;LF=\n;NULL=;TAB=\t;;y=2");
  // Popping the scope drops y while the predefined CR remains, giving "01".
  EXPECT_TRUE(parser.PopScope());
  EXPECT_EQ(Eval(parser, "FVAROK('y') & FVAROK('CR')").text, "01");
}

TEST(Functions, ExtremeArgumentsStayInBounds) {
  // Arguments at or past the 32-bit limits must give a bounded result. The 99999999999 cases
  // behave like -2147483648, the value FINT gives for 3000000000. As a length it means "to the
  // end" ("c"). As a FCHAR code it is 0 modulo 256 (empty). As a token index it lies below the
  // default 0 (code 23).
  RunTable({
      {"FMID", "FMID('abc', 2147483647, 2147483647)", 0, ""},
      {"FMID", "FMID('abc', 2, 2147483647)", 0, "bc"},
      {"FMID", "FMID('abc', -2147483648, 5)", 0, ""},
      {"FMID", "FMID('abc', 99999999999, 1)", 0, ""},
      {"FMID", "FMID('abc', 1, -2147483648)", 0, "abc"},
      {"FMID", "FMID('abc', 3, 99999999999)", 0, "c"},
      {"FTOKEN", "FTOKEN('a,b', ',', 2147483647)", 0, ""},
      {"FTOKEN", "FTOKEN('a,b', ',', 2147483647, -2147483648)", 0, ""},
      {"FTOKEN", "FTOKEN('a,b', ',', -2147483648)", 0, ""},
      {"FTOKEN", "FTOKEN('a,b', ',', 99999999999, 0)", 23,
       "DefaultIndex>Index in FTOKEN: FTOKEN('a,b', ',', 99999999999, 0)"},
      {"FTOKENLW", "FTOKENLW('a,b', ',', 2147483647)", 0, ""},
      {"FTOKENRW", "FTOKENRW('a,b', ',', 1, -2147483648)", 0, ""},
      {"FINSTR", "FINSTR('a', 'abc', 2147483647)", 0, "-1"},
      {"FREVERSE", "FREVERSE('abc', 2147483647)", 0, "abc"},
      {"FCHAR", "FCHAR(99999999999)", 0, ""},
      {"FINT", "FINT(1, -2147483648)", 0, "0"},
  });
  // Every block size 1 to 4 over every length 1 to 9: a permutation of
  // the bytes with the outer blocks exchanged.
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  const std::string letters = "abcdefghi";
  // For block 2 and "abcde", the first two bytes must be "de" and the last two "ab". Lengths below
  // twice the block leave the text as it is.
  for (size_t length = 1; length <= letters.size(); ++length) {
    for (size_t block = 1; block <= 4; ++block) {
      const std::string text = letters.substr(0, length);
      const std::string got =
          Eval(parser, "FREVERSE('" + text + "', " + std::to_string(block) + ")").text;
      std::string sorted = got;
      // Sorting the result back to the input shows that no byte is lost, duplicated or read from
      // outside the text.
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, text) << length << "/" << block;
      if (length < 2 * block) {
        EXPECT_EQ(got, text) << length << "/" << block;
        continue;
      }
      EXPECT_EQ(got.substr(0, block), text.substr(length - block)) << length << "/" << block;
      EXPECT_EQ(got.substr(length - block), text.substr(0, block)) << length << "/" << block;
      if (block == 1) {
        EXPECT_EQ(got, std::string(text.rbegin(), text.rend()));
      }
    }
  }
}

// t holds the text "FANY(t,s,t,'')", so evaluating it makes FANY run its own formula again without
// end. The run must stop with code 1 "Generic error", and StateIndex must return to 0, showing
// that each nested state is released.
TEST(Functions, SelfFeedingFanyEndsWithACode) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  ASSERT_EQ(Eval(parser, "FSET('s','~','t',\"FANY(t,s,t,'')\")").code, 0);
  const Outcome got = Eval(parser, "FANY(t,s,t,'')");
  EXPECT_EQ(got.code, 1);
  EXPECT_EQ(got.text, "Generic error: FANY(t,s,t,'')");
  // A leftover state would make this check fail and could affect later formulas on this parser.
  EXPECT_EQ(parser.StateIndex(), 0);
  // Each level of FANY runs in a state of its own; the outer level's
  // replacements reach into the inner template.
  EXPECT_EQ(Eval(parser, "FANY('1~2', '~', \"FANY('a,b', ',', '|#ANY#|', '')\", '/')").text, "11/22");
}

}  // namespace
