// Tournaments run by the real program against xboard engines that use the
// features of protocol 2: an engine that answers its first ping late, one
// that takes moves only as "usermove MOVE", one that asks for SAN, and the
// program itself as a peer. Scripted engines (tests/data/scripted_engine.py)
// play e2e4 e7e5 g1f3 b8c6, after which White resigns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/process_support.h"
#include "tests/e2e/tourney_support.h"

namespace tavtest {
namespace {

constexpr int kTourneyMs = 120000;
constexpr int kFeaturesStopMs = 15000;
const char* const kMoves = "e2e4\ne7e5\ng1f3\nb8c6\n";

class EngineFeaturesTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) { return WriteIn(dir, name, text); }

  // A tournament of two engines, both games at once, started in
  // tournament mode.
  std::unique_ptr<Process> Start(const std::string& name, const std::string& clock,
                                 const std::vector<std::string>& engines) {
    const std::string description =
        Write(name + ".xml", TourneyXml(name, "", "<threads>2</threads><logfolder>logs</logfolder>", clock, engines));
    return StartTournamentMode(description, dir.path());
  }

  std::string GameFile(const std::string& name, int game, const std::string& extension) const {
    return ReadFile(dir.File("logs/" + name + ".T1.R1.G" + std::to_string(game) + extension));
  }

  // The scripted game played to its end, White resigning, nobody's flag
  // fallen.
  void ExpectScriptedGame(const std::string& name, int game) const {
    const std::string pgn = GameFile(name, game, ".pgn");
    EXPECT_TRUE(Contains(pgn, "[Result \"0-1\"]")) << pgn;
    EXPECT_TRUE(Contains(pgn, "[Reason \"resign\"]")) << pgn;
    EXPECT_TRUE(Contains(pgn, "2. g1f3 b8c6")) << pgn;
    EXPECT_FALSE(Contains(pgn, "Forfeit_ms")) << pgn;
  }

  TempDir dir;
};

// The side letter ("W" or "B") that the engine named plays in a game log.
std::string SideOf(const std::string& log, const std::string& engine) {
  return Contains(log, "new match: '" + engine + "' vs") ? "W" : "B";
}

// Where in a game log a line was written to, or read from, one side's
// engine; npos when it was not.
size_t LinePosition(const std::string& log, const std::string& side, const std::string& arrow,
                    const std::string& line) {
  return log.find(side + "\t" + arrow + "\t" + line + "\r\n");
}

// An engine sends done=1 at once and answers its first ping 3 s or 6 s
// later, past the 2 s feature wait, on a 3 s clock, as White and as
// Black. Its game starts only after its pong, so it neither loses on time
// nor is charged the wait: every "time" line it gets shows its clock at
// least 2.7 s.
TEST_F(EngineFeaturesTest, LatePongIsWaitedForAndNeverCharged) {
  const std::string moves = Write("moves.txt", kMoves);
  const int delays[] = {3000, 6000};
  std::vector<std::unique_ptr<Process>> runs;
  for (const int delay : delays) {
    const std::string d = std::to_string(delay);
    runs.push_back(Start("late" + d, "game_ms=\"3000\"",
                         {EngineXml("Late", "xboard", kScripted,
                                    "--features ping=1,setboard=0,usermove=0,done=1 --pong-delay " + d + " --record " +
                                        dir.File("late" + d + ".txt") + " " + moves),
                          EngineXml("Quick", "xboard", kScripted, moves)}));
  }
  for (auto& run : runs) EXPECT_EQ(run->WaitExit(kTourneyMs), 0);
  for (const int delay : delays) {
    const std::string name = "late" + std::to_string(delay);
    SCOPED_TRACE(name);
    for (int g = 1; g <= 2; ++g) {
      ExpectScriptedGame(name, g);
      const std::string log = GameFile(name, g, ".log");
      const std::string side = SideOf(log, "Late");
      const size_t pong = LinePosition(log, side, "<---", "pong 1");
      ASSERT_NE(pong, std::string::npos) << log;
      EXPECT_LT(pong, LinePosition(log, side, "--->", "new")) << log;
    }
    int timeLines = 0;
    for (const std::string& line : TextLines(ReadFile(dir.File(name + ".txt")))) {
      if (!StartsWith(line, "time ")) continue;
      ++timeLines;
      EXPECT_GE(std::stoi(line.substr(5)), 270) << line;
    }
    // White is asked for three moves, Black gets two.
    EXPECT_EQ(timeLines, 5);
  }
}

// Engines that asked for usermove=1 get every move as "usermove MOVE", an
// engine that did not the bare move; san=1 is answered "rejected san" and
// the moves stay in coordinates. On a 4 s clock every game is played as
// scripted.
TEST_F(EngineFeaturesTest, MovesReachEachEngineInTheFormItAskedFor) {
  const std::string moves = Write("moves.txt", kMoves);
  struct Engine {
    const char* name;
    const char* features;  // empty: the scripted engine's own
    bool userMove;
    bool san;
  };
  struct Case {
    const char* tourney;
    Engine engines[2];
  };
  const Case cases[] = {
      {"usermove",
       {{"U1", "ping=1,setboard=0,usermove=1,done=1", true, false},
        {"U2", "ping=1,setboard=0,usermove=1,done=1", true, false}}},
      {"san", {{"San", "ping=1,san=1,usermove=1,done=1", true, true}, {"Plain", "", false, false}}},
  };
  std::vector<std::unique_ptr<Process>> runs;
  for (const Case& c : cases) {
    std::vector<std::string> engines;
    for (const Engine& e : c.engines) {
      const std::string features = *e.features ? std::string("--features ") + e.features + " " : "";
      engines.push_back(EngineXml(e.name, "xboard", kScripted, features + moves));
    }
    runs.push_back(Start(c.tourney, "game_ms=\"4000\"", engines));
  }
  for (auto& run : runs) EXPECT_EQ(run->WaitExit(kTourneyMs), 0);
  for (const Case& c : cases) {
    for (int g = 1; g <= 2; ++g) {
      SCOPED_TRACE(std::string(c.tourney) + " game " + std::to_string(g));
      ExpectScriptedGame(c.tourney, g);
      const std::string log = GameFile(c.tourney, g, ".log");
      for (const Engine& e : c.engines) {
        const std::string side = SideOf(log, e.name);
        const char* const received[2] = {side == "W" ? "e7e5" : "e2e4", side == "W" ? "b8c6" : "g1f3"};
        for (const char* move : received) {
          const std::string form = e.userMove ? std::string("usermove ") + move : move;
          const std::string other = e.userMove ? move : std::string("usermove ") + move;
          EXPECT_NE(LinePosition(log, side, "--->", form), std::string::npos) << e.name << "\n" << log;
          EXPECT_EQ(LinePosition(log, side, "--->", other), std::string::npos) << e.name << "\n" << log;
        }
        EXPECT_EQ(LinePosition(log, side, "--->", "rejected san") != std::string::npos, e.san) << e.name << log;
        EXPECT_FALSE(Contains(log, side + "\t<---\tError")) << e.name << "\n" << log;
      }
    }
  }
}

// The program itself asks for usermove=1: two copies of it play each other
// on a 1 s clock, each taking the other's moves as "usermove MOVE" without
// a complaint, well into both games: they are stopped once both are at move
// 11 (a game that ends before on the board or a clock lets the tournament
// end by itself).
TEST_F(EngineFeaturesTest, TheProgramPlaysItselfOverUsermove) {
  auto run =
      Start("self", "game_ms=\"1000\"",
            {EngineXml("Tavolen A", "xboard", TAVOLEN_BINARY), EngineXml("Tavolen B", "xboard", TAVOLEN_BINARY)});
  StopAtMove(*run, 11, 2, kTourneyMs, kFeaturesStopMs);
  for (int g = 1; g <= 2; ++g) {
    SCOPED_TRACE(g);
    const std::string log = GameFile("self", g, ".log");
    const std::string pgn = GameFile("self", g, ".pgn");
    EXPECT_TRUE(Contains(log, "W\t--->\tusermove ")) << log;
    EXPECT_TRUE(Contains(log, "B\t--->\tusermove ")) << log;
    EXPECT_FALSE(Contains(log, "<---\tIllegal move")) << log;
    EXPECT_FALSE(Contains(log, "<---\tError")) << log;
    EXPECT_TRUE(Contains(pgn, "10. ")) << pgn;  // well into the game
    EXPECT_FALSE(Contains(pgn, "[Reason \"engine crashed\"]")) << pgn;
    EXPECT_FALSE(Contains(pgn, "[Reason \"illegal move\"]")) << pgn;
  }
}

}  // namespace
}  // namespace tavtest
