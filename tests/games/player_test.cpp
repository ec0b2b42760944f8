// The two players on their own: an engine program on pipes (line reading,
// a missing program, the pause between lines, when a reply came, a move
// amid a flood of chatter) and the in-process engine (a timed search answered as a move, forced moves, no
// move at all).
#include "games/player.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/spawn.h"
#include "chess/movetext.h"
#include "tests/games/games_support.h"
#include "tests/support/wait.h"

namespace zrbChess {
namespace {

using testsupport::Bytes;
using zorbbase::clsString;

// Polls ReadLine until it gives a command or timeoutMs pass; counts the
// lines taken on the way.
clsString NextCommand(clsEngineInterface& engine, int timeoutMs, int* linesTaken = nullptr) {
  const int64_t until = zorbbase::NowMs() + timeoutMs;
  while (zorbbase::NowMs() < until) {
    const clsString command = engine.ReadLine();
    if (linesTaken != nullptr && engine.lineTaken) ++*linesTaken;
    if (command.HasText()) return command;
    if (!engine.lineTaken) zorbbase::SleepMs(2);
  }
  return clsString();
}

TEST(ExternalEngineTest, LinesOfABurstComeOneByOneAndPartialLinesWait) {
  clsExternalEngine engine("sh", nullptr);
  engine.programPath = "/bin/sh";
  engine.parameters =
      "-c \"printf 'move E2E4\\nresign\\nthinking'; read line; printf ' done\\n1-0 {mate}\\n'; read line\"";
  ASSERT_TRUE(engine.Launch());
  EXPECT_FALSE(engine.ended);
  EXPECT_EQ(Bytes(NextCommand(engine, 5000)), "move e2e4");
  EXPECT_EQ(Bytes(NextCommand(engine, 5000)), "resign");
  // "thinking" has no line end yet: nothing to take.
  EXPECT_EQ(Bytes(NextCommand(engine, 300)), "");
  // No pause follows a line: the reply to it is timed from its write.
  engine.WriteLine("go");
  EXPECT_EQ(engine.pausedMs, 0);
  const int64_t goSent = engine.lastLineSentMs;
  int taken = 0;
  EXPECT_EQ(Bytes(NextCommand(engine, 5000, &taken)), "result 1-0");
  EXPECT_EQ(taken, 2);  // "thinking done", then the claim
  EXPECT_GE(engine.lastLineArrivedMs, goSent);
  EXPECT_LE(engine.lastLineArrivedMs, zorbbase::NowMs());
  // The next line waits out the pause after the one before.
  engine.WriteLine("quit");
  EXPECT_GE(engine.lastLineSentMs - goSent, clsExternalEngine::kLinePauseMs);
  EXPECT_GT(engine.pausedMs, 0);
  EXPECT_TRUE(engine.Close() || engine.ended);
}

TEST(ExternalEngineTest, MissingProgramEndsAndDropsLines) {
  clsExternalEngine engine("ghost", nullptr);
  engine.programPath = "/nonexistent/engine";
  engine.Launch();
  ::testsupport::WaitUntil([&] { return engine.ended.load(); }, 5000, 5);
  EXPECT_TRUE(engine.ended);
  engine.Handshake();  // xboard: not ready before an answer
  EXPECT_FALSE(engine.ready);
  EXPECT_EQ(Bytes(engine.ReadLine()), "");
  EXPECT_FALSE(engine.lineTaken);
  const int64_t start = zorbbase::NowMs();
  engine.Shutdown();
  EXPECT_LT(zorbbase::NowMs() - start, 3000);
}

class ExternalEngineFloodTest : public testsupport::TempDirTest {};

// The engine floods chatter at full speed before and after its move, four
// times past a backlog bound of 1 MB, and all of it arrives before anything
// is read: each time the chatter is what was dropped, and the move is the
// first command read.
TEST_F(ExternalEngineFloodTest, MoveInsideAFloodOfChatterIsNeverDropped) {
  const std::string moves = Write("moves.txt", "e2e4\n");
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    clsExternalEngine engine("flood", nullptr);
    engine.programPath = TAVOLEN_DATA_DIR "/scripted_engine.py";
    engine.parameters = ("--flood 2 " + moves).c_str();
    engine.output.SetBounds(zorbbase::clsRedirectedChild::kMaxLineBytes, 1 << 20);
    ASSERT_TRUE(engine.Launch());
    ASSERT_TRUE(::testsupport::WaitUntil([&] { return engine.started.load(); }));
    engine.WriteLine("go");
    engine.WriteLine("ping 1");  // answered after the flood
    ASSERT_TRUE(::testsupport::WaitUntil([&] { return Bytes(engine.output.Get()).ends_with("pong 1\n"); }, 120000, 20));
    EXPECT_GT(engine.output.DroppedLines(), 0);
    EXPECT_EQ(Bytes(NextCommand(engine, 5000)), "move e2e4");
    EXPECT_TRUE(engine.Close() || engine.ended);
  }
}

TEST(EmbeddedEngineTest, AnswersWithTimedSearchesAndFollowsTheGame) {
  clsEmbeddedEngine engine("inside", nullptr);
  engine.Launch();
  engine.ownTimeMs = 2000;
  engine.WriteLine("new");
  engine.WriteLine("go");
  const clsString first = NextCommand(engine, 3000);
  ASSERT_EQ(Bytes(first).rfind("move ", 0), 0u) << Bytes(first);
  // Its own move is on its board; the opponent's reply starts the next search.
  clsEngine board;
  board.LoadFEN(clsString());
  ASSERT_TRUE(board.PlayMove(first.Tail(5)));
  board.SavePly();
  ASSERT_GT(board.GenerateMoves(-1), 0);
  ASSERT_GT(board.FilterLegalMoves(), 0);
  const clsString reply = MoveToText(&board.currentPly->moves[0], false);
  ASSERT_TRUE(board.PlayMove(reply));
  engine.WriteLine("time 190");
  engine.WriteLine(reply);
  const clsString second = NextCommand(engine, 3000);
  ASSERT_EQ(Bytes(second).rfind("move ", 0), 0u);
  EXPECT_TRUE(board.PlayMove(second.Tail(5))) << Bytes(second);
  EXPECT_EQ(Bytes(engine.engine.GetFEN()), Bytes(board.GetFEN()));
  // An illegal move from the game is not played and starts nothing.
  engine.WriteLine("e2e5");
  EXPECT_EQ(Bytes(NextCommand(engine, 200)), "");
  EXPECT_FALSE(engine.ended);
}

TEST(EmbeddedEngineTest, ForcedMoveComesBackAndNoMoveEndsThePlayer) {
  for (int round = 0; round < 20; ++round) {
    clsEmbeddedEngine engine("forced", nullptr);
    engine.Launch();
    engine.ownTimeMs = 4000;
    ASSERT_TRUE(engine.engine.LoadFEN("8/1k6/p1p5/2K5/5r2/2r2P1R/8/8 w - - 0 1"));
    engine.WriteLine("go");
    EXPECT_EQ(Bytes(NextCommand(engine, 3000)), "move c5d6") << round;
    EXPECT_FALSE(engine.ended);
  }
  clsEmbeddedEngine mated("mated", nullptr);
  mated.Launch();
  ASSERT_TRUE(mated.engine.LoadFEN("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"));
  mated.WriteLine("go");
  EXPECT_EQ(Bytes(NextCommand(mated, 1000)), "");
  EXPECT_TRUE(mated.ended);
}

}  // namespace
}  // namespace zrbChess
