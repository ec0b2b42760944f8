// Perft and divide: known leaf counts, the divide listing, the depth limit,
// and a cross-check of every test-suite position against Stockfish.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chess/engine.h"
#include "chess/movetext.h"
#include "tests/chess/engine_support.h"
#include "tests/support/files.h"
#include "tests/support/tempdir.h"

using namespace zrbChess;
using zorbbase::clsString;
using namespace zrbChess::testsupport;

// posix_spawn takes the environment explicitly; passing environ gives the child the test's own
// environment.
extern char** environ;

namespace {

struct PerftCase {
  const char* fen;
  // counts[d - 1] is the expected leaf count at depth d.
  std::vector<uint64_t> counts;  // depth 1, 2, ...
};

}  // namespace

TEST(Perft, KnownCounts) {
  const PerftCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281, 4865609}},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862, 4085603}},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890, 3894594}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", {26, 568, 13744}},
      {"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", {6, 136, 863}},
  };
  for (const auto& c : cases) {
    auto engine = EngineAt(c.fen);
    // Presets the counter so the test can show that Perft keeps its own count.
    engine->nodeCount = 12345;  // the last search's count
    for (size_t depth = 1; depth <= c.counts.size(); ++depth) {
      EXPECT_EQ(engine->Perft(static_cast<int>(depth), false), c.counts[depth - 1]) << c.fen << " depth " << depth;
    }
    EXPECT_EQ(engine->nodeCount.load(), 12345) << "a count leaves the search's counter alone";
  }
}

// A count leaves the search's depth limit ("sd") as it was.
TEST(Perft, KeepsTheSearchDepthLimit) {
  auto engine = EngineAt("");
  engine->maxDepth = 7;
  EXPECT_EQ(engine->Perft(3, false), 8902u);
  EXPECT_EQ(engine->maxDepth.load(), 7);
}

TEST(Perft, DivideListsRootMovesInGenerationOrder) {
  auto engine = EngineAt("");
  // PrintedCount marks how many lines are already printed, so PrintedLines returns only those from
  // this divide.
  const int first = engine->PrintedCount();
  // Divide prints one "move count" line per root move; at depth 2 each of the 20 moves has 20
  // replies.
  EXPECT_EQ(engine->Perft(2, true), 400u);
  const std::vector<std::string> expected = {
      "Ng1-h3 20", "Ng1-f3 20", "Nb1-c3 20", "Nb1-a3 20", "Ph2-h3 20", "Pg2-g3 20", "Pf2-f3 20",
      "Pe2-e3 20", "Pd2-d3 20", "Pc2-c3 20", "Pb2-b3 20", "Pa2-a3 20", "Ph2-h4 20", "Pg2-g4 20",
      "Pf2-f4 20", "Pe2-e4 20", "Pd2-d4 20", "Pc2-c4 20", "Pb2-b4 20", "Pa2-a4 20"};
  EXPECT_EQ(PrintedLines(*engine, first), expected);

  // Deeper divide: the lines add up to the total, one per legal root move.
  auto kiwipete = EngineAt("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  const int from = kiwipete->PrintedCount();
  EXPECT_EQ(kiwipete->Perft(3, true), 97862u);
  const auto lines = PrintedLines(*kiwipete, from);
  ASSERT_EQ(lines.size(), 48u);
  uint64_t sum = 0;
  // Each line holds the long text, a blank, then the count.
  for (const auto& line : lines) sum += std::stoull(line.substr(line.find(' ') + 1));
  EXPECT_EQ(sum, 97862u);
  // The last line is queen-side castling, with 1887 leaves.
  EXPECT_EQ(lines.back(), "Ke1-c1 1887");  // castling comes last
}

TEST(Perft, DepthLimits) {
  auto engine = EngineAt("");
  // Depth zero and negative depths return 0.
  EXPECT_EQ(engine->Perft(0, false), 0u);
  EXPECT_EQ(engine->Perft(-5, true), 0u);
  const int first = engine->PrintedCount();
  // Oversized depths also return 0. The two calls leave two printed lines, the first starting with
  // "# ".
  EXPECT_EQ(engine->Perft(127, false), 0u);
  EXPECT_EQ(engine->Perft(1 << 30, true), 0u);
  const auto lines = PrintedLines(*engine, first);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("# ", 0), 0u) << lines[0];
  EXPECT_EQ(engine->Perft(1, false), 20u);  // the engine is still usable
}

TEST(PerftCount, DepthZeroFlagsIllegalMovesAndKingCaptures) {
  // The e2 knight is pinned: its six moves are flagged, the four king moves count.
  auto engine = EngineAt("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  engine->ResetPlyStack();
  // Depth 0 returns the number of legal moves; illegal ones stay in the list, flagged kNoMove.
  EXPECT_EQ(engine->PerftCount(0), 4);
  int flagged = 0;
  for (int i = 0; i < engine->currentPly->moveCount; ++i) {
    const MoveRecord& m = engine->currentPly->moves[i];
    if (m.flags & kNoMove) {
      ++flagged;
      EXPECT_EQ(m.MovingType(), kKnight);
    }
  }
  EXPECT_EQ(flagged, 6);

  // Black in check, but white to move: the king can be taken, which gives -1.
  auto broken = EngineAt("4k3/8/8/8/8/8/8/4RK2 b - - 0 1");
  // SwapSides gives the move to white while the black king on e8 stands in check from e1. The king
  // can then be captured, and PerftCount returns -1.
  broken->SwapSides();
  broken->ResetPlyStack();
  EXPECT_EQ(broken->PerftCount(0), -1);
}

namespace {

// Runs Stockfish with the commands as its input and returns its output.
std::string RunStockfish(const std::string& commands) {
  const ::testsupport::TempDir temp;
  EXPECT_FALSE(temp.path().empty()) << "no temporary folder";
  const std::string inName = temp.File("in");
  const std::string outName = temp.File("out");
  ::testsupport::WriteFile(inName, commands);
  // O_CLOEXEC keeps these descriptors out of the child. The dup2 actions give the child copies on
  // stdin and stdout, and those copies do not carry the flag.
  const int in = open(inName.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(in, 0);
  EXPECT_GE(out, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  char program[] = "/usr/games/stockfish";
  char* argv[] = {program, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // Waits only when the spawn succeeded. Otherwise the output file stays empty and the caller's
  // count check fails.
  if (spawned == 0) waitpid(pid, &status, 0);
  close(in);
  close(out);
  return ::testsupport::ReadFile(outName);
}

// Positions of deterministic random games, played through PlayMove: many
// en-passant chances, promotions and lost castling rights.
std::vector<std::string> RandomGamePositions(int games) {
  // A fixed seed gives the same games on every run.
  std::mt19937 random(20260101);
  auto engine = std::make_unique<clsEngine>();
  std::vector<std::string> fens;
  for (int game = 0; game < games; ++game) {
    EXPECT_TRUE(engine->LoadFEN(clsString("")));
    for (int ply = 0; ply < 160; ++ply) {
      engine->ResetPlyStack();
      engine->GenerateMoves(-1);
      const int count = engine->FilterLegalMoves();
      // A side with no legal move ends the game early.
      if (count == 0) break;
      const MoveRecord& move = engine->currentPly->moves[random() % count];
      // Plays through coordinate text, so PlayMove's parsing is exercised as well.
      EXPECT_TRUE(engine->PlayMove(MoveToText(&move, false)));
      // Keeps every seventh ply and each position right after a double step, which carries an
      // en-passant square.
      if (ply % 7 == 0 || (move.flags & kDoubleStep)) fens.emplace_back(engine->GetFEN().data);
    }
  }
  return fens;
}

std::vector<std::string> TestSuitePositions() {
  std::ifstream epd(std::string(TAVOLEN_DATA_DIR) + "/wac.epd");
  EXPECT_TRUE(epd.good());
  std::vector<std::string> fens;
  for (std::string line; std::getline(epd, line);) {
    std::istringstream fields(line);
    std::string board, side, castling, ep;
    // Only the first four EPD fields are taken, so the FEN has no move counters; lines with fewer
    // fields are skipped.
    if (fields >> board >> side >> castling >> ep) fens.push_back(board + " " + side + " " + castling + " " + ep);
  }
  return fens;
}

void ExpectStockfishCounts(const std::vector<std::string>& fens, int depth) {
  std::string commands;
  // All positions go into a single Stockfish run, each with its own "go perft" command.
  for (const auto& fen : fens) commands += "position fen " + fen + "\ngo perft " + std::to_string(depth) + "\n";
  commands += "quit\n";
  std::istringstream output(RunStockfish(commands));
  std::vector<uint64_t> expected;
  for (std::string line; std::getline(output, line);) {
    // 16 is the length of the "Nodes searched: " prefix before the total.
    if (line.rfind("Nodes searched: ", 0) == 0) expected.push_back(std::stoull(line.substr(16)));
  }
  // Stockfish gives one total per position, in input order, so expected[i] belongs to fens[i].
  ASSERT_EQ(expected.size(), fens.size());
  auto engine = std::make_unique<clsEngine>();
  for (size_t i = 0; i < fens.size(); ++i) {
    ASSERT_TRUE(engine->LoadFEN(clsString(fens[i].c_str()))) << fens[i];
    EXPECT_EQ(engine->Perft(depth, false), expected[i]) << fens[i];
  }
}

}  // namespace

TEST(Perft, MatchesStockfish) {
  // The test is skipped rather than failed when the binary is missing or not executable.
  if (access("/usr/games/stockfish", X_OK) != 0) GTEST_SKIP() << "stockfish is not installed";
  const auto suite = TestSuitePositions();
  // Guards against a missing or truncated suite file, which would otherwise compare almost
  // nothing.
  ASSERT_GT(suite.size(), 250u);
  ExpectStockfishCounts(suite, 3);
  const auto games = RandomGamePositions(12);
  ASSERT_GT(games.size(), 200u);
  ExpectStockfishCounts(games, 3);
}
