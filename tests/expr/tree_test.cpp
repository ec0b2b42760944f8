/*
 * Checks how clsOperExpression parses formulas: which names ReferencedNames collects, the node
 * tree built when Parse gets true and the postfix list built when it gets false, and that a
 * 200,000-term sum and 100,000 unmatched brackets parse and list without failing.
 */
#include "expr/tree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parses into the tree form and returns the collected names joined by single spaces, or the empty
// string when Join yields null data, as for a formula with no names.
std::string Names(const std::string& formula) {
  kelvora::clsOperExpression expression;
  expression.Parse(zorbbase::clsString(formula.c_str()), true);
  zorbbase::clsStrings names;
  expression.ReferencedNames(names);
  return names.Join(" ").data ? names.Join(" ").data : "";
}

TEST(OperExpression, ReferencedNames) {
  const struct {
    const char* formula;
    const char* names;
  } cases[] = {
      {"A+B*C", "A B C"},
      {"A+A", "A"},
      {"A+a", "a"},
      {"FE('x')+FNOTA(\"y\")", "FE_x NOTA_y"},
      {"FVAR('z')", "z"},
      {"FVAROK('w')+1", "w 1"},
      {"FE(x)", "x"},
      {"'abc'+1", "1"},
      {"'x y'+1", "1"},
      {"ORDER+1", "1"},
      {"F(a,b)", "a b"},
      {"A+2", "A 2"},
      {"", ""},
      {"a)", "a"},
      {"a,b", "a b"},
      {"((", ""},
      {"(a+b)*c - FMAX(d, e)", "a b c d e"},
  };
  // The cases show several rules. A name counts once regardless of case, and A+a keeps the later
  // spelling. Numbers count as names. Quoted texts and ORDER are skipped. FE and FNOTA arguments
  // get prefixes. Malformed text still yields what it can.
  for (const auto& c : cases) EXPECT_EQ(Names(c.formula), c.names) << c.formula;
}

TEST(OperExpression, TreeShape) {
  kelvora::clsOperExpression expression;
  expression.Parse("F(a, b+c)", true);
  ASSERT_EQ(expression.root.count, 1);
  const zorbbase::clsOper& f = *expression.root.items[0];
  EXPECT_EQ(f.kind, zorbbase::clsOper::kFunction);
  EXPECT_STREQ(f.text.data, "F");
  ASSERT_EQ(f.count, 2);
  EXPECT_STREQ(f.items[0]->text.data, "a");
  EXPECT_STREQ(f.items[1]->text.data, "+");
  EXPECT_STREQ(f.ToText(true).data, "a, b, c, ");
  // Parsing again replaces the earlier tree: the root now holds the three postfix items alone.
  expression.Parse("a+b", false);
  EXPECT_EQ(expression.root.count, 3);  // postfix: a b +
  EXPECT_STREQ(expression.root.items[2]->text.data, "+");
}

TEST(OperExpression, HugeInputsStayLinear) {
  // A 200,000-term sum gives a tree 100,000 levels deep: built, listed and
  // deleted without recursion.
  std::string sum;
  for (int i = 0; i < 200000; ++i) sum += (i ? "+a" : "a") + std::to_string(i);
  kelvora::clsOperExpression expression;
  expression.Parse(zorbbase::clsString(sum.c_str()), true);
  zorbbase::clsStrings names;
  EXPECT_EQ(expression.ReferencedNames(names), 200000);
  expression.Parse(zorbbase::clsString(std::string(100000, '(').c_str()), true);
  expression.Parse(zorbbase::clsString(std::string(100000, ')').c_str()), true);
}

}  // namespace
