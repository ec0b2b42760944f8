// Tavolen in a real chess interface: Debian's xboard, on a private Xvfb
// display, plays a one-game match of Tavolen against Debian's fairymax at
// ten seconds a side. The game must end with a result, with no illegal move, no protocol
// error and no loss on time by Tavolen; xboard's debug log and saved PGN
// are the evidence.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/spawn.h"
#include "tests/e2e/process_support.h"

namespace tavtest {
namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXboard = "/usr/games/xboard";
constexpr const char* kFairymaxProgram = "/usr/games/fairymax";

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// An Xvfb server on the first display number that is free; a server that
// loses a race for its number to another one ends at once, and the next
// number is tried. Null when none starts.
std::unique_ptr<Process> StartXvfb(const std::string& directory, int& display) {
  for (int n = 90; n < 190; ++n) {
    const std::string number = std::to_string(n);
    const std::string socket = "/tmp/.X11-unix/X" + number;
    if (Exists(socket) || Exists("/tmp/.X" + number + "-lock")) continue;
    auto server = std::make_unique<Process>(
        kXvfb, std::vector<std::string>{":" + number, "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
        directory);
    bool ended = !server->started();
    const int64_t giveUp = zorbbase::NowMs() + 10000;
    while (!ended && !Exists(socket) && zorbbase::NowMs() < giveUp) ended = server->WaitExit(20).has_value();
    if (!ended && Exists(socket)) {
      display = n;
      return server;
    }
  }
  return nullptr;
}

struct Game {
  std::string white, black, result, ending;  // ending: the comment before the result
  std::string moves;                           // the move text, lines joined by blanks
};

// A PGN tag line [Name "value"]: its name and value.
bool ReadTag(const std::string& line, std::string& name, std::string& value) {
  const size_t blank = line.find(" \"");
  const size_t close = line.rfind("\"]");
  if (line.empty() || line[0] != '[' || blank == std::string::npos || close == std::string::npos ||
      close <= blank + 1) {
    return false;
  }
  name = line.substr(1, blank - 1);
  value = line.substr(blank + 2, close - blank - 2);
  return true;
}

bool EndsWithResult(const std::string& line) {
  for (const char* result : {"} 1-0", "} 0-1", "} 1/2-1/2", "} *"}) {
    const std::string tail = result;
    if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

// The games of a PGN file: players, result tag and the final comment.
std::vector<Game> ReadGames(const std::string& pgn) {
  std::vector<Game> games;
  std::istringstream in(pgn);
  std::string line, lastComment, name, value;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (ReadTag(line, name, value)) {
      if (name == "Event") games.emplace_back();
      if (games.empty()) continue;
      if (name == "White") games.back().white = value;
      if (name == "Black") games.back().black = value;
      if (name == "Result") games.back().result = value;
      continue;
    }
    const size_t open = line.rfind('{');
    if (open != std::string::npos) lastComment = line.substr(open);
    if (games.empty()) continue;
    games.back().moves += line + " ";
    if (EndsWithResult(line)) games.back().ending = lastComment;
  }
  return games;
}

// Whether a comment is xboard's record of a thinking line: "{score/depth"
// with the score in pawns ("+0.35/6 0.2").
bool IsScoreComment(const std::string& comment) {
  static const std::regex kScore("^[+-]?[0-9]+\\.[0-9]+/[0-9]+( .*)?$");
  return std::regex_match(comment, kScore);
}

// For every move of the move text, in order: whether a score comment
// follows it. Move numbers and the result are no moves.
std::vector<bool> ScoredMoves(const std::string& moves) {
  std::vector<bool> scored;
  std::istringstream in(moves);
  for (std::string word; in >> word;) {
    if (word[0] == '{') {
      std::string comment = word.substr(1);
      while (comment.find('}') == std::string::npos && in >> word) comment += " " + word;
      if (!scored.empty() && !scored.back()) scored.back() = IsScoreComment(comment.substr(0, comment.find('}')));
    } else if (!std::isdigit(static_cast<unsigned char>(word[0])) && word != "*") {
      scored.push_back(false);  // a move (move numbers and results begin with a digit)
    }
  }
  return scored;
}

// Words xboard sends that Tavolen does not take: answering them with the
// unknown-command reply is the protocol's way, not an error. The answers
// to the features ("accepted", "rejected") are taken without one.
bool IsOptionalWord(const std::string& word) { return word == "random"; }

TEST(XboardTest, AGameAgainstFairymaxEndsCleanly) {
  ASSERT_TRUE(Exists(kXvfb) && Exists(kXboard) && Exists(kFairymaxProgram))
      << "needs Xvfb, xboard and fairymax (scripts/install-deps.sh)";
  TempDir dir;
  int display = -1;
  const std::unique_ptr<Process> xvfb = StartXvfb(dir.path(), display);
  ASSERT_NE(xvfb, nullptr) << "no Xvfb display could be started";
  std::string name(":");
  name += std::to_string(display);
  setenv("DISPLAY", name.c_str(), 1);

  const std::string pgn = dir.File("games.pgn");
  const std::string debug = dir.File("debug.txt");
  Process xboard(kXboard,
                 {"-fcp", TAVOLEN_BINARY, "-scp", kFairymaxProgram, "-tc", "0:10", "-mg", "1", "-sgf", pgn,
                  "-debug", "-nameOfDebugFile", debug, "-xexit", "-noGUI", "-autoCallFlag", "true",
                  "-popupExitMessage", "false"},
                 dir.path());
  ASSERT_TRUE(xboard.started());
  ASSERT_TRUE(xboard.WaitExit(600000).has_value()) << "the match did not end";

  const std::vector<Game> games = ReadGames(ReadFile(pgn));
  ASSERT_GE(games.size(), 1u) << ReadFile(pgn);
  for (const Game& game : games) {
    SCOPED_TRACE(game.white + " - " + game.black + " " + game.result + " " + game.ending);
    EXPECT_TRUE(game.result == "1-0" || game.result == "0-1" || game.result == "1/2-1/2");
    const bool tavolenWhite = game.white.rfind("Tavolen", 0) == 0;
    EXPECT_TRUE(tavolenWhite || game.black.rfind("Tavolen", 0) == 0);
    const bool tavolenLost = game.result == (tavolenWhite ? "0-1" : "1-0");
    EXPECT_FALSE(tavolenLost && game.ending.find("time") != std::string::npos);
    EXPECT_EQ(game.ending.find("llegal"), std::string::npos);
    // Every move of Tavolen's carries xboard's record of its thinking.
    const std::vector<bool> scored = ScoredMoves(game.moves);
    ASSERT_GE(scored.size(), 2u) << game.moves;
    for (size_t ply = tavolenWhite ? 0 : 1; ply < scored.size(); ply += 2) {
      EXPECT_TRUE(scored[ply]) << "ply " << ply + 1 << " of " << game.moves;
    }
  }

  // Tavolen is xboard's "first" program.
  std::istringstream log(ReadFile(debug));
  std::vector<std::string> lines;
  for (std::string text; std::getline(log, text);) lines.push_back(text);
  EXPECT_EQ(SanitizerReports(lines), std::vector<std::string>{});
  const std::string unknown = "<first : Error (unknown command): ";
  for (const std::string& line : lines) {
    const size_t at = line.find(unknown);
    if (at != std::string::npos) {
      const std::string rest = line.substr(at + unknown.size());
      EXPECT_TRUE(IsOptionalWord(rest.substr(0, rest.find(' ')))) << line;
    } else {
      EXPECT_EQ(line.find("<first : Error"), std::string::npos) << line;
    }
    EXPECT_EQ(line.find("<first : Illegal move"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace tavtest
