// Result claims and resignations in tournament games run by the real
// program. An engine often writes its claim right after its move, while its
// opponent thinks: such a claim is judged on the position its move made,
// and one read only at its next turn still holds when the draw held there.
// Scripted engines (tests/data/scripted_engine.py) play both sides of a
// given game; a real engine behind tests/data/proxy_engine.py resigns right
// after a move while another real engine thinks.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/process_support.h"
#include "tests/e2e/tourney_support.h"

namespace tavtest {
namespace {

constexpr int kRunMs = 180000;

// A tag's value in a PGN, empty when it has none.
std::string TagOf(const std::string& pgn, const std::string& tag) {
  std::smatch m;
  return std::regex_search(pgn, m, std::regex("\\[" + tag + " \"([^\"]*)\"\\]")) ? m[1].str() : std::string();
}

// The moves of a PGN's move text, without move numbers and result.
std::vector<std::string> MovesOf(const std::string& pgn) {
  std::vector<std::string> moves;
  for (const std::string& line : TextLines(pgn)) {
    if (StartsWith(line, "[")) continue;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (std::regex_match(word, std::regex("[a-h][1-8][a-h][1-8][qrbn]?"))) moves.push_back(word);
    }
  }
  return moves;
}

// A one-round tournament of two engines (each plays White once), both
// games at once, run to its end.
class ClaimTest : public ::testing::Test {
 protected:
  std::unique_ptr<Process> StartTourney(const std::string& name, const std::string& engineA,
                                        const std::string& engineB) {
    const std::string description = dir.File(name + ".xml");
    WriteFile(description, TourneyXml(name, "", "<threads>2</threads><logfolder>logs</logfolder>",
                                      "game_ms=\"30000\" increment_ms=\"0\"", {engineA, engineB}));
    return StartTournamentMode(description, dir.path());
  }

  std::string Pgn(const std::string& name, int game) const {
    return ReadFile(dir.File("logs/" + name + ".T1.R1.G" + std::to_string(game) + ".pgn"));
  }

  TempDir dir;
};

// A game given ply by ply, as the scripted engine reads it, and how it
// ends: its result, reason and the plies played (-1: either of the last
// two, as the reading order decides).
struct ClaimCase {
  const char* name;
  std::vector<std::string> game;
  const char* result;
  const char* reason;
  int plies;
};

// Both knights out and back twice: the start position for the third time
// after Black's f6g8 at ply 8.
const std::vector<std::string> kKnightsOutAndBack{"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"};
const std::string kDrawClaim = "|1/2-1/2 {Draw by repetition}";

std::vector<std::string> KnightsThen(const std::vector<std::string>& rest) {
  std::vector<std::string> game = kKnightsOutAndBack;
  game.insert(game.end(), rest.begin(), rest.end());
  return game;
}

TEST_F(ClaimTest, ClaimsAndResignationsAroundTheOpponentsMove) {
  const ClaimCase cases[] = {
      // Black claims right after the move and falls silent; White answers.
      {"claim_after_move", KnightsThen({"f6g8" + kDrawClaim, "e2e4", "-"}), "1/2-1/2", "triple repetition", -1},
      // White never answers: only a claim read while it thinks ends the game.
      {"claim_opponent_silent", KnightsThen({"f6g8" + kDrawClaim, "-"}), "1/2-1/2", "triple repetition", 8},
      // Black claims at its next turn: the draw held after its own move.
      {"late_claim", KnightsThen({"f6g8", "e2e4", "-" + kDrawClaim}), "1/2-1/2", "triple repetition", 9},
      {"resign_after_move", {"e2e4", "e7e5|resign", "-"}, "1-0", "resign", 2},
      {"concede_after_move", {"e2e4|0-1 {Black is better}", "-"}, "0-1", "resign", 1},
      // A claim the rules refuse changes nothing: play goes on, and White
      // resigns at the end of its script.
      {"false_claim_after_move", {"e2e4|1/2-1/2 {Draw}", "e7e5"}, "0-1", "resign", 2},
  };
  std::vector<std::unique_ptr<Process>> runs;
  for (const ClaimCase& c : cases) {
    std::string gameText;
    for (const std::string& ply : c.game) gameText += ply + "\n";
    const std::string gameFile = dir.File(std::string(c.name) + ".txt");
    WriteFile(gameFile, gameText);
    runs.push_back(StartTourney(c.name, EngineXml("A", "xboard", kScripted, gameFile),
                                EngineXml("B", "xboard", kScripted, gameFile)));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const ClaimCase& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runs[i]->WaitExit(kRunMs), 0);
    EXPECT_EQ(SanitizerReports(runs[i]->transcript()), std::vector<std::string>{});
    // Each engine plays the script's side to move, so both games are alike.
    for (int g = 1; g <= 2; ++g) {
      const std::string pgn = Pgn(c.name, g);
      EXPECT_EQ(TagOf(pgn, "Result"), c.result) << pgn;
      EXPECT_EQ(TagOf(pgn, "Reason"), c.reason) << pgn;
      const std::vector<std::string> moves = MovesOf(pgn);
      if (c.plies < 0) {
        EXPECT_TRUE(moves.size() == 8u || moves.size() == 9u) << pgn;
      } else {
        ASSERT_EQ(moves.size(), static_cast<size_t>(c.plies)) << pgn;
        for (size_t p = 0; p < moves.size(); ++p) EXPECT_TRUE(StartsWith(c.game[p], moves[p])) << pgn;
      }
    }
  }
}

// HoiChess resigns right after its second move, while Fairymax, whose
// every move is held 2 s, thinks: the game ends on HoiChess's move.
TEST_F(ClaimTest, RealEngineResignsRightAfterItsMove) {
  const std::unique_ptr<Process> run =
      StartTourney("real",
                   EngineXml("HoiChess", "xboard", kProxy,
                             ProxyParameters("--resign-after 2", "/usr/games/hoichess --xboard")),
                   EngineXml("Fairymax", "xboard", kProxy, ProxyParameters("--delay 2000", "/usr/games/fairymax")));
  EXPECT_EQ(run->WaitExit(kRunMs), 0);
  EXPECT_EQ(SanitizerReports(run->transcript()), std::vector<std::string>{});
  for (int g = 1; g <= 2; ++g) {
    SCOPED_TRACE(g);
    const std::string pgn = Pgn("real", g);
    const bool hoichessWhite = TagOf(pgn, "White") == "HoiChess";
    EXPECT_EQ(TagOf(pgn, "Result"), hoichessWhite ? "0-1" : "1-0") << pgn;
    EXPECT_EQ(TagOf(pgn, "Reason"), "resign") << pgn;
    EXPECT_EQ(MovesOf(pgn).size(), hoichessWhite ? 3u : 4u) << pgn;
  }
}

}  // namespace
}  // namespace tavtest
