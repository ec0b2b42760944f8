// Tournaments where files, clocks and engines push the limits, run by the
// real program against real engines: a log folder that does not exist yet
// or cannot be made, learning over several vectors, a clock of periods, the
// time charged to an engine, engines that flood their output, a stop signal
// during an interactive tournament, and a kill during "\learn". Engines are
// started through tests/data/proxy_engine.py where a test needs to see or
// shape what passes between the program and the engine.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "chess/engine.h"
#include "tests/e2e/chess_support.h"
#include "tests/e2e/process_support.h"
#include "tests/e2e/tools_support.h"
#include "tests/e2e/tourney_support.h"
#include "tests/support/sanitizer.h"

namespace tavtest {
namespace {

constexpr int kLimitsStopMs = 15000;

class TourneyLimitsTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) { return WriteIn(dir, name, text); }

  // Processes whose command line names the scratch folder (the proxies and
  // their engines), the program itself left out.
  std::vector<pid_t> Leftovers() const {
    std::vector<pid_t> found;
    for (const pid_t pid : ProcessesNaming(dir.path() + "/")) {
      if (!Contains(ReadFile("/proc/" + std::to_string(pid) + "/cmdline"), TAVOLEN_BINARY)) found.push_back(pid);
    }
    return found;
  }

  // The log of a finished tournament holds `games` results, each naming a
  // PGN file of pgnStem ("<name>.T<number>"), and its standings.
  void ExpectOwnLog(const std::string& log, const std::string& pgnStem, int games) const {
    SCOPED_TRACE(log);
    const std::string text = ReadFile(dir.File(log));
    int results = 0;
    for (const std::string& line : TextLines(text)) {
      if (!Contains(line, "\t-\tresult\t")) continue;
      ++results;
      EXPECT_TRUE(Contains(line, "/" + pgnStem + ".R1.G")) << line;
    }
    EXPECT_EQ(results, games) << text;
    EXPECT_TRUE(Contains(text, "----------------- tournament has finished")) << text;
  }

  // Both games of a one-round tournament of two engines playing the moves
  // e2e4 e7e5 g1f3 b8c6 ended as scripted, White resigning; pgnStem is
  // "<folder>/<name>.T<number>".
  void ExpectScriptedGames(const std::string& pgnStem) const {
    for (int g = 1; g <= 2; ++g) {
      const std::string pgn = ReadFile(dir.File(pgnStem + ".R1.G" + std::to_string(g) + ".pgn"));
      EXPECT_TRUE(Contains(pgn, "[Result \"0-1\"]")) << pgn;
      EXPECT_TRUE(Contains(pgn, "[Reason \"resign\"]")) << pgn;
      EXPECT_TRUE(Contains(pgn, "2. g1f3 b8c6")) << pgn;
    }
  }

  TempDir dir;
};

// The README's description with a short clock and one round. What counts
// here is where its files go: Fairymax and HoiChess resign at their move
// kResignAfter.
TEST_F(TourneyLimitsTest, ReadmeDescriptionMakesItsLogFolderAndWritesEveryFile) {
  const std::string description = Write(
      "cup.xml", TourneyXml("cup", "gauntlet", "<rounds>1</rounds><threads>2</threads><logfolder>logs/cup</logfolder>",
                            "game_ms=\"2000\" increment_ms=\"100\" moves_per_second=\"0\"",
                            {EngineXml("Stockfish", "uci", "/usr/games/stockfish"),
                             EngineXml("Fairymax", "xboard", kProxy, ResigningParameters("/usr/games/fairymax")),
                             EngineXml("HoiChess", "xboard", kProxy,
                                       ResigningParameters("/usr/games/hoichess --xboard"))}));
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
  EXPECT_EQ(tavolen.WaitExit(300000), 0);
  struct stat st {};
  ASSERT_EQ(stat(dir.File("logs/cup").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  const std::string log = ReadFile(dir.File("logs/cup/cup.log"));
  EXPECT_TRUE(Contains(log, "----------------- tournament has finished")) << log;
  for (int g = 1; g <= 4; ++g) {
    const std::string base = dir.File("logs/cup/cup.T1.R1.G" + std::to_string(g));
    EXPECT_TRUE(Contains(ReadFile(base + ".pgn"), "[Event \"cup\"]")) << base;
    EXPECT_TRUE(Contains(ReadFile(base + ".log"), "new match: ")) << base;
  }
}

// The engines play a short game given in advance: what counts here is where
// its files go.
TEST_F(TourneyLimitsTest, LogFolderThatCannotBeMadeOrWrittenIsReported) {
  const std::string moves = Write("moves.txt", "e2e4\ne7e5\ng1f3\nb8c6\n");
  const std::vector<std::string> engines = {EngineXml("A", "xboard", kScripted, moves),
                                            EngineXml("B", "xboard", kScripted, moves)};
  Write("blocker", "a file where the folder should be");
  const std::string blocked = Write(
      "blocked.xml", TourneyXml("blocked", "", "<logfolder>blocker/logs</logfolder>", "game_ms=\"2000\"", engines));
  Process refused(TAVOLEN_BINARY, TournamentModeArguments(blocked), dir.path());
  EXPECT_EQ(refused.WaitExit(kLimitsStopMs), 1);
  EXPECT_EQ(LinesWithPrefix(refused.transcript(), "# error log folder: "),
            std::vector<std::string>{"# error log folder: blocker/logs: Not a directory"});
  EXPECT_EQ(LinesWithPrefix(refused.transcript(), "# ROUND"), std::vector<std::string>{});

  // Folders where the first game's PGN and the tournament log should go.
  std::filesystem::create_directories(dir.File("logs/ro.T1.R1.G1.pgn"));
  std::filesystem::create_directories(dir.File("logs/ro.log"));
  const std::string unwritable =
      Write("ro.xml", TourneyXml("ro", "", "<logfolder>logs</logfolder>", "game_ms=\"10000\"", engines));
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(unwritable), dir.path());
  EXPECT_EQ(tavolen.WaitExit(120000), 2);
  const std::vector<std::string> errors = LinesWithPrefix(tavolen.transcript(), "# error 21: logs/ro.");
  EXPECT_NE(std::find(errors.begin(), errors.end(), "# error 21: logs/ro.T1.R1.G1.pgn: Is a directory"), errors.end());
  EXPECT_NE(std::find(errors.begin(), errors.end(), "# error 21: logs/ro.log: Is a directory"), errors.end());
  // The other files are written, and the results reached the console.
  EXPECT_TRUE(Contains(ReadFile(dir.File("logs/ro.T1.R1.G1.log")), "new match: "));
  EXPECT_TRUE(Contains(ReadFile(dir.File("logs/ro.T1.R1.G2.pgn")), "[Event \"ro\"]"));
  EXPECT_EQ(LinesWithPrefix(tavolen.transcript(), "1\t").size() > 2, true);
}

// Every vector after the first plays real games too: its runs are not
// aborted and score. Fairymax resigns at its move kResignAfter.
TEST_F(TourneyLimitsTest, LearningTournamentScoresMoreThanOneVector) {
  const std::string description = Write(
      "learn.xml", TourneyXml("learn", "learning", "<threads>2</threads><logfolder>logs</logfolder>",
                              "game_ms=\"2000\"",
                              {EngineXml("Stockfish", "uci", "/usr/games/stockfish"),
                               EngineXml("Fairymax", "xboard", kProxy, ResigningParameters("/usr/games/fairymax"))}));
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
  ASSERT_TRUE(tavolen.ReadUntil([](const std::string& l) { return Contains(l, "player 1 score\t"); }, 300000));
  ASSERT_TRUE(tavolen.Signal(SIGTERM));
  EXPECT_EQ(tavolen.WaitExit(kLimitsStopMs), 128 + SIGTERM);
  std::vector<int> totals;
  for (const std::string& line : tavolen.transcript()) {
    if (totals.size() < 2) {
      EXPECT_FALSE(Contains(line, "game aborted")) << line;
    }
    const size_t at = line.find(" score\t");
    if (Contains(line, "\t-\tplayer ") && at != std::string::npos) totals.push_back(std::stoi(line.substr(at + 7)));
  }
  ASSERT_GE(totals.size(), 2u);
  EXPECT_GT(totals[0], 0);
  EXPECT_GT(totals[1], 0);
}

// The "time" values (centiseconds) the engine was sent, each with the
// thinking time the proxy measured for the move that followed.
struct Turn {
  int timeCs;
  int thoughtMs;
};

std::vector<Turn> TurnsOf(const std::string& record) {
  std::vector<Turn> turns;
  int lastTime = -1;
  for (const std::string& line : TextLines(record)) {
    if (StartsWith(line, "time ")) lastTime = std::stoi(line.substr(5));
    if (StartsWith(line, "thought ") && lastTime >= 0) turns.push_back({lastTime, std::stoi(line.substr(8))});
  }
  return turns;
}

// A game of the given plies that no rule ends early: each ply is the legal
// move that captures nothing (all material stays), leaves the other side a
// move that captures nothing, and leads to the position seen least so far
// (the first among equals); no position comes more than twice.
std::vector<std::string> LongGame(int plies) {
  zrbChess::clsEngine board;
  board.LoadFEN(zorbbase::clsString());
  // The placement, side, castling and en passant fields of a FEN.
  const auto position = [&board] {
    const std::string fen = board.GetFEN().CharAt(0);
    size_t end = 0;
    for (int field = 0; field < 4 && end != std::string::npos; ++field) end = fen.find(' ', end + 1);
    return fen.substr(0, end);
  };
  const auto material = [&position] {
    const std::string p = position();
    return std::count_if(p.begin(), p.begin() + static_cast<long>(p.find(' ')),
                         [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
  };
  const long pieces = material();
  // The legal moves that capture nothing, each with the position it leads to.
  const auto quietMoves = [&] {
    std::vector<std::pair<std::string, std::string>> quiet;
    const zrbChess::Position before = board.position;
    for (const std::string& move : tavtest::LegalMoves(board)) {
      if (board.PlayMove(move.c_str()) && material() == pieces) quiet.emplace_back(move, position());
      board.position = before;
    }
    return quiet;
  };
  std::vector<std::string> moves, seen{position()};
  while (static_cast<int>(moves.size()) < plies) {
    const zrbChess::Position before = board.position;
    std::string best;
    long bestSeen = 2;
    for (const auto& [move, after] : quietMoves()) {
      const long timesSeen = std::count(seen.begin(), seen.end(), after);
      if (timesSeen >= bestSeen || !board.PlayMove(move.c_str())) continue;
      if (!quietMoves().empty()) {
        bestSeen = timesSeen;
        best = move;
      }
      board.position = before;
    }
    if (best.empty() || !board.PlayMove(best.c_str())) break;
    seen.push_back(position());
    moves.push_back(best);
  }
  return moves;
}

// The lines of a proxy's record that belong to its first game: all before
// the "new" that starts the second.
std::string FirstGameOf(const std::string& record) {
  std::string game;
  int games = 0;
  for (const std::string& line : TextLines(record)) {
    if (line == "new" && ++games == 2) break;
    game += line + "\n";
  }
  return game;
}

// 10 moves in 10 s: the level line carries the period, and each side's
// clock gains the 10 s again after its 10th and 20th move. The engines play
// a scripted game of 30 moves that no rule ends early and answer at once,
// so however busy the machine, neither clock runs out before White's 25th
// move; White's moves pass through the proxy, which records what it is sent.
// The tournament is stopped once the first game has its result.
TEST_F(TourneyLimitsTest, PeriodsOfTenMovesRefillTheClock) {
  std::string gameText;
  for (const std::string& move : LongGame(60)) gameText += move + "\n";
  const std::string moves = Write("game.txt", gameText);
  const std::string record = dir.File("white.txt");
  const std::string description = Write(
      "period.xml",
      TourneyXml("period", "", "<threads>1</threads><logfolder>logs</logfolder>",
                 "game_ms=\"10000\" moves_per_second=\"10\"",
                 {EngineXml("White", "xboard", kProxy, ProxyParameters("--record " + record, kScripted + " " + moves)),
                  EngineXml("Black", "xboard", kScripted, moves)}));
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
  ASSERT_TRUE(tavolen.ReadUntil([](const std::string& line) { return Contains(line, "\t-\tresult\t"); }, 120000));
  ASSERT_TRUE(tavolen.Signal(SIGTERM));
  EXPECT_EQ(tavolen.WaitExit(kLimitsStopMs), 128 + SIGTERM);
  // Two games, one after the other: the record's first is White's.
  const std::string sent = FirstGameOf(ReadFile(record));
  EXPECT_TRUE(Contains(sent, "\nlevel 10 0:10 0\n")) << sent;
  const std::string pgn = ReadFile(dir.File("logs/period.T1.R1.G1.pgn"));
  EXPECT_TRUE(Contains(pgn, "[TimeControl \"10/10\"]")) << pgn;
  const std::vector<Turn> turns = TurnsOf(sent);
  ASSERT_GE(turns.size(), 25u) << "the game ended after " << turns.size() << " moves of White's:\n" << pgn;
  std::vector<size_t> refills;
  for (size_t k = 1; k < 25; ++k) {
    if (turns[k].timeCs > turns[k - 1].timeCs) refills.push_back(k);
  }
  // Before White's 11th and 21st move.
  EXPECT_EQ(refills, (std::vector<size_t>{10, 20}));
}

// A clock with sub-second parts: the PGN records it as played, the level
// line has the clock rounded up to the whole seconds the protocol takes, and
// the time line carries the exact clock.
TEST_F(TourneyLimitsTest, SubSecondClockIsRecordedAsPlayed) {
  const std::string record = dir.File("white.txt");
  const std::string description = Write(
      "sub.xml",
      TourneyXml("sub", "", "<logfolder>logs</logfolder>",
                 "game_ms=\"3500\" increment_ms=\"500\" moves_per_second=\"10\"",
                 {EngineXml("White", "xboard", kProxy, ProxyParameters("--record " + record, "/usr/games/fairymax")),
                  EngineXml("Black", "xboard", "/usr/games/fairymax")}));
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
  ASSERT_TRUE(WaitForMove(tavolen, 2, 120000));
  ASSERT_TRUE(tavolen.Signal(SIGTERM));
  EXPECT_EQ(tavolen.WaitExit(kLimitsStopMs), 128 + SIGTERM);
  const std::string sent = ReadFile(record);
  EXPECT_TRUE(Contains(sent, "\nlevel 10 0:04 0\n")) << sent;
  EXPECT_TRUE(Contains(sent, "\ntime 350\n")) << sent;
  EXPECT_TRUE(Contains(ReadFile(dir.File("logs/sub.T1.R1.G1.pgn")), "[TimeControl \"10/3.5+0.5\"]"));
}

// A clock under a second: HoiChess, which refuses "level 0 0 0" by
// exiting, gets a base of one second, and neither of its games ends as a
// crash. Both games are stopped once both are at move 4, HoiChess having
// moved in each; a game that ends before on its short clock lets the
// tournament end by itself.
TEST_F(TourneyLimitsTest, ClockUnderASecondGivesXboardEnginesALevelTheyTake) {
  const std::string record = dir.File("hoichess.txt");
  const std::string description = Write(
      "short.xml",
      TourneyXml("short", "", "<threads>2</threads><logfolder>logs</logfolder>",
                 "game_ms=\"500\" increment_ms=\"200\"",
                 {EngineXml("HoiChess", "xboard", kProxy,
                            ProxyParameters("--record " + record, "/usr/games/hoichess --xboard")),
                  EngineXml("Fairymax", "xboard", "/usr/games/fairymax")}));
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
  StopAtMove(tavolen, 4, 2, 120000, kLimitsStopMs);
  const std::string sent = ReadFile(record);
  EXPECT_TRUE(Contains(sent, "\nlevel 0 0:01 0\n")) << sent;
  EXPECT_TRUE(Contains(sent, "\ntime 50\n")) << sent;
  int results = 0;
  for (const std::string& line : TextLines(ReadFile(dir.File("logs/short.log")))) {
    if (!Contains(line, "\t-\tresult\t")) continue;
    ++results;
    EXPECT_FALSE(Contains(line, "crash")) << line;
  }
  EXPECT_EQ(results, 2);
}

// An engine that asks to be waited for (done=0) and is done 3 s later plays
// a 1 s game as White and as Black, both at once: its start-up is never
// charged, so both games end as scripted, White resigning after two moves.
TEST_F(TourneyLimitsTest, EngineStartUpIsNeverCharged) {
  const std::string moves = Write("moves.txt", "e2e4\ne7e5\ng1f3\nb8c6\n");
  const std::string description = Write(
      "late.xml", TourneyXml("late", "", "<threads>2</threads><logfolder>logs</logfolder>", "game_ms=\"1000\"",
                             {EngineXml("Late", "xboard", kScripted, "--startup 3000 " + moves),
                              EngineXml("Quick", "xboard", kScripted, moves)}));
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
  EXPECT_EQ(tavolen.WaitExit(120000), 0);
  ExpectScriptedGames("logs/late.T1");
}

// Tournaments of one name in one process, their log folder spelled three
// ways (relative, absolute, through a link): the second starts while the
// first plays, the third once both have ended. None replaces another's
// log: each holds its own results and standings, under the number its PGN
// files carry.
TEST_F(TourneyLimitsTest, TournamentsOfOneNameKeepTheirLogsHoweverTheFolderIsSpelled) {
  const std::string moves = Write("moves.txt", "e2e4\ne7e5\ng1f3\nb8c6\n");
  std::filesystem::create_directory_symlink(dir.File("logs"), dir.File("link"));
  const std::string folders[] = {"logs", dir.File("logs"), "link"};
  Process tavolen(TAVOLEN_BINARY, {"memory=0"}, dir.path());
  int ended = 0;
  // Reads until `count` tournaments have ended.
  const auto waitForEnds = [&](int count) {
    const auto counted = [&](const std::string& line) { return line == "# end" && ++ended >= count; };
    return ended >= count || tavolen.ReadUntil(counted, 120000).has_value();
  };
  for (int t = 1; t <= 3; ++t) {
    const std::string description = Write(
        "dup" + std::to_string(t) + ".xml",
        TourneyXml("dup", "", "<threads>2</threads><logfolder>" + folders[t - 1] + "</logfolder>", "game_ms=\"10000\"",
                   {EngineXml("A", "xboard", kScripted, moves), EngineXml("B", "xboard", kScripted, moves)}));
    if (t == 3) {
      ASSERT_TRUE(waitForEnds(2));
    }
    ASSERT_TRUE(tavolen.Send("\\tourney " + description));
    // Once it logs its engines, the first has taken its log file.
    if (t == 1) {
      ASSERT_TRUE(
          tavolen.ReadUntil([](const std::string& l) { return Contains(l, "\t-\ttourney dup"); }, kLimitsStopMs));
    }
  }
  ASSERT_TRUE(waitForEnds(3));
  ASSERT_TRUE(tavolen.Send("quit"));
  EXPECT_EQ(tavolen.WaitExit(kLimitsStopMs), 0);
  for (int t = 1; t <= 3; ++t) {
    const std::string number = std::to_string(t);
    ExpectOwnLog(t == 1 ? "logs/dup.log" : "logs/dup.T" + number + ".log", "dup.T" + number, 2);
  }
}

// Names that meet the numbered log names of others, each tournament played
// to its end before the next starts: "cup" (number 1) writes "cup.log",
// "cup.T3" (2) "cup.T3.log", and "cup" (3), whose numbered name is taken
// too, "cup.T3-2.log". Every log is kept, with its own results.
TEST_F(TourneyLimitsTest, TakenNumberedLogNameGetsASuffixAndEveryLogIsKept) {
  const std::string moves = Write("moves.txt", "e2e4\ne7e5\ng1f3\nb8c6\n");
  Process tavolen(TAVOLEN_BINARY, {"memory=0"}, dir.path());
  const std::string names[] = {"cup", "cup.T3", "cup"};
  for (int t = 1; t <= 3; ++t) {
    const std::string description = Write(
        "cup" + std::to_string(t) + ".xml",
        TourneyXml(names[t - 1], "", "<threads>2</threads><logfolder>logs</logfolder>", "game_ms=\"10000\"",
                   {EngineXml("A", "xboard", kScripted, moves), EngineXml("B", "xboard", kScripted, moves)}));
    ASSERT_TRUE(tavolen.Send("\\tourney " + description));
    ASSERT_TRUE(tavolen.ReadUntil([](const std::string& line) { return line == "# end"; }, 120000));
  }
  ASSERT_TRUE(tavolen.Send("quit"));
  EXPECT_EQ(tavolen.WaitExit(kLimitsStopMs), 0);
  ExpectOwnLog("logs/cup.log", "cup.T1", 2);
  ExpectOwnLog("logs/cup.T3.log", "cup.T3.T2", 2);
  ExpectOwnLog("logs/cup.T3-2.log", "cup.T3", 2);
}

// Engine parameters are split at blanks, and quotes group: single quotes
// as a shell's, with a double quote inside taken as it stands, and double
// quotes with an apostrophe inside. Both engines find their game files,
// whose names hold blanks, and play them to the scripted end.
TEST_F(TourneyLimitsTest, QuotedParametersKeepTheirBlanks) {
  const std::string game = "e2e4\ne7e5\ng1f3\nb8c6\n";
  const std::string single = Write("my \"best\" moves.txt", game);
  const std::string doubled = Write("it's my moves.txt", game);
  const std::string description = Write(
      "quoted.xml", TourneyXml("quoted", "", "<threads>2</threads><logfolder>logs</logfolder>", "game_ms=\"10000\"",
                               {EngineXml("Single", "xboard", kScripted, "'" + single + "'"),
                                EngineXml("Double", "xboard", kScripted, "\"" + doubled + "\"")}));
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
  EXPECT_EQ(tavolen.WaitExit(120000), 0);
  ExpectScriptedGames("logs/quoted.T1");
}

// "\learnt" scores ten souls by ten runs of the tournament of tourney.xml,
// numbered 1 to 10: every run keeps its own games and log.
TEST_F(TourneyLimitsTest, LearntRunsKeepTheirOwnGamesAndLogs) {
  const std::string moves = Write("moves.txt", "e2e4\ne7e5\ng1f3\nb8c6\n");
  Write("tourney.xml",
        TourneyXml("lt", "", "<threads>2</threads><logfolder>logs</logfolder>", "game_ms=\"10000\"",
                   {EngineXml("A", "xboard", kScripted, moves), EngineXml("B", "xboard", kScripted, moves)}));
  Process tavolen(TAVOLEN_BINARY, {"memory=0"}, dir.path());
  ASSERT_TRUE(tavolen.Send("\\learnt"));
  ASSERT_TRUE(tavolen.ReadUntilPrefix("#=================> 9 = ", 300000));
  ASSERT_TRUE(tavolen.Send("quit"));
  EXPECT_EQ(tavolen.WaitExit(kLimitsStopMs), 0);
  for (int k = 1; k <= 10; ++k) {
    const std::string stem = "lt.T" + std::to_string(k);
    ExpectOwnLog(k == 1 ? "logs/lt.log" : "logs/" + stem + ".log", stem, 2);
    ExpectScriptedGames("logs/" + stem);
  }
}

// "\learnt" reads its description before it writes a soul: one it cannot
// play is reported once, nothing is played, and the soul file keeps what
// it held.
TEST_F(TourneyLimitsTest, LearntWithADescriptionItCannotPlayLeavesTheSoulFile) {
  const std::string soul = Write("soul.txt", "7=1\t2\t3");
  const std::string moves = Write("moves.txt", "e2e4\ne7e5\n");
  const std::pair<std::string, std::string> cases[] = {
      {"", "# error 2: No such file or directory: tourney.xml"},
      {"<tourney><options></engines></tourney>", "# error loading tourney.xml"},
      {TourneyXml("one", "", "", "game_ms=\"1000\"", {EngineXml("A", "xboard", kScripted, moves)}),
       "# error tourney: fewer than two engines"},
  };
  for (const auto& [description, error] : cases) {
    SCOPED_TRACE(error);
    std::filesystem::remove(dir.File("tourney.xml"));
    if (!description.empty()) Write("tourney.xml", description);
    auto tavolen = LaunchTavolen(dir.path(), {"memory=0"});
    const std::vector<std::string> shown = RunCommand(*tavolen, "\\learnt");
    EXPECT_EQ(LinesWithPrefix(shown, "# error"), std::vector<std::string>{error});
    EXPECT_EQ(LinesWithPrefix(shown, "#=="), std::vector<std::string>{});
    QuitTavolen(*tavolen);
    EXPECT_EQ(ReadFile(soul), "7=1\t2\t3");
  }
}

// The proxy holds each move 300 ms: the clock is charged the time the
// proxy itself saw pass between the last line it got and its move.
TEST_F(TourneyLimitsTest, ChargedTimeIsTheEnginesOwnThinkingTime) {
  const std::string record = dir.File("slow.txt");
  const std::string description = Write(
      "charge.xml",
      TourneyXml("charge", "", "<logfolder>logs</logfolder>", "game_ms=\"10000\"",
                 {EngineXml("Slow", "xboard", kProxy,
                            ProxyParameters("--record " + record + " --delay 300", "/usr/games/fairymax")),
                  EngineXml("Fairymax", "xboard", "/usr/games/fairymax")}));
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
  ASSERT_TRUE(WaitForMove(tavolen, 9, 240000));
  ASSERT_TRUE(tavolen.Signal(SIGTERM));
  EXPECT_EQ(tavolen.WaitExit(kLimitsStopMs), 128 + SIGTERM);
  const std::vector<Turn> turns = TurnsOf(FirstGameOf(ReadFile(record)));
  ASSERT_GE(turns.size(), 8u);
  for (size_t k = 0; k + 1 < turns.size(); ++k) {
    const int chargedMs = (turns[k].timeCs - turns[k + 1].timeCs) * 10;
    EXPECT_GE(turns[k].thoughtMs, 300);
    // 20 ms, and 10 ms for the centiseconds of the "time" lines.
    EXPECT_NEAR(chargedMs, turns[k].thoughtMs, 30) << "move " << k + 1;
  }
}

// The charges of one engine's moves against the thinking times it (or
// its proxy) saw: each no less than delayMs and within 20 ms of its time,
// with 10 ms for the centiseconds of a "time" line; and the same over all
// moves, where the centiseconds count only once. A busy machine (a
// sanitizer build among parallel tests) may hold the reader of a few
// replies: up to one move in twenty may be charged more (a charge that
// always held the 100 ms line pause fails on every move). (On a busy
// machine the thinking time of a move held 30 ms may itself be longer than
// 50 ms.)
void ExpectCharges(const std::vector<Turn>& turns, int delayMs) {
  int thoughtMs = 0;
  int heldBack = 0;
  for (size_t k = 0; k + 1 < turns.size(); ++k) {
    const int chargedMs = (turns[k].timeCs - turns[k + 1].timeCs) * 10;
    EXPECT_GE(chargedMs, delayMs - 10) << "move " << k + 1;
    if (std::abs(chargedMs - turns[k].thoughtMs) > 20 + 10) ++heldBack;
    thoughtMs += turns[k].thoughtMs;
  }
  const int moves = static_cast<int>(turns.size()) - 1;
  EXPECT_LE(heldBack * 20, moves) << heldBack << " moves charged more than 20 ms off";
  const int totalMs = (turns.front().timeCs - turns.back().timeCs) * 10;
  EXPECT_NEAR(totalMs, thoughtMs, moves * 20 + 10);
  EXPECT_GE(totalMs, moves * delayMs - 10);
  std::cout << "charged " << totalMs << " ms for " << moves << " moves held " << delayMs << " ms; thinking seen "
            << thoughtMs << " ms\n";
}

// Engines that answer at once play a whole scripted game of 30 moves (the
// side to move after it resigns). White records its thinking time, and in
// the second tournament, played at the same time, a proxy holds each of its
// moves 30 ms and records the time it saw. With no pause after the last
// line of a turn, a move is charged within 20 ms of that time: on a 1 s
// clock the whole game fits, and a move held 30 ms costs 30 to 50 ms. A
// charge is seen as the fall of White's "time" lines, each in centiseconds
// (so within 10 ms), and over the game as their total fall.
TEST_F(TourneyLimitsTest, ScriptedGameIsChargedOnlyTheEnginesTime) {
  const std::vector<std::string> game = LongGame(60);
  ASSERT_EQ(game.size(), 60u);
  const size_t moves = game.size() / 2;
  std::string gameText;
  for (const std::string& move : game) gameText += move + "\n";
  const std::string movesFile = Write("game.txt", gameText);
  const int delays[] = {0, 30};
  const auto nameOf = [](int delayMs) { return "held" + std::to_string(delayMs); };
  std::vector<std::unique_ptr<Process>> tournaments;
  for (const int delayMs : delays) {
    const std::string name = nameOf(delayMs);
    const std::string record = dir.File(name + ".txt");
    const std::string white =
        delayMs == 0
            ? EngineXml("White", "xboard", kScripted, "--record " + record + " " + movesFile)
            : EngineXml("White", "xboard", kProxy,
                        ProxyParameters("--record " + record + " --delay " + std::to_string(delayMs),
                                        kScripted + " " + movesFile));
    const std::string clock =
        delayMs == 0 ? "game_ms=\"1000\" increment_ms=\"0\"" : "game_ms=\"20000\" increment_ms=\"0\"";
    const std::string description = Write(
        name + ".xml", TourneyXml(name, "", "<threads>1</threads><logfolder>logs</logfolder>", clock,
                                  {white, EngineXml("Black", "xboard", kScripted, movesFile)}));
    tournaments.push_back(StartTournamentMode(description, dir.path()));
  }
  for (size_t t = 0; t < tournaments.size(); ++t) {
    const int delayMs = delays[t];
    SCOPED_TRACE(delayMs);
    const std::string name = nameOf(delayMs);
    EXPECT_EQ(tournaments[t]->WaitExit(300000), 0);
    // Two games, one after the other: White's engine plays Black in the second.
    const std::vector<Turn> turns = TurnsOf(ReadFile(dir.File(name + ".txt")));
    ASSERT_EQ(turns.size(), game.size());
    for (int g = 0; g < 2; ++g) {
      const std::string pgn = ReadFile(dir.File("logs/" + name + ".T1.R1.G" + std::to_string(g + 1) + ".pgn"));
      EXPECT_TRUE(Contains(pgn, "[Result \"0-1\"]")) << pgn;
      EXPECT_TRUE(Contains(pgn, std::to_string(moves) + ". " + game[2 * moves - 2] + " " + game[2 * moves - 1]))
          << pgn;
      EXPECT_FALSE(Contains(pgn, "Forfeit_ms")) << pgn;
      ExpectCharges(std::vector<Turn>(turns.begin() + moves * g, turns.begin() + moves * (g + 1)), delayMs);
    }
  }
}

// The resident memory of the running program, in kB.
long ResidentKb(const std::string& description) {
  long kb = 0;
  for (const pid_t pid : ProcessesNaming("-ini=" + description)) {
    for (const std::string& line : TextLines(ReadFile("/proc/" + std::to_string(pid) + "/status"))) {
      if (StartsWith(line, "VmRSS:")) kb = std::max(kb, std::stol(line.substr(6)));
    }
  }
  return kb;
}

// White floods 200,000 lines a second; Black writes a 50 MB line before
// its first move. Memory stays bounded and Black's move is read in time.
// A sanitizer reads lines several times slower, so there White floods a
// tenth as fast: the bounds are still reached, and no move waits behind a
// backlog the instrumented reader cannot drain in time.
TEST_F(TourneyLimitsTest, FloodingEnginesKeepMemoryBoundedAndTheirMovesCount) {
  const std::string floodRate = ::testsupport::kSanitized ? "20000" : "200000";
  const std::string description = Write(
      "flood.xml",
      TourneyXml("flood", "", "<threads>1</threads><logfolder>logs</logfolder>", "game_ms=\"20000\"",
                 {EngineXml("Flood", "xboard", kProxy, ProxyParameters("--flood " + floodRate, "/usr/games/fairymax")),
                  EngineXml("Long", "xboard", kProxy, ProxyParameters("--long-line 50", "/usr/games/fairymax"))}));
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
  // Memory is sampled for the 20 s of the flood, and until the status line
  // shows Black's first move played and White's second (the game's move
  // after it), however long a busy machine takes to get there.
  long peakKb = 0;
  bool secondMovePlayed = false;
  const int64_t floodEnd = zorbbase::NowMs() + 20000;
  const int64_t deadline = zorbbase::NowMs() + 180000;
  while ((zorbbase::NowMs() < floodEnd || !secondMovePlayed) && zorbbase::NowMs() < deadline) {
    const std::optional<std::string> line = tavolen.ReadLine(200);
    if (line && (Contains(*line, " B2 ") || std::regex_search(*line, std::regex(" [WB]([3-9]|[1-9][0-9]+) ")))) {
      secondMovePlayed = true;
    }
    peakKb = std::max(peakKb, ResidentKb(description));
  }
  EXPECT_TRUE(secondMovePlayed);
  ASSERT_TRUE(tavolen.Signal(SIGTERM));
  EXPECT_EQ(tavolen.WaitExit(kLimitsStopMs), 128 + SIGTERM);
  EXPECT_GT(peakKb, 0);
  // A sanitizer's own memory (shadow, freed blocks held back) would count.
  if (!::testsupport::kSanitized) {
    EXPECT_LT(peakKb, 100 * 1024);
  }
  const std::string log = ReadFile(dir.File("logs/flood.T1.R1.G1.log"));
  EXPECT_LT(log.size(), 6u << 20);
  EXPECT_TRUE(Contains(log, " lines not logged\r\n")) << log.substr(log.size() - std::min<size_t>(log.size(), 2000));
  EXPECT_FALSE(Contains(log, "forfeits")) << log.substr(log.size() - std::min<size_t>(log.size(), 2000));
  // Black's moves behind its long line were played (the log is full of
  // White's lines by then; the PGN shows them).
  const std::string pgn = ReadFile(dir.File("logs/flood.T1.R1.G1.pgn"));
  EXPECT_TRUE(std::regex_search(pgn, std::regex("1\\. [a-h][1-8][a-h][1-8] [a-h][1-8][a-h][1-8] 2\\. "))) << pgn;
}

// On a one-minute clock both games have their first moves within seconds
// and are far from their end when the signal comes.
TEST_F(TourneyLimitsTest, StopSignalDuringAnInteractiveTournamentEndsItCleanly) {
  const std::string description = Write(
      "live.xml", TourneyXml("live", "", "<threads>2</threads><logfolder>logs</logfolder>", "game_ms=\"60000\"",
                             {EngineXml("A", "xboard", kProxy, ProxyParameters("", "/usr/games/fairymax")),
                              EngineXml("B", "xboard", kProxy, ProxyParameters("", "/usr/games/hoichess --xboard"))}));
  Process tavolen(TAVOLEN_BINARY, {"memory=0"}, dir.path());
  ASSERT_TRUE(tavolen.Send("\\tourney " + description));
  ASSERT_TRUE(WaitForMove(tavolen, 1, 60000));
  ASSERT_TRUE(tavolen.Signal(SIGINT));
  EXPECT_EQ(tavolen.WaitExit(kLimitsStopMs), 128 + SIGINT);
  EXPECT_EQ(Leftovers(), std::vector<pid_t>{});
  const std::vector<std::string> log = TextLines(ReadFile(dir.File("logs/live.log")));
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.back().ends_with("\t-\tcancel")) << log.back();
  for (int g = 1; g <= 2; ++g) {
    EXPECT_TRUE(Contains(ReadFile(dir.File("logs/live.T1.R1.G" + std::to_string(g) + ".log")), "game aborted"));
  }
}

// "\learn" rewrites soul.txt after every generation: killed at any moment,
// the file holds a whole soul, the one before or the new one.
TEST_F(TourneyLimitsTest, KilledLearningLeavesAWholeSoulFile) {
  const std::regex whole("[0-9]+=(-?[0-9]+\t){20}-?[0-9]+");
  Write("soul.txt", "0=7\t20\t2\t20\t4\t1\t5\t2\t5\t8\t1\t8\t10\t10\t20\t5\t1\t5\t10\t5\t10");
  std::mt19937 random(29);
  for (int trial = 0; trial < 50; ++trial) {
    Process tavolen(TAVOLEN_BINARY, {"memory=0"}, dir.path());
    ASSERT_TRUE(tavolen.Send("\\learn report.txt 1000 2 2 6"));
    ASSERT_TRUE(tavolen.ReadUntilPrefix("# using ", kLimitsStopMs));
    usleep(std::uniform_int_distribution<int>(0, 400000)(random));
    ASSERT_TRUE(tavolen.Signal(SIGKILL));
    tavolen.WaitExit(kLimitsStopMs);
    const std::string soul = ReadFile(dir.File("soul.txt"));
    ASSERT_TRUE(std::regex_match(soul, whole)) << "trial " << trial << ": '" << soul << "'";
  }
  Process loader(TAVOLEN_BINARY, {"memory=0", "-load=soul.txt"}, dir.path());
  ASSERT_TRUE(loader.ReadUntilPrefix("# new soul: ", kLimitsStopMs));
  loader.CloseInput();
  EXPECT_EQ(loader.WaitExit(kLimitsStopMs), 0);
}

// A soul file cut short, with a value too many, or with values that are no
// numbers, is refused.
TEST_F(TourneyLimitsTest, LoadRefusesASoulFileThatIsNotWhole) {
  const std::string values = "7\t20\t2\t20\t4\t1\t5\t2\t5\t8\t1\t8\t10\t10\t20\t5\t1\t5\t10\t5\t10";
  for (const std::string& text :
       {std::string(), std::string("3=7\t20\t2"), std::string("3=7\tx\t2"), "3=" + values + "\t99"}) {
    Write("bad.txt", text);
    Process loader(TAVOLEN_BINARY, {"memory=0", "-load=bad.txt"}, dir.path());
    EXPECT_TRUE(loader.ReadUntilPrefix("# error loading soul: bad.txt", kLimitsStopMs)) << text;
    loader.CloseInput();
    EXPECT_EQ(loader.WaitExit(kLimitsStopMs), 0);
    EXPECT_EQ(LinesWithPrefix(loader.transcript(), "# new soul"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace tavtest
