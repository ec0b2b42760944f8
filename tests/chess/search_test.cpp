// Search: alpha-beta against a plain minimax, decided positions, statistics
// and the life cycle of the search thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "chess/engine.h"
#include "tests/chess/engine_support.h"
#include "tests/support/tasks.h"
#include "tests/support/wait.h"

using namespace zrbChess;
using zorbbase::clsString;
using namespace zrbChess::testsupport;

namespace {

// The score BestMoveText fills is read into a local and dropped, and consume is passed through
// unchanged. An empty string is what the tests expect when the engine holds no move, as in
// stalemate.
std::string BestMove(clsEngine& engine, bool consume = false) {
  clsString text;
  int32_t score = 0;
  engine.BestMoveText(text, consume, score);
  return Bytes(text);
}

// Only a whole printed line counts, so a line that merely begins with the wanted text does not
// match.
bool Printed(clsEngine& engine, const std::string& line) {
  const std::vector<std::string> lines = PrintedLines(engine);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Waits until the search thread has ended by itself; false after 60 s.
bool EndsByItself(clsEngine& engine) {
  return ::testsupport::WaitUntil([&] { return !engine.IsRunning(); }, 60000);
}

// Test-only reference: full-width negamax over the same staged generator,
// a full legality test and the same frontier score. The current ply holds
// the position after the parent's move with the sides swapped.
int32_t Minimax(clsEngine& e, int depth) {
  // The reference works on the engine's own ply stack. The position is saved in the current ply so
  // that every tried move, legal or not, is undone by copying it back.
  PlyRecord& ply = *e.currentPly;
  ply.saved = e.position;
  int32_t best = kNoScore;
  int tried = 0;
  // Stages 0 to 5 are generated in turn. The start pointer is read before GenerateMoves runs, and
  // the next ply's move pointer ends this ply's list, so each pass visits only the moves its stage
  // just added. Stage 0 starts at the ply's own list.
  for (int stage = 0; stage <= 5; ++stage) {
    MoveRecord* begin = stage == 0 ? ply.moves : (&ply + 1)->moves;
    e.GenerateMoves(stage);
    for (MoveRecord* m = begin; m < (&ply + 1)->moves; ++m) {
      // Moves are pseudo-legal here. If the mover's king is attacked after the move, the position
      // is restored and the move skipped. This test comes before the swap, so own still names the
      // mover.
      e.MakeMove(*m);
      if (e.IsAttacked(e.position.kings & e.position.own)) {
        e.position = ply.saved;
        continue;
      }
      // Only moves that pass the king test count, so tried stays 0 exactly when the side has no
      // legal move.
      ++tried;
      int32_t v;
      // Plies whose index is below depth recurse. The parent's move goes into current, the sides
      // swap, the next ply becomes current, and the child's score is negated. At the frontier
      // LeafScore scores the position right after the move, with no swap.
      if (ply.index < depth) {
        ply.current = m;
        e.SwapSides();
        e.currentPly = &ply + 1;
        v = -Minimax(e, depth);
        e.currentPly = &ply;
      } else {
        v = e.LeafScore();
      }
      // The position is restored after legal moves too, so each move of the list starts from the
      // same position.
      e.position = ply.saved;
      best = std::max(best, v);
    }
  }
  // With no legal move the score is -100000 in check, the mate value the thinking-line test
  // converts, and a fixed -13 otherwise. Neither depends on the ply's depth.
  if (tried == 0) return ply.inCheck ? -100000 : -13;
  return best;
}

// The root takes its own path: SavePly, one GenerateMoves(-1) call and FilterLegalMoves, whose
// count indexes the legal moves from root.moves. Each child is scored by Minimax with the same
// depth bound. With no legal move, best stays kNoScore.
int32_t RootMinimax(clsEngine& e, int depth) {
  PlyRecord& root = *e.currentPly;
  e.SavePly();
  e.GenerateMoves(-1);
  const int count = e.FilterLegalMoves();
  int32_t best = kNoScore;
  for (int i = 0; i < count; ++i) {
    root.current = root.moves + i;
    e.MakeMove(*root.current);
    e.SwapSides();
    e.currentPly = &root + 1;
    best = std::max(best, -Minimax(e, depth));
    e.currentPly = &root;
    // This copy reads root.saved, which SavePly is relied on to have filled.
    e.position = root.saved;
  }
  return best;
}

// The engine's root search runs for one fixed depth on the calling thread, with no search thread
// started.
int32_t AlphaBeta(clsEngine& e, int depth) {
  e.iterationDepth = depth;
  return e.SearchRoot(true);
}

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1",
    "5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1",
    "7k/p7/1R5K/6r1/6p1/6P1/8/8 w - - 0 1",
    "rnbqkb1r/pppp1ppp/8/4P3/6n1/7P/PPPNPPP1/R1BQKBNR b KQkq - 0 1",
    "4k1r1/2p3r1/1pR1p3/3pP2p/3P2qP/P4N2/1PQ4P/5R1K b - - 0 1",
    "R7/P4k2/8/8/8/8/r7/6K1 w - - 0 1",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
    "8/8/8/8/8/4k3/3p4/3K4 w - - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    "7k/8/8/8/8/8/8/K1N5 w - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
};

}  // namespace

// Each comparison builds two engines from the same FEN, so nothing one search leaves in its engine
// reaches the other.
TEST(SearchTest, AlphaBetaMatchesMinimaxAtDepthsTwoAndFour) {
  for (const char* fen : kPositions) {
    for (int depth : {2, 4}) {
      auto reference = EngineAt(fen);
      auto searched = EngineAt(fen);
      EXPECT_EQ(AlphaBeta(*searched, depth), RootMinimax(*reference, depth)) << fen << " depth " << depth;
    }
  }
}

// The same comparison is repeated with each named soul set on both engines, at depth 4, on three
// of the positions.
TEST(SearchTest, AlphaBetaMatchesMinimaxForOtherSouls) {
  for (const char* soul : {"TavolenOld", "BattleField", "Manticore617"}) {
    for (const char* fen : {kPositions[1], kPositions[5], kPositions[13]}) {
      auto reference = EngineAt(fen);
      auto searched = EngineAt(fen);
      reference->SetSoul(clsString(soul));
      searched->SetSoul(clsString(soul));
      EXPECT_EQ(AlphaBeta(*searched, 4), RootMinimax(*reference, 4)) << soul << " " << fen;
    }
  }
}

// Ra8 mates at once. The search must end by itself, print the winning line, and leave that move
// with a score of at least 10000.
TEST(SearchTest, MateInOneIsAnnouncedAndPlayed) {
  auto engine = EngineAt("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  engine->Start();
  ASSERT_TRUE(EndsByItself(*engine));
  EXPECT_TRUE(Printed(*engine, "# Winning move: a1a8"));
  clsString text;
  int32_t score = 0;
  engine->BestMoveText(text, true, score);
  EXPECT_EQ(Bytes(text), "a1a8");
  EXPECT_GE(score, 10000);
}

// Black's only legal move is h7h6. A node count under 100 shows the search ended after its first
// iteration.
TEST(SearchTest, SingleLegalMoveEndsAfterOneIteration) {
  auto engine = EngineAt("7k/7p/8/7P/8/8/8/K5R1 b - - 0 1");
  engine->Start();
  ASSERT_TRUE(EndsByItself(*engine));
  EXPECT_EQ(BestMove(*engine), "h7h6");
  EXPECT_LT(engine->nodeCount.load(), 100);  // one depth-2 iteration
  EXPECT_FALSE(Printed(*engine, "# I will lose :-("));
}

// Black is stalemated. SearchRoot at depth 2 returns 0, and a threaded search ends with no move
// and an empty status text.
TEST(SearchTest, StalematedRootGivesNoMove) {
  auto engine = EngineAt("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  engine->iterationDepth = 2;
  EXPECT_EQ(engine->SearchRoot(true), 0);
  engine->Start();
  ASSERT_TRUE(EndsByItself(*engine));
  EXPECT_EQ(BestMove(*engine), "");
  EXPECT_EQ(Bytes(engine->StatusText()), "");
}

TEST(SearchTest, LostPositionIsAnnounced) {
  // Every black move allows Rh8 mate.
  auto engine = EngineAt("k7/4p3/1K6/8/8/8/8/7R b - - 0 1");
  engine->maxDepth = 4;
  engine->Start();
  ASSERT_TRUE(EndsByItself(*engine));
  EXPECT_TRUE(Printed(*engine, "# I will lose :-("));
  EXPECT_NE(BestMove(*engine), "");  // still a legal move to play
}

TEST(SearchTest, MaximumDepthIsHonoured) {
  auto engine = EngineAt(kPositions[0]);
  engine->maxDepth = 3;
  engine->Start();
  ASSERT_TRUE(EndsByItself(*engine));
  EXPECT_EQ(engine->iterationDepth.load(), 4);  // depth 2 searched, 4 is above the limit
  EXPECT_NE(BestMove(*engine), "");
}

// Each of 200 runs stops after one depth-2 iteration. Seeing at least 18 distinct moves shows the
// choice spreads over the list, and no run may leave the move empty.
TEST(SearchTest, RandomOptionPlaysAnyLegalMoveAfterADepthTwoSearch) {
  zorbbase::clsStrings options;
  options.Put(clsString("-random"), clsString(), true);
  auto engine = std::make_unique<clsEngine>(nullptr, options);
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    engine->Start();
    ASSERT_TRUE(EndsByItself(*engine));
    EXPECT_EQ(engine->iterationDepth.load(), 4);  // one depth-2 iteration
    seen.insert(BestMove(*engine, true));
  }
  EXPECT_EQ(seen.count(""), 0u);
  EXPECT_GE(seen.size(), 18u);  // of the 20 legal moves
}

// After e2e4 it is Black's turn. Each search is stopped right after Start. The move taken must
// still be four characters from rank 7 or 8, and the FEN must equal the one read before the loop.
TEST(SearchTest, RandomMoveStoppedAtOnceIsLegalAndLeavesThePosition) {
  zorbbase::clsStrings options;
  options.Put(clsString("-random"), clsString(), true);
  auto engine = std::make_unique<clsEngine>(nullptr, options);
  ASSERT_TRUE(engine->PlayMove(clsString("e2e4")));
  const std::string fen = Bytes(engine->GetFEN());
  for (int i = 0; i < 200; ++i) {
    engine->Start();
    ASSERT_TRUE(engine->StopSearch());
    const std::string move = BestMove(*engine, true);
    ASSERT_EQ(move.size(), 4u);
    EXPECT_TRUE(move[1] == '7' || move[1] == '8') << move;  // a black move
    ASSERT_EQ(Bytes(engine->GetFEN()), fen);
  }
}

// 2000000 nodes in 1000 ms gives 2000 Knps, with no table or repetition hits. With 0 ms only the
// prefix remains.
TEST(SearchTest, StatisticsLine) {
  auto engine = EngineAt(kPositions[0]);
  engine->nodeCount = 2000000;
  EXPECT_EQ(Bytes(engine->StatsText(1000)), "# 1000 ms 2000 Knps, TT hits: 0 0.00%, Rept.Hits: 0");
  engine->nodeCount = 0;
  EXPECT_EQ(Bytes(engine->StatsText(0)), "# ");
}

// The thinking line's fields: depth, score, an empty field (two blanks),
// centiseconds, nodes and the long move text.
std::vector<std::string> ThinkingFields(clsEngine& engine) {
  // The text is split on single blanks, so two blanks in a row give an empty field. Because the
  // loop runs while at <= size, a trailing blank gives a last empty field. "4 35  12 400 e2e4"
  // yields 4, 35, empty, 12, 400 and e2e4.
  std::vector<std::string> fields;
  const std::string status = Bytes(engine.StatusText());
  for (size_t at = 0; at <= status.size();) {
    // find gives npos when no blank follows. The min turns that into the text's end, so the last
    // field runs to it and at ends past size.
    const size_t blank = std::min(status.find(' ', at), status.size());
    fields.push_back(status.substr(at, blank - at));
    at = blank + 1;
  }
  return fields;
}

// The protocol's "ply score time nodes pv": the score in whole centipawns
// (a pawn is 105 units; cut toward zero, never a decimal point, which
// interfaces stop at) and the depth the move was searched to, which "sd"
// bounds, not the next iteration's.
TEST(SearchTest, ThinkingLineGivesCentipawnsAndTheDepthSearched) {
  struct Case {
    const char* fen;
    int maxDepth;
    const char* depth;
  };
  // With sd 3 the reported depth stays 2, since 4 is above the bound and is never searched.
  const Case searches[] = {
      {kPositions[0], 2, "2"},
      {kPositions[0], 4, "4"},
      {kPositions[1], 3, "2"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 128, "2"},  // mate found at depth 2
  };
  for (const Case& c : searches) {
    SCOPED_TRACE(std::string(c.fen) + " sd " + std::to_string(c.maxDepth));
    auto engine = EngineAt(c.fen);
    engine->maxDepth = c.maxDepth;
    engine->Start();
    ASSERT_TRUE(EndsByItself(*engine));
    const std::vector<std::string> fields = ThinkingFields(*engine);
    ASSERT_EQ(fields.size(), 6u);
    clsString move;
    int32_t score = 0;
    engine->BestMoveText(move, false, score);
    EXPECT_EQ(fields[0], c.depth);
    // Integer division cuts toward zero, and the score is widened to 64 bits first. 37 gives 3700
    // / 105 = 35, -37 gives -35, and 100000 gives 95238.
    EXPECT_EQ(fields[1], std::to_string(int64_t{score} * 100 / 105));
    EXPECT_EQ(fields[2], "");
    // Field 3, the centiseconds, is not compared.
    EXPECT_EQ(fields[4], std::to_string(engine->nodeCount.load()));
    EXPECT_FALSE(fields[5].empty());
  }

  // Stored scores, cut toward zero: mate is 100000 units.
  const std::pair<int32_t, const char*> scores[] = {
      {-37, "-35"}, {37, "35"}, {1, "0"}, {-1, "0"}, {105, "100"}, {100000, "95238"}, {-100000, "-95238"}};
  auto engine = EngineAt(kPositions[0]);
  engine->maxDepth = 2;
  engine->Start();
  ASSERT_TRUE(EndsByItself(*engine));
  // This copies the move of a finished depth-2 search, so only its score changes between calls.
  // SetBestMove must return 0 and rewrite the status text each time.
  MoveRecord move = engine->bestMove;
  for (const auto& [score, text] : scores) {
    move.score = score;
    ASSERT_EQ(engine->SetBestMove(&move), 0);
    EXPECT_EQ(ThinkingFields(*engine).at(1), text) << score;
  }
}

TEST(SearchTest, DebugLevelTwoStillStopsTheSearch) {
  auto engine = EngineAt(kPositions[0]);
  engine->debugLevel = 2;
  engine->maxDepth = 126;  // would run for ever unless the stop is heard
  engine->Start();
  EXPECT_TRUE(engine->StopSearch());
  EXPECT_FALSE(engine->IsRunning());
  EXPECT_NE(BestMove(*engine), "");
}

TEST(SearchTest, StartStopCyclesAlwaysLeaveAMoveAndNoThread) {
  auto engine = EngineAt(kPositions[1]);
  // The task count taken before the loop must be back once all cycles are over.
  const int threadsBefore = ::testsupport::BaselineTasks();
  for (int i = 0; i < 1000; ++i) {
    engine->Start();
    ASSERT_TRUE(engine->StopSearch());
    // Even when stopped at once, every cycle must leave a move, taken here with consume set.
    ASSERT_NE(BestMove(*engine, true), "") << "cycle " << i;
  }
  EXPECT_FALSE(engine->IsRunning());
  EXPECT_FALSE(Printed(*engine, "# I will lose :-("));
  EXPECT_EQ(::testsupport::SettledTasks(threadsBefore), threadsBefore);
}

TEST(SearchTest, SearchesEndingByThemselvesAreAllJoined) {
  auto engine = EngineAt("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  const int threadsBefore = ::testsupport::BaselineTasks();
  for (int i = 0; i < 1000; ++i) {
    engine->Start();
    ASSERT_TRUE(EndsByItself(*engine));
  }
  EXPECT_EQ(BestMove(*engine), "a1a8");
  // Each Start joined the search before it; the last one, which may still be
  // leaving its body, is joined by StopSearch.
  ASSERT_TRUE(engine->StopSearch());
  EXPECT_EQ(::testsupport::SettledTasks(threadsBefore), threadsBefore);
}

// For 300 ms the move is taken and the status read while the search runs. Empty reads are dropped,
// but at least one move must be seen, and each must be four characters.
TEST(SearchTest, OwnerMayTakeTheMoveWhileTheSearchRuns) {
  auto engine = EngineAt(kPositions[1]);
  engine->Start();
  std::set<std::string> taken;
  const int64_t until = zorbbase::NowMs() + 300;
  while (zorbbase::NowMs() < until) {
    taken.insert(BestMove(*engine, true));
    (void)engine->StatusText();
  }
  ASSERT_TRUE(engine->StopSearch());
  taken.erase("");
  EXPECT_FALSE(taken.empty());
  for (const std::string& move : taken) EXPECT_EQ(move.size(), 4u) << move;
}

// Each engine leaves scope while its search still runs, and the task count must settle back to the
// baseline.
TEST(SearchTest, DestroyingARunningEngineStopsIt) {
  const int threadsBefore = ::testsupport::BaselineTasks();
  for (int i = 0; i < 50; ++i) {
    auto engine = EngineAt(kPositions[1]);
    engine->Start();
  }
  EXPECT_EQ(::testsupport::SettledTasks(threadsBefore), threadsBefore);
}
