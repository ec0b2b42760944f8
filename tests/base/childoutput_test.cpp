// The line queue of a child's output: lines taken whole and in order over
// any split of the bytes, the line and backlog bounds, and the lines the
// owner calls droppable going first.
#include "base/childoutput.h"
#include "tests/base/text_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/spawn.h"

namespace {

using zorbbase::clsChildOutputQueue;
using zorbbase::clsString;
using zorbbase::NowMs;
using zorbbase::SleepMs;
using zorbbase::testsupport::Bytes;

TEST(ChildOutputQueue, ReadLineTakesOneCompleteLine) {
  struct Case {
    std::string buffer;
    std::vector<std::string> lines;  // successive ReadLine results
    std::string rest;                // what stays in the buffer
  };
  const std::vector<Case> cases = {
      {"line1\r\nfrag", {"line1", ""}, "frag"},
      {"\n\nx", {"", ""}, "x"},
      {"no end", {""}, "no end"},
      {"x\r\r\ny\n", {"x", "y"}, ""},
      {std::string("a\0b\nc\n", 6), {std::string("a\0b", 3), "c"}, ""},  // a zero byte hides nothing
  };
  for (const Case& c : cases) {
    clsChildOutputQueue buffer;
    buffer.Append(c.buffer.data(), static_cast<int>(c.buffer.size()));
    for (const std::string& line : c.lines) EXPECT_EQ(Bytes(buffer.ReadLine()), line) << c.buffer;
    EXPECT_EQ(Bytes(buffer.Get()), c.rest) << c.buffer;
  }
  clsChildOutputQueue never;
  EXPECT_EQ(Bytes(never.ReadLine()), "");
}

// A backlog far past the point where taken lines are dropped from the
// buffer, with lines split over appends, reads back whole and in order.
TEST(ChildOutputQueue, LongBacklogKeepsItsLinesAndOrder) {
  clsChildOutputQueue buffer;
  const auto text = [](int i) { return std::string("line ").append(std::to_string(i)).append(static_cast<size_t>(i % 97), 'x'); };
  std::string all;
  for (int i = 0; i < 20000; ++i) all.append(text(i)).append(i % 3 ? "\n" : "\r\n");
  int next = 0;
  for (size_t at = 0; at < all.size(); at += 777) {
    const size_t size = std::min<size_t>(777, all.size() - at);
    buffer.Append(all.data() + at, static_cast<int>(size));
    for (clsString line; (line = buffer.ReadLine()).HasText(); ++next) {
      ASSERT_EQ(Bytes(line), text(next));
    }
  }
  EXPECT_EQ(next, 20000);
  EXPECT_EQ(Bytes(buffer.Get()), "");
  buffer.Append("tail", 4);
  EXPECT_EQ(Bytes(buffer.Get()), "tail");
}

// A line past the line bound is cut there and the rest of it dropped up to
// its line feed, over several appends; past the backlog bound the oldest
// whole lines go. Both are counted, and the lines after them read whole.
TEST(ChildOutputQueue, BoundsCutLongLinesAndDropOldOnes) {
  clsChildOutputQueue buffer;
  buffer.SetBounds(8, 20);
  for (const char* piece : {"abcdef", "ghijkl", "mnop", "qr\nnext\n"}) buffer.Append(piece, static_cast<int>(strlen(piece)));
  EXPECT_EQ(buffer.CutLines(), 1);
  EXPECT_EQ(Bytes(buffer.ReadLine()), "abcdefgh");
  EXPECT_EQ(Bytes(buffer.ReadLine()), "next");
  EXPECT_FALSE(buffer.HasLine());
  // A line of exactly the bound is kept whole.
  buffer.Append("12345678\n", 9);
  EXPECT_EQ(Bytes(buffer.ReadLine()), "12345678");
  EXPECT_EQ(buffer.CutLines(), 1);

  const std::string lines = "one\ntwo\nthree\nfour\nfive\nsix\n";  // 28 bytes
  buffer.Append(lines.data(), static_cast<int>(lines.size()));
  buffer.Append("sev", 3);  // an unfinished line does not count
  EXPECT_EQ(buffer.DroppedLines(), 2);
  for (const char* line : {"three", "four", "five", "six"}) EXPECT_EQ(Bytes(buffer.ReadLine()), line);
  EXPECT_FALSE(buffer.HasLine());
  buffer.Append("en\n", 3);
  EXPECT_TRUE(buffer.HasLine());
  EXPECT_EQ(Bytes(buffer.ReadLine()), "seven");
}

// Past the backlog bound the lines the owner calls droppable go first,
// oldest first, down to three quarters of the bound; the others keep their
// order and the moment they arrived. With nothing droppable left, the
// oldest lines go.
TEST(ChildOutputQueue, BacklogBoundDropsDroppableLinesFirst) {
  clsChildOutputQueue buffer;
  buffer.SetBounds(0, 40);
  buffer.SetDroppable([](const char* line, int length) { return length > 0 && line[0] == '#'; });
  const int64_t firstSent = NowMs();
  const std::string first = "#a\nkeep1\n#b\n";
  buffer.Append(first.data(), static_cast<int>(first.size()));
  SleepMs(20);
  const int64_t secondSent = NowMs();
  const std::string second = "#c\nmove e2e4\n#d\n#e\n#f\n#g\n#h\n#i\n";  // 43 bytes waiting now
  buffer.Append(second.data(), static_cast<int>(second.size()));
  EXPECT_EQ(buffer.DroppedLines(), 5);  // #a to #e: 28 bytes left
  int64_t arrived = 0;
  EXPECT_EQ(Bytes(buffer.ReadLine(&arrived)), "keep1");
  EXPECT_GE(arrived, firstSent);
  EXPECT_LT(arrived, secondSent);
  EXPECT_EQ(Bytes(buffer.ReadLine(&arrived)), "move e2e4");
  EXPECT_GE(arrived, secondSent);
  EXPECT_LE(arrived, NowMs());
  for (const char* line : {"#f", "#g", "#h", "#i"}) EXPECT_EQ(Bytes(buffer.ReadLine()), line);
  EXPECT_FALSE(buffer.HasLine());

  const std::string kept = "keep_1\nkeep_2\nkeep_3\nkeep_4\nkeep_5\nkeep_6\n";  // 42 bytes
  buffer.Append(kept.data(), static_cast<int>(kept.size()));
  EXPECT_EQ(buffer.DroppedLines(), 6);
  for (const char* line : {"keep_2", "keep_3", "keep_4", "keep_5", "keep_6"}) EXPECT_EQ(Bytes(buffer.ReadLine()), line);
}

}  // namespace
