// clsString comparison, scanning, cleaning, quoting and number text.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "base/string.h"
#include "tests/base/text_support.h"

using namespace zorbbase;

namespace {

using zorbbase::testsupport::Bytes;

// Reduces any int to -1, 0 or 1, because only the sign of CompareText is pinned here, not its
// size.
int SignOf(int v) { return (v > 0) - (v < 0); }

}  // namespace

// Each row gives a subject, an argument and mode flags. The rows cover case-folded equality that
// needs a nonempty text, exact byte equality, ignoring trailing blanks, begins, ends, contains and
// contained-in tests with their empty-argument edges, % patterns, and strings with no buffer. A
// flag value with no mode bit yields 0.
TEST(StringCompare, ModeTable) {
  struct Case {
    const char* s;  // null: a string without a buffer
    const char* t;
    unsigned flags;
    int want;
  };
  const Case cases[] = {
      {"abc", "ABC", cmpEqual, 1},
      {"abc", "abd", cmpEqual, 0},
      {"abc", "ABC", cmpEqual | cmpThreeWay, 1},
      {"", "", cmpEqual, 0},  // equal mode never finds empty texts equal
      {"abc", "ABC", cmpExact, 0},
      {"abc", "abc", cmpExact, 1},
      {"", "", cmpExact, 1},
      {"abc  ", "abc", cmpEqual | cmpIgnoreTrail, 1},
      {"abc  ", "abc", cmpEqual, 0},
      {nullptr, nullptr, cmpThreeWay, 0},
      {nullptr, nullptr, cmpBegins, 1},
      {nullptr, nullptr, cmpContains, 1},
      {nullptr, nullptr, cmpEqual, 0},
      {nullptr, "a", cmpThreeWay, -1},
      {"a", nullptr, cmpThreeWay, 1},
      {"", "a", cmpThreeWay, -1},
      {"a", "", cmpThreeWay, 1},
      {"", "", cmpThreeWay, 0},
      {"Hello World", "WORLD", cmpContains, 1},
      {"Hello", "", cmpContains, 1},
      {"Hello", "xyz", cmpContains, 0},
      {"Hello", "HE", cmpBegins, 1},
      {"Hello", "Hello!", cmpBegins, 0},
      {"Hello", "LLO", cmpEnds, 1},
      {"Hello", "", cmpBegins, 0},
      {"ell", "HELLO", cmpContainedIn, 1},
      {"abXcdYef", "ab%cd%ef", cmpPattern, 1},
      {"abcdef", "ab%cd%ef", cmpPattern, 1},
      {"abcdeX", "ab%cd%ef", cmpPattern, 0},
      {"xxcdxx", "%cd", cmpPattern, 1},
      {"xxcd", "%%cd", cmpPattern, 1},
      {"xxcdx", "%%cd", cmpPattern, 0},
      {"abc", "x%", cmpPattern, 0},
      {"", "", cmpPattern, 1},
      {"abc", "abc", 0x008, 0},  // no mode bit
  };
  for (const Case& c : cases) {
    const clsString s = c.s ? clsString(c.s) : clsString();
    clsString withBuffer;
    // Empty-text rows compare from a string that owns a reserved buffer, because a default
    // clsString has none and the null rows cover that case.
    if (c.s && !*c.s) withBuffer.Reserve(4);  // empty text that has a buffer
    const clsString& subject = (c.s && !*c.s) ? withBuffer : s;
    EXPECT_EQ(subject.Compare(c.t, c.flags), c.want)
        << (c.s ? c.s : "(none)") << " vs " << (c.t ? c.t : "(none)") << " flags " << c.flags;
  }
}

TEST(StringCompare, ThreeWayOrdersByFoldedBytesThenLength) {
  EXPECT_LT(clsString("apple").Compare("Banana", cmpThreeWay), 0);
  EXPECT_GT(clsString("b").Compare("A", cmpThreeWay), 0);
  // Once the shared bytes match, the result is the length difference, 3 - 5 = -2.
  EXPECT_EQ(clsString("abc").Compare("abcde", cmpThreeWay), -2);
  EXPECT_EQ(clsString("ABC").Compare("abc", cmpThreeWay), 0);
  // The third argument limits the compare to 3 bytes, so the tail of abcdef is ignored.
  EXPECT_EQ(clsString("abc").Compare("abcdef", cmpThreeWay, 3), 0);  // explicit length
  EXPECT_GT(clsString("\xe9").Compare("z", cmpThreeWay), 0);          // high bytes unsigned here
}

TEST(StringCompare, CompareNoCaseAndCompareText) {
  // A length of -1 compares whole texts; 3 compares only the first three bytes; 0 compares nothing
  // and gives 0. A null text sorts before any other, and two nulls are equal.
  EXPECT_LT(CompareNoCase("abc", "ABD", -1), 0);
  EXPECT_EQ(CompareNoCase("abc", "abcd", 3), 0);
  EXPECT_LT(CompareNoCase("abc", "abcd", -1), 0);
  EXPECT_EQ(CompareNoCase("x", "y", 0), 0);
  EXPECT_EQ(CompareNoCase(nullptr, nullptr, -1), 0);
  EXPECT_EQ(CompareNoCase(nullptr, "a", -1), -1);
  EXPECT_EQ(CompareNoCase("a", nullptr, -1), 1);
  // Bytes from 0x80 up are signed here, so they sort before ASCII (and a
  // zero byte between them); the three-way Compare takes them unsigned.
  EXPECT_LT(CompareNoCase("\xe9", "a", -1), 0);
  EXPECT_LT(clsString("\xe9").CompareText(clsString("a")), 0);
  // Taken as a signed byte, 0xE9 is negative, so it sorts even below 0x01.
  EXPECT_LT(clsString("\xe9").CompareText(clsString("\x01")), 0);
  // The zero byte of "x\0" is greater than 0xFF taken as signed (-1), so the longer-looking text
  // sorts after.
  EXPECT_GT(clsString("x\0", 2).CompareText(clsString("x\xff")), 0);
  EXPECT_LT(CompareNoCase("\x80", "\xff", -1), 0);
  EXPECT_LT(CompareBytesNoCase("A\0\x7f", "a\0\x80", 3), 0);  // zero bytes do not stop it
  EXPECT_EQ(SignOf(clsString("Alpha").CompareText(clsString("alphabet"))), -1);
  EXPECT_EQ(clsString("Alpha").CompareText(clsString("ALPHA")), 0);
  // A bufferless string equals an empty one and sorts before any nonempty text.
  EXPECT_EQ(clsString().CompareText(clsString("")), 0);
  EXPECT_EQ(SignOf(clsString().CompareText(clsString("a"))), -1);
  EXPECT_EQ(SignOf(clsString("a").CompareText(clsString())), 1);
}

// Texts whose folded prefixes differ are ordered by the prefixes exactly as
// CompareText orders them: case, lengths, high bytes, zero bytes, empty.
TEST(StringCompare, FoldedPrefixAgreesWithCompareText) {
  // The texts straddle eight bytes, the width of the uint64_t prefix, and mix case, high bytes,
  // zero bytes inside and at the end, and a bufferless string. These are the places where a packed
  // prefix could order texts differently from CompareText.
  const clsString texts[] = {clsString(),
                             clsString("a"),
                             clsString("A"),
                             clsString("ab"),
                             clsString("abcdefgh"),
                             clsString("ABCDEFGHI"),
                             clsString("abcdefgz"),
                             clsString("\xe9t\xe9"),
                             clsString("\x80"),
                             clsString("a\x80"),
                             clsString("a\x80\x01"),
                             clsString("a\x81"),
                             clsString("a\x7f"),
                             clsString("a\0", 2),
                             clsString("\x80\x80\x80\x80\x80\x80\x80\x80z"),
                             clsString("Zebra"),
                             clsString("ab\0z", 4),
                             clsString("ab\0a", 4),
                             clsString("ab\0", 3),
                             clsString("\0x", 2)};
  // Case folding gives case-only variants the same prefix, and a string with no buffer has prefix
  // 0.
  EXPECT_EQ(clsString("AbC").FoldedPrefix(), clsString("aBc").FoldedPrefix());
  EXPECT_EQ(clsString().FoldedPrefix(), 0u);
  for (const clsString& a : texts) {
    for (const clsString& b : texts) {
      const uint64_t pa = a.FoldedPrefix(), pb = b.FoldedPrefix();
      // Equal prefixes decide nothing, so only pairs whose prefixes differ are checked, and there
      // the order of the prefixes must match the sign of CompareText.
      if (pa != pb) {
        EXPECT_EQ(pa < pb ? -1 : 1, SignOf(a.CompareText(b))) << pa << " / " << pb;
      }
    }
  }
}

TEST(StringScan, NextTokenAndGetField) {
  const clsString s("a,,b");
  int p = 0;
  // NextToken returns the text up to the next separator and moves p just past it: a at 0 leaves p
  // at 2, the empty piece leaves p at 3, and the last piece sets p to -1. Further calls give empty
  // text and keep -1.
  EXPECT_EQ(Bytes(s.NextToken(',', p)), "a");
  EXPECT_EQ(p, 2);
  EXPECT_EQ(Bytes(s.NextToken(',', p)), "");
  EXPECT_EQ(p, 3);
  EXPECT_EQ(Bytes(s.NextToken(',', p)), "b");
  EXPECT_EQ(p, -1);
  EXPECT_EQ(Bytes(s.NextToken(',', p)), "");
  EXPECT_EQ(p, -1);

  p = 2;
  // With the fourth argument set, starting on the separator at index 2 passes over the empty piece
  // and returns b.
  EXPECT_EQ(Bytes(s.NextToken(',', p, false, true)), "b");

  const clsString quoted("'a,b',c");
  p = 0;
  // With quotes honored, the apostrophe run stays one token, quotes included.
  EXPECT_EQ(Bytes(quoted.NextToken(',', p, true)), "'a,b'");
  EXPECT_EQ(Bytes(quoted.NextToken(',', p, true)), "c");
  p = 0;
  EXPECT_EQ(Bytes(quoted.NextToken(',', p, false)), "'a");

  const clsString trailing("a,");
  p = 0;
  EXPECT_EQ(Bytes(trailing.NextToken(',', p)), "a");
  EXPECT_EQ(p, -1);  // a last separator adds no empty token

  const clsString fields("a,b,c,d");
  p = 0;
  clsString out;
  // GetField passes over 2 fields from p and returns the third, c, leaving p at 6, the start of d.
  EXPECT_EQ(Bytes(fields.GetField(out, ',', p, 2)), "c");
  EXPECT_EQ(p, 6);
  p = 0;
  // A field number past the last field gives empty text.
  EXPECT_EQ(Bytes(fields.GetField(',', p, 9)), "");
  p = 0;
  // A negative field number gives empty text and leaves p unchanged at 0.
  EXPECT_EQ(Bytes(fields.GetField(',', p, -1)), "");
  EXPECT_EQ(p, 0);
}

TEST(StringScan, NextQuotedAndFindOutsideQuotes) {
  const clsString s("x \"one\" y \"\" \"two");
  int p = 0;
  // NextQuoted returns the text between the next pair of double quotes and leaves p just past the
  // closing quote, at 7 here. Empty quotes give empty text. An unclosed quote runs to the end and
  // sets p to -1.
  EXPECT_EQ(Bytes(s.NextQuoted(p)), "one");
  EXPECT_EQ(p, 7);
  EXPECT_EQ(Bytes(s.NextQuoted(p)), "");
  EXPECT_EQ(Bytes(s.NextQuoted(p)), "two");
  EXPECT_EQ(p, -1);
  EXPECT_EQ(Bytes(s.NextQuoted(p)), "");

  const clsString sql("select 'a from b' FROM t");
  // The quoted 'a from b' is passed over and the match ignores case, so FROM at index 18 is found.
  // Without quote characters the from at 10 is found.
  EXPECT_EQ(sql.FindOutsideQuotes(clsString("from"), 0, '\'', '"'), 18);
  EXPECT_EQ(sql.FindOutsideQuotes(clsString("from"), 0, 0, 0), 10);
  EXPECT_EQ(sql.FindOutsideQuotes(clsString("where"), 0, '\'', '"'), -1);
  // A start past the end, or a string with no buffer, finds nothing.
  EXPECT_EQ(sql.FindOutsideQuotes(clsString("t"), 100, '\'', '"'), -1);
  EXPECT_EQ(clsString().FindOutsideQuotes(clsString("a"), 0, '\'', '"'), -1);
}

// Counts at the top of the int range are checked before they are added.
TEST(StringScan, HugeCountsDoNotOverflow) {
  const clsString text("a,b");
  int pos = 0;
  // Asking for field INT_MAX runs off the end without wrapping the count, giving empty text and
  // pos -1.
  EXPECT_EQ(Bytes(text.GetField(',', pos, INT_MAX)), "");
  EXPECT_EQ(pos, -1);
  pos = 0;
  EXPECT_EQ(Bytes(text.GetField(',', pos, 1)), "b");
  clsString cleaned("old");
  // Both counts near INT_MAX leave empty text; a count of -1 reads up to the terminating zero,
  // where the line end becomes a blank and trimming removes the outer ones.
  EXPECT_EQ(Bytes(cleaned.AssignClean(INT_MAX, "abc", cleanLineEnds)), "");
  EXPECT_EQ(Bytes(cleaned.AssignClean(INT_MAX - 1, "abc", cleanTrim)), "");
  EXPECT_EQ(Bytes(cleaned.AssignClean(-1, " a\nb ", cleanLineEnds | cleanTrim)), "a b");
}

TEST(StringClean, AssignCleanFlags) {
  struct Case {
    const char* text;
    int count;
    unsigned flags;
    const char* want;
  };
  // cleanLineEnds turns each CR and each LF into its own blank, so a CR LF gives two blanks unless
  // cleanBlanks then removes them. A line end inside apostrophes is kept. A count of 3 stops the
  // read inside the text. cleanBlanks drops blanks around punctuation but leaves quoted runs
  // alone, while cleanWordsApart keeps one blank between two words.
  const Case cases[] = {
      {"  select  *  from t", -1, 7, "select*from t"},
      {"  a b  ", -1, cleanTrim, "a b"},
      {"a\r\nb", -1, cleanLineEnds, "a  b"},
      {"a \r\nb", -1, cleanLineEnds | cleanBlanks, "a b"},
      {"x = 'a  b'", -1, cleanBlanks, "x='a  b'"},
      {"'a\nb' c\nd", -1, cleanLineEnds, "'a\nb' c d"},
      {"abcdef", 3, cleanTrim, "abc"},
      {"ab cd", 3, cleanBlanks, "ab"},  // never reads past the count
      {"select @0, X from t", -1, cleanBlanks | cleanWordsApart, "select @0,X from t"},
      {"where 'a' = x and \"b\"=y or {1}= z", -1, cleanBlanks | cleanWordsApart, "where 'a'=x and \"b\"=y or {1}=z"},
      {"values ('a', {1})", -1, cleanBlanks | cleanWordsApart, "values('a',{1})"},
      // Only an opening quote keeps the blank: in double quotes a blank
      // next to no word goes, before the closing quote too.
      {"Name=\"Tables \" or \"x\"=y", -1, cleanBlanks | cleanWordsApart, "Name=\"Tables\"or \"x\"=y"},
      {"Code = {FLEN(\"ab \")}", -1, cleanBlanks | cleanWordsApart, "Code={FLEN(\"ab\")}"},
      {"where \"a {b c 'd' e @f \"", -1, cleanBlanks | cleanWordsApart, "where \"a{b c'd'e @f\""},
      {"where 'a '", -1, cleanBlanks | cleanWordsApart, "where 'a '"},
      {"select @0", -1, cleanBlanks, "select@0"},
  };
  for (const Case& c : cases) {
    // Each case starts from a string that holds other text, so the expected value also shows that
    // AssignClean replaces rather than appends.
    clsString s("previous");
    s.AssignClean(c.count, c.text, c.flags);
    EXPECT_EQ(Bytes(s), c.want) << c.text;
  }
  clsString s("keep");
  // A null source leaves the string empty.
  s.AssignClean(-1, nullptr, 7);
  EXPECT_EQ(Bytes(s), "");
}

TEST(StringClean, CompactQuoteUnquoteEscape) {
  clsString c("  a \r\n b  'x  y' ");
  // Runs of blanks and line ends shrink to one blank and the trailing blank goes, but the blank
  // run inside the apostrophes is kept; a text of only blanks becomes empty.
  EXPECT_EQ(Bytes(c.CompactBlanks()), " a b 'x  y'");
  clsString blanks("   ");
  EXPECT_EQ(Bytes(blanks.CompactBlanks()), "");

  // Quoted wraps the text and doubles each inner quote character; a zero quote character returns
  // the text unchanged.
  EXPECT_EQ(Bytes(clsString("it's").Quoted('\'')), "'it''s'");
  EXPECT_EQ(Bytes(clsString().Quoted('"')), "\"\"");
  EXPECT_EQ(Bytes(clsString("a'b").Quoted('\0')), "a'b");

  struct Case {
    const char* in;
    const char* want;
  };
  // Unquote removes the outer quotes and undoes doubled quotes. A lone trailing quote is dropped,
  // a quote in the middle stays, and the other quote kind inside is left alone.
  const Case unquote[] = {{"'a''b'", "a'b"}, {"'it''s'", "it's"}, {"abc'", "abc"}, {"a'b", "a'b"},
                          {"'", ""},         {"\"x'y\"", "x'y"},   {"", ""}};
  for (const Case& u : unquote) {
    clsString s(u.in);
    EXPECT_EQ(Bytes(s.Unquote()), u.want) << u.in;
  }
  // The five XML special characters become entities, and UTF-8 bytes pass through unchanged.
  EXPECT_EQ(Bytes(clsString("a<b & 'c'").EscapeXml()), "a&lt;b &amp; &apos;c&apos;");
  EXPECT_EQ(Bytes(clsString("\"x\">\xc3\xa9").EscapeXml()), "&quot;x&quot;&gt;\xc3\xa9");
}

TEST(NumberText, ParseIntegerAndDouble) {
  struct IntCase {
    const char* text;
    int64_t want;
    int consumed;
  };
  // 0x and 0b prefixes choose the base, and reading stops at the first byte that is not a digit,
  // with end pointing just past the last byte read. The leading x of x0x10 is passed over and
  // counted in the five bytes read, and text with no digits reads nothing.
  const IntCase ints[] = {{"0x1F", 31, 4}, {"0b101", 5, 5}, {"12ab", 12, 2}, {"x0x10", 16, 5},
                          {"", 0, 0},      {"zz", 0, 0},    {"0xff", 255, 4}};
  for (const IntCase& c : ints) {
    const char* end = nullptr;
    EXPECT_EQ(ParseInteger(c.text, &end), c.want) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
  }
  EXPECT_EQ(ParseInteger(nullptr), 0);
  EXPECT_EQ(static_cast<uint64_t>(ParseInteger("18446744073709551617")), 1u);  // wraps, no UB

  struct DoubleCase {
    const char* text;
    double want;
  };
  // A comma serves as the decimal point and E may be either case. An exponent after a number
  // without a point is not read, so 7e3 gives 7. A hex integer part may carry a decimal fraction.
  // An exponent may carry its own point and exponent, so 1.5e1.0e1 is 1.5 times ten to the 10.
  const DoubleCase doubles[] = {
      {"-1,5", -1.5}, {"2.5E2", 250},  {"2.5e-1", 0.25},   {"7e3", 7},
      {"0.1", 0.1},   {"abc", 0},      {"12", 12},         {"0x10.5", 16.5},
      {"1.5e1.0e1", 1.5e10},           {"-0.25", -0.25},
  };
  for (const DoubleCase& c : doubles) EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.want) << c.text;
  EXPECT_NEAR(ParseDouble("0.33333333333333333333"), 1.0 / 3, 1e-15);
  EXPECT_NEAR(ParseDouble("123456789012345678901234"), 1.2345678901234568e23, 1e9);
  EXPECT_DOUBLE_EQ(ParseDouble("0.0000000000000000000000000005"), 5e-28);

  std::string chain = "1";
  // Every ".0e0" adds another nested exponent of value 0, so the whole chain still reads as 1.0.
  for (int i = 0; i < 200000; ++i) chain += ".0e0";
  EXPECT_DOUBLE_EQ(ParseDouble(chain.c_str()), 1.0);  // no runaway recursion
}

TEST(NumberText, MemberReaders) {
  EXPECT_DOUBLE_EQ(clsString("  3.5").ToDouble(-1), 3.5);
  EXPECT_DOUBLE_EQ(clsString("   ").ToDouble(-1), -1);
  EXPECT_DOUBLE_EQ(clsString().ToDouble(9), 9);
  // ToUInt64 drops a minus sign and any blanks after it, so "- 0x10" reads as 16; a lone minus
  // gives 0.
  EXPECT_EQ(clsString("-42").ToUInt64(), 42u);
  EXPECT_EQ(clsString("- 0x10").ToUInt64(), 16u);
  EXPECT_EQ(clsString().ToUInt64(), 0u);
  EXPECT_EQ(clsString("-").ToUInt64(), 0u);
  EXPECT_EQ(clsString("-123").ParseDecimal(), -123);
  EXPECT_EQ(clsString("1A").ParseDecimal(), 20);
  EXPECT_EQ(clsString().ParseDecimal(), 0);
  EXPECT_NE(clsString(std::string(40, '9').c_str()).ParseDecimal(), 0);  // wraps, no UB

  struct SecondsCase {
    const char* text;
    int want;
  };
  // ToSeconds reads minutes:seconds, so 2:30 is 150. A lone number counts as minutes, a missing
  // minute part counts as zero, and a result too large is held at INT_MAX.
  const SecondsCase seconds[] = {{"2:30", 150}, {"5", 300}, {":45", 45}, {"", 0},
                                 {"99999999999:0", INT_MAX}};
  for (const SecondsCase& c : seconds) EXPECT_EQ(clsString(c.text).ToSeconds(), c.want) << c.text;

  // TextToInt skips a leading blank, stops at the first non-digit and holds results to the int
  // range.
  EXPECT_EQ(TextToInt(" -12x"), -12);
  EXPECT_EQ(TextToInt("99999999999"), INT_MAX);
  EXPECT_EQ(TextToInt("-99999999999"), INT_MIN);
  EXPECT_EQ(TextToInt(nullptr), 0);
}

TEST(NumberText, ParseCellReference) {
  struct Case {
    const char* text;
    int row, column, flags;
  };
  // The returned flags are 2 for a $ before the letters and 1 for a $ before the digits. Letters
  // count in base 26 from A = 1, so Z is 26 and AA is 27. Empty text writes 0 to both outputs,
  // overwriting the -5 they start with.
  const Case cases[] = {{"$B$7", 7, 2, 3}, {"C12", 12, 3, 0}, {"$A1", 1, 1, 2},
                        {"Z3", 3, 26, 0},  {"AA2", 2, 27, 0}, {"", 0, 0, 0}};
  for (const Case& c : cases) {
    int row = -5, column = -5;
    EXPECT_EQ(clsString(c.text).ParseCellReference(row, column), c.flags) << c.text;
    EXPECT_EQ(row, c.row) << c.text;
    EXPECT_EQ(column, c.column) << c.text;
  }
}

TEST(NumberText, Forming) {
  clsString s;
  // The arguments are the magnitude, a sign flag, the base and a minimum width padded with zeros.
  // Digits past 9 are uppercase letters, and the width is held to 64.
  EXPECT_EQ(Bytes(s.FromInt(255, false, 16, 4)), "00FF");
  EXPECT_EQ(Bytes(s.FromInt(0, false, 10, 0)), "0");
  EXPECT_EQ(Bytes(s.FromInt(5, true, 10, 3)), "-005");
  EXPECT_EQ(Bytes(s.FromInt(UINT64_MAX, false, 2, 0)), std::string(64, '1'));
  EXPECT_EQ(Bytes(s.FromInt(35, false, 36, 0)), "Z");
  EXPECT_EQ(s.FromInt(1, false, 10, 500).GetLength(), 64);
  // SetHex32 always writes eight uppercase digits, and SetInt writes INT_MIN in full.
  EXPECT_EQ(Bytes(s.SetHex32(0xAB)), "000000AB");
  EXPECT_EQ(Bytes(s.SetHex32(static_cast<uint32_t>(-1))), "FFFFFFFF");
  EXPECT_EQ(Bytes(s.SetInt(INT_MIN)), "-2147483648");

  struct DoubleCase {
    double value;
    int precision;
    const char* want;
  };
  // A precision of -1 writes up to ten decimals and drops trailing zeros and the point; any other
  // precision fixes the number of decimals.
  const DoubleCase doubles[] = {
      {0.1, -1, "0.1"},       {100, -1, "100"},      {-2.5, 2, "-2.50"},
      {1.23456789012, -1, "1.2345678901"},            {1.0 / 3, -1, "0.3333333333"},
      {3.0, -1, "3"},         {2.5, 0, "2"},          {0.0, -1, "0"},
  };
  for (const DoubleCase& c : doubles) EXPECT_EQ(Bytes(s.FromDouble(c.value, c.precision)), c.want) << c.value;

  const double huge = 1e300;
  // 1e300 has 301 integer digits; with a point and 2 decimals that makes 304 bytes.
  EXPECT_EQ(s.FromDouble(huge, 2).GetLength(), 304);  // any magnitude fits
  EXPECT_NEAR(s.ToDouble() / huge, 1.0, 1e-12);
  // A tiny negative value rounds to zero at the default precision but keeps its sign.
  EXPECT_EQ(Bytes(s.FromDouble(-1e-20, -1)), "-0");
}

TEST(NumberText, RoundTripThroughText) {
  const double values[] = {0.5, -123.25, 1e-5, 98765.4321, 42};
  clsString s;
  for (double v : values) EXPECT_NEAR(s.FromDouble(v, -1).ToDouble(), v, 1e-10) << v;
  // Whole numbers of any size come back exactly from their own text.
  const double whole[] = {1e20, 1e23, 1e300, -1.7976931348623157e308, 123456789012345678e10, 9007199254740993.0};
  // These include 9007199254740993.0, which is past the range where every whole number is a
  // double, and the largest negative finite double.
  for (double v : whole) EXPECT_EQ(s.FromDouble(v, -1).ToDouble(), v) << Bytes(s);
}

// Digits are read into a correctly rounded value; an exponent past the
// range gives infinity or zero, never NaN.
TEST(NumberText, DoublesAreCorrectlyRounded) {
  struct Case {
    const char* text;
    double want;
  };
  const Case cases[] = {
      {"0.0e400", 0.0},
      {"-0.0e400", -0.0},
      {"0.0e-400", 0.0},
      {"1.0e400", HUGE_VAL},
      {"-1.0e400", -HUGE_VAL},
      {"1.0e-400", 0.0},
      {"1000.0e-310", 1e-307},
      {"99999999999999999999999.0", 1e23},
      {"100000000000000000000000000000000000000000000000000000000000", 1e59},
      {"0.1e1", 1.0},
      {"1.0e22", 1e22},
      {"1.0e1.0e400", HUGE_VAL},
      {"0.33333333333333333333", 1.0 / 3},
  };
  // 1 followed by 309 zeros exceeds the largest double, so it reads as infinity even with no
  // exponent.
  const std::string big = "1" + std::string(309, '0');  // past the range without point or exponent
  const std::string negative = "-" + big, fraction = big + ".5", tiny = "0." + std::string(400, '0') + "1";
  // The built strings outlive the loop, so the c_str pointers stored in the cases stay valid.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), {{big.c_str(), HUGE_VAL}, {negative.c_str(), -HUGE_VAL}, {fraction.c_str(), HUGE_VAL},
                         {tiny.c_str(), 0.0}, {"000000", 0.0}});
  for (const Case& c : all) {
    const double got = ParseDouble(c.text);
    EXPECT_EQ(got, c.want) << c.text;
    // EXPECT_EQ finds 0.0 and -0.0 equal, so the sign bit is compared separately to catch a lost
    // negative zero.
    EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << c.text;
  }
}
