// Whole tournaments run in process: rounds, files and scores with engines
// that crash at once, and a running tournament destroyed mid-game. After
// each, no thread and no child process of ours may be left.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/spawn.h"
#include "games/tourney.h"
#include "games/tourneygame.h"
#include "tests/games/games_support.h"
#include "tests/support/tasks.h"
#include "tests/support/wait.h"

namespace {

using zorbbase::clsString;
using zrbChess::clsTourney;
using ::testsupport::BaselineTasks;
using ::testsupport::SettledTasks;

// Processes whose parent is this process (zombies included).
int CountChildren() {
  int n = 0;
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    if (atoi(entry->d_name) <= 0) continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    int parent = 0;
    rest >> state >> parent;
    n += parent == getpid();
  }
  closedir(proc);
  return n;
}

class TourneyRunTest : public zrbChess::testsupport::TempDirTest {
 protected:
  // Writes run.xml: a tournament "run" of the programs, logged in the
  // scratch folder; its path.
  std::string Describe(const std::string& options, const std::vector<std::string>& programs) {
    std::string xml = "<tourney name=\"run\"><options><logfolder>" + dir + "</logfolder>" + options +
                      "</options><clock game_ms=\"600000\"/><engines>";
    for (size_t i = 0; i < programs.size(); ++i) {
      xml += "<engine active=\"true\" name=\"P" + std::to_string(i) + "\"><filename>" + programs[i] +
             "</filename></engine>";
    }
    zrbChess::testsupport::WriteFile(Path("run.xml"), xml + "</engines></tourney>");
    return Path("run.xml");
  }

  std::unique_ptr<clsTourney> Start(const std::string& options, const std::vector<std::string>& programs) {
    auto tourney = std::make_unique<clsTourney>(1, clsString(Describe(options, programs).c_str()));
    EXPECT_TRUE(tourney->Start());
    return tourney;
  }

  std::vector<std::string> ResultLines(clsTourney& tourney) {
    std::vector<std::string> found;
    const zorbbase::clsCStrings lines = tourney.LogLines();
    for (int i = 0; i < lines.count; ++i) {
      const std::string line = zrbChess::testsupport::Bytes(lines.GetAt(i));
      const size_t at = line.find("\t-\tresult\t");
      if (at != std::string::npos) found.push_back(line.substr(at + 10));
    }
    return found;
  }
};

TEST_F(TourneyRunTest, RoundsOfCrashingEnginesScoreEveryGameAndLeaveNothingBehind) {
  const int tasks = BaselineTasks();
  auto tourney = Start("<rounds>2</rounds><threads>4</threads>", {"/bin/false", "/bin/false", "/bin/false"});
  ::testsupport::WaitUntil([&] { return !tourney->IsRunning(); }, 120000, 50);
  ASSERT_FALSE(tourney->IsRunning());
  // White is to move first and crashes: every game goes to Black.
  const std::vector<std::string> results = ResultLines(*tourney);
  ASSERT_EQ(results.size(), 12u);
  for (const std::string& r : results) EXPECT_EQ(r.rfind("0-1\tengine crashed\tP", 0), 0u) << r;
  for (int p = 0; p < 3; ++p) EXPECT_EQ(tourney->players.GetItem(p)->GetScore(), 8);
  for (int round = 1; round <= 2; ++round) {
    for (int game = 1; game <= 6; ++game) {
      const std::string base = Path("run.T1.R" + std::to_string(round) + ".G" + std::to_string(game));
      EXPECT_TRUE(std::filesystem::exists(base + ".pgn")) << base;
      EXPECT_TRUE(std::filesystem::exists(base + ".log")) << base;
    }
  }
  const std::string log = zrbChess::testsupport::ReadFile(Path("run.log"));
  EXPECT_NE(log.find("\t-\tP2: 8\r\n"), std::string::npos) << log;
  EXPECT_EQ(SettledTasks(tasks), tasks);
  EXPECT_EQ(CountChildren(), 0);
  tourney.reset();
  EXPECT_EQ(SettledTasks(tasks), tasks);
}

TEST_F(TourneyRunTest, DestroyingARunningTournamentEndsGamesAndEngines) {
  const int tasks = BaselineTasks();
  const std::string fairymax = zrbChess::testsupport::GamesTool("fairymax");
  auto tourney = Start("<threads>2</threads>", {fairymax, fairymax});
  ::testsupport::WaitUntil([&] { return CountChildren() >= 4; }, 20000, 20);
  ASSERT_EQ(CountChildren(), 4);
  const int64_t start = zorbbase::NowMs();
  tourney->Stop();
  tourney->Join();
  EXPECT_LT(zorbbase::NowMs() - start, 8000);
  EXPECT_EQ(CountChildren(), 0);
  EXPECT_EQ(SettledTasks(tasks), tasks);
  EXPECT_EQ(ResultLines(*tourney),
            (std::vector<std::string>{"*\tgame aborted\tP0\tP1\t" + Path("run.T1.R1.G1.pgn"),
                                      "*\tgame aborted\tP1\tP0\t" + Path("run.T1.R1.G2.pgn")}));
  const zorbbase::clsCStrings lines = tourney->LogLines();
  EXPECT_NE(zrbChess::testsupport::Bytes(lines.GetAt(lines.count - 1)).find("\t-\tcancel"), std::string::npos);
  EXPECT_NE(zrbChess::testsupport::ReadFile(Path("run.T1.R1.G2.pgn")).find("[Reason \"game aborted\"]"),
            std::string::npos);
  tourney.reset();
  EXPECT_EQ(SettledTasks(tasks), tasks);
}

// Two tournaments of one name running at once in one process: the second
// writes its log under its number, so each log holds all of its own lines
// and none of the other's. The engines play a short game given in advance,
// which the side that runs out of moves resigns.
TEST_F(TourneyRunTest, TournamentsOfOneNameKeepTheirOwnLogs) {
  zrbChess::testsupport::WriteFile(Path("game.txt"), "e2e4\ne7e5\ng1f3\nb8c6\n");
  std::string xml = "<tourney name=\"it\"><options><logfolder>" + dir +
                    "</logfolder><threads>2</threads></options><clock game_ms=\"60000\"/><engines>";
  for (const char* name : {"A", "B"}) {
    xml += std::string("<engine active=\"true\" name=\"") + name + "\"><filename>" +
           zrbChess::testsupport::DataFile("scripted_engine.py") + "</filename><parameters>" + Path("game.txt") +
           "</parameters></engine>";
  }
  zrbChess::testsupport::WriteFile(Path("t.xml"), xml + "</engines></tourney>");
  clsTourney first(1, clsString(Path("t.xml").c_str()));
  clsTourney second(2, clsString(Path("t.xml").c_str()));
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  for (clsTourney* t : {&first, &second}) {
    ::testsupport::WaitUntil([&] { return !t->IsRunning(); }, 120000, 50);
    ASSERT_FALSE(t->IsRunning());
    EXPECT_EQ(ResultLines(*t).size(), 2u);
  }
  // Which of the two reads its options first takes the plain name.
  const bool firstPlain = std::string(first.logFile.data) == Path("it.log");
  const std::pair<clsTourney*, std::string> logs[] = {
      {firstPlain ? &first : &second, Path("it.log")},
      {firstPlain ? &second : &first, Path("it.T" + std::to_string(firstPlain ? 2 : 1) + ".log")}};
  for (const auto& [tourney, path] : logs) {
    EXPECT_EQ(std::string(tourney->logFile.data), path);
    const std::string log = zrbChess::testsupport::ReadFile(path);
    std::string expected;
    const zorbbase::clsCStrings lines = tourney->LogLines();
    for (int i = 0; i < lines.count; ++i) expected += zrbChess::testsupport::Bytes(lines.GetAt(i)) + "\r\n";
    EXPECT_EQ(log, expected) << path;
    EXPECT_NE(log.find("\t-\tB: "), std::string::npos) << log;
  }

  // Once both have ended a third still leaves their logs alone.
  clsTourney third(3, clsString(Path("t.xml").c_str()));
  testing::internal::CaptureStdout();
  third.ReadSettings();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(third.logFile.data), Path("it.T3.log"));
}

// A tournament whose body throws once its first game plays: the thrown
// value stands for any failure inside the tournament.
class ThrowingTourney : public clsTourney {
 public:
  ThrowingTourney(const clsString& file, std::function<void()> fail) : clsTourney(1, file), fail(std::move(fail)) {}
  ~ThrowingTourney() override {
    Stop();
    Join();
  }

 protected:
  void Play() override {
    if (!ReadSettings() || !ReadPlayers() || !ReadyToPlay()) return;
    CreateGames();
    zrbChess::clsTourneyGame& game = *games.GetItem(0);
    game.Prepare(GamePgnPath(1, 1));
    game.Start();
    ::testsupport::WaitUntil([] { return CountChildren() >= 2; }, 20000, 20);
    fail();
  }

 private:
  std::function<void()> fail;
};

// The failure is printed once and logged, the game is aborted and joined, its
// engines end, and the exit status is 1.
TEST_F(TourneyRunTest, FailingTournamentIsReportedAndEndsItsGamesAndEngines) {
  const std::string fairymax = zrbChess::testsupport::GamesTool("fairymax");
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { throw std::runtime_error("disk on fire"); }, "# error tourney: disk on fire"},
      {[] { throw 42; }, "# error tourney: unknown exception"},
  };
  for (const auto& [fail, error] : cases) {
    SCOPED_TRACE(error);
    const int tasks = BaselineTasks();
    const std::string description = Describe("", {fairymax, fairymax});
    testing::internal::CaptureStdout();
    ThrowingTourney tourney(clsString(description.c_str()), fail);
    ASSERT_TRUE(tourney.Start());
    ::testsupport::WaitUntil([&] { return !tourney.IsRunning(); }, 60000, 20);
    tourney.Join();
    const std::string printed = testing::internal::GetCapturedStdout();
    // Printed once, as a line of its own.
    EXPECT_NE(printed.find("\n" + error + "\n"), std::string::npos) << printed;
    EXPECT_EQ(printed.find(error), printed.rfind(error)) << printed;
    EXPECT_EQ(tourney.ExitStatus(), 1);
    // The second case is a later tournament of the name: its log is its own.
    const std::string log = zrbChess::testsupport::ReadFile(tourney.logFile.data);
    EXPECT_NE(log.find("\t-\t" + error + "\r\n"), std::string::npos) << log;
    EXPECT_FALSE(tourney.games.GetItem(0)->IsRunning());
    EXPECT_NE(zrbChess::testsupport::ReadFile(Path("run.T1.R1.G1.pgn")).find("[Reason \"game aborted\"]"),
              std::string::npos);
    EXPECT_EQ(CountChildren(), 0);
    EXPECT_EQ(SettledTasks(tasks), tasks);
  }
}

}  // namespace
