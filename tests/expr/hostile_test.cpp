// Formulas that try to break the evaluator: each must end with a code
// (or its right result) without overrunning the fixed stacks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "expr/parser.h"

namespace {

using kelvora::clsParser;
using zorbbase::clsString;

int Code(clsParser& parser, const std::string& formula, std::string* result = nullptr) {
  clsString out;
  const int code = parser.Compute(clsString(formula.data(), static_cast<int>(formula.size())), out, false);
  if (result) *result = out.data ? out.data : "";
  return code;
}

// prefix, then piece times over.
std::string Repeat(const std::string& piece, int times, const char* prefix = "") {
  std::string out(prefix);
  out.reserve(out.size() + piece.size() * static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(Hostile, DeepNestingAndStrayParentheses) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  EXPECT_EQ(Code(parser, Repeat("(", 10000) + Repeat(")", 10000, "1")), 2);
  EXPECT_EQ(Code(parser, std::string(1 << 20, '(')), 2);
  EXPECT_EQ(Code(parser, std::string(1 << 20, ')')), 5);
  EXPECT_EQ(Code(parser, Repeat("FHEX(", 300)), 2);
  EXPECT_EQ(Code(parser, Repeat("(1)", 600)), 8);
  EXPECT_NE(Code(parser, Repeat("*-1", 600)), 0);
  EXPECT_NE(Code(parser, Repeat("-", 1 << 16)), 0);
  // The parser still works afterwards.
  std::string result;
  EXPECT_EQ(Code(parser, "(1 + 2) * 3 / 4", &result), 0);
  EXPECT_EQ(result, "2.25");
}

// A text a formula would build past the size limit ends the formula with
// code 1 and an empty result before it is built; the parser goes on.
TEST(Hostile, TextsAreBounded) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  std::string result = "unchanged";
  EXPECT_EQ(Code(parser, "FLEN(FFILL(\"x\",2000000000,\"a\"))", &result), 1);
  EXPECT_EQ(result, "");
  EXPECT_EQ(Code(parser, "FFILL(\"x\",-2000000000,\"a\")"), 1);
  parser.maxTextBytes = 100;
  const struct {
    const char* formula;
    int code;
  } cases[] = {
      {"FLEN(FFILL(\"x\",100,\"a\"))", 0},
      {"FLEN(FFILL(\"x\",101,\"a\"))", 1},
      {"FLEN(FFILL(\"x\",50,\"a\") & FFILL(\"y\",50,\"b\"))", 0},
      {"FLEN(FFILL(\"x\",50,\"a\") & FFILL(\"y\",51,\"b\"))", 1},
      {"IF(1, FFILL(\"x\",60,\"a\") & FFILL(\"y\",60,\"b\"), 0)", 1},  // no function hides it
      {"FLEN(FSUBST(FFILL(\"x\",50,\"a\"),\"A\",\"aa\"))", 0},
      {"FLEN(FSUBST(FFILL(\"x\",50,\"a\"),\"a\",\"aaa\"))", 1},
      {"FLEN(FSUBST(FFILL(\"x\",90,\"a\"),\"x\",FFILL(\"y\",20,\"b\")))", 1},
      {"FMACROADD(\"m\",\"FLEN(#1#)\") & FMACRO(\"m\",FFILL(\"x\",90,\"a\"))", 0},
      {"FMACRO(\"m\",FFILL(\"x\",99,\"a\"))", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Code(parser, c.formula, &result), c.code) << c.formula;
    if (c.code != 0) {
      EXPECT_EQ(result, "") << c.formula;
    }
  }
  EXPECT_EQ(Code(parser, "1+1", &result), 0);
  EXPECT_EQ(result, "2");
}

// Every function that builds a text counts it against the limit before it
// is made: at the limit it is built, one byte past it the formula ends
// with code 1 and an empty result. F(n) is a text of n bytes.
TEST(Hostile, TextBuildersStopAtTheLimit) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  parser.maxTextBytes = 100;
  auto F = [](int n, char c = 'a') {
    return "FFILL(\"" + std::string(1, c) + "\"," + std::to_string(n) + ",\"" + std::string(1, c) + "\")";
  };
  const struct {
    const char* function;
    std::string fits;     // a result of 100 bytes
    std::string passes;   // a result of more than 100 bytes
  } cases[] = {
      {"FS", "FS(" + F(50) + "," + F(50) + ")", "FS(" + F(50) + "," + F(51) + ")"},
      {"FSS", "FSS(" + F(32, '-') + ",1,2,3,4)", "FSS(" + F(33, '-') + ",1,2,3,4)"},
      {"FQ", "FQ(" + F(49, '\'') + ")", "FQ(" + F(50, '\'') + ")"},
      {"FMIX", "FMIX(\"a,b,c\",\",\",\"1;2\",\";\"," + F(31, '=') + ",\"&\")",
       "FMIX(\"a,b,c\",\",\",\"1;2\",\";\"," + F(32, '=') + ",\"&\")"},
      {"FSUM", "FSUM(\",\"," + F(48, '&') + ",\"1,2,3\",\"1,2,30\")",
       "FSUM(\",\"," + F(48, '&') + ",\"1,2,3\",\"1,2,300\")"},
      {"FANY", "FANY(\"1,2\",\",\",\"FFILL(|x|,49,|a|)\"," + F(2, '-') + ")",
       "FANY(\"1,2\",\",\",\"FFILL(|x|,49,|a|)\"," + F(3, '-') + ")"},
      // The template with the item put in is the text built: 99 and 101 bytes.
      {"FANY template", "FANY(" + F(41) + ",\",\",\"FLEN(|#ANY#|)+FLEN(|#ANY#|)\",\"\")",
       "FANY(" + F(42) + ",\",\",\"FLEN(|#ANY#|)+FLEN(|#ANY#|)\",\"\")"},
      {"FEXECUTE", "FEXECUTE('" + F(50) + "'&LF&'" + F(49) + "')", "FEXECUTE('" + F(50) + "'&LF&'" + F(50) + "')"},
      {"FVARNAMES", "FP(2,FSET('v1'," + F(97) + "),FVARNAMES('v1',';'))",
       "FP(2,FSET('v1'," + F(98) + "),FVARNAMES('v1',';'))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    std::string result;
    EXPECT_EQ(Code(parser, c.fits, &result), 0) << c.fits;
    if (std::string(c.function) != "FANY template") {
      EXPECT_EQ(result.size(), 100u) << c.fits;
    }
    result = "unchanged";
    EXPECT_EQ(Code(parser, "IF(1," + c.passes + ",0)", &result), 1) << c.passes;
    EXPECT_EQ(result, "") << c.passes;
  }
  EXPECT_EQ(Code(parser, "1+1"), 0);
}

// Every function that evaluates a text as a formula counts each evaluation
// against one bound per formula, however the evaluations nest: at the bound
// the formula gives its result, one past it the formula fails with the macro
// error, its states popped, and the next formula counts afresh. Fill(n)
// evaluates n empty lines (n line feeds), the cheapest evaluations there
// are, so each row reaches the bound quickly.
TEST(Hostile, TextEvaluationsShareOneBound) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  const int64_t bound = clsParser::kMaxNestedEvaluations;
  auto Fill = [](int64_t n) { return "FLEN(FEXECUTE(FFILL(\"\"," + std::to_string(n) + ",LF)))"; };
  // m_k calls m_(k-1) twice through FEXECUTE(FMACROGET(...)); a_k does so
  // through FMACRO for odd k and FEXECUTE(FMACROGET(...)) for even k.
  // Either way, calling one makes 2^(k+1)-1 evaluations. w_k is m_k over a
  // leaf of 999 empty lines: w_10 passes the bound on its own.
  const std::string deg = "\xC2\xB0";  // FMACROADD's single quote
  auto Twice = [&deg](const std::string& call, const std::string& below) {
    const std::string once = call == "FMACRO" ? "FMACRO(" + deg + below + deg + ")"
                                               : "FEXECUTE(FMACROGET(" + deg + below + deg + "))";
    return once + "+" + once;
  };
  ASSERT_EQ(Code(parser, "FMACROADD('m0','1')&FMACROADD('a0','1')&FMACROADD('w0',FFILL('',999,LF))"), 0);
  for (int k = 1; k <= 30; ++k) {
    const std::string below = std::to_string(k - 1);
    ASSERT_EQ(Code(parser, "FMACROADD('m" + std::to_string(k) + "','" + Twice("FEXECUTE", "m" + below) + "')"), 0);
    ASSERT_EQ(Code(parser, "FMACROADD('a" + std::to_string(k) + "','" +
                               Twice(k % 2 ? "FMACRO" : "FEXECUTE", "a" + below) + "')"), 0);
    ASSERT_EQ(Code(parser, "FMACROADD('w" + std::to_string(k) + "','" + Twice("FEXECUTE", "w" + below) + "')"), 0);
  }
  const struct {
    const char* function;
    const char* formula;
    int64_t evaluations;
  } cases[] = {
      {"FMACRO", "FMACRO('m0')", 1},
      {"FEXECUTE", "FEXECUTE('1'&LF&'2')", 2},
      {"FEXECUTE(FMACROGET)", "FEXECUTE(FMACROGET('m3'))", 15},
      {"FEXECUTE inside FMACRO", "FMACRO('a3')", 15},
      {"FMACRO inside FEXECUTE", "FEXECUTE(FMACROGET('a2'))", 7},
      {"FVALIDATE", "FVALIDATE('0',1,'$>1',2)", 2},
      {"FANY", "FANY('1,2,3',',','#ANY#*2',';')", 3},
      {"FSCRIPT", "FSCRIPT('print 1'&CR&'print 2')", 1},  // its lines are bounded by its jumps
      {"FEXECUTE inside FSCRIPT", "FSCRIPT('print FEXECUTE(1&LF&2)')", 3},
  };
  std::string all;
  int64_t total = 0;
  for (const auto& c : cases) {
    all += std::string("&'/'&") + c.formula;
    total += c.evaluations;
  }
  const std::string fits = Fill(bound - total) + all;
  std::string result;
  EXPECT_EQ(Code(parser, fits, &result), 0);
  EXPECT_EQ(result, std::to_string(bound - total - 1) + "/1/1\n2/8/8/4/2/2;4;6/0/0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    const std::string passes = Fill(bound - c.evaluations + 1) + "&" + c.formula;
    result = "unchanged";
    EXPECT_EQ(Code(parser, passes, &result), 18);
    EXPECT_EQ(result, "");
    clsString error;
    parser.GetError(error);
    EXPECT_EQ(std::string(error.data), "Error in macro: " + passes);
    EXPECT_EQ(parser.StateIndex(), 0);
  }
  EXPECT_EQ(Code(parser, "FEXECUTE(FMACROGET('w30'))"), 18);
  EXPECT_EQ(parser.StateIndex(), 0);
  EXPECT_EQ(Code(parser, fits, &result), 0);
}

// At the default limit the repeated parts are counted before anything is
// built: a megabyte of input that would make some 300 MB ends at once.
TEST(Hostile, RepeatedTextsAreCountedFirst) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  const std::string mega = "FFILL(\"m\",1000000,\"m\")";
  const std::string items = Repeat(",1", 299, "1");
  const std::string formulas[] = {
      "FMIX(\"" + items + "\",\",\",\"\",\";\"," + mega + ",\"\")",
      "FSS(" + mega + Repeat(",1", 300) + ")",
      "FSUM(\",\"," + mega + ",\"" + items + "\",\"" + items + "\")",
  };
  for (const std::string& formula : formulas) {
    std::string result = "unchanged";
    EXPECT_EQ(Code(parser, formula, &result), 1) << formula.substr(0, 20);
    EXPECT_EQ(result, "");
  }
}

// Digits alone past the double range read as inf, as with a point.
TEST(Hostile, HugeDigitRunsReadAsInf) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  std::string result;
  EXPECT_EQ(Code(parser, "1" + std::string(309, '0'), &result), 0);
  EXPECT_EQ(result, "inf");
  EXPECT_EQ(Code(parser, "1" + std::string(309, '0') + ".0", &result), 0);
  EXPECT_EQ(result, "inf");
}

TEST(Hostile, LongSumGivesItsValue) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  std::string result;
  const int terms = (1 << 20) / 2;
  ASSERT_EQ(Code(parser, Repeat("+1", terms - 1, "1"), &result), 0);
  EXPECT_EQ(result, std::to_string(terms));
}

TEST(Hostile, OperandLimit) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  const std::string operands511 = Repeat(" 1", 510, "1");
  EXPECT_EQ(Code(parser, operands511), 6);
  const std::string operands513 = Repeat(" 1", 512, "1");
  EXPECT_EQ(Code(parser, operands513), 8);
  EXPECT_EQ(parser.State().errorPos, 2 * 511);
}

TEST(Hostile, OddBytes) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  const std::string samples[] = {
      std::string("1+\0+2", 5), "\xff\xfe(", "'", "''''", "\"\"\"", ",,,", "#", "#!", "<>", "~",
      "NOT", "AND", "OR OR", "NEG NEG", "(AND)", "1 AND", "F64(", "$", "_:", "a:b:c",
      "0x", "0b", "1e999999", "1.5e99999999999999999999", "0x" + std::string(40, 'f'), ".", "-", "--1", "1-", "(,)", "MIN(,,,)", "\t\r\n", "X(" ,
      std::string(300, '9'),
  };
  for (const auto& s : samples) {
    const int code = Code(parser, s);
    EXPECT_TRUE(code >= -1 && code <= 25) << s;
    clsString error;
    parser.GetError(error);
  }
}

}  // namespace
