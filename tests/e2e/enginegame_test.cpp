// Refereed games between real engines: Tavolen (the built program over
// xboard, and in process) against Debian's stockfish (UCI) and fairymax
// (xboard) at a short time control. Each game must reach a result that an
// independent replay of its PGN confirms, with a PGN that pgn-extract
// accepts, and must leave no child process and no descriptor behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "games/tourneygame.h"
#include "tests/e2e/process_support.h"
#include "tests/games/replay.h"
#include "tests/support/text.h"

namespace tavtest {
namespace {

using zorbbase::clsString;
using zrbChess::clsPlayer;
using zrbChess::clsTourneyGame;

// The test asserts that each of these paths is executable before any game is started.
constexpr const char* kStockfishPath = "/usr/games/stockfish";
constexpr const char* kFairymaxPath = "/usr/games/fairymax";
constexpr const char* kPgnExtract = "/usr/games/pgn-extract";
// Passed to every game, in this order, right after its number and a 0.
constexpr int32_t kGameMs = 8000;
constexpr int32_t kIncrementMs = 100;

using ::testsupport::Bytes;

// The count includes ".", ".." and the descriptor opendir holds itself. It is only compared with a
// second count taken the same way, so these extras cancel out.
int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

// Processes whose parent is this one (zombies included), from /proc.
std::vector<std::string> ChildProcesses() {
  std::vector<std::string> children;
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return children;
  const std::string self = std::to_string(getpid());
  while (dirent* entry = readdir(dir)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat;
    std::getline(in, stat);
    // pid (comm) state ppid ...: the fields after the last ")".
    std::istringstream rest(stat.substr(stat.rfind(')') + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    // The whole stat line is kept so that a failed expectation shows which child is left.
    if (ppid == self) children.push_back(stat);
  }
  closedir(dir);
  return children;
}

std::unique_ptr<clsPlayer> Player(const char* name, const char* protocol, const std::string& program) {
  auto player = std::make_unique<clsPlayer>();
  player->name = name;
  player->protocol = protocol;
  player->filename = program.c_str();
  return player;
}

// The game gets raw pointers to white and black. Because members are destroyed in reverse order,
// game is destroyed before the players it points to.
struct Pairing {
  std::unique_ptr<clsPlayer> white, black;
  std::string pgn;
  std::unique_ptr<clsTourneyGame> game;
};

TEST(EngineGameTest, RealEnginesPlayToAResult) {
  ASSERT_EQ(access(kStockfishPath, X_OK), 0) << "needs stockfish (scripts/install-deps.sh)";
  ASSERT_EQ(access(kFairymaxPath, X_OK), 0) << "needs fairymax";
  ASSERT_EQ(access(kPgnExtract, X_OK), 0) << "needs pgn-extract";
  TempDir dir;
  const int descriptorsBefore = OpenDescriptors();

  std::vector<Pairing> pairings;
  pairings.push_back({Player("Tavolen", "xboard", TAVOLEN_BINARY), Player("Stockfish", "uci", kStockfishPath),
                      dir.File("tavolen-stockfish.pgn"), nullptr});
  pairings.push_back({Player("Fairy-Max", "xboard", kFairymaxPath), Player("Tavolen", "xboard", TAVOLEN_BINARY),
                      dir.File("fairymax-tavolen.pgn"), nullptr});
  // The in-process player is given no program file.
  pairings.push_back({Player("Tavolen in process", "embedded", ""), Player("Fairy-Max", "xboard", kFairymaxPath),
                      dir.File("embedded-fairymax.pgn"), nullptr});
  int number = 0;
  for (Pairing& p : pairings) {
    // Games are numbered 1 to 3. All three are started before any Join, so they run at the same
    // time.
    p.game = std::make_unique<clsTourneyGame>(++number, 0, kGameMs, kIncrementMs, p.white.get(), p.black.get(),
                                              clsString(p.pgn.c_str()));
    p.game->tags.Put("Event", "engine games", true);
    p.game->tags.Put("White", p.white->name, true);
    p.game->tags.Put("Black", p.black->name, true);
    ASSERT_TRUE(p.game->Start());
  }
  for (Pairing& p : pairings) p.game->Join();

  for (Pairing& p : pairings) {
    SCOPED_TRACE(p.pgn);
    clsTourneyGame& game = *p.game;
    const std::string log = Bytes(game.gameLog.GetText("\n"));
    EXPECT_TRUE(game.finished);
    EXPECT_EQ(game.resultFlags & (zrbChess::kResultUnknown | zrbChess::kResultAborted), 0) << log;
    EXPECT_EQ(game.resultFlags & (zrbChess::kReasonCrash | zrbChess::kReasonIllegalMove), 0) << log;
    const std::string pgn = ReadFile(p.pgn);
    const zrbChess::testsupport::ReplayVerdict verdict = zrbChess::testsupport::ReplayPgn(pgn);
    // ReplayPgn replays the written PGN on its own, and AgreesWithRunner checks that its verdict
    // matches the flags the game itself reported.
    EXPECT_TRUE(zrbChess::testsupport::AgreesWithRunner(verdict, game.resultFlags))
        << verdict.error << " flags " << game.resultFlags << "\n" << pgn;
    EXPECT_GT(verdict.plies, 0);
    std::printf("%s: %s %s after %d plies\n", p.pgn.c_str(), Bytes(game.ResultText()).c_str(),
                Bytes(game.ReasonText()).c_str(), verdict.plies);

    const std::string report = dir.File("check.log");
    Process check(kPgnExtract, {"-r", "-l" + report, p.pgn});
    ASSERT_TRUE(check.started());
    // The child's output is drained until it ends or a read times out, so it cannot block on a
    // full pipe before WaitExit.
    while (check.ReadLine(60000)) {
    }
    EXPECT_EQ(check.WaitExit(60000), 0);
    const std::string checked = ReadFile(report);
    // Any "Line number" in the report counts as a complaint about the PGN.
    EXPECT_EQ(checked.find("Line number"), std::string::npos) << checked;
    EXPECT_NE(checked.find("1 game matched out of 1."), std::string::npos) << checked;
  }

  // Every engine program has been ended and reaped, every pipe closed.
  EXPECT_EQ(ChildProcesses(), std::vector<std::string>{});
  pairings.clear();
  // Descriptors are compared only after the games are destroyed, so whatever a game holds until
  // its destruction has been released by then.
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
}

}  // namespace
}  // namespace tavtest
