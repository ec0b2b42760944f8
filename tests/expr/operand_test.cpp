/*
 * Tests for the stack value type and the fixed stack, built directly with no parser or archive.
 * They cover the text form of doubles and 64-bit integers, conversions that clamp or wrap
 * out-of-range doubles, and arithmetic that keeps integer kind when both sides are integers. They
 * also cover error values that carry their position through later operations, concatenation,
 * comparison, and popping an empty stack.
 */
#include "expr/operand.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using kelvora::clsStack;
using kelvora::clsStackValue;

// The constructors used here take doubles or text, so an integer-kind value has to be made through
// SetInteger.
clsStackValue Integer(uint64_t v) {
  clsStackValue value;
  value.SetInteger(v);
  return value;
}

TEST(StackValue, TextForms) {
  EXPECT_STREQ(clsStackValue(1.0 / 3).ToString().data, "0.333333333");
  // Trailing zeros are dropped, so 100.0 prints as "100" and 0.5 as "0.5".
  EXPECT_STREQ(clsStackValue(100.0).ToString().data, "100");
  EXPECT_STREQ(clsStackValue(0.5).ToString().data, "0.5");
  EXPECT_STREQ(Integer(~uint64_t{0}).ToString().data, "18446744073709551615");
  clsStackValue error;
  error.SetError(3);
  EXPECT_EQ(error.ToString().GetLength(), 0);
  EXPECT_EQ(error.Length(), 0);
  // Length counts the bytes of the text form: "2.25" is 4. An error value has an empty text, so
  // its length is 0.
  EXPECT_EQ(clsStackValue(2.25).Length(), 4);
}

TEST(StackValue, Conversions) {
  // -1.5 truncates to -1 and wraps to all ones. NaN and values outside the 64-bit range all give
  // 2^63. Values just above 2^63 are kept exactly.
  EXPECT_EQ(kelvora::TruncateToUInt64(-1.5), ~uint64_t{0});
  EXPECT_EQ(kelvora::TruncateToUInt64(std::nan("")), uint64_t{1} << 63);
  EXPECT_EQ(kelvora::TruncateToUInt64(1e20), uint64_t{1} << 63);
  EXPECT_EQ(kelvora::TruncateToUInt64(-1e19), uint64_t{1} << 63);
  EXPECT_EQ(kelvora::TruncateToUInt64(9223372036854775808.0 + 4096), (uint64_t{1} << 63) + 4096);
  EXPECT_EQ(clsStackValue(3e9).ToInt(), INT_MIN);
  EXPECT_EQ(clsStackValue(-2.9).ToInt(), -2);
  // Leading spaces are skipped and the number stops at the first non-numeric byte, so this reads
  // 12.7 and truncates it to 12.
  EXPECT_EQ(clsStackValue("  12.7xyz").ToInt(), 12);
  EXPECT_EQ(clsStackValue("-0x10").ToUInt64(), 16u);
  clsStackValue five;
  // SetInt records the kind as kNumber while also filling the integer field: -1 is stored there as
  // all ones.
  five.SetInt(5);
  EXPECT_EQ(five.kind, clsStackValue::kNumber);
  five.SetInt(-1);
  EXPECT_EQ(five.integer, ~uint64_t{0});
}

TEST(StackValue, Arithmetic) {
  clsStackValue a = Integer(7);
  // Integer divided by integer stays integer and truncates, so 7/2 gives 3.
  a.Div(Integer(2));
  EXPECT_EQ(a.kind, clsStackValue::kInteger);
  EXPECT_EQ(a.integer, 3u);
  clsStackValue b(7.0);
  b.Div(clsStackValue(2.0));
  EXPECT_STREQ(b.ToString().data, "3.5");
  clsStackValue c(1.0);
  // Dividing by empty text is an error that carries the position passed as the second argument.
  // Mul then copies that position, 9, into the left operand.
  c.Div(clsStackValue(""), 9);
  EXPECT_TRUE(c.IsError());
  EXPECT_EQ(c.errorPos, 9);
  clsStackValue d(2.0);
  d.Mul(c);
  EXPECT_TRUE(d.IsError());
  EXPECT_EQ(d.errorPos, 9);
  clsStackValue e("3");
  e.Sub(clsStackValue(1.0));
  EXPECT_STREQ(e.ToString().data, "2");
}

TEST(StackValue, ConcatAndCompare) {
  clsStackValue error;
  error.SetError(1);
  clsStackValue left("x");
  // Concatenating an error onto text leaves the text unchanged, but an error on the left stays an
  // error.
  left.Concat(error);
  EXPECT_STREQ(left.text.data, "x");
  clsStackValue stays = error;
  stays.Concat(clsStackValue("y"));
  EXPECT_TRUE(stays.IsError());
  clsStackValue number(2.5);
  number.Concat(Integer(7));
  EXPECT_EQ(number.kind, clsStackValue::kText);
  EXPECT_STREQ(number.text.data, "2.57");

  EXPECT_EQ(clsStackValue("abc").Compare(clsStackValue("ABC")), 0);
  // The left operand's kind decides the comparison: a number on the left compares numerically (10
  // > 9), text on the left compares as text, so "10" sorts before "9".
  EXPECT_EQ(clsStackValue(10.0).Compare(clsStackValue("9")), 1);
  EXPECT_LT(clsStackValue("10").Compare(clsStackValue(9.0)), 0);
  EXPECT_EQ(clsStackValue("ab").Compare(clsStackValue("abc")), -1);
  EXPECT_LT(clsStackValue("").Compare(clsStackValue("a")), 0);
  EXPECT_EQ(clsStackValue("").Compare(clsStackValue("")), 0);
  // An error value is neither equal nor unequal to anything, itself included.
  EXPECT_FALSE(error.Equal(error));
  EXPECT_FALSE(error.NotEqual(clsStackValue(1.0)));
}

// Popping an empty stack gives a value whose text is "?" and leaves count at 0. Otherwise Pop
// returns a reference to the vacated slot, not a copy.
TEST(Stack, PopOnEmptyGivesQuestionMark) {
  clsStack stack;
  EXPECT_STREQ(stack.Pop().text.data, "?");
  EXPECT_EQ(stack.count, 0);
  stack.Push(clsStackValue(4.0));
  clsStackValue& top = stack.Pop();
  EXPECT_EQ(&top, &stack.slots[0]);
  EXPECT_EQ(stack.count, 0);
}

}  // namespace
