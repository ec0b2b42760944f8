// Tournaments run by the real program against real engine programs: a round
// robin and a gauntlet to their end in tournament mode, engines that crash
// or never answer, and stopping a running tournament by signal or "quit".
// Every engine is started through a link in the test's scratch folder, so
// that a process left behind is found by its command line.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "tests/e2e/process_support.h"
#include "tests/e2e/tools_support.h"
#include "tests/e2e/tourney_support.h"
#include "tests/support/wait.h"

namespace tavtest {
namespace {

constexpr int kStartMs = 20000;
constexpr int kStopMs = 10000;

struct Engine {
  std::string name;
  std::string program;  // linked into the scratch folder under `name`
  std::string protocol;
  std::string parameters;
  // When set, the engine resigns right after its move kResignAfter: it runs
  // behind tests/data/proxy_engine.py, linked under `name`, and the program
  // itself is linked under `name` followed by ".engine".
  bool resigns = false;
};

const Engine kTavolen{"Tavolen", TAVOLEN_BINARY, "xboard", "memory=16"};
const Engine kFairymax{"Fairymax", "/usr/games/fairymax", "xboard", ""};
const Engine kHoichess{"HoiChess", "/usr/games/hoichess", "xboard", "--xboard"};
const Engine kStockfish{"Stockfish", "/usr/games/stockfish", "uci", ""};

// The xboard engines of the round robin and the gauntlet resign at their
// move kResignAfter: those tests are about the pairings, the games at once
// and their files. Games played out on the board between real engines are
// in tests/e2e/enginegame_test.cpp.

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// A game's result as the tournament log gives it.
struct GameResult {
  std::string result;  // "1-0", "0-1", "1/2-1/2" or "*"
  std::string reason;
  std::string white;
  std::string black;

  // Who lost the game and why ("Silent lost: forfeit"), or how it ended
  // without a loser.
  std::string Outcome() const {
    if (result == "1-0") return black + " lost: " + reason;
    if (result == "0-1") return white + " lost: " + reason;
    return white + " - " + black + " " + result + ": " + reason;
  }
};

// The outcomes of the games, one a line, for failure messages.
std::string Outcomes(const std::vector<GameResult>& games) {
  std::string text;
  for (const GameResult& game : games) text += "\n  " + game.white + " - " + game.black + ": " + game.Outcome();
  return text;
}

class TourneyE2eTest : public ::testing::Test {
 protected:
  // Writes the description (engines linked into the scratch folder) and
  // returns its path.
  std::string Describe(const std::string& name, const std::string& type, int threads, int gameMs,
                       const std::vector<Engine>& engines) {
    std::string xml = "<?xml version=\"1.0\"?>\n<tourney name=\"" + name + "\" type=\"" + type +
                      "\">\n  <options><rounds>1</rounds><threads>" + std::to_string(threads) +
                      "</threads><logfolder>" + dir.File("logs") + "</logfolder></options>\n" +
                      "  <clock game_ms=\"" + std::to_string(gameMs) + "\" increment_ms=\"0\"/>\n" +
                      "  <pgn><header><Site>e2e</Site></header></pgn>\n  <engines>\n";
    for (const Engine& e : engines) {
      const std::string link = dir.File(e.name);
      std::error_code ignored;
      std::string parameters = e.parameters;
      if (e.resigns) {
        std::filesystem::create_symlink(e.program, link + ".engine", ignored);
        std::filesystem::create_symlink(kProxy, link, ignored);
        parameters = ResigningParameters(link + ".engine " + parameters);
      } else {
        std::filesystem::create_symlink(e.program, link, ignored);
      }
      xml += "    <engine active=\"true\" name=\"" + e.name + "\" protocol=\"" + e.protocol +
             "\"><filename>" + link + "</filename><parameters>" + parameters + "</parameters></engine>\n";
    }
    xml += "  </engines>\n</tourney>\n";
    std::filesystem::create_directories(dir.File("logs"));
    const std::string path = dir.File(name + ".xml");
    WriteFile(path, xml);
    return path;
  }

  // Processes whose command line names something in the scratch folder.
  std::vector<pid_t> Leftovers() const { return ProcessesNaming(dir.path() + "/"); }

  // Waits until `count` engine processes of the scratch folder run.
  bool WaitForEngines(size_t count) const {
    return ::testsupport::WaitUntil([&] { return Leftovers().size() >= count; }, kStartMs, 20);
  }

  std::vector<std::string> LogLines(const std::string& name) const {
    return TextLines(ReadFile(dir.File("logs/" + name + ".log")));
  }

  // The texts (sixth field on) of the tournament's log lines.
  std::vector<std::string> LogTexts(const std::string& name) const {
    std::vector<std::string> texts;
    for (const std::string& line : LogLines(name)) {
      const size_t at = line.find("\t-\t");
      if (at != std::string::npos) texts.push_back(line.substr(at + 3));
    }
    return texts;
  }

  // The games' results in the order the log has them.
  std::vector<GameResult> Results(const std::string& name) const {
    std::vector<GameResult> games;
    for (const std::string& text : LogTexts(name)) {
      const std::vector<std::string> f = SplitTabs(text);
      if (f[0] == "result" && f.size() >= 5) games.push_back({f[1], f[2], f[3], f[4]});
    }
    return games;
  }

  // Checks a finished tournament's files: every game's result line, PGN
  // and game log, the tags in order, pgn-extract's verdict, and standings
  // that add up to 2 points per game. Returns the standings.
  std::map<std::string, int> CheckFinished(const std::string& name, int games) {
    SCOPED_TRACE("games:" + Outcomes(Results(name)));
    std::map<std::string, int> standings;
    int results = 0;
    bool inStandings = false;
    std::vector<std::string> pgnFiles;
    for (const std::string& text : LogTexts(name)) {
      const std::vector<std::string> f = SplitTabs(text);
      if (f[0] == "result") {
        ++results;
        EXPECT_EQ(f.size(), 6u) << text;
        EXPECT_TRUE(f[1] == "1-0" || f[1] == "0-1" || f[1] == "1/2-1/2") << text;
        EXPECT_FALSE(f[2].empty()) << text;
        pgnFiles.push_back(f[5]);
      } else if (text == "----------------- tournament has finished") {
        inStandings = true;
      } else if (inStandings && text != "-----------------") {
        const size_t colon = text.rfind(": ");
        standings[text.substr(0, colon)] = std::stoi(text.substr(colon + 2));
      }
    }
    EXPECT_EQ(results, games);
    int points = 0;
    for (const auto& [player, score] : standings) points += score;
    EXPECT_EQ(points, 2 * games);
    const std::vector<std::string> tagOrder = {"Event", "Site", "Date", "Round", "ZorbRound", "ZorbSoftware",
                                               "ZorbTimeControl", "TimeControl", "White", "Black",
                                               "Result"};
    for (int g = 1; g <= games; ++g) {
      const std::string pgn = dir.File("logs/" + name + ".T1.R1.G" + std::to_string(g) + ".pgn");
      EXPECT_NE(std::find(pgnFiles.begin(), pgnFiles.end(), pgn), pgnFiles.end()) << pgn;
      EXPECT_TRUE(std::filesystem::exists(dir.File("logs/" + name + ".T1.R1.G" + std::to_string(g) + ".log")));
      std::vector<std::string> tags;
      for (const std::string& line : TextLines(ReadFile(pgn))) {
        if (StartsWith(line, "[") && line.find(" \"") != std::string::npos) {
          tags.push_back(line.substr(1, line.find(' ') - 1));
        }
      }
      // The game adds "Reason" (after "Forfeit_ms" on a time loss).
      tags.resize(std::max(tags.size(), tagOrder.size()));
      EXPECT_EQ(std::vector<std::string>(tags.begin(), tags.begin() + 11), tagOrder) << pgn;
      EXPECT_NE(std::find(tags.begin() + 11, tags.end(), "Reason"), tags.end()) << pgn;
      const std::string report = dir.File("pgn-extract.log");
      Process check("/usr/games/pgn-extract", {"-r", "-l" + report, pgn});
      EXPECT_EQ(check.WaitExit(kStopMs), 0);
      const std::string verdict = ReadFile(report);
      EXPECT_NE(verdict.find("1 game matched out of 1."), std::string::npos) << verdict;
      EXPECT_EQ(verdict.find("Line number"), std::string::npos) << verdict;
    }
    return standings;
  }

  // Runs the tournament in tournament mode to its end; what it printed.
  std::vector<std::string> RunToEnd(const std::string& description, int timeoutMs) {
    Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
    // Standard input stays open: the program must end by itself.
    EXPECT_EQ(tavolen.WaitExit(timeoutMs), 0);
    EXPECT_EQ(SanitizerReports(tavolen.transcript()), std::vector<std::string>{});
    EXPECT_EQ(Leftovers(), std::vector<pid_t>{});
    return tavolen.transcript();
  }

  TempDir dir;
};

TEST_F(TourneyE2eTest, RoundRobinOfTwoEnginesBothGamesAtOnce) {
  Engine fairymax = kFairymax;
  fairymax.resigns = true;
  RunToEnd(Describe("rr", "round robin", 2, 2000, {kTavolen, fairymax}), 600000);
  const auto standings = CheckFinished("rr", 2);
  EXPECT_EQ(standings.size(), 2u);
}

TEST_F(TourneyE2eTest, GauntletOfStockfishTwoGamesAtOnce) {
  Engine fairymax = kFairymax, hoichess = kHoichess;
  fairymax.resigns = hoichess.resigns = true;
  RunToEnd(Describe("gauntlet", "gauntlet", 2, 2000, {kStockfish, fairymax, hoichess}), 600000);
  const auto standings = CheckFinished("gauntlet", 4);
  EXPECT_EQ(standings.size(), 3u);
}

TEST_F(TourneyE2eTest, CrashingAndSilentEnginesLoseAndTheTournamentGoesOn) {
  const Engine crasher{"Crasher", "/bin/false", "xboard", ""};
  const Engine silent{"Silent", "/bin/sleep", "xboard", "600"};
  RunToEnd(Describe("bad", "gauntlet", 2, 2000, {kFairymax, crasher, silent}), 120000);
  const auto standings = CheckFinished("bad", 4);
  const std::vector<GameResult> games = Results("bad");
  EXPECT_EQ(standings.at("Fairymax"), 8) << Outcomes(games);
  // Fairymax's opponent loses every game, Crasher by its crash and Silent
  // on time.
  ASSERT_EQ(games.size(), 4u);
  for (const GameResult& game : games) {
    const std::string opponent = game.white == "Fairymax" ? game.black : game.white;
    EXPECT_EQ(game.Outcome(), opponent + (opponent == "Crasher" ? " lost: engine crashed" : " lost: forfeit"))
        << game.white << " - " << game.black;
  }
}

// A description that cannot be read, or that has fewer than two engines,
// exits with 1 and says why, and nothing else fails: no file is made.
TEST_F(TourneyE2eTest, UnreadableOrUnplayableDescriptionExitsWithOne) {
  const std::string options = "<tourney name=\"few\"><options><logfolder>out</logfolder></options>";
  const std::string fairymax = "<engine active=\"true\" name=\"F\"><filename>/usr/games/fairymax</filename></engine>";
  WriteFile(dir.File("broken.xml"), "<tourney><options></engines></tourney>");
  WriteFile(dir.File("noengines.xml"), options + "</tourney>");
  WriteFile(dir.File("oneengine.xml"), options + "<engines>" + fairymax + "</engines></tourney>");
  const struct {
    std::string file;
    std::string error;
    bool started;  // the tournament's thread ran (and found too few engines)
  } cases[] = {
      {dir.File("broken.xml"), "# error loading " + dir.File("broken.xml"), false},
      {dir.File("missing.xml"), "# error 2: No such file or directory: " + dir.File("missing.xml"), false},
      {dir.File("noengines.xml"), "# error tourney: fewer than two engines", true},
      {dir.File("oneengine.xml"), "# error tourney: fewer than two engines", true},
  };
  for (const auto& c : cases) {
    Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(c.file), dir.path());
    EXPECT_EQ(tavolen.WaitExit(kStopMs), 1) << c.file;
    EXPECT_EQ(LinesWithPrefix(tavolen.transcript(), "# error"), std::vector<std::string>{c.error});
    EXPECT_EQ(LinesWithPrefix(tavolen.transcript(), "wait please").size(), c.started ? 1u : 0u) << c.file;
    EXPECT_FALSE(std::filesystem::exists(dir.File("out"))) << c.file;
  }
}

// "\tourney" with a file it cannot read says why in the form every input
// file's failure takes, and nothing more.
TEST_F(TourneyE2eTest, TourneyWithAFileItCannotReadSaysWhyAndNothingMore) {
  auto tavolen = LaunchTavolen(dir.path(), {"memory=0"});
  EXPECT_EQ(RunCommand(*tavolen, "\\tourney nosuch.xml"),
            (std::vector<std::string>{"# starting tourney...", "# error 2: No such file or directory: nosuch.xml"}));
  QuitTavolen(*tavolen);
}

// An engine program that cannot be started loses as crashed, and the
// console and the tournament log name it with the system's reason.
TEST_F(TourneyE2eTest, EnginesThatCannotStartAreNamedWithTheReason) {
  WriteFile(dir.File("NoExec"), "#!/bin/sh\n");  // not executable
  const Engine missing{"Missing", dir.File("nowhere/engine"), "xboard", ""};
  const Engine noExec{"NoExec", dir.File("NoExec"), "xboard", ""};
  const std::vector<std::string> printed =
      RunToEnd(Describe("ghost", "gauntlet", 2, 2000, {kFairymax, missing, noExec}), 120000);
  const auto standings = CheckFinished("ghost", 4);
  EXPECT_EQ(standings.at("Fairymax"), 8) << Outcomes(Results("ghost"));
  const std::string reasons[] = {
      "Missing has not started: # error 2: No such file or directory: " + dir.File("Missing"),
      "NoExec has not started: # error 13: Permission denied: " + dir.File("NoExec"),
  };
  const std::vector<std::string> texts = LogTexts("ghost");
  for (const std::string& reason : reasons) {
    EXPECT_EQ(std::count(texts.begin(), texts.end(), reason), 2) << reason;
    EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                            [&](const std::string& line) { return line.ends_with("\t-\t" + reason); }),
              2)
        << reason;
  }
}

// Without options the clock is ignored, whatever it holds, and one line
// says so; the games are played on the 60 s clock.
TEST_F(TourneyE2eTest, AClockWithoutOptionsIsIgnoredAndSaidToBe) {
  const std::string moves = dir.File("moves.txt");
  WriteFile(moves, "e2e4\ne7e5\n");
  const std::string description = dir.File("free.xml");
  WriteFile(description, "<tourney name=\"free\"><clock game_ms=\"soon\"/><engines>" +
                             EngineXml("A", "xboard", kScripted, moves) + EngineXml("B", "xboard", kScripted, moves) +
                             "</engines></tourney>\n");
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
  EXPECT_EQ(tavolen.WaitExit(120000), 0);
  EXPECT_EQ(LinesWithPrefix(tavolen.transcript(), "# clock ignored"),
            std::vector<std::string>{"# clock ignored: the description has no <options>"});
  EXPECT_EQ(LinesWithPrefix(tavolen.transcript(), "# error"), std::vector<std::string>{});
  for (const char* game : {"free.T1.R1.G1.pgn", "free.T1.R1.G2.pgn"}) {
    EXPECT_NE(ReadFile(dir.File(game)).find("[TimeControl \"60\"]"), std::string::npos) << game;
  }
}

// A stopped tournament: both running games aborted with their files
// written, "cancel" logged, and nothing of it left running.
void ExpectStopped(const std::vector<std::string>& texts) {
  int aborted = 0;
  for (const std::string& text : texts) {
    if (text.rfind("result\t*\tgame aborted\t", 0) == 0) ++aborted;
  }
  EXPECT_EQ(aborted, 2);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "cancel");
}

TEST_F(TourneyE2eTest, StopSignalsEndTournamentModeWithinSeconds) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string name = "stop" + std::to_string(signal);
    const std::string description = Describe(name, "", 2, 600000, {kFairymax, kHoichess, kTavolen});
    Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
    ASSERT_TRUE(WaitForEngines(4));
    const int64_t start = zorbbase::NowMs();
    ASSERT_TRUE(tavolen.Signal(signal));
    EXPECT_EQ(tavolen.WaitExit(kStopMs), 128 + signal);
    EXPECT_LT(zorbbase::NowMs() - start, kStopMs);
    EXPECT_EQ(Leftovers(), std::vector<pid_t>{});
    ExpectStopped(LogTexts(name));
  }
}

TEST_F(TourneyE2eTest, QuitWhileATournamentRunsEndsEveryGame) {
  const std::string description = Describe("quit", "", 2, 600000, {kFairymax, kHoichess, kTavolen});
  Process tavolen(TAVOLEN_BINARY, {"memory=0"}, dir.path());
  ASSERT_TRUE(tavolen.Send("\\tourney " + description));
  ASSERT_TRUE(WaitForEngines(4));
  const int64_t start = zorbbase::NowMs();
  ASSERT_TRUE(tavolen.Send("quit"));
  EXPECT_EQ(tavolen.WaitExit(kStopMs), 0);
  EXPECT_LT(zorbbase::NowMs() - start, kStopMs);
  EXPECT_EQ(Leftovers(), std::vector<pid_t>{});
  ExpectStopped(LogTexts("quit"));
}

}  // namespace
}  // namespace tavtest
