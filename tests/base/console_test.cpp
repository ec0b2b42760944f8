/*
 * Tests the console output helpers. clsTSafeOutput writes to a stdio stream on a pipe that the
 * test reads back, checking that lines from many threads arrive whole and that text without a line
 * end waits. clsProtectedStrings and clsProtected hold shared values, and clsOutBuffer keeps a
 * bounded list of the lines it prints. ReadAll drains a pipe until end of file, which comes only
 * once the write end is closed, so each pipe test closes its stream before joining the reader or
 * reading the result.
 */
#include "base/console.h"
#include "tests/base/text_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/startup.h"

namespace {

using zorbbase::clsOutBuffer;
using zorbbase::clsProtected;
using zorbbase::clsProtectedStrings;
using zorbbase::clsString;
using zorbbase::clsTSafeOutput;

using zorbbase::testsupport::Bytes;

// Reads a descriptor to end of file.
std::string ReadAll(int fd) {
  std::string all;
  char buffer[65536];
  // read returns 0 at end of file and -1 on error; either ends the loop.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(n));
  return all;
}

// Points descriptor 1 at /dev/null while it lives, so that console echoes
// of a test do not flood its output.
class QuietStdout {
 public:
  QuietStdout() : saved(dup(STDOUT_FILENO)) {
    // Flushing before the swap sends pending text to the real output rather than to /dev/null.
    fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietStdout() {
    // Flushing here sends text buffered during the test to /dev/null before stdout comes back.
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
  // The reader runs alongside the writers; otherwise the pipe would fill and block them.
  std::thread reader([&] { output = ReadAll(fds[0]); });
  FILE* stream = fdopen(fds[1], "w");
  std::set<std::string> expected;
  {
    clsTSafeOutput writer(stream);
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
      writers.emplace_back([&writer, t] {
        for (int i = 0; i < 10000; ++i) {
          // Lengths vary with i % 97, so lines cross the stream's buffer boundaries at many
          // points.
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
  // Closing the write end gives the reader end of file.
  fclose(stream);
  reader.join();
  ASSERT_FALSE(output.empty());
  ASSERT_EQ(output.back(), '\n');
  std::multiset<std::string> got;
  for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    got.insert(output.substr(start, end - start));
  EXPECT_EQ(got.size(), 80000u);
  // The expected lines are all distinct, so a torn, lost or doubled line shows up here; the order
  // across threads is not checked.
  EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin(), expected.end()));
}

TEST(TSafeOutput, TextWithoutNewlineWaitsForTheLineEnd) {
  int fds[2];
  // With a non-blocking pipe, reading while it is empty returns -1 instead of waiting.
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
  // Closing the read end first makes every write fail with a broken pipe.
  close(fds[0]);
  FILE* stream = fdopen(fds[1], "w");
  {
    clsTSafeOutput writer(stream);
    for (int i = 0; i < 10; ++i) writer.Print("nobody listens", true);
  }
  // The failed writes leave the stream's error flag set instead of ending the process.
  EXPECT_TRUE(ferror(stream));
  fclose(stream);
}

TEST(ProtectedStrings, PopsBothEnds) {
  clsProtectedStrings list;
  // Popping from an empty list gives empty text.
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
  // The oldest lines go first; the first kept is line printed minus kMaxLines.
  EXPECT_EQ(Bytes(out.GetPrinted(0)), std::to_string(printed - clsOutBuffer::kMaxLines));
  EXPECT_EQ(Bytes(out.GetPrinted(clsOutBuffer::kMaxLines - 1)), std::to_string(printed - 1));
}

}  // namespace
