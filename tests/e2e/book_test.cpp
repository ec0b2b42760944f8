// The real program with an opening book: the book is loaded at start-up,
// "bk" names the best book move, and the search plays book moves until the
// book has none.
#include <gtest/gtest.h>

#include <string>

#include "chess/engine.h"
#include "games/pgnfile.h"
#include "tests/e2e/process_support.h"

namespace tavtest {
namespace {

constexpr int kWaitMs = 10000;

// The next line that is neither a comment nor empty.
std::string Reply(Process& tavolen, const std::string& line) {
  tavolen.Send(line);
  auto reply = tavolen.ReadUntil([](const std::string& l) { return !l.empty() && !StartsWith(l, "#"); }, kWaitMs);
  return reply.value_or("<no reply>");
}

TEST(BookE2E, BookMovesFromTheDefaultBook) {
  TempDir dir;
  WriteFile(dir.File("one.pgn"), "[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
  {
    zrbChess::clsEngine board;
    zrbChess::clsPGNFile pgn;
    ASSERT_EQ(pgn.Load(zorbbase::clsString(dir.File("one.pgn").c_str()), board, 50, false), 1);
    ASSERT_TRUE(pgn.book.Save(zorbbase::clsString(dir.File("tavolen.tbk").c_str()), 0));
  }
  Process tavolen(TAVOLEN_BINARY, {"memory=1"}, dir.path());
  ASSERT_TRUE(tavolen.started());
  EXPECT_TRUE(tavolen.ReadUntilPrefix("# loading book tavolen.tbk", kWaitMs));
  EXPECT_TRUE(tavolen.ReadUntilPrefix("# xorshift", kWaitMs));
  EXPECT_EQ(Reply(tavolen, "bk"), " best book move: e2e4");
  tavolen.Send("go");
  EXPECT_TRUE(tavolen.ReadUntilPrefix("# book move e2e4", kWaitMs));
  EXPECT_EQ(Reply(tavolen, "ping 1"), "move e2e4");
  EXPECT_TRUE(tavolen.ReadUntilPrefix("pong 1", kWaitMs));
  EXPECT_EQ(Reply(tavolen, "bk"), " best book move: e7e5");
  tavolen.Send("force");
  tavolen.Send("usermove e7e5");
  EXPECT_EQ(Reply(tavolen, "bk"), " no book moves found");
  tavolen.Send("quit");
  EXPECT_EQ(tavolen.WaitExit(kWaitMs), 0);
  EXPECT_EQ(SanitizerReports(tavolen.transcript()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavtest
