// A search interrupted at once by a command that reads or changes the
// position, 200 times over: no hang, no move from a search whose play has
// been left, and (in the thread-sanitizer build) no race report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chess/engine.h"
#include "tests/e2e/chess_support.h"
#include "tests/e2e/process_support.h"

namespace tavtest {
namespace {

constexpr int kCycles = 200;

// Cycle c searches position c % 3. The setboard interrupt loads the next entry, so the board it
// sets always differs from the one being searched.
const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2QK2R b KQ - 0 10",
};

// The interrupting commands; the user move is filled in per position.
enum class Interrupt { kSetBoard, kPerft, kUndo, kNew, kMoveNow, kUserMove };
// This must match the enumerator count. Cycle c then uses interrupt c % 6, so each interrupt meets
// every position over the 200 cycles: cycle 7, for example, is perft on the second position.
constexpr int kInterruptCount = 6;

TEST(RaceTest, InterruptedSearchesNeverPrintAStaleMove) {
  TempDir dir;
  Process tavolen(TAVOLEN_BINARY, {"memory=1"}, dir.path());
  ASSERT_TRUE(tavolen.started());
  zrbChess::clsEngine board;
  // This is the transcript index already scanned, so each cycle counts only the move lines printed
  // since the previous pong.
  size_t seen = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    const char* fen = kPositions[cycle % 3];
    ASSERT_TRUE(board.LoadFEN(zorbbase::clsString(fen)));
    const std::vector<std::string> legal = LegalMoves(board);
    const auto interrupt = static_cast<Interrupt>(cycle % kInterruptCount);
    std::string command;
    switch (interrupt) {
      case Interrupt::kSetBoard: command = std::string("setboard ") + kPositions[(cycle + 1) % 3]; break;
      case Interrupt::kPerft: command = "perft 2"; break;
      case Interrupt::kUndo: command = "undo"; break;
      case Interrupt::kNew: command = "new"; break;
      case Interrupt::kMoveNow: command = "?"; break;
      // All three positions have legal moves, so the modulo never divides by zero.
      case Interrupt::kUserMove: command = "usermove " + legal[cycle % legal.size()]; break;
    }
    // The leading force keeps setboard from starting play. go starts the search that the command
    // then interrupts.
    tavolen.Send("force");
    tavolen.Send(std::string("setboard ") + fen);
    tavolen.Send("go");
    tavolen.Send(command);
    tavolen.Send("force");
    const std::string pong = "pong " + std::to_string(cycle);
    tavolen.Send("ping " + std::to_string(cycle));
    // The pong for this cycle's number comes after the earlier commands' output. Waiting for it
    // bounds the cycle and separates its lines from the next one's.
    ASSERT_TRUE(tavolen.ReadUntil([&](const std::string& l) { return l == pong; }, 20000)) << "hang";

    const std::vector<std::string>& lines = tavolen.transcript();
    std::vector<std::string> moves;
    for (; seen < lines.size(); ++seen) {
      if (StartsWith(lines[seen], "move ")) moves.push_back(lines[seen].substr(5));
    }
    // Only move-now and perft must still print the interrupted search's move; every other
    // interrupt leaves that play, so any move is stale.
    const bool playsOn = interrupt == Interrupt::kMoveNow || interrupt == Interrupt::kPerft;
    ASSERT_EQ(moves.size(), playsOn ? 1u : 0u) << command;
    if (playsOn) {
      // The board still holds the searched position, so this checks the move was legal there.
      EXPECT_TRUE(board.PlayMove(zorbbase::clsString(moves[0].c_str()))) << moves[0];
    }
  }
  tavolen.Send("quit");
  EXPECT_EQ(tavolen.WaitExit(20000), 0);
  EXPECT_EQ(SanitizerReports(tavolen.transcript()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavtest
