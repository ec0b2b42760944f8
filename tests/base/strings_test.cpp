/*
 * Tests the keyed string list clsStrings: splitting text into entries under each split mode,
 * joining entries back into text, lookups by name with replacement and extraction, and bulk
 * filling from text or another list. Each test builds a list and compares its slots, rendered by
 * Entries as key=value text, with the expected contents, so a failing case shows the whole list at
 * once.
 */
#include "base/strings.h"
#include "tests/base/text_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zorbbase {
namespace {

using testsupport::Bytes;
using testsupport::ClsText;

// Entries as "key=value" ("value" alone for a keyless entry, "<gap>" for an
// empty slot).
std::vector<std::string> Entries(const clsStrings& list) {
  std::vector<std::string> out;
  // Walks every slot up to count, so a slot emptied by extraction still shows as <gap> and later
  // entries keep their positions.
  for (int i = 0; i < list.count; ++i) {
    const clsNodo<clsString>* node = list.items[i];
    if (!node) {
      out.push_back("<gap>");
      continue;
    }
    std::string entry = node->key ? Bytes(node->key->ToString()) + "=" : "";
    out.push_back(entry + (node->item ? Bytes(*node->item) : "<none>"));
  }
  return out;
}

using E = std::vector<std::string>;

// kNameValue cuts each piece at its first '=' and gives an empty value where there is none (c
// becomes c=). kSelfKeyed uses the piece as both key and value. kKeyedPiece keys the piece by its
// text before the first '=' and keeps the whole piece as value. A trailing separator adds no
// entry, and only apostrophes group text when quotes is set.
TEST(Strings, SplitModesTable) {
  const struct {
    std::string text;
    int mode;
    bool trim, quotes;
    E expected;
  } cases[] = {
      {"a=1, b = 2,c", clsStrings::kNameValue, true, false, {"a=1", "b=2", "c="}},
      {"=x,,y=", clsStrings::kNameValue, false, false, {"=x", "=", "y="}},
      {"a,,b,", clsStrings::kValues, false, false, {"a", "", "b"}},
      {",a", clsStrings::kValues, false, false, {"", "a"}},
      {"", clsStrings::kValues, false, false, {}},
      {" x , y ", clsStrings::kSelfKeyed, true, false, {"x=x", "y=y"}},
      {"k=v=w,n", clsStrings::kKeyedPiece, false, false, {"k=k=v=w", "n=n"}},
      {"a,'b,c',d", clsStrings::kValues, false, true, {"a", "'b,c'", "d"}},
      {"a,'b,c',d", clsStrings::kValues, false, false, {"a", "'b", "c'", "d"}},
      {"a,\"b,c\"", clsStrings::kValues, false, true, {"a", "\"b", "c\""}},
  };
  for (const auto& c : cases) {
    clsStrings list;
    // Split returns the number of entries it added, which matches count because each list starts
    // empty.
    EXPECT_EQ(list.Split(ClsText(c.text), ',', c.mode, c.trim, c.quotes), static_cast<int>(c.expected.size()));
    EXPECT_EQ(Entries(list), c.expected) << c.text << " mode " << c.mode;
  }
}

TEST(Strings, JoinWithAndWithoutKeys) {
  clsStrings list;
  list.Split(clsString("a=1, b = 2,c"), ',', clsStrings::kNameValue, true, false);
  // With keys each entry is written key=value; without them only values are written, so the empty
  // value of c leaves a trailing empty field after the last " | ".
  EXPECT_EQ(Bytes(list.Join(",", true)), "a=1,b=2,c=");
  EXPECT_EQ(Bytes(list.Join(" | ")), "1 | 2 | ");
  list.AddValue("v");
  // AddValue makes a keyless entry, which Join with keys writes as =v.
  EXPECT_EQ(Bytes(list.Join(",", true)), "a=1,b=2,c=,=v");
  list.RemoveAt(0, false);  // an empty first slot: the text starts with the separator
  // The null slot joins as an empty field, followed by 2, the empty value of c, and v.
  EXPECT_EQ(Bytes(list.Join(",")), ",2,,v");
}

TEST(Strings, LookupsPutAndExtract) {
  clsStrings list;
  list.Put("Depth", "5", false);
  list.Put("depth", "7", false);  // a second entry of the same name
  list.PutByText("MEMORY", "64", true);
  // Lookup ignores case and takes the first match, the Depth=5 entry.
  EXPECT_EQ(Bytes(list.GetValue("DEPTH")), "5");
  list.Put("DEPTH", "9", true);  // replaces the first, respelled
  EXPECT_EQ(Entries(list), (E{"DEPTH=9", "depth=7", "MEMORY=64"}));
  EXPECT_EQ(Bytes(list.GetValue("nothing")), "");
  EXPECT_EQ(Bytes(list.GetAt(2)), "64");
  // An index past the last slot yields empty text.
  EXPECT_EQ(Bytes(list.GetAt(3)), "");

  // ExtractValue returns the first match and leaves a null slot behind, so count stays 3 and the
  // next lookup reaches depth=7.
  EXPECT_EQ(Bytes(list.ExtractValue("depth")), "9");
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(Bytes(list.GetValue("depth")), "7");
  EXPECT_EQ(Bytes(list.ExtractValue("depth")), "7");
  EXPECT_EQ(Bytes(list.GetValue("depth")), "");
  EXPECT_EQ(Bytes(list.ExtractValue("depth")), "");
  EXPECT_EQ(Entries(list), (E{"<gap>", "<gap>", "MEMORY=64"}));
}

TEST(Strings, SetTextSplitConstructorAndAddAll) {
  clsStrings lines;
  lines.AddValue("stale");
  // SetText drops the stale entry and cuts at line ends; CR LF and LF both end a line, so "\n\r\n"
  // gives one empty line between two and three.
  EXPECT_EQ(lines.SetText(clsString("one\r\ntwo\n\r\nthree"), clsStrings::kValues), 4);
  EXPECT_EQ(Entries(lines), (E{"one", "two", "", "three"}));

  EXPECT_EQ(Entries(clsStrings(clsString("a,,b,"), ',')), (E{"a", "", "b"}));
  EXPECT_EQ(clsStrings(clsString(""), ',').count, 0);

  clsStrings options;
  options.Split(clsString("x=1,y=2"), ',', clsStrings::kNameValue);
  options.RemoveAt(0, false);
  options.AddAll(options);  // from itself: the entries present at the start
  // Only non-null entries are appended, so the gap is not copied and y=2 appears once more.
  EXPECT_EQ(Entries(options), (E{"<gap>", "y=2", "y=2"}));
  // The shared empty options list has no entries, and lookups on it give empty text.
  EXPECT_EQ(GlobalEmptyOptions().count, 0);
  EXPECT_EQ(Bytes(GlobalEmptyOptions().GetValue("x")), "");
}

}  // namespace
}  // namespace zorbbase
