// MD5 digests, table bisection and the keyed byte scrambler.
#include "base/digest.h"
#include "tests/base/text_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/scrambler.h"
#include "base/string.h"

using namespace zorbbase;

namespace {

using zorbbase::testsupport::Bytes;

// Deterministic bytes of every value, zero bytes included.
clsString Pattern(int n) {
  // Because 37 is odd, i * 37 % 256 takes each byte value once in every run of 256 positions, zero
  // included.
  clsString s;
  for (int i = 0; i < n; ++i) {
    const char c = static_cast<char>(i * 37 % 256);
    s.Append(&c, 1);
  }
  return s;
}

bool IsUpperHex(const std::string& text) {
  return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

}  // namespace

// Each digest is 32 upper-case hex digits. At 55 bytes the MD5 padding and 64-bit length still fit
// in one 64-byte block; at 56 they do not. 64 and 119 test the same edge across more blocks.
TEST(Md5, Rfc1321SuiteInUpperCase) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
      // Padding boundaries and a text with a zero byte.
      {std::string(55, 'a'), "EF1772B6DFF9A122358552954AD0DF65"},
      {std::string(56, 'a'), "3B0C8AC703F828B04C6C197006D17218"},
      {std::string(64, 'a'), "014842D480B571495A4A0363793F7367"},
      {std::string(119, 'a'), "8A7BD0732ED6A28CE75F6DABC90E1613"},
      {std::string("ab\0cd", 5), "5D622B3D4D8CC07754FD386E7F29326E"},
  };
  for (const Case& c : cases) {
    const clsString s(c.text.data(), static_cast<int>(c.text.size()));
    EXPECT_EQ(Bytes(s.MD5()), c.digest) << c.text.size() << " bytes";
  }
  EXPECT_EQ(Bytes(clsString().MD5()), "D41D8CD98F00B204E9800998ECF8427E");
}

// For every length from 0 to 39 and every unit from 1 to 11, sorting the bytes before and after
// must give the same result. This includes lengths that are no multiple of the unit.
TEST(ReverseBlocks, IsAlwaysAPermutation) {
  for (int len = 0; len < 40; ++len) {
    for (int unit = 1; unit < 12; ++unit) {
      clsString s = Pattern(len);
      std::string before = Bytes(s);
      s.ReverseBlocks(unit);
      std::string after = Bytes(s);
      ASSERT_EQ(after.size(), before.size());
      std::sort(before.begin(), before.end());
      std::sort(after.begin(), after.end());
      EXPECT_EQ(after, before) << "length " << len << " unit " << unit;
    }
  }
}

TEST(ReverseBlocks, LargeUnitsKeepTheirByteOrder) {
  clsString s = Pattern(300);
  const std::string before = Bytes(s);
  s.ReverseBlocks(100);
  // The three blocks of 100 come back in reverse order, and the bytes inside each block keep their
  // first order.
  EXPECT_EQ(Bytes(s), before.substr(200) + before.substr(100, 100) + before.substr(0, 100));
}

// BinarySearchInt looks in table[low..high], with high included. It returns the index of the
// greatest entry not above the value, or -1 when every entry is above it or the table is null; 25
// gives 1, the index of 20.
TEST(BinarySearchInt, GreatestEntryNotAbove) {
  const int table[] = {10, 20, 30, 40};
  struct Case {
    int value, want;
  };
  const Case cases[] = {{25, 1}, {20, 1}, {5, -1}, {40, 3}, {99, 3}, {10, 0}, {35, 2}, {31, 2}};
  for (const Case& c : cases) EXPECT_EQ(BinarySearchInt(c.value, table, 0, 3), c.want) << c.value;
  const int one[] = {7};
  EXPECT_EQ(BinarySearchInt(7, one, 0, 0), 0);
  EXPECT_EQ(BinarySearchInt(6, one, 0, 0), -1);
  EXPECT_EQ(BinarySearchInt(7, nullptr, 0, 0), -1);
  int big[1000];
  for (int i = 0; i < 1000; ++i) big[i] = i * 3;
  // big[i] is 3i, so the answer is v / 3; v = 7 gives index 2, whose entry is 6.
  for (int v = 0; v < 3000; v += 7) EXPECT_EQ(BinarySearchInt(v, big, 0, 999), v / 3);
}

TEST(Scrambler, BytesRoundTripAndFeedback) {
  for (int n = 0; n < 70; ++n) {
    clsString s = Pattern(n);
    const std::string original = Bytes(s);
    ScrambleBytes(s.data, n, 0xDEADBEEF);
    if (n > 4) {
      EXPECT_NE(Bytes(s), original);
    }
    UnscrambleBytes(s.data, n, 0xDEADBEEF);
    EXPECT_EQ(Bytes(s), original);
  }
  // A change in one scrambled byte disturbs the bytes after it.
  clsString a = Pattern(32);
  ScrambleBytes(a.data, 32, 99);
  clsString b(a);
  b.data[3] = static_cast<char>(b.data[3] ^ 1);
  UnscrambleBytes(a.data, 32, 99);
  UnscrambleBytes(b.data, 32, 99);
  int differing = 0;
  for (int i = 4; i < 32; ++i) differing += a.data[i] != b.data[i];
  EXPECT_GT(differing, 20);
  EXPECT_EQ(std::string(a.data, 3), std::string(b.data, 3));
}

TEST(Scrambler, TextRoundTripForEveryLength) {
  const clsString key("archive key");
  for (int n = 1; n < 300; ++n) {
    clsString s = Pattern(n);
    const std::string original = Bytes(s);
    s.Scramble(key);
    const std::string text = Bytes(s);
    // The text form has two upper-case hex digits per byte.
    ASSERT_EQ(text.size(), static_cast<size_t>(2 * n));
    EXPECT_TRUE(IsUpperHex(text)) << text;
    s.Unscramble(key);
    EXPECT_EQ(Bytes(s), original) << "length " << n;
  }
}

TEST(Scrambler, KeyAndLengthChangeTheText) {
  clsString one("secret value"), two("secret value"), longer("secret value!");
  one.Scramble(clsString("k1"));
  two.Scramble(clsString("k2"));
  longer.Scramble(clsString("k1"));
  EXPECT_NE(Bytes(one), Bytes(two));
  // The first 24 characters hold the first 12 bytes. They change when one byte is added at the
  // end, so the length affects the text from its start.
  EXPECT_NE(Bytes(one).substr(0, 24), Bytes(longer).substr(0, 24));
  const clsString data("x");
  // ScrambleKey depends on the text as well as the key. With key "k", "x" and "xy" give different
  // keys; with an empty key, "x" and "y" give the same one.
  EXPECT_NE(data.ScrambleKey(clsString("k")), clsString("xy").ScrambleKey(clsString("k")));
  EXPECT_EQ(data.ScrambleKey(clsString()), clsString("y").ScrambleKey(clsString()));

  clsString wrong(Bytes(one).c_str());
  wrong.Unscramble(clsString("k2"));
  EXPECT_NE(Bytes(wrong), "secret value");
}

// Unscramble reads pairs of characters. A single character gives nothing, a trailing odd character
// is dropped, and six non-hex characters still give three bytes without an error.
TEST(Scrambler, MalformedAndEmptyText) {
  clsString empty;
  EXPECT_EQ(empty.Scramble(clsString("k")).GetLength(), 0);
  EXPECT_EQ(empty.Unscramble(clsString("k")).GetLength(), 0);

  clsString single("A");
  EXPECT_EQ(single.Unscramble(clsString("k")).GetLength(), 0);

  clsString s("ab");
  s.Scramble(clsString("k"));
  clsString odd((Bytes(s) + "F").c_str());  // an odd last character is ignored
  odd.Unscramble(clsString("k"));
  EXPECT_EQ(Bytes(odd), "ab");

  clsString junk("zz!!~~");  // not hex: yields some bytes, no failure
  EXPECT_EQ(junk.Unscramble(clsString("k")).GetLength(), 3);
}
