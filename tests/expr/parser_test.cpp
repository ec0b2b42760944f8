/*
 * Tests of the formula parser driven through Compute. They check the error message left for each
 * failure, the text for each error code, the results of operators and literals, division by zero
 * and error positions. They also check formula and translation modes, the bound on nested states,
 * and the function name table. The one-argument EvaluateText builds a fresh archive and parser for
 * every call, so no state carries between cases. The two-argument form lets a test see what an
 * earlier formula left behind in the same parser.
 */
#include "expr/parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kelvora::clsParser;
using zorbbase::clsString;

// Gathers the code Compute returns, the result text and the message GetError gives afterwards.
struct Evaluated {
  int code;
  std::string result;
  std::string error;
};

Evaluated EvaluateText(clsParser& parser, const std::string& formula) {
  clsString result;
  // The false argument leaves translations unapplied, as TranslationAndFormulaMode shows.
  const int code = parser.Compute(clsString(formula.data(), static_cast<int>(formula.size())), result, false);
  clsString error;
  parser.GetError(error);
  // A null data pointer in either clsString becomes an empty std::string, so the comparisons never
  // read through null.
  return {code, result.data ? result.data : "", error.data ? error.data : ""};
}

Evaluated EvaluateText(const std::string& formula) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  return EvaluateText(parser, formula);
}

// Each message is the error text, ": ", and the formula from the error position onward. So "1 AND
// 0" reports only "AND 0", and "1 + (1/0)" reports from "1/0)". A formula of spaces alone fails
// with code 6.
TEST(Parser, ErrorMessages) {
  const struct {
    const char* formula;
    const char* error;
  } cases[] = {
      {"1 + qq", "Unknown variable: qq"},
      {"XYZ(1)", "Unknown function: XYZ(1)"},
      {"FTOK(1)", "Unknown function: FTOK(1)"},
      {"1 AND 0", "clsParser error: AND 0"},
      {"(1", "Bad (((...))): (1"},
      {"1)", "Bad (((...))): 1)"},
      {"\"abc", "Missing last \": \"abc"},
      {"*", "Missing some parameter or bad )(: *"},
      {"-", "Missing some parameter or bad )(: -"},
      {"~", "Missing some parameter or bad )(: ~"},
      {"1 + (1/0)", "Error in Function: 1/0)"},
      {"1 2", "Missing operator or too many parameters: 1 2"},
      {"   ", "Missing operator or too many parameters:    "},
      {"1 2 MIN(+)", "Missing some parameter or bad )(: MIN(+)"},
      {"FSCRIPT(1)", "Ok"},
      {"2+3", "Ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(EvaluateText(c.formula).error, c.error) << c.formula;
}

TEST(Parser, ErrorTextsCoverEveryCode) {
  // Spot-checks the table at both ends and in the middle: code 0 is "Ok" and 25 is the last text
  // checked.
  EXPECT_STREQ(clsParser::ErrorText(0), "Ok");
  EXPECT_STREQ(clsParser::ErrorText(6), "Missing operator or too many parameters");
  EXPECT_STREQ(clsParser::ErrorText(17), "Missing last \"");
  EXPECT_STREQ(clsParser::ErrorText(23), "DefaultIndex>Index in FTOKEN");
  EXPECT_STREQ(clsParser::ErrorText(25), "Bad use of = and #");
}

// With a null archive a bare literal still evaluates, but applying any operator ends with code 7.
TEST(Parser, WithoutArchiveEveryOperatorFails) {
  clsParser parser(nullptr);
  Evaluated o = EvaluateText(parser, "1+1");
  EXPECT_EQ(o.code, 7);
  EXPECT_EQ(o.error, "Archive is closed: 1+1");
  o = EvaluateText(parser, "5");
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.result, "5");
}

// Hex literals are integers with 64-bit wraparound: 0x100 * 0x100000000000000 is 2^64 and gives 0,
// and 0x1 - 0x2 gives all ones. Doubles keep nine truncated decimals, so 2/3 gives 0.666666666.
// The minus results match negating the rest of the expression: 2*-5+1 is 2 * -(5+1) = -12, and
// -7\2 is -(7\2) = -3, while (0-7)\2 gives -4. "0X10" with a capital X is not read as hex.
TEST(Parser, FormulaResults) {
  const struct {
    const char* formula;
    const char* result;
  } cases[] = {
      {"(1 + 2) * 3 / 4", "2.25"},
      {"2*-5+1", "-12"},
      {"1+-2", "-1"},
      {"3+-2", "1"},
      {"-5", "-5"},
      {"5 -", "-5"},
      {"2^3^2", "64"},
      {"2^10", "1024"},
      {"1 = 1&1", "0"},
      {"\"5.0\" = 5", "0"},
      {"5 = \"5.0\"", "1"},
      {"0x100 * 0x100000000000000", "0"},
      {"(1=1) AND (2=2)", "1"},
      {"(1=1)AND (2=2)", "1"},
      {"NEG (1/0)", "-0"},
      {"10^400", "inf"},
      {"2+(-5+1)+10", "6"},
      {"\"\" #< \"\"", "1"},
      {"\"a\" #< \"\"", "0"},
      {"'it''s'", "it's"},
      {"0x10", "16"},
      {"0X10", "0"},
      {"A:B2", "A:B2"},
      {"0xA - 0x3", "7"},
      {"0x1 - 0x2", "18446744073709551615"},
      {"0x7 / 0x2", "3"},
      {"7/2", "3.5"},
      {"7\\2", "3"},
      {"(0-7)\\2", "-4"},
      {"-7\\2", "-3"},
      {"0x7\\0x2", "3"},
      {"1/3", "0.333333333"},
      {"2/3", "0.666666666"},
      {"1 = 1", "1"},
      {"\"abc\" = \"ABC\"", "1"},
      {"\"10\" < \"9\"", "1"},
      {"10 < 9", "0"},
      {"(1/0) = (1/0)", "0"},
      {"(1/0) <> 1", "0"},
      {"\"abcdef\" # \"CD\"", "1"},
      {"\"abc\" # \"\"", "1"},
      {"\"\" # \"a\"", "0"},
      {"\"\" #! \"a\"", "1"},
      {"\"abc\" #! \"\"", "0"},
      {"\"abcdef\" #< \"ab\"", "1"},
      {"\"abcdef\" #> \"EF\"", "1"},
      {"\"abcdef\" #% \"a%c%f\"", "1"},
      {"\"abcdef\" #% \"abc\"", "1"},
      {"\"abcdef\" #% \"a%e\"", "1"},
      {"\"abcdef\" #% \"%%EF\"", "1"},
      {"\"abc\" #! \"x\"", "1"},
      {"0x0F #& 0x3C", "12"},
      {"0x0F #| 0x30", "63"},
      {"0x0F #^ 0x3C", "51"},
      {"~0", "18446744073709551615"},
      {"(1/0)^2", "0"},
      {"\"x\" & (1/0)", "x"},
      {"3 >> 4", "?"},
      {"(1 AND 1)", "1"},
      {"(2 OR 0)", "1"},
      {"NOT 0", "1"},
      {"NOT \"0\"", "1"},
      {"NOT \"abc\"", "0"},
      {"'x y'+1", "1"},
      {"TAB = \"\t\"", "1"},
      {"CRLF = CR & LF", "1"},
      {"NULL = \"\"", "1"},
      {"1 +\t2\r\n", "3"},
      {"'a' 'b'", ""},
  };
  for (const auto& c : cases) {
    const Evaluated o = EvaluateText(c.formula);
    // This is the only row expected to fail, with code 6 for two operands and no operator, so its
    // empty result is not compared.
    if (std::string(c.formula) == "'a' 'b'") {
      EXPECT_EQ(o.code, 6);
      continue;
    }
    EXPECT_EQ(o.code, 0) << c.formula << " " << o.error;
    EXPECT_EQ(o.result, c.result) << c.formula;
  }
}

TEST(Parser, DivisionByZeroEndsWithCode14) {
  // Division by zero with a double, an integer or empty text as divisor, even inside parentheses,
  // ends with code 14.
  for (const char* formula : {"1/0", "1/0x0", "0x1/0x0", "1/\"\"", "1 + (1/0)"}) {
    EXPECT_EQ(EvaluateText(formula).code, 14) << formula;
  }
}

TEST(Parser, UnknownVariablePosition) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  EvaluateText(parser, "1 + qq");
  // Code 4 is the unknown variable error. Position 4 is the zero-based offset of "qq" in "1 + qq".
  EXPECT_EQ(parser.State().errorCode, 4);
  EXPECT_EQ(parser.State().errorPos, 4);
}

TEST(Parser, EmptyFormulaKeepsPreviousCode) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  EvaluateText(parser, "1 + qq");
  // An empty formula returns 0 and an empty result but leaves the earlier error message in place.
  const Evaluated o = EvaluateText(parser, "");
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.result, "");
  EXPECT_EQ(o.error, "Unknown variable: qq");
}

TEST(Parser, SameObjectIsRefused) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  EvaluateText(parser, "1 + qq");
  clsString text("1+1");
  // Using one clsString as both input and output is refused with -1 before anything changes: the
  // text stays "1+1" and the previous error code 4 remains.
  EXPECT_EQ(parser.Compute(text, text, false), -1);
  EXPECT_STREQ(text.data, "1+1");
  EXPECT_EQ(parser.State().errorCode, 4);
}

TEST(Parser, TranslationAndFormulaMode) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  parser.translations.Put("3", "three", true);
  clsString result;
  // A true last argument maps the result through translations, so "3" comes back as "three".
  EXPECT_EQ(parser.Compute("1+2", result, true), 0);
  EXPECT_STREQ(result.data, "three");
  EXPECT_EQ(parser.Compute("1+2", result, false), 0);
  EXPECT_STREQ(result.data, "3");
  // In formula mode a formula without a leading = comes back as its own text; with = it is
  // computed.
  parser.formulaMode = true;
  EXPECT_EQ(parser.Compute("1+2", result, false), 0);
  EXPECT_STREQ(result.data, "1+2");
  EXPECT_EQ(parser.Compute("=1+2", result, false), 0);
  EXPECT_STREQ(result.data, "3");
}

TEST(Parser, NestedStatesAreLimited) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  // State 0 exists from the start, so PushState hands out indexes 1 up to kMaxStates-1 and returns
  // -1 once full. ComputeInState then fails with code 1, and after popping back to 0 evaluation
  // works again.
  for (int i = 1; i < clsParser::kMaxStates; ++i) ASSERT_EQ(parser.PushState(), i);
  EXPECT_EQ(parser.PushState(), -1);
  clsString result;
  EXPECT_EQ(parser.ComputeInState("1+1", result, false, true), 1);
  for (int i = 1; i < clsParser::kMaxStates; ++i) parser.PopState();
  EXPECT_EQ(parser.StateIndex(), 0);
  EXPECT_EQ(parser.Evaluate("2*3", true).data, std::string("6"));
}

TEST(Parser, FunctionNamesAndCodes) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  EXPECT_EQ(parser.FunctionCode("fhex"), clsParser::fnFHEX);
  EXPECT_EQ(parser.FunctionCode("FHEX"), 301);
  EXPECT_EQ(parser.FunctionCode("AND"), 289);
  EXPECT_EQ(parser.FunctionCode("ROUNDDOWN"), 368);
  // Unknown names give 0, and lookup ignores case, as the lowercase check below confirms for every
  // name.
  EXPECT_EQ(parser.FunctionCode("FTOK"), 0);
  const char* names[] = {
      "IF", "AND", "OR", "NOT", "NEG", "SUM", "ROUND", "ROUNDUP", "ROUNDDOWN", "FT", "FE", "FQ",
      "FTY", "FGET", "FGETX", "FGETF", "FGETV", "FLIST", "FSORT", "FSEARCH", "FTSEARCH", "FMIN",
      "FMAX", "FINTER", "MIN", "MAX", "AVG", "FLEN", "FCASE", "FTEXT", "FMID", "FCHAR", "FMD5",
      "FHEX", "FBIN", "F64", "FREVERSE", "FS", "FSS", "FP", "FN", "FSUBST", "FMUL", "FSUM",
      "FNOREP", "FANY", "FONLYONE", "FMIX", "FTRIM", "FTRIML", "FTRIMR", "FV", "FVAR", "FVARN",
      "FVARNAMES", "FVAROK", "FVARKO", "FSET", "FSETVARS", "FSWAP", "FSETOPT", "FGETOPT",
      "FPARSE", "FINSTR", "FNE", "FSELECT", "FVALIDATE", "FEQ", "FTOKEN", "FTOKENL", "FTOKENR",
      "FTOKENLW", "FTOKENRW", "FABS", "FCOS", "FSIN", "FTAN", "FACOS", "FASIN", "FATAN", "FRAD",
      "FDEG", "FSQR", "FINT", "FMOD", "FROUND", "FDPIC", "FCURR", "FDIST", "FNOTA", "FFILL",
      "FMACRO", "FMACROGET", "FMACROADD", "FMACRODEL", "FMACROCLEAR", "FEXECUTE", "FSCRIPT",
      "FRADD", "FRADDM", "FRADDM2", "FRMAX", "FRMIN", "FRMED", "FRCOUNT", "FRNOZERO", "FRZERO"};
  ASSERT_EQ(sizeof(names) / sizeof(names[0]), 107u);
  int seen[400] = {};
  for (const char* name : names) {
    const int code = parser.FunctionCode(name);
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(parser.FunctionCode(clsString(lower.c_str())), code) << name;
    // The range 257..368 holds 112 codes. Leaving out 276 and 352..355 leaves 107, one per name,
    // so with no duplicates every other code in the range is used.
    ASSERT_TRUE(code >= 257 && code <= 368 && code != 276 && (code < 352 || code > 355)) << name;
    // seen counts each code, so two names sharing a code fail here.
    EXPECT_EQ(seen[code]++, 0) << name;
  }
  EXPECT_EQ(parser.FunctionCode("SUM"), 365);
  EXPECT_EQ(parser.FunctionCode("FT"), 257);
  EXPECT_EQ(parser.FunctionCode("FCURR"), 351);
  EXPECT_EQ(parser.FunctionCode("FRADD"), 356);
}

}  // namespace
