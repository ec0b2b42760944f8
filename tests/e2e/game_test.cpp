// A whole game against the real tavolen program over pipes, the test
// playing White with a shallow search of its own and keeping the clocks the way an
// interface does: every reply must be legal, thinking lines come about
// once a second, and the engine's clock never runs out.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "base/clock.h"
#include "chess/engine.h"
#include "tests/e2e/chess_support.h"
#include "tests/e2e/process_support.h"

namespace tavtest {
namespace {

constexpr int kEngineMoves = 25;

bool IsThinkingLine(const std::string& line) { return !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])); }

// What arrived while the engine thought about one move.
struct Search {
  int64_t durationMs = 0;
  std::vector<int64_t> thinkingAt;  // arrival times of the thinking lines
  std::string move;
};

// Reads up to and including the engine's "move" line.
Search AwaitMove(Process& tavolen, int64_t sentAt, int timeoutMs) {
  Search search;
  const int64_t end = sentAt + timeoutMs;
  while (zorbbase::NowMs() < end) {
    auto line = tavolen.ReadLine(static_cast<int>(end - zorbbase::NowMs()));
    if (!line) break;
    const int64_t now = zorbbase::NowMs();
    if (IsThinkingLine(*line)) search.thinkingAt.push_back(now);
    if (StartsWith(*line, "move ")) {
      search.durationMs = now - sentAt;
      search.move = line->substr(5);
      break;
    }
  }
  return search;
}

// A depth-2 search of our own board, with a random move now and then so
// that the games differ from run to run of the engine's code.
std::string ChooseMove(zrbChess::clsEngine& board, const std::vector<std::string>& legal,
                       std::mt19937& random) {
  if (random() % 8 == 0) return legal[random() % legal.size()];
  board.maxDepth = 2;
  board.Start();
  board.Join();
  zorbbase::clsString text;
  int32_t score = 0;
  board.BestMoveText(text, true, score);
  return text.HasText() ? std::string(text.CharAt(0)) : legal.front();
}

TEST(GameTest, PlaysLegalMovesOnItsClockWithThinkingOutput) {
  TempDir dir;
  Process tavolen(TAVOLEN_BINARY, {"memory=16"}, dir.path());
  ASSERT_TRUE(tavolen.started());
  for (const char* line : {"xboard", "protover 2", "new", "level 0 1 0", "post"}) tavolen.Send(line);
  ASSERT_TRUE(tavolen.ReadUntilPrefix("feature ", 10000));
  int engineMoves = 0;

  zrbChess::clsEngine board;
  std::mt19937 random(20240613);
  int64_t engineClock = 60000;
  int64_t ownClock = 60000;
  for (int moveNumber = 1; moveNumber <= kEngineMoves; ++moveNumber) {
    SCOPED_TRACE("move " + std::to_string(moveNumber));
    const std::vector<std::string> ours = LegalMoves(board);
    if (ours.empty()) break;  // mated or stalemated by the engine
    const std::string move = ChooseMove(board, ours, random);
    ASSERT_TRUE(board.PlayMove(zorbbase::clsString(move.c_str())));
    if (LegalMoves(board).empty()) break;  // the engine has no move to play
    tavolen.Send("time " + std::to_string(engineClock / 10));
    tavolen.Send("otim " + std::to_string(ownClock / 10));
    const int64_t sentAt = zorbbase::NowMs();
    tavolen.Send("usermove " + move);

    const Search search = AwaitMove(tavolen, sentAt, static_cast<int>(engineClock) + 3000);
    ASSERT_FALSE(search.move.empty()) << "no reply in time";
    ASSERT_TRUE(board.PlayMove(zorbbase::clsString(search.move.c_str())))
        << "illegal reply " << search.move;
    ++engineMoves;
    engineClock -= search.durationMs;
    ASSERT_GT(engineClock, 0) << "the engine overran its clock";

    // One line per full second of thinking, then the final one.
    ASSERT_FALSE(search.thinkingAt.empty());
    const int intermediate = static_cast<int>(search.thinkingAt.size()) - 1;
    const int64_t surelyDue = search.durationMs > 150 ? (search.durationMs - 150) / 1000 : 0;
    EXPECT_GE(intermediate, surelyDue);
    EXPECT_LE(intermediate, search.durationMs / 1000 + 1);
    for (int i = 1; i < intermediate; ++i) {
      EXPECT_GE(search.thinkingAt[i] - search.thinkingAt[i - 1], 900);
    }
  }
  ::testing::Test::RecordProperty("engine_moves", engineMoves);
  EXPECT_GE(engineMoves, 8);
  tavolen.Send("quit");
  EXPECT_EQ(tavolen.WaitExit(10000), 0);
  EXPECT_TRUE(LinesWithPrefix(tavolen.transcript(), "Illegal move").empty());
  EXPECT_TRUE(LinesWithPrefix(tavolen.transcript(), "Error").empty());
  EXPECT_EQ(SanitizerReports(tavolen.transcript()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavtest
