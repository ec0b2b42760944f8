// The real program with an opening book: the book is loaded at start-up,
// "bk" names the best book move, and the search plays book moves until the
// book has none; a damaged book is refused.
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

// A book cut short anywhere (in its header, among its entries, before or
// inside its end mark) is refused in the same words at start-up, where the
// engine then has no book, and by "\\loadbook", which keeps the book it had.
TEST(BookE2E, BooksCutShortAreRefusedAtStartUpAndByLoadbook) {
  TempDir dir;
  WriteFile(dir.File("two.pgn"),
            "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n[Result \"0-1\"]\n\n1. e4 c5 2. Nf3 d6 0-1\n");
  {
    zrbChess::clsEngine board;
    zrbChess::clsPGNFile pgn;
    ASSERT_EQ(pgn.Load(zorbbase::clsString(dir.File("two.pgn").c_str()), board, 50, false), 2);
    ASSERT_TRUE(pgn.book.Save(zorbbase::clsString(dir.File("tavolen.tbk").c_str()), 0));
  }
  const std::string whole = ReadFile(dir.File("tavolen.tbk"));
  constexpr size_t kHeader = 46, kEndMark = 6;  // magic, version, count, reserved; "*END*"
  ASSERT_GT(whole.size(), kHeader + kEndMark + 20);
  const size_t cuts[] = {3, 12, 30, kHeader, (kHeader + whole.size() - kEndMark) / 2, whole.size() - kEndMark,
                         whole.size() - 1};
  for (const size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()));
    WriteFile(dir.File("cut.tbk"), whole.substr(0, cut));

    Process started(TAVOLEN_BINARY, {"memory=1", "book=cut.tbk"}, dir.path());
    ASSERT_TRUE(started.started());
    EXPECT_TRUE(started.ReadUntilPrefix("# loading book cut.tbk", kWaitMs));
    EXPECT_TRUE(started.ReadUntilPrefix("# error loading cut.tbk", kWaitMs));
    EXPECT_EQ(Reply(started, "bk"), " no book moves found");
    started.Send("quit");
    EXPECT_EQ(started.WaitExit(kWaitMs), 0);

    Process loading(TAVOLEN_BINARY, {"memory=1"}, dir.path());
    ASSERT_TRUE(loading.started());
    EXPECT_TRUE(loading.ReadUntilPrefix("# loading book tavolen.tbk", kWaitMs));
    loading.Send("\\loadbook cut.tbk");
    // The line may begin with "# wait...\r", which a terminal overwrites.
    EXPECT_TRUE(loading.ReadUntil(
        [](const std::string& line) { return line.find("# error loading cut.tbk") != std::string::npos; }, kWaitMs));
    EXPECT_EQ(Reply(loading, "bk"), " best book move: e2e4");
    loading.Send("quit");
    EXPECT_EQ(loading.WaitExit(kWaitMs), 0);
    for (const Process* process : {&started, &loading}) {
      EXPECT_EQ(SanitizerReports(process->transcript()), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace tavtest
