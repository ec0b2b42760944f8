// Line ends as files from every system write them, read from a text held
// whole and from the same text handed over in pieces cut anywhere: the
// same lines, and the offsets of their ends.
#include "base/linesplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zorbbase {
namespace {

// A line with the offset where its line end (or the text) begins.
struct Line {
  std::string text;
  int64_t end;
  bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* out) { *out << '"' << line.text << "\"@" << line.end; }

struct LineCase {
  const char* name;
  std::string text;
  std::vector<Line> lines;
};

const LineCase kLineCases[] = {
    {"LF and CR LF", "a\nbc\r\n\nd", {{"a", 1}, {"bc", 4}, {"", 6}, {"d", 8}}},
    {"CRs before an LF are one line end", "a\r\r\nb\r\r\r\n\r\r\nc", {{"a", 1}, {"b", 5}, {"", 9}, {"c", 13}}},
    {"a lone CR ends a line, each one of a run", "a\rb\r\rc\r", {{"a", 1}, {"b", 3}, {"", 4}, {"c", 6}}},
    {"CRs at the very end", "a\r\r", {{"a", 1}, {"", 2}}},
    {"an LF, then CRs and an LF", "a\n\r\r\nb", {{"a", 1}, {"", 2}, {"b", 6}}},
    {"CRs, then text, then an LF", "\r\rx\n", {{"", 0}, {"", 1}, {"x", 3}}},
    {"no line end", "only", {{"only", 4}}},
    {"nothing", "", {}},
    {"long lines around the eight-byte steps", "0123456789abcdef\r\r\n0123456\r01234567\n",
     {{"0123456789abcdef", 16}, {"0123456", 26}, {"01234567", 35}}},
};

TEST(LineSplitterTest, WholeAndInPiecesGiveTheSameLines) {
  for (const LineCase& c : kLineCases) {
    std::vector<Line> whole;
    LineReader reader(c.text);
    for (std::string_view line; reader.Next(line);) whole.push_back({std::string(line), 0});
    std::vector<std::string> texts, expected;
    for (const Line& line : whole) texts.push_back(line.text);
    for (const Line& line : c.lines) expected.push_back(line.text);
    EXPECT_EQ(texts, expected) << c.name;

    for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, c.text.size() + 1}) {
      std::vector<Line> lines;
      LineSplitter splitter([&](std::string_view line, int64_t end) { lines.push_back({std::string(line), end}); });
      for (size_t pos = 0; pos < c.text.size(); pos += piece) splitter.Piece(std::string_view(c.text).substr(pos, piece));
      splitter.Finish();
      EXPECT_EQ(lines, c.lines) << c.name << " in pieces of " << piece;
    }
  }
}

// Where the next line starts after each line read: the moves of a game
// begin there.
TEST(LineSplitterTest, ReaderOffsetIsWhereTheNextLineStarts) {
  const std::string text = "a\r\r\nb\r\rc\n";
  LineReader reader(text);
  std::vector<size_t> offsets;
  for (std::string_view line; reader.Next(line);) offsets.push_back(reader.Offset());
  EXPECT_EQ(offsets, (std::vector<size_t>{4, 6, 7, 9}));
  EXPECT_EQ(text.substr(offsets[2]), "c\n");
}

}  // namespace
}  // namespace zorbbase
