#include "base/console.h"
#include "tests/base/text_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/spawn.h"
#include "base/startup.h"

namespace {

using zorbbase::clsOutBuffer;
using zorbbase::clsProtected;
using zorbbase::clsProtectedString;
using zorbbase::clsProtectedStrings;
using zorbbase::clsString;
using zorbbase::clsTSafeOutput;
using zorbbase::NowMs;
using zorbbase::SleepMs;

using zorbbase::testsupport::Bytes;

// Reads a descriptor to end of file.
std::string ReadAll(int fd) {
  std::string all;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(n));
  return all;
}

// Points descriptor 1 at /dev/null while it lives, so that console echoes
// of a test do not flood its output.
class QuietStdout {
 public:
  QuietStdout() : saved(dup(STDOUT_FILENO)) {
    fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietStdout() {
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }

 private:
  int saved;
};

TEST(TSafeOutput, ConcurrentLinesStayWhole) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string output;
  std::thread reader([&] { output = ReadAll(fds[0]); });
  FILE* stream = fdopen(fds[1], "w");
  std::set<std::string> expected;
  {
    clsTSafeOutput writer(stream);
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
      writers.emplace_back([&writer, t] {
        for (int i = 0; i < 10000; ++i) {
          const std::string line = "writer " + std::to_string(t) + " line " + std::to_string(i) +
                                   std::string(static_cast<size_t>(i % 97), 'x');
          writer.Print(clsString(line.c_str()), true);
        }
      });
      for (int i = 0; i < 10000; ++i)
        expected.insert("writer " + std::to_string(t) + " line " + std::to_string(i) +
                        std::string(static_cast<size_t>(i % 97), 'x'));
    }
    for (auto& w : writers) w.join();
  }
  fclose(stream);
  reader.join();
  ASSERT_FALSE(output.empty());
  ASSERT_EQ(output.back(), '\n');
  std::multiset<std::string> got;
  for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    got.insert(output.substr(start, end - start));
  EXPECT_EQ(got.size(), 80000u);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin(), expected.end()));
}

TEST(TSafeOutput, TextWithoutNewlineWaitsForTheLineEnd) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  FILE* stream = fdopen(fds[1], "w");
  char buffer[64];
  {
    clsTSafeOutput writer(stream);
    writer.Print("move ", false);
    EXPECT_EQ(read(fds[0], buffer, sizeof buffer), -1) << "nothing flushed yet";
    writer.Print(clsString("e2e4\0junk", 9), true);
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "move e2e4\n")
        << "a text ends at its first zero byte";
  }
  fclose(stream);
  close(fds[0]);
}

TEST(TSafeOutput, WriterSurvivesAVanishedReader) {
  zorbbase::StartUp();  // ignores SIGPIPE
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  FILE* stream = fdopen(fds[1], "w");
  {
    clsTSafeOutput writer(stream);
    for (int i = 0; i < 10; ++i) writer.Print("nobody listens", true);
  }
  EXPECT_TRUE(ferror(stream));
  fclose(stream);
}

TEST(ProtectedString, ReadLineTakesOneCompleteLine) {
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
    clsProtectedString buffer;
    buffer.Append(c.buffer.data(), static_cast<int>(c.buffer.size()));
    for (const std::string& line : c.lines) EXPECT_EQ(Bytes(buffer.ReadLine()), line) << c.buffer;
    EXPECT_EQ(Bytes(buffer.Get()), c.rest) << c.buffer;
  }
  clsProtectedString never;
  EXPECT_EQ(Bytes(never.ReadLine()), "");
}

// A backlog far past the point where taken lines are dropped from the
// buffer, with lines split over appends, reads back whole and in order.
TEST(ProtectedString, LongBacklogKeepsItsLinesAndOrder) {
  clsProtectedString buffer;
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
TEST(ProtectedString, BoundsCutLongLinesAndDropOldOnes) {
  clsProtectedString buffer;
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
TEST(ProtectedString, BacklogBoundDropsDroppableLinesFirst) {
  clsProtectedString buffer;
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

TEST(ProtectedStrings, PopsBothEnds) {
  clsProtectedStrings list;
  EXPECT_EQ(Bytes(list.PopFirst()), "");
  EXPECT_EQ(Bytes(list.PopLast()), "");
  for (const char* line : {"a", "b", "c"}) list.Add(line);
  EXPECT_EQ(Bytes(list.PopFirst()), "a");
  EXPECT_EQ(Bytes(list.PopLast()), "c");
  EXPECT_EQ(list.Count(), 1);
}

TEST(Protected, SetAndGetCopy) {
  clsProtected<clsString> fen;
  EXPECT_EQ(Bytes(fen.Get()), "");
  EXPECT_TRUE(fen.Set("8/8/8/8/8/8/8/8 w - - 0 1"));
  EXPECT_EQ(Bytes(fen.Get()), "8/8/8/8/8/8/8/8 w - - 0 1");
}

TEST(OutBuffer, KeepsPrintedLines) {
  QuietStdout quiet;
  clsOutBuffer out;
  out.Print("# first", false);  // an empty list takes the fragment as its first line
  out.Print(" part", false);
  out.Print("move e2e4", true);  // its own line, although the console continues the fragment
  out.Print("tail", false);
  ASSERT_EQ(out.PrintedCount(), 2);
  EXPECT_EQ(Bytes(out.GetPrinted(0)), "# first part");
  EXPECT_EQ(Bytes(out.GetPrinted(1)), "move e2e4tail");
}

TEST(OutBuffer, KeepsOnlyABoundedTail) {
  QuietStdout quiet;
  clsOutBuffer out;
  const int printed = clsOutBuffer::kMaxLines + 500;
  for (int i = 0; i < printed; ++i) out.Print(clsString(i), true);
  ASSERT_EQ(out.PrintedCount(), clsOutBuffer::kMaxLines);
  EXPECT_EQ(Bytes(out.GetPrinted(0)), std::to_string(printed - clsOutBuffer::kMaxLines));
  EXPECT_EQ(Bytes(out.GetPrinted(clsOutBuffer::kMaxLines - 1)), std::to_string(printed - 1));
}

}  // namespace
