// Refereed games between scripted fake engines (written here as a Python
// program): every way a game can end, each game checked for its result and
// reason, its files, and against an independent replay of its PGN.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "chess/movetext.h"
#include "games/tourneygame.h"
#include "tests/games/games_support.h"
#include "tests/games/replay.h"
#include "tests/support/wait.h"

namespace zrbChess {
namespace {

using testsupport::ReadFile;
using testsupport::Bytes;
using zorbbase::clsString;

// A fake engine: argv[1] is the protocol, every further argument the reply
// to one turn, its lines separated by "|". EXIT ends the program, INFOn
// prints n thinking lines in one burst, SLEEPn waits n ms. The protocol
// "stalled" is xboard that answers "protover" with done=0 only, and then
// makes the file named by its first argument.
constexpr char kFakeEngine[] = R"(#!/usr/bin/python3
import re, sys, time
proto, replies, turn = sys.argv[1], sys.argv[2:], 0
def out(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()
def play():
    global turn
    if turn >= len(replies):
        return
    reply, turn = replies[turn], turn + 1
    for part in reply.split("|"):
        if part == "EXIT":
            sys.exit(0)
        elif part.startswith("INFO"):
            n = int(part[4:])
            if proto == "uci":
                burst = "".join("info depth %d nodes %d pv e2e4\n" % (i % 30 + 1, i) for i in range(n))
            else:
                burst = "".join("%d 12 %d %d e2e4 e7e5\n" % (i % 30 + 1, i, i * 100) for i in range(n))
            sys.stdout.write(burst)
            sys.stdout.flush()
        elif part.startswith("SLEEP"):
            time.sleep(int(part[5:]) / 1000.0)
        else:
            out(part)
for line in sys.stdin:
    line = line.strip()
    if line == "quit":
        break
    if proto == "uci":
        if line == "uci":
            out("id name Fake")
            out("uciok")
        elif line == "isready":
            out("readyok")
        elif line.startswith("go"):
            play()
    else:
        if line.startswith("protover") and proto == "stalled":
            out("feature done=0")
            open(replies[0], "w").close()
        elif line.startswith("protover"):
            out("feature ping=1 done=1")
        elif line.startswith("ping"):
            out("pong " + line.split()[1])
        elif line == "go" or re.fullmatch("[a-h][1-8][a-h][1-8][qrbn]?", line):
            play()
)";

struct Side {
  std::string protocol;  // "xboard", "uci", "embedded" or a missing program's marker
  std::vector<std::string> replies;
};

// What each player scores: 2 a win, 1 a draw.
struct Points {
  int white;
  int black;
};

struct Scenario {
  const char* name;
  Side white;
  Side black;
  int32_t gameMs;
  int32_t flags;
  const char* result;
  Points points;
  const char* reason;
  const char* lastMoves = nullptr;  // how the move text ends, when it matters
};

const std::vector<std::string> kFoolsWhite{"move f2f3", "move g2g4"};
const std::vector<std::string> kFoolsBlack{"move e7e5", "move d8h4"};
const std::vector<std::string> kShuffleWhite{"move g1f3", "move f3g1", "move g1f3", "move f3g1",
                                             "1/2-1/2 {3-fold repetition}"};
const std::vector<std::string> kShuffleBlack{"move g8f6", "move f6g8", "move g8f6", "move f6g8"};

// Both knights out and back: the position after g8f6 comes a fourth time
// on Black's seventh move.
const std::vector<std::string> kRepeatWhite{"move g1f3", "move f3g1", "move g1f3", "move f3g1",
                                            "move g1f3", "move f3g1", "move g1f3"};
const std::vector<std::string> kRepeatBlack{"move g8f6", "move f6g8", "move g8f6", "move f6g8",
                                            "move g8f6", "move f6g8", "move g8f6"};
// The shortest known stalemate, in coordinates.
const std::vector<std::string> kStalemateWhite{"move e2e3", "move d1h5", "move h5a5", "move h2h4", "move a5c7",
                                               "move c7d7", "move d7b7", "move b7b8", "move b8c8", "move c8e6"};
const std::vector<std::string> kStalemateBlack{"move a7a5", "move a8a6", "move h7h5", "move a6h6", "move f7f6",
                                               "move e8f7", "move d8d3", "move d3h7", "move f7g6"};

const Scenario kScenarios[] = {
    {"repetition", {"xboard", kRepeatWhite}, {"xboard", kRepeatBlack}, 20000, 0xA00, "1/2-1/2", {1, 1},
     "triple repetition", "6. f3g1 f6g8 7. g1f3 g8f6 "},
    {"stalemate", {"xboard", kStalemateWhite}, {"xboard", kStalemateBlack}, 20000, 0x1200, "1/2-1/2", {1, 1},
     "stalemate"},
    {"fools_mate", {"xboard", kFoolsWhite}, {"xboard", kFoolsBlack}, 20000, 0x1A, "0-1", {0, 2}, "mate"},
    {"uci_fools_mate",
     {"uci", {"bestmove f2f3 ponder e7e5", "bestmove g2g4"}},
     {"uci", {"bestmove e7e5", "bestmove d8h4"}},
     20000, 0x1A, "0-1", {0, 2}, "mate"},
    {"illegal_move", {"xboard", {"move e2e5"}}, {"xboard", {}}, 20000, 0x10A, "0-1", {0, 2}, "illegal move"},
    {"black_illegal", {"xboard", {"move e2e4"}}, {"uci", {"bestmove e8e7"}}, 20000, 0x106, "1-0", {2, 0},
     "illegal move"},
    {"resign", {"xboard", {"move e2e4"}}, {"xboard", {"resign"}}, 20000, 0x46, "1-0", {2, 0}, "resign"},
    // A move written out of turn is taken, in order, at the side's next turn.
    {"move_out_of_turn", {"xboard", {"move e2e4|move d2d4"}}, {"xboard", {"move e7e5", "resign"}}, 20000, 0x46, "1-0",
     {2, 0}, "resign", "1. e2e4 e7e5 2. d2d4 "},
    {"true_draw_claim", {"xboard", kShuffleWhite}, {"xboard", kShuffleBlack}, 20000, 0xA00, "1/2-1/2", {1, 1},
     "triple repetition"},
    {"false_draw_claim",
     {"xboard", {"1/2-1/2 {I claim a draw}|move f2f3", "move g2g4"}},
     {"xboard", {"move e7e5", "0-1 {I win}|move d8h4"}},
     20000, 0x1A, "0-1", {0, 2}, "mate"},
    {"concede", {"xboard", {"move f2f3", "0-1 {Black is better}"}}, {"xboard", {"move e7e5"}}, 20000, 0x4A, "0-1",
     {0, 2}, "resign"},
    {"crash_mid_game", {"xboard", {"move e2e4", "move d2d4"}}, {"xboard", {"move e7e5", "EXIT"}}, 20000, 0x4006,
     "1-0", {2, 0}, "engine crashed"},
    {"info_flood",
     {"xboard", {"INFO5000|move f2f3", "INFO5000|move g2g4"}},
     {"uci", {"INFO5000|bestmove e7e5", "INFO5000|bestmove d8h4"}},
     20000, 0x1A, "0-1", {0, 2}, "mate"},
    {"exit_after_mating_move", {"xboard", kFoolsWhite}, {"xboard", {"move e7e5", "move d8h4|EXIT"}}, 20000, 0x1A,
     "0-1", {0, 2}, "mate"},
    {"exit_after_move", {"xboard", {"move e2e4|EXIT"}}, {"xboard", {"move e7e5"}}, 20000, 0x400A, "0-1", {0, 2},
     "engine crashed"},
    {"time_forfeit", {"xboard", {"move e2e4"}}, {"xboard", {"SLEEP9000|move e7e5"}}, 5000, 0x26, "1-0", {2, 0},
     "forfeit"},
    {"missing_program", {"missing", {}}, {"xboard", {}}, 20000, 0x400A, "0-1", {0, 2}, "engine crashed"},
    // White, ready and silent, is never asked to move: its clock never runs.
    {"missing_black", {"xboard", {}}, {"missing", {}}, 2000, 0x4006, "1-0", {2, 0}, "engine crashed"},
};

// The legal moves of the side to move that neither move a pawn nor capture.
std::vector<MoveRecord> QuietReplies(clsEngine& board) {
  board.SavePly();
  const int count = board.GenerateMoves(-1) > 0 ? board.FilterLegalMoves() : 0;
  std::vector<MoveRecord> quiet;
  for (const MoveRecord* m = board.currentPly->moves; m < board.currentPly->moves + count; ++m) {
    if (m->MovingType() != kPawn && m->CapturedType() == 0) quiet.push_back(*m);
  }
  return quiet;
}

// Plies of quiet piece moves from the start (no pawn move, no capture), no
// position more than twice: a game that reaches the fifty-move rule and
// nothing else.
std::vector<std::string> QuietMoves(int plies) {
  clsEngine board;
  board.LoadFEN(clsString());
  std::vector<std::string> moves, seen{Bytes(board.GetFEN())};
  for (int ply = 0; ply < plies; ++ply) {
    const std::vector<MoveRecord> candidates = QuietReplies(board);
    const Position before = board.position;
    // The quiet move to the least seen position (the first among equals).
    std::string best, bestPosition;
    long bestSeen = 2;
    for (const MoveRecord& m : candidates) {
      const clsString text = MoveToText(&m, false);
      if (!board.PlayMove(text)) continue;
      const std::string now = Bytes(board.GetFEN());
      const long timesSeen = std::count(seen.begin(), seen.end(), now);
      if (timesSeen < bestSeen && !QuietReplies(board).empty()) {
        bestSeen = timesSeen;
        best = Bytes(text);
        bestPosition = now;
      }
      board.position = before;
    }
    const bool moved = !best.empty() && board.PlayMove(best.c_str());
    if (moved) {
      seen.push_back(bestPosition);
      moves.push_back(best);
    }
    if (!moved) break;
  }
  return moves;
}

Scenario FiftyMoveScenario() {
  const std::vector<std::string> moves = QuietMoves(100);
  Side white{"xboard", {}}, black{"uci", {}};
  for (size_t i = 0; i < moves.size(); ++i) {
    if (i % 2 == 0) {
      white.replies.push_back("move " + moves[i]);
    } else {
      black.replies.push_back("bestmove " + moves[i]);
    }
  }
  white.replies[10] = "1/2-1/2 {too early}|" + white.replies[10];
  white.replies.push_back("1/2-1/2 {50 move rule}");
  return {"fifty_moves", white, black, 60000, 0x600, "1/2-1/2", {1, 1}, "50 moves"};
}

class TourneyGameTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    script = Path("fake_engine.py");
    testsupport::WriteFile(script, kFakeEngine);
    chmod(script.c_str(), 0755);
  }

  std::unique_ptr<clsPlayer> MakePlayer(const std::string& name, const Side& side) {
    auto player = std::make_unique<clsPlayer>();
    player->name = name.c_str();
    player->protocol = side.protocol.c_str();
    player->filename = side.protocol == "missing" ? Path("no-such-engine").c_str() : script.c_str();
    std::string parameters = side.protocol;
    for (const std::string& reply : side.replies) parameters += " \"" + reply + "\"";
    player->parameters = parameters.c_str();
    return player;
  }

  std::string script;
};

TEST_F(TourneyGameTest, ScriptedGamesEndWithTheRightResult) {
  struct Running {
    const Scenario* scenario;
    std::unique_ptr<clsPlayer> white, black;
    std::unique_ptr<clsTourneyGame> game;
  };
  std::vector<Scenario> scenarios(std::begin(kScenarios), std::end(kScenarios));
  scenarios.push_back(FiftyMoveScenario());
  ASSERT_EQ(scenarios.back().white.replies.size(), 51u) << "no quiet game of 100 plies";
  std::vector<Running> games;
  int number = 0;
  for (const Scenario& s : scenarios) {
    Running r{&s, MakePlayer(std::string(s.name) + "_w", s.white), MakePlayer(std::string(s.name) + "_b", s.black),
              nullptr};
    r.game = std::make_unique<clsTourneyGame>(++number, 0, s.gameMs, 0, r.white.get(), r.black.get(),
                                              clsString(Path(std::string(s.name) + ".pgn").c_str()));
    r.game->tags.Put("Event", "scripted", true);
    games.push_back(std::move(r));
  }
  for (Running& r : games) ASSERT_TRUE(r.game->Start());
  for (Running& r : games) r.game->Join();

  for (Running& r : games) {
    const Scenario& s = *r.scenario;
    SCOPED_TRACE(s.name);
    clsTourneyGame& game = *r.game;
    EXPECT_TRUE(game.finished);
    EXPECT_EQ(game.resultFlags, s.flags) << Bytes(game.gameLog.GetText("\n"));
    EXPECT_EQ(Bytes(game.ResultText()), s.result);
    EXPECT_EQ(Bytes(game.ReasonText()), s.reason);
    if (s.lastMoves != nullptr) {
      const std::string moves = Bytes(game.moveText);
      EXPECT_TRUE(moves.ends_with(s.lastMoves)) << moves;
    }
    const std::string pgn = ReadFile(Path(std::string(s.name) + ".pgn"));
    EXPECT_NE(pgn.find(std::string("[Result \"") + s.result + "\"]"), std::string::npos) << pgn;
    const std::string log = ReadFile(Path(std::string(s.name) + ".log"));
    EXPECT_NE(log.find("-\tnew match: '" + std::string(s.name) + "_w' vs '" + s.name + "_b'\r\n"), std::string::npos);
    const testsupport::ReplayVerdict verdict = testsupport::ReplayPgn(pgn);
    EXPECT_TRUE(testsupport::AgreesWithRunner(verdict, game.resultFlags)) << verdict.error << "\n" << pgn;
    EXPECT_EQ(r.white->GetScore(), s.points.white);
    EXPECT_EQ(r.black->GetScore(), s.points.black);
  }
}

TEST_F(TourneyGameTest, StoppedGameIsAbortedWithoutPointsAndKeepsItsFiles) {
  const Side silent{"xboard", {}};
  std::unique_ptr<clsPlayer> white = MakePlayer("Silent White", silent);
  std::unique_ptr<clsPlayer> black = MakePlayer("Silent Black", silent);
  clsTourneyGame game(1, 0, 60000, 0, white.get(), black.get(), clsString(Path("aborted.pgn").c_str()));
  ASSERT_TRUE(game.Start());
  game.Stop();
  game.Join();
  EXPECT_TRUE(game.finished);
  EXPECT_EQ(game.resultFlags, kResultAborted);
  EXPECT_EQ(Bytes(game.ReasonText()), "game aborted");
  EXPECT_EQ(white->GetScore() + black->GetScore(), 0);
  EXPECT_NE(ReadFile(Path("aborted.pgn")).find("[Result \"*\"]"), std::string::npos);
  EXPECT_NE(ReadFile(Path("aborted.log")).find("-\t* game aborted\r\n"), std::string::npos);
}

// White's engine asks to be waited for (done=0) and never says it is done:
// the game waits past the feature wait without starting White's 1 s clock,
// and a stop ends the wait at once.
TEST_F(TourneyGameTest, StopEndsTheWaitForAnEngineThatIsNotDone) {
  const std::string marker = Path("protover-answered");
  std::unique_ptr<clsPlayer> white = MakePlayer("Stalled", {"stalled", {marker}});
  std::unique_ptr<clsPlayer> black = MakePlayer("Black", {"xboard", {}});
  clsTourneyGame game(1, 0, 1000, 0, white.get(), black.get(), clsString(Path("stalled.pgn").c_str()));
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(::testsupport::WaitUntil([&] { return std::filesystem::exists(marker); }, 20000, 10));
  EXPECT_FALSE(::testsupport::WaitUntil([&] { return game.finished.load(); },
                                        clsEngineInterface::kFeatureWaitMs + 2000, 10));
  const int64_t stop = zorbbase::NowMs();
  game.Stop();
  game.Join();
  EXPECT_LT(zorbbase::NowMs() - stop, 5000);
  EXPECT_EQ(game.resultFlags, kResultAborted);
  EXPECT_EQ(white->GetScore() + black->GetScore(), 0);
}

TEST_F(TourneyGameTest, MissingPlayerPlaysNothing) {
  std::unique_ptr<clsPlayer> white = MakePlayer("Alone", {"xboard", {}});
  clsTourneyGame game(1, 0, 60000, 0, white.get(), nullptr, clsString(Path("none.pgn").c_str()));
  EXPECT_FALSE(game.Run());
  EXPECT_FALSE(game.finished);
  EXPECT_TRUE(ReadFile(Path("none.pgn")).empty());
}

}  // namespace
}  // namespace zrbChess
