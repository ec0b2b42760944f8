/*
 * Tests of clsVariabili, a scope keeping variables sorted by name with case ignored, and of the
 * parser's stack of scopes. Lookup runs from the innermost scope outward, popping stops at scope
 * 0, names with $ are normalised, and ResetVariables clears values but keeps depth and constants.
 * Listed renders a scope through a clsTextBuilder tied to a throwaway parser, so a test can set
 * the text limit the list must fit.
 */
#include "expr/scopes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "expr/parser.h"

namespace {

using kelvora::clsParser;
using kelvora::clsStackValue;
using kelvora::clsVariabili;
using zorbbase::clsString;

// The scope's list as List appends it to an empty text; "refused" when the
// text limit refused it.
std::string Listed(const clsVariabili& scope, const char* separator, const char* filter, bool withValues,
                   bool all, int64_t limit = clsParser::kDefaultMaxTextBytes) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  parser.maxTextBytes = limit;
  kelvora::clsTextBuilder out(parser);
  // List returns false when the text would pass the parser's limit, and that shows as "refused".
  if (!scope.List(out, separator, filter, withValues, all)) return "refused";
  return out.Text().HasText() ? out.Text().data : "";
}

TEST(Variabili, NamesIgnoreCaseAndKeepFirstSpelling) {
  clsVariabili scope;
  EXPECT_EQ(scope.Set("x", clsStackValue(1.0)), 0);
  // "X" matches "x" with case ignored, so it updates the same entry: the count stays 1 and the
  // list keeps the first spelling.
  EXPECT_EQ(scope.Set("X", clsStackValue(2.0)), 0);
  EXPECT_EQ(scope.Count(), 1u);
  EXPECT_EQ(scope.Find("x"), 0);
  EXPECT_EQ(scope.GetByIndex(0).number, 2.0);
  EXPECT_EQ(Listed(scope, ";", "", false, true), "x");
  // A new name that sorts first gets index 0 (the index is counted after
  // the insertion, whatever order a compiler evaluates arguments in).
  EXPECT_EQ(scope.Set("abc", clsStackValue("long")), 0);
  // "ab" sorts before "abc", so it takes index 0 and moves "abc" to index 1.
  EXPECT_EQ(scope.Set("ab", clsStackValue("short")), 0);
  EXPECT_EQ(scope.Find("AB"), 0);
  EXPECT_EQ(scope.Find("abc"), 1);
  // Find matches whole names only, so the prefix "a" gives -1.
  EXPECT_EQ(scope.Find("a"), -1);
  // An index past the end gives a text value, and -1 gives one of length 0.
  EXPECT_EQ(scope.GetByIndex(7).kind, clsStackValue::kText);
  EXPECT_EQ(scope.GetByIndex(-1).Length(), 0);
}

TEST(Variabili, ListsWithValuesAndFilter) {
  clsVariabili scope;
  scope.Set("x", clsStackValue(2.5));
  scope.Set("s", clsStackValue("abc"));
  // Entries come out sorted as name=value joined by the separator. With all false, only names
  // matching the filter (case ignored) are listed.
  EXPECT_EQ(Listed(scope, ";", "", true, true), "s=abc;x=2.5");
  EXPECT_EQ(Listed(scope, ";", "X", true, false), "x=2.5");
  EXPECT_EQ(Listed(scope, ";", "q", true, false), "");
  // The list stops at the text limit: 11 bytes fit, 10 do not.
  EXPECT_EQ(Listed(scope, ";", "", true, true, 11), "s=abc;x=2.5");
  EXPECT_EQ(Listed(scope, ";", "", true, true, 10), "refused");
}

TEST(ParserScopes, InnerHidesOuterAndPopStopsAtZero) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  // A new parser starts at scope index 1, above scope 0, which holds constants such as CR.
  EXPECT_EQ(parser.ScopeIndex(), 1);
  parser.SetGlobalVariable("v", "outer");
  parser.InnermostScope().Set("v", clsStackValue("inner"));
  EXPECT_STREQ(parser.Evaluate("v", false).data, "inner");
  int index = -1;
  // FindVariable returns the scope that holds the name, here the inner scope 1 that hides the
  // global.
  EXPECT_EQ(parser.FindVariable("V", index), &parser.Scope(1));
  EXPECT_TRUE(parser.PopScope());
  EXPECT_STREQ(parser.Evaluate("v", false).data, "outer");
  // PopScope refuses to go below scope 0.
  EXPECT_FALSE(parser.PopScope());
  EXPECT_EQ(parser.ScopeIndex(), 0);
  clsStackValue value;
  EXPECT_TRUE(parser.GetVariable("CR", value));
  EXPECT_STREQ(value.text.data, "\r");
  EXPECT_FALSE(parser.GetVariable("nothing", value));
}

TEST(ParserScopes, DollarNamesAreNormalised) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  parser.InnermostScope().Set("$T.C", clsStackValue(7.0));
  int index = -1;
  // The $ after the point is dropped, so "$T.$C" finds "$T.C", and "$t.c" finds it with case
  // ignored.
  EXPECT_NE(parser.FindVariable("$T.$C", index), nullptr);
  EXPECT_STREQ(parser.Evaluate("$T.$C + 1", false).data, "8");
  EXPECT_STREQ(parser.Evaluate("$t.c", false).data, "7");
}

TEST(ParserScopes, ResetKeepsDepthAndReloadsScopeZero) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  parser.SetGlobalVariable("g", "1");
  parser.PushScope();
  parser.PushScope();
  parser.InnermostScope().Set("inner", clsStackValue(1.0));
  parser.Scope(1).Set("work", clsStackValue(1.0));
  // Every scope is emptied, the global "g" included, but depth stays 3 and scope 0 gets its
  // constants again, such as TAB.
  parser.ResetVariables();
  EXPECT_EQ(parser.ScopeIndex(), 3);
  clsStackValue value;
  EXPECT_FALSE(parser.GetVariable("inner", value));
  EXPECT_FALSE(parser.GetVariable("work", value));
  EXPECT_FALSE(parser.GetVariable("g", value));
  EXPECT_TRUE(parser.GetVariable("TAB", value));
  EXPECT_TRUE(parser.PopScope());
  EXPECT_TRUE(parser.PopScope());
  EXPECT_EQ(parser.ScopeIndex(), 1);
}

TEST(ParserScopes, ConsoleVariablesLiveInTheInnermostScope) {
  kelvora::clsPlainArchive archive;
  clsParser parser(&archive);
  // A variable set straight into the innermost scope is seen by evaluation with no declaration
  // step.
  parser.InnermostScope().Set("S", clsStackValue("e2e4"));
  EXPECT_STREQ(parser.Evaluate("S & \"!\"", false).data, "e2e4!");
}

}  // namespace
