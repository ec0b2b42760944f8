// Scripts piped into the real tavolen program, each written in one go as a
// user's "printf ... | tavolen" would: the lines are handled in the order
// they arrive, so a count, a listing or a console line queued before
// "quit" or the end of input prints all of its output first.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/process_support.h"
#include "tests/e2e/tools_support.h"
#include "tests/support/scale.h"

namespace tavtest {
namespace {

using ::testsupport::Scaled;

constexpr int kScriptWaitMs = 60000;
// perft 7 of the start position counts 3.2 billion leaves: seconds in a
// release build; the sanitizer runs count perft 6, 119 million, in seconds
// or minutes on a busy machine.
constexpr int kLongCountWaitMs = 600000;

class ScriptTest : public ::testing::Test {
 protected:
  // tavolen fed the whole script at once; with endOfInput its input is then
  // closed, else it stays open, so that only the script's "quit" can end
  // it. The transcript once the program has ended with status 0. With
  // lateStart it runs with a pthread_create that returns late.
  std::vector<std::string> Pipe(const std::string& script, bool endOfInput, int waitMs = kScriptWaitMs,
                                bool lateStart = false) {
    Process tavolen(lateStart ? "/usr/bin/env" : TAVOLEN_BINARY,
                    lateStart ? LateStartArguments() : std::vector<std::string>{"memory=1"}, dir.path());
    EXPECT_TRUE(tavolen.started());
    EXPECT_TRUE(tavolen.SendRaw(script));
    if (endOfInput) tavolen.CloseInput();
    EXPECT_EQ(tavolen.WaitExit(waitMs), 0) << script;
    EXPECT_EQ(SanitizerReports(tavolen.transcript()), std::vector<std::string>{});
    return tavolen.transcript();
  }

  // env's arguments for tavolen with the late pthread_create preloaded. An
  // AddressSanitizer runtime would refuse to come after a preloaded library.
  static std::vector<std::string> LateStartArguments() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {std::string("LD_PRELOAD=") + TAVOLEN_LATE_START,
            std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0",
            TAVOLEN_BINARY, "memory=1"};
  }

  // The book of the one game 1. e4 e5, built by the program itself.
  void BuildOneGameBook() {
    std::filesystem::create_directories(dir.File("one"));
    WriteFile(dir.File("one/one.pgn"), "[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
    auto tavolen = LaunchTavolen(dir.path());
    RunCommand(*tavolen, "\\buildbooks one");
    QuitTavolen(*tavolen);
  }

  TempDir dir;
};

// Whether the lines hold, in this order, one line starting with each prefix.
bool HasInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes) {
  auto at = lines.begin();
  for (const std::string& prefix : prefixes) {
    at = std::find_if(at, lines.end(), [&](const std::string& line) { return StartsWith(line, prefix); });
    if (at == lines.end()) return false;
    ++at;
  }
  return true;
}

size_t CountEndingWith(const std::vector<std::string>& lines, const std::string& tail) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  }));
}

TEST_F(ScriptTest, EachLineFinishesBeforeTheNext) {
  BuildOneGameBook();
  struct Case {
    const char* script;
    bool endOfInput;
    std::vector<std::string> inOrder;  // prefixes of lines, in this order
    const char* repeatedTail;          // lines ending so, counted...
    size_t repeats;                    // ...this many times
  };
  const std::string e2e4 = "# 98A8776C1A9B3E65 e2e4 1 0 0 100.00%";
  const std::vector<Case> cases = {
      {"perft 1\nquit\n", false, {"Nodes: 20,"}, nullptr, 0},
      {"perft 4\n", true, {"Nodes: 197281,"}, nullptr, 0},
      {"divide 2\nquit\n", false, {"Ng1-h3 20", "Nodes: 400,"}, " 20", 20},
      {"\\loadbook one/one.tbk\n\\listbook\nquit\n", false, {"# book one/one.tbk loaded", e2e4, e2e4 + " <--- best entry"},
       " ???", 19},
      {"\\console\n1+1\n", true, {"2", "\t[Ok]", "# back to xboard mode"}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<std::string> expected = c.inOrder;
    for (const char* closing : {"# end", "# stop", "# bye bye"}) expected.push_back(closing);
    const std::vector<std::string> lines = Pipe(c.script, c.endOfInput);
    EXPECT_TRUE(HasInOrder(lines, expected)) << ::testing::PrintToString(lines);
    if (c.repeatedTail) {
      EXPECT_EQ(CountEndingWith(lines, c.repeatedTail), c.repeats);
    }
    for (const std::string& line : lines) EXPECT_EQ(line.find("quit"), std::string::npos) << line;
  }
}

// A test running when the input ends goes on through every position to its
// results line; an explicit "quit" still ends it at once.
TEST_F(ScriptTest, EpdTestRunsToItsResultsWhenTheInputEnds) {
  const std::string run = std::string("\\epd 0:01 ") + TAVOLEN_DATA_DIR + "/five.epd\n";
  std::vector<std::string> lines = Pipe(run, true);
  EXPECT_EQ(LinesWithPrefix(lines, "# testing: ").size(), 5u);
  const std::vector<std::string> results = LinesWithPrefix(lines, "# test results: ");
  ASSERT_EQ(results.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_NE(results[0].find("/5 "), std::string::npos) << results[0];

  lines = Pipe(run + "quit\n", false);
  EXPECT_EQ(LinesWithPrefix(lines, "# testing: ").size(), 1u);
  EXPECT_TRUE(LinesWithPrefix(lines, "# test results: ").empty());
}

// Every search of a test may end before its start is reported (a mate in
// one is found at once, and here pthread_create returns late): each is
// still scored.
TEST_F(ScriptTest, EpdMatesInOneAllScoreWhenThreadsStartLate) {
  const std::string run = std::string("\\epd 0:01 ") + TAVOLEN_DATA_DIR + "/mate-in-one.epd\n";
  const std::vector<std::string> lines = Pipe(run, true, kScriptWaitMs, true);
  EXPECT_EQ(LinesWithPrefix(lines, "# test results: "), std::vector<std::string>{"# test results: 10/10 100%"})
      << ::testing::PrintToString(lines);
}

// At debug level 2 a move-now (which plays the move found so far) or a
// second go (which replaces the search) still stops the search, so the
// queued quit is read and the program ends.
TEST_F(ScriptTest, DebugLevelTwoLetsMoveNowAndGoStopTheSearch) {
  const struct {
    const char* stop;
    std::vector<std::string> expected;
  } cases[] = {{"?", {"move ", "# bye bye"}}, {"go", {"# bye bye"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    const std::vector<std::string> lines = Pipe(std::string("\\dbg 2\nnew\ngo\n") + c.stop + "\nquit\n", false);
    EXPECT_TRUE(HasInOrder(lines, c.expected)) << ::testing::PrintToString(lines);
  }
}

// A quit read while perft counts waits for the count: 3,195,901,860 nodes
// at full size, 119,060,324 at small scale.
TEST_F(ScriptTest, QuitAfterALongCountWaitsForTheCount) {
  const std::string depth = Scaled<std::string>("7", "6");
  const std::string nodes = Scaled<std::string>("3195901860", "119060324");
  const std::vector<std::string> lines = Pipe("perft " + depth + "\nquit\n", false, kLongCountWaitMs);
  EXPECT_EQ(LinesWithPrefix(lines, "Nodes: " + nodes + ",").size(), 1u) << ::testing::PrintToString(lines);
}

// Nothing queued stops a count; a stop signal ends the whole process, as a
// user's Ctrl-C or kill does with any engine's perft.
TEST_F(ScriptTest, ATermSignalEndsALongCount) {
  Process tavolen(TAVOLEN_BINARY, {"memory=1"}, dir.path());
  ASSERT_TRUE(tavolen.SendRaw("perft 9\nquit\n"));  // hours of counting
  ASSERT_TRUE(tavolen.ReadUntilPrefix("# xorshift", kScriptWaitMs));
  ASSERT_TRUE(tavolen.Signal(SIGTERM));
  EXPECT_EQ(tavolen.WaitExit(kScriptWaitMs), 128 + SIGTERM);
  EXPECT_TRUE(LinesWithPrefix(tavolen.transcript(), "Nodes: ").empty());
}

}  // namespace
}  // namespace tavtest
