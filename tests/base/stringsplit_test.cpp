// clsString::Tokenize and clsString::SplitByKeywords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/string.h"
#include "tests/base/text_support.h"
#include "base/strings.h"
#include "base/textlists.h"

namespace zorbbase {
namespace {

using testsupport::Bytes;
using testsupport::ClsText;
using Tokens = std::vector<std::string>;

// Each row runs Tokenize with a delimiter set, a quoted-runs flag, a quote character and a
// begin/end marker pair. Delimiters come back as tokens of their own, and each expected list ends
// in an empty token except the unclosed CDATA row, which yields no tokens at all.
TEST(Tokenize, Table) {
  const struct {
    std::string text, delimiters;
    bool quotedRuns;
    char quote;
    std::string begin, end;
    Tokens expected;
  } cases[] = {
      {"a <b>", "<>", false, '"', "", "", {"a", "<", "b", ">", ""}},
      {"  ", ",", false, 0, "", "", {"", ""}},
      // The XML reader: CDATA kept whole and untrimmed (the blank before it is
      // dropped), quotes hide delimiters.
      {"<a t=\"x>y\"> <![CDATA[ <b> ]]></a>", "<>", false, '"', "<![CDATA[", "]]>",
       {"<", "a t=\"x>y\"", ">", " <b> ", "<", "/a", ">", ""}},
      {"x<![CDATA[ <b> ]]>y", "<>", false, '"', "<![CDATA[", "]]>", {" <b> ", "y", ""}},
      {"x<![CDATA[never closed", "<>", false, '"', "<![CDATA[", "]]>", {}},
      // The attribute reader: blanks split, apostrophe runs stay together.
      {"a='x y' b", " ", false, '\'', "", "", {"a='x y'", " ", "b", ""}},
      // The SQL splitter: quoted runs are tokens of their own, doubled quotes kept.
      {"x='it''s'", " =", true, '\'', "", "", {"x", "=", "'it''s'", ""}},
      {"f('a b',c)", " ,", true, '\'', "", "", {"f('a b'", ",", "c)", ""}},
      {"'open", " ", true, '\'', "", "", {"'open", ""}},
      {"'open", " ", false, '\'', "", "", {"'open", ""}},
  };
  for (const auto& c : cases) {
    clsCStrings tokens;
    // The stale token shows that Tokenize clears the list before filling it, and that a rejected
    // text leaves it empty.
    tokens.Add(clsString("stale"));
    const int n = ClsText(c.text).Tokenize(c.delimiters.c_str(), tokens, c.quotedRuns, c.quote,
                                        ClsText(c.begin), ClsText(c.end));
    Tokens got;
    for (int i = 0; i < tokens.count; ++i) got.push_back(Bytes(*tokens.items[i]));
    // The return value is the number of tokens now in the list.
    EXPECT_EQ(n, tokens.count);
    EXPECT_EQ(got, c.expected) << c.text;
  }
  clsCStrings tokens;
  // A string with no buffer yields zero tokens.
  EXPECT_EQ(clsString().Tokenize("<>", tokens, false, '"', clsString(), clsString()), 0);
}

// Each keyword is found without regard to case and outside apostrophe quotes. Its clause runs from
// after the keyword to the next keyword found, and it is keyed by the keyword as spelled in the
// list. Text before the first keyword is dropped. Matches need no word boundary, so selection
// gives select=ion. When from stands before select, from gets no clause and the clause of select
// runs to the end of the text.
TEST(SplitByKeywords, ClausesFollowTheirKeywords) {
  const struct {
    std::string text;
    std::vector<std::string> keywords;
    Tokens expected;  // key=clause
  } cases[] = {
      {"select a from t where x=1", {"select", "from", "where"},
       {"select= a ", "from= t ", "where= x=1"}},
      {"SELECT a FROM t", {"select", "order", "from"}, {"select= a ", "from= t"}},
      {"pre select 'from x' from t", {"select", "from"}, {"select= 'from x' ", "from= t"}},
      {"selection", {"select"}, {"select=ion"}},
      {"from t select a", {"select", "from"}, {"select= a"}},  // searched in list order
      {"nothing here", {"select"}, {}},
      {"", {"select"}, {}},
  };
  for (const auto& c : cases) {
    clsCStrings keywords;
    for (const auto& k : c.keywords) keywords.Add(ClsText(k));
    clsStrings result;
    result.AddValue("kept");  // the result list is not cleared
    const int n = ClsText(c.text).SplitByKeywords(keywords, result);
    // The count includes the kept entry, which shows that the result list is appended to.
    EXPECT_EQ(n, result.count);
    Tokens got;
    // Starts at 1 to skip the kept entry.
    for (int i = 1; i < result.count; ++i) got.push_back(Bytes(result.GetKeyText(i)) + "=" + Bytes(result.GetAt(i)));
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace zorbbase
