#include "base/textlists.h"
#include "tests/base/text_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zorbbase {
namespace {

using testsupport::Bytes;
using testsupport::ClsText;

std::vector<std::string> Items(const clsCStrings& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.count; ++i) out.push_back(list.items[i] ? Bytes(*list.items[i]) : "<null>");
  return out;
}

std::vector<int> Ints(const clsCInts& list) {
  std::vector<int> out;
  for (int i = 0; i < list.count; ++i) out.push_back(list.items[i] ? *list.items[i] : -999);
  return out;
}

using Pieces = std::vector<std::string>;

TEST(CStrings, SplitConstructorKeepsPiecesAsWritten) {
  const struct {
    std::string text;
    Pieces expected;
  } cases[] = {
      {"a,b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {",", {""}},
      {"", {""}},
      {" 'a,b' ", {" 'a", "b' "}},
      {std::string("a\0b,c", 5), {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Items(clsCStrings(ClsText(c.text), ',')), c.expected) << c.text;
  }
}

TEST(CStrings, SetTextCutsAndTrims) {
  const struct {
    std::string text;
    bool trim;
    Pieces expected;
  } cases[] = {
      {" a , b ", true, {"a", "b"}},
      {" a , b ", false, {" a ", " b "}},
      {"\ta ", true, {"\ta"}},  // only blanks are trimmed
      {"", false, {}},
      {"a,,b", false, {"a", "", "b"}},
      {"a,", false, {"a"}},
      {",", false, {""}},
      {",a", false, {"", "a"}},
  };
  clsCStrings list;
  list.Add(clsString("old"));
  for (const auto& c : cases) {
    EXPECT_EQ(list.SetText(ClsText(c.text), ',', c.trim), static_cast<int>(c.expected.size()));
    EXPECT_EQ(Items(list), c.expected) << c.text;
  }
}

TEST(CStrings, GetTextJoinsRangesAndQuotes) {
  clsCStrings list(clsString("a,it's,c"), ',');
  EXPECT_EQ(Bytes(list.GetText(",")), "a,it's,c");
  EXPECT_EQ(Bytes(list.GetText(", ", '\'')), "'a', 'it''s', 'c'");
  EXPECT_EQ(Bytes(list.GetText("-", 0, 1, 99)), "it's-c");
  EXPECT_EQ(Bytes(list.GetText("-", 0, 2, 1)), "");
  list.PutAt(1, nullptr);
  EXPECT_EQ(Bytes(list.GetText("|")), "a|c");
  EXPECT_EQ(Bytes(clsCStrings().GetText(",")), "");
}

TEST(CInts, TextRoundTripsAndSetAtFills) {
  clsCInts ints;
  EXPECT_EQ(ints.SetText(clsString("1,x,-3, 42 ,99999999999"), ',', true), 5);
  EXPECT_EQ(Ints(ints), (std::vector<int>{1, 0, -3, 42, INT_MAX}));
  EXPECT_EQ(Bytes(ints.GetText(";")), "1;0;-3;42;2147483647");
  EXPECT_EQ(Bytes(ints.GetText(",", '"', 1, 2)), "\"0\",\"-3\"");

  clsCInts filled;
  filled.SetAt(4, 7, 0);
  EXPECT_EQ(Ints(filled), (std::vector<int>{0, 0, 0, 0, 7}));
  filled.SetAt(1, INT_MIN, 0);
  filled.SetAt(-1, 5, 0);
  EXPECT_EQ(Bytes(filled.GetText(",")), "0,-2147483648,0,0,7");
  filled.PutAt(2, nullptr);
  filled.SetAt(2, 3, 0);  // a null slot gets a new item
  EXPECT_EQ(Ints(filled), (std::vector<int>{0, INT_MIN, 3, 0, 7}));
  filled.SetAt(INT_MAX, 1, 0);  // past what a list can hold: nothing stored
  EXPECT_EQ(Ints(filled), (std::vector<int>{0, INT_MIN, 3, 0, 7}));
}

using CStringsFiles = testsupport::TempDirTest;

TEST_F(CStringsFiles, LoadsLineEndsOfBothKindsAndLongLines) {
  const std::string longLine(70000, 'x');
  const std::string path = Write("lines.txt", "one\r\ntwo\n\nthree\r\n" + longLine + "\nlast");
  clsCStrings list;
  list.Add(clsString("stale"));
  ASSERT_TRUE(list.LoadFromFile(ClsText(path)));
  EXPECT_EQ(Items(list), (Pieces{"one", "two", "", "three", longLine, "last"}));
  Write("more.txt", "x\n");
  ASSERT_TRUE(list.AppendFromFile(ClsText(dir + "\\more.txt")));  // '\' read as '/'
  EXPECT_EQ(list.count, 7);
}

// Files from every system: a lone CR ends a line, and a run of CRs before
// an LF (a CR LF text written again in text mode) is one line end, also
// where the file's reads cut the run.
TEST_F(CStringsFiles, LinesEndAtLoneCrsAndAtCrsBeforeAnLf) {
  const std::string head = "one\rtwo\r\r\nthree\r\rfour\r\r\n";
  const std::string longLine(65535 - head.size(), 'y');  // its CRs lie across the first 64 KiB read
  const std::string path = Write("cr.txt", head + longLine + "\r\r\nlast\r");
  clsCStrings list;
  ASSERT_TRUE(list.LoadFromFile(ClsText(path)));
  EXPECT_EQ(Items(list), (Pieces{"one", "two", "three", "", "four", longLine, "last"}));
  ASSERT_TRUE(list.LoadFromFile(ClsText(path), true));
  EXPECT_EQ(Items(list), (Pieces{"one", "two", "three", "four", longLine, "last"}));
}

// Lines of nothing but white space (blanks, tabs, CR, form feeds, vertical
// tabs) are passed over as they are read when asked; a line with anything
// else in it, however little, is kept as written.
TEST_F(CStringsFiles, SkipsBlankLinesWhenAsked) {
  const std::string path = Write("blanks.txt", "\n \t\r\none\n\n\n  two \r\n\t\n\v\n\f\r\r\n \f\v\t\n\v.\n\n");
  clsCStrings list;
  ASSERT_TRUE(list.LoadFromFile(ClsText(path), true));
  EXPECT_EQ(Items(list), (Pieces{"one", "  two ", "\v."}));
  ASSERT_TRUE(list.AppendFromFile(ClsText(path), true));
  EXPECT_EQ(list.count, 6);
  ASSERT_TRUE(list.LoadFromFile(ClsText(path)));
  EXPECT_EQ(list.count, 12);
}

TEST_F(CStringsFiles, UnreadableFilesFailAndLoadHasEmptiedTheList) {
  clsCStrings list(clsString("a,b"), ',');
  EXPECT_FALSE(list.LoadFromFile(ClsText(dir + "/missing.txt")));
  EXPECT_EQ(list.count, 0);
  list.Add(clsString("kept"));
  ASSERT_EQ(mkfifo((dir + "/pipe.txt").c_str(), 0600), 0);
  // A file of 2 GiB (sparse: it costs no disk) is refused before a byte of
  // it is read, as the whole-file readers refuse it.
  const std::string big = Write("big.txt", "");
  ASSERT_EQ(truncate(big.c_str(), off_t{1} << 31), 0);
  const std::pair<std::string, int> cases[] = {
      {dir, EISDIR},
      {dir + "/pipe.txt", EINVAL},  // refused, not waited on
      {"", ENOENT},
      {big, EFBIG},
  };
  for (const auto& [path, error] : cases) {
    errno = 0;
    EXPECT_FALSE(list.AppendFromFile(ClsText(path))) << path;
    EXPECT_EQ(errno, error) << path;
  }
  EXPECT_EQ(Items(list), (Pieces{"kept"}));
}

TEST_F(CStringsFiles, SavesEveryItemWithSeparator) {
  clsCStrings list;
  const std::string path = dir + "/out.txt";
  ASSERT_TRUE(list.SaveToFile(ClsText(path), clsString("\r\n")));
  EXPECT_EQ(Read(path), "");
  list.Add(clsString("a"));
  list.Add(ClsText(std::string("b\0c", 3)));  // an embedded zero byte is kept
  list.Push(nullptr);
  list.Add(clsString("d"));
  ASSERT_TRUE(list.SaveToFile(ClsText(path), clsString("\r\n")));
  EXPECT_EQ(Read(path), std::string("a\r\nb\0c\r\n\r\nd\r\n", 13));
  clsCStrings back;
  ASSERT_TRUE(back.LoadFromFile(ClsText(path)));
  EXPECT_EQ(Items(back), (Pieces{"a", std::string("b\0c", 3), "", "d"}));

  EXPECT_FALSE(list.SaveToFile(clsString("/dev/full"), clsString("\n")));
  EXPECT_FALSE(list.SaveToFile(ClsText(dir + "/no/such/dir.txt"), clsString("\n")));
  // The list replaces the file safely: one nobody may write is kept.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_FALSE(list.SaveToFile(ClsText(path), clsString("\n")));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(Read(path), std::string("a\r\nb\0c\r\n\r\nd\r\n", 13));
}

}  // namespace
}  // namespace zorbbase
