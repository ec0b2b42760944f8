// clsString storage, construction, editing and substrings.
#include "base/string.h"
#include "tests/base/text_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "base/datetime.h"

using zorbbase::clsString;

namespace {

using zorbbase::testsupport::Bytes;

// Every operation must keep these.
void ExpectInvariants(const clsString& s) {
  // Null data is the one empty form that owns nothing, so it must come with zero length and zero
  // capacity.
  if (!s.data) {
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(s.capacity, 0);
    return;
  }
  EXPECT_GE(s.length, 0);
  EXPECT_LE(s.length, s.capacity);
  // Otherwise a terminating zero sits at data[length], so data reads as a C string even when the
  // text holds zero bytes.
  EXPECT_EQ(s.data[s.length], 0);
}

}  // namespace

TEST(StringStorage, EmptyFormsHaveNoBufferOrNoText) {
  const clsString fromNull(static_cast<const char*>(nullptr));
  const clsString fromEmpty("");
  const clsString fromZeroCount("abc", 0);
  // Null pointer, empty literal and zero count all end in the no-buffer form that
  // GlobalEmptyString also has, and CharAt(0) there still returns an empty C string.
  for (const clsString* s : {&fromNull, &fromEmpty, &fromZeroCount, &zorbbase::GlobalEmptyString}) {
    EXPECT_EQ(s->data, nullptr);
    EXPECT_EQ(s->GetLength(), 0);
    EXPECT_FALSE(s->HasText());
    EXPECT_STREQ(s->CharAt(0), "");
  }
  clsString cleared("abc");
  cleared.AssignText(nullptr);
  EXPECT_NE(cleared.data, nullptr);  // a cleared string keeps its buffer
  EXPECT_FALSE(cleared.HasText());
  ExpectInvariants(cleared);
}

TEST(StringStorage, CountedConstructionKeepsZeroBytesThroughCopies) {
  const char raw[] = {'a', 'b', 0, 'c', 'd', 'e'};
  // A count of 5 keeps "ab", the zero byte and "cd"; copy and assignment carry all five bytes into
  // a separate buffer.
  const clsString s(raw, 5);
  EXPECT_EQ(Bytes(s), std::string(raw, 5));
  const clsString copy(s);
  EXPECT_EQ(Bytes(copy), std::string(raw, 5));
  EXPECT_NE(copy.data, s.data);
  clsString assigned("zz");
  assigned = s;
  EXPECT_EQ(Bytes(assigned), std::string(raw, 5));
  // Any negative count measures the source up to its terminator instead.
  EXPECT_EQ(Bytes(clsString("abc", -1)), "abc");
  EXPECT_EQ(Bytes(clsString("abc", -7)), "abc");
}

TEST(StringStorage, ValueConstructors) {
  struct Case {
    clsString made;
    const char* want;
  };
  // The second number argument is a minimum digit width with the sign outside it, so -42 at width
  // 5 gives six characters; a zero character or a repeat count of zero or less gives empty text,
  // and a null prefix is skipped.
  const Case cases[] = {
      {clsString(42, 5), "00042"},
      {clsString(-42, 5), "-00042"},
      {clsString(INT_MIN), "-2147483648"},
      {clsString(static_cast<int64_t>(INT64_MIN)), "-9223372036854775808"},
      {clsString(static_cast<int64_t>(1234567890123)), "1234567890123"},
      {clsString('x'), "x"},
      {clsString('\0'), ""},
      {clsString('-', 3), "---"},
      {clsString('-', 0), ""},
      {clsString('-', -2), ""},
      {clsString("key=", clsString("value")), "key=value"},
      {clsString(nullptr, clsString("v")), "v"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(c.made), c.want);
    ExpectInvariants(c.made);
  }
  EXPECT_EQ(Bytes(clsString(zorbbase::clsDateTime())), Bytes(zorbbase::clsDateTime().ToString()));
}

TEST(StringStorage, ReserveKeepsTextAndRefusesHugeCapacities) {
  clsString s("abc");
  // Passing true zeroes the new room, which data[50] checks well past the three bytes of text.
  EXPECT_TRUE(s.Reserve(100, true));
  EXPECT_EQ(Bytes(s), "abc");
  EXPECT_GE(s.capacity, 100);
  EXPECT_EQ(s.data[50], 0);
  EXPECT_TRUE(s.Reserve(10));  // smaller: unchanged
  EXPECT_GE(s.capacity, 100);
  // A request that cannot be met returns false and drops the buffer along with its text.
  EXPECT_FALSE(s.Reserve(INT_MAX));
  EXPECT_EQ(s.data, nullptr);
  ExpectInvariants(s);
}

TEST(StringStorage, AssignmentForms) {
  clsString s("old");
  const clsString& same = s;  // self-assignment as it comes about: through another name
  s = same;
  EXPECT_EQ(Bytes(s), "old");
  s.Assign(s);
  EXPECT_EQ(Bytes(s), "old");
  // AssignIfSet skips an empty source, while Assign copies it and so empties the string.
  s.AssignIfSet(clsString());
  EXPECT_EQ(Bytes(s), "old");
  s.Assign(clsString());
  EXPECT_EQ(Bytes(s), "");
  s.AssignIfSet(clsString("new"));
  EXPECT_EQ(Bytes(s), "new");
  // A count of -1 takes the whole source; a count of 2 keeps "wh".
  s.AssignClean(-1, "whole", 0);
  EXPECT_EQ(Bytes(s), "whole");
  s.AssignClean(2, "whole", 0);
  EXPECT_EQ(Bytes(s), "wh");
  s.AssignText(s.data + 1);  // own bytes as the source
  EXPECT_EQ(Bytes(s), "h");
  clsString moved(std::move(s));
  EXPECT_EQ(Bytes(moved), "h");
  ExpectInvariants(s);
}

TEST(StringStorage, CharAtIsBoundedToTheText) {
  const clsString s("ab");
  // Index 2 is the length of "ab" and points at the terminator; later or negative indexes give an
  // empty string, never a pointer outside the text.
  EXPECT_EQ(*s.CharAt(1), 'b');
  EXPECT_EQ(*s.CharAt(2), 0);
  EXPECT_STREQ(s.CharAt(3), "");
  EXPECT_STREQ(s.CharAt(-1), "");
}

TEST(StringEditing, AppendRules) {
  clsString s;
  s.Append("abc", -1);
  EXPECT_EQ(Bytes(s), "abc");
  s.Append("def", -1);  // a negative count measures on a non-empty string too
  EXPECT_EQ(Bytes(s), "abcdef");
  // A null source or a zero count adds nothing, while an explicit count copies zero bytes too.
  s.Append(nullptr, 3);
  s.Append("xyz", 0);
  EXPECT_EQ(Bytes(s), "abcdef");
  s.Append("\0q", 2);
  EXPECT_EQ(Bytes(s), std::string("abcdef\0q", 8));
}

TEST(StringEditing, AppendAndInsertOwnBytesAcrossReallocation) {
  clsString s("0123456789");
  // Six self-appends double 10 bytes to 10 × 2^6 = 640, so the source must stay readable while its
  // own buffer is reallocated.
  for (int i = 0; i < 6; ++i) s.Append(s);
  EXPECT_EQ(s.GetLength(), 640);
  EXPECT_EQ(Bytes(s).substr(630), "0123456789");
  clsString t("abc");
  t.Append(t.data + 1, 2);
  EXPECT_EQ(Bytes(t), "abcbc");
  // Inserting "abcbc" into itself at 1 gives "a" + "abcbc" + "bcbc", as if the source had been
  // copied first.
  t.Insert(1, t);
  EXPECT_EQ(Bytes(t), "aabcbcbcbc");
  ExpectInvariants(t);
}

TEST(StringEditing, ConcatAndPrefix) {
  const clsString a("ab");
  EXPECT_EQ(Bytes(a.Concat("cd")), "abcd");
  EXPECT_EQ(Bytes(a.Concat(nullptr)), "ab");
  // A null first pointer counts as empty text; PrefixWithBlank adds its space only before
  // non-empty text.
  EXPECT_EQ(Bytes(zorbbase::ConcatStrings(nullptr, a)), "ab");
  EXPECT_EQ(Bytes(zorbbase::ConcatStrings(&a, clsString("x"))), "abx");
  EXPECT_EQ(Bytes(a + a), "abab");
  EXPECT_EQ(Bytes(clsString::PrefixWithBlank(a)), " ab");
  EXPECT_EQ(Bytes(clsString::PrefixWithBlank(clsString())), "");
}

// One in-place edit applied to a starting text.
struct EditCase {
  const char* start;
  std::function<void(clsString&)> edit;
  const char* want;
};

TEST(StringEditing, InPlaceEditTable) {
  // Insert ignores positions outside 0 to the length, and InsertChar into empty text does nothing.
  // Delete clips a long count but ignores a start at the end or any negative value. ReplaceAll
  // ignores case and scans left to right without overlap, so "aaa" gives "ba". With Trim's second
  // flag set both ends go; otherwise the third flag picks the right end over the left.
  const std::vector<EditCase> cases = {
      {"abc", [](clsString& s) { s.Insert(3, clsString("d")); }, "abcd"},
      {"abc", [](clsString& s) { s.Insert(4, clsString("d")); }, "abc"},
      {"abc", [](clsString& s) { s.Insert(-1, clsString("d")); }, "abc"},
      {"abc", [](clsString& s) { s.Insert(0, clsString()); }, "abc"},
      {"", [](clsString& s) { s.Insert(0, clsString("x")); }, "x"},
      {"ac", [](clsString& s) { s.InsertChar(1, 'b'); }, "abc"},
      {"", [](clsString& s) { s.InsertChar(0, 'b'); }, ""},
      {"abcdef", [](clsString& s) { s.Delete(1, 100); }, "a"},
      {"abcdef", [](clsString& s) { s.Delete(6, 1); }, "abcdef"},
      {"abcdef", [](clsString& s) { s.Delete(1, 2); }, "adef"},
      {"abcdef", [](clsString& s) { s.Delete(-1, 2); }, "abcdef"},
      {"abcdef", [](clsString& s) { s.Delete(1, -2); }, "abcdef"},
      {"abc", [](clsString& s) { s.DeleteLeft(10); }, ""},
      {"abc", [](clsString& s) { s.DeleteLeft(1); }, "bc"},
      {"abc", [](clsString& s) { s.DeleteLeft(0); }, "abc"},
      {"a.b.a", [](clsString& s) { s.RemoveChar('a'); }, ".b."},
      {"  a b  ", [](clsString& s) { s.Trim(' ', true, false); }, "a b"},
      {"  a b  ", [](clsString& s) { s.Trim(' ', false, false); }, "a b  "},
      {"  a b  ", [](clsString& s) { s.Trim(' ', false, true); }, "  a b"},
      {"xxxx", [](clsString& s) { s.Trim('x', true, false); }, ""},
      {"ab--", [](clsString& s) { s.TrimRight('-'); }, "ab"},
      {"42", [](clsString& s) { s.PadLeft('0', 5); }, "00042"},
      {"12345", [](clsString& s) { s.PadLeft('0', 2); }, "45"},
      {"abc", [](clsString& s) { s.PadRight('x', 2); }, "ab"},
      {"abc", [](clsString& s) { s.PadRight('x', 5); }, "abcxx"},
      {"abc", [](clsString& s) { s.PadRight('x', -3); }, ""},
      {"", [](clsString& s) { s.PadLeft('*', 3); }, "***"},
      {"aBcab", [](clsString& s) { s.ReplaceAll(clsString("ab"), clsString("X")); }, "XcX"},
      {"aaa", [](clsString& s) { s.ReplaceAll(clsString("aa"), clsString("b")); }, "ba"},
      {"a-b-c", [](clsString& s) { s.ReplaceAll(clsString("-"), clsString("<->")); }, "a<->b<->c"},
      {"abc", [](clsString& s) { s.ReplaceAll(clsString(), clsString("x")); }, "abc"},
      {"abcd", [](clsString& s) { s.ReverseBlocks(1); }, "dcba"},
      {"abcde", [](clsString& s) { s.ReverseBlocks(3); }, "abcde"},
      {"aabbcc", [](clsString& s) { s.ReverseBlocks(2); }, "ccbbaa"},
      {"0123456789", [](clsString& s) { s.ReverseBlocks(4); }, "6789450123"},
      {"abc", [](clsString& s) { s.ReverseBlocks(0); }, "abc"},
  };
  // Pads set an exact width and cut on the padded side, so "12345" padded left to 2 keeps "45".
  // ReverseBlocks swaps blocks from both ends inward and leaves a middle shorter than two blocks
  // alone: "0123456789" with 4 trades "0123" and "6789" around "45".
  for (const EditCase& c : cases) {
    clsString s(c.start);
    c.edit(s);
    EXPECT_EQ(Bytes(s), c.want) << "start " << c.start;
    ExpectInvariants(s);
  }
}

TEST(StringEditing, DeleteLeftNegativeReleasesTheBuffer) {
  clsString s("abc");
  // A negative count frees the buffer rather than emptying the text in place.
  s.DeleteLeft(-1);
  EXPECT_EQ(s.data, nullptr);
  ExpectInvariants(s);
}

TEST(StringEditing, CutAtLast) {
  clsString s("a.b.c");
  // The index of the last '.', here 3, is returned and the text is cut there; when the character
  // is absent the length comes back, or with true the text is released and 0 returned.
  EXPECT_EQ(s.CutAtLast('.', false), 3);
  EXPECT_EQ(Bytes(s), "a.b");
  clsString absent("abc");
  EXPECT_EQ(absent.CutAtLast('.', false), 3);
  EXPECT_EQ(Bytes(absent), "abc");
  EXPECT_EQ(absent.CutAtLast('.', true), 0);
  EXPECT_EQ(absent.data, nullptr);
}

TEST(StringEditing, ReplaceLeavesTheSourceAlone) {
  const clsString s("one two one");
  // "ONE" matches "one" because matching ignores case.
  EXPECT_EQ(Bytes(s.Replace(clsString("ONE"), clsString("1"))), "1 two 1");
  EXPECT_EQ(Bytes(s), "one two one");
}

TEST(StringEditing, PutBytesGrowsAndZeroFillsTheGap) {
  clsString s;
  int pos = 10;
  // Writing at 10 into empty text zero-fills bytes 0 to 9 and advances pos to 13.
  EXPECT_TRUE(s.PutBytes("xyz", 3, pos));
  EXPECT_EQ(pos, 13);
  EXPECT_EQ(Bytes(s), std::string(10, '\0') + "xyz");
  pos = 1;
  EXPECT_TRUE(s.PutBytes("AB", 2, pos));  // inside: the length stays
  EXPECT_EQ(s.GetLength(), 13);
  EXPECT_EQ(Bytes(s).substr(0, 3), std::string("\0AB", 3));
  // A zero count or a negative position writes nothing and reports false.
  EXPECT_FALSE(s.PutBytes("q", 0, pos));
  pos = -1;
  EXPECT_FALSE(s.PutBytes("q", 1, pos));
  pos = s.GetLength();
  EXPECT_TRUE(s.PutBytes(s.data, s.GetLength(), pos));  // own bytes
  EXPECT_EQ(s.GetLength(), 26);
  EXPECT_EQ(Bytes(s).substr(13), Bytes(s).substr(0, 13));
  ExpectInvariants(s);
}

TEST(StringSubstrings, Table) {
  struct Case {
    clsString got;
    const char* want;
  };
  const clsString abc("abcdef");
  const clsString zeroed("ab\0cd", 5);
  const Case cases[] = {
      {clsString("12:30").Before(':'), "12"},
      {clsString("1230").Before(':'), "1230"},
      {clsString(":30").Before(':'), ""},
      {clsString("12:30").After(':'), "30"},
      {clsString("1230").After(':'), ""},
      {clsString("12:").After(':'), ""},
      {abc.Mid(2, -1), "cdef"},
      {abc.Mid(4, 10), "ef"},
      {abc.Mid(6, 1), ""},
      {abc.Mid(-1, 2), ""},
      {abc.Mid(1, 2), "bc"},
      {abc.Tail(4), "ef"},
      {abc.Tail(6), ""},
      {zeroed.Before('x'), "ab"},
      {zeroed.From(0), "ab"},
      {zeroed.From(3), "cd"},
      {clsString().Mid(0, 1), ""},
  };
  // Before and From stop at the first zero byte, while Tail(n) drops n bytes and copies through
  // zeros.
  for (const Case& c : cases) EXPECT_EQ(Bytes(c.got), c.want);
  EXPECT_EQ(Bytes(zeroed.Tail(1)), std::string("b\0cd", 4));
}
