// The UCI and xboard dialogues through a recording transport: every line
// sent, and what every engine reply turns into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/adapter.h"
#include "tests/games/games_support.h"

namespace zrbChess {
namespace {

using testsupport::Bytes;
using zorbbase::clsString;

// Keeps the lines sent instead of delivering them.
class RecordingAdapter : public clsEngineInterface {
 public:
  // Passes the name "Recorder" and a null second argument; the protocol is set afterwards, so each
  // test picks its dialogue per instance.
  explicit RecordingAdapter(int32_t proto) : clsEngineInterface("Recorder", nullptr) { protocol = proto; }
  // Launch, Shutdown, ReadLine and Log do nothing, so no engine runs; replies reach the adapter
  // only through direct ParseReply calls.
  bool Launch() override { return true; }
  bool Shutdown() override { return true; }
  clsString ReadLine() override { return clsString(); }
  void WriteLine(const clsString& line) override { sent.push_back(Bytes(line)); }
  void Log(const clsString&) override {}
  // Returns the lines sent so far and empties the record, so each check sees only what was written
  // since the previous Take.
  std::vector<std::string> Take() { return std::exchange(sent, {}); }
  std::vector<std::string> sent;
};

using TextLines = std::vector<std::string>;

// Plays White under xboard. Clocks go out in hundredths of a second, so 300000 ms becomes "time
// 30000". The level line gives 5 minutes with a 2-second increment.
TEST(AdapterTest, XboardWhiteDialogue) {
  RecordingAdapter engine(clsEngineInterface::kXboard);
  engine.side = 0;
  engine.ownTimeMs = engine.opponentTimeMs = 300000;
  engine.ownIncrementMs = engine.opponentIncrementMs = 2000;
  engine.Handshake();
  EXPECT_EQ(engine.Take(), (TextLines{"xboard", "protover 2"}));
  EXPECT_FALSE(engine.ready);
  engine.ParseReply("feature done=1");
  EXPECT_TRUE(engine.ready);
  engine.NewGame();
  EXPECT_EQ(engine.Take(), (TextLines{"new", "post", "level 0 5 2"}));
  engine.Go();
  EXPECT_EQ(engine.Take(), (TextLines{"time 30000", "otim 30000", "go"}));
  // Its own move is only recorded; Black's reply is passed on with clocks.
  engine.SendMove("e2e4", 0);
  EXPECT_TRUE(engine.Take().empty());
  // Changes both clocks so the next clock lines show the conversion: 297500 ms and 299990 ms,
  // divided by 10, go out as 29750 and 29999.
  engine.ownTimeMs = 297500;
  engine.opponentTimeMs = 299990;
  engine.SendMove("e7e5", 1);
  EXPECT_EQ(engine.Take(), (TextLines{"time 29750", "otim 29999", "e7e5"}));
  // moveList keeps both moves, each followed by a blank, whether or not the move was sent.
  EXPECT_EQ(Bytes(engine.moveList), "e2e4 e7e5 ");
  engine.Quit();
  EXPECT_EQ(engine.Take(), (TextLines{"quit"}));
  EXPECT_FALSE(engine.ready);
}

// Plays Black, which receives White's first move right after NewGame together with both clocks. A
// second NewGame empties moveList.
TEST(AdapterTest, XboardBlackGetsWhitesMoveAfterNew) {
  RecordingAdapter engine(clsEngineInterface::kXboard);
  engine.side = 1;
  engine.ownTimeMs = engine.opponentTimeMs = 60000;
  engine.NewGame();
  EXPECT_EQ(engine.Take(), (TextLines{"new", "post", "level 0 1 0"}));
  engine.SendMove("g1f3", 0);
  EXPECT_EQ(engine.Take(), (TextLines{"time 6000", "otim 6000", "g1f3"}));
  engine.NewGame();
  engine.Take();
  EXPECT_EQ(Bytes(engine.moveList), "");
}

// A clock of periods: xboard gets the moves per period in its level line,
// UCI the moves left in the current period with every "go".
TEST(AdapterTest, PeriodsOfMovesReachBothProtocols) {
  // With 10 moves per period the level line starts with 10. The 6-second base, being under a
  // minute, is written as minutes:seconds.
  RecordingAdapter xboard(clsEngineInterface::kXboard);
  xboard.ownTimeMs = xboard.opponentTimeMs = 6000;
  xboard.periodMoves = 10;
  xboard.NewGame();
  EXPECT_EQ(xboard.Take(), (TextLines{"new", "post", "level 10 0:06 0"}));

  RecordingAdapter uci(clsEngineInterface::kUci);
  uci.side = 1;
  uci.ownTimeMs = uci.opponentTimeMs = 6000;
  uci.periodMoves = 2;
  uci.NewGame();
  uci.Take();
  // Black's turns come after White's 1st, 2nd and 3rd move: 2, 1, then 2
  // moves left in its period.
  const char* const movesToGo[] = {"2", "1", "2"};
  const char* const moves[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"};
  // Plies alternate White (side 0) and Black, and this engine plays Black. Odd plies are its own
  // moves and send nothing; each even ply sends a position line and a go line that ends with the
  // moves left.
  for (int ply = 0; ply < 5; ++ply) {
    uci.SendMove(moves[ply], ply % 2);
    const TextLines sent = uci.Take();
    if (ply % 2 == 1) continue;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[1].ends_with(std::string(" movestogo ") + movesToGo[ply / 2])) << sent[1];
  }
  // Setting periodMoves to 0 drops movestogo. The increments were never set here, so they go out
  // as 0.
  uci.periodMoves = 0;
  uci.Go();
  EXPECT_EQ(uci.Take(), (TextLines{"go wtime 6000 btime 6000 winc 0 binc 0"}));
}

// Whole seconds rounded up, never 0: engines refuse "level 0 0 0".
TEST(AdapterTest, LevelBaseTexts) {
  // Whole minutes print as the bare count. For example, 59001 ms rounds up to 60 s and prints as
  // "1"; 61500 ms becomes 62 s, "1:02"; 2147483647 ms becomes 2147484 s, which is 35791 minutes
  // and 24 seconds.
  const std::pair<int32_t, const char*> cases[] = {
      {300000, "5"},   {150000, "2:30"}, {59000, "0:59"},   {0, "0:01"},          {1, "0:01"},
      {500, "0:01"},   {1000, "0:01"},   {1001, "0:02"},    {3500, "0:04"},       {60000, "1"},
      {59001, "1"},    {61500, "1:02"},  {3600000, "60"},   {2147483647, "35791:24"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(Bytes(LevelBaseText(ms)), text) << ms;
}

// For Black, wtime and winc carry the opponent's clock and increment, while btime and binc carry
// its own. So 298000 and 2000 belong to White, and 299000 and 1000 to Black.
TEST(AdapterTest, UciDialogueForBothColours) {
  RecordingAdapter black(clsEngineInterface::kUci);
  black.side = 1;
  black.ownTimeMs = 299000;
  black.opponentTimeMs = 298000;
  black.ownIncrementMs = 1000;
  black.opponentIncrementMs = 2000;
  black.Handshake();
  EXPECT_EQ(black.Take(), (TextLines{"uci"}));
  EXPECT_FALSE(black.ready);
  // Ready at the answer to the "isready" that follows uciok.
  EXPECT_EQ(Bytes(black.ParseReply("uciok")), "");
  EXPECT_EQ(black.Take(), (TextLines{"isready"}));
  EXPECT_FALSE(black.ready);
  black.ParseReply("readyok");
  EXPECT_TRUE(black.ready);
  black.NewGame();
  // NewGame asks isready again, so ready stays false until the next readyok.
  EXPECT_EQ(black.Take(), (TextLines{"ucinewgame", "position startpos", "isready"}));
  EXPECT_FALSE(black.ready);
  black.ParseReply("readyok");
  EXPECT_TRUE(black.ready);
  black.SendMove("e2e4", 0);
  // The position line lists every move so far from moveList, trailing blank included.
  EXPECT_EQ(black.Take(), (TextLines{"position startpos moves e2e4 ",
                                 "go wtime 298000 btime 299000 winc 2000 binc 1000"}));

  RecordingAdapter white(clsEngineInterface::kUci);
  white.side = 0;
  white.ownTimeMs = 5000;
  white.opponentTimeMs = 4000;
  white.ownIncrementMs = 100;
  white.opponentIncrementMs = 0;
  white.Go();
  EXPECT_EQ(white.Take(), (TextLines{"go wtime 5000 btime 4000 winc 100 binc 0"}));
  // White's own move is only recorded. Black's reply then sends the whole position and a new go
  // with the same clocks.
  white.SendMove("e2e4", 0);
  EXPECT_TRUE(white.Take().empty());
  white.SendMove("c7c5", 1);
  EXPECT_EQ(white.Take(),
            (TextLines{"position startpos moves e2e4 c7c5 ", "go wtime 5000 btime 4000 winc 100 binc 0"}));
  white.Quit();
  EXPECT_EQ(white.Take(), (TextLines{"quit"}));
}

TEST(AdapterTest, OtherProtocolSendsNothing) {
  // With protocol 7, none of these calls sends a line and a reply yields no command; Quit still
  // sends "quit".
  RecordingAdapter engine(7);
  engine.Handshake();
  engine.NewGame();
  engine.Go();
  engine.SendMove("e2e4", 1);
  engine.Sync();
  EXPECT_TRUE(engine.Take().empty());
  EXPECT_EQ(Bytes(engine.ParseReply("move e2e4")), "");
  engine.Quit();
  EXPECT_EQ(engine.Take(), (TextLines{"quit"}));
}

TEST(AdapterTest, RepliesBecomeCommands) {
  struct Case {
    int32_t protocol;
    const char* line;
    const char* command;
  };
  // UCI bestmove becomes "move" with the rest lowercased and ponder kept; info, id and a bare
  // "move" give nothing. Under xboard, "move" matches in any case, and results keep only the score
  // before the braces. Thinking lines, a leading blank and unknown replies give nothing.
  const Case cases[] = {
      {clsEngineInterface::kUci, "bestmove e2e4 ponder e7e5", "move e2e4 ponder e7e5"},
      {clsEngineInterface::kUci, "BESTMOVE E7E8Q", "move e7e8q"},
      {clsEngineInterface::kUci, "info depth 12 score cp 31 pv e2e4", ""},
      {clsEngineInterface::kUci, "id name Fake", ""},
      {clsEngineInterface::kUci, "move e2e4", ""},
      {clsEngineInterface::kXboard, "move E2E4", "move e2e4"},
      {clsEngineInterface::kXboard, "Move e7e8=Q", "move e7e8=q"},
      {clsEngineInterface::kXboard, "resign", "resign"},
      {clsEngineInterface::kXboard, "1-0 {White mates}", "result 1-0"},
      {clsEngineInterface::kXboard, "1/2-1/2 {Draw by repetition}", "result 1/2-1/2"},
      {clsEngineInterface::kXboard, "0-1", "result 0-1"},
      {clsEngineInterface::kXboard, "9 156 1084 48000 g1f3 g8f6", ""},
      {clsEngineInterface::kXboard, "12 -5 30 1000", ""},
      {clsEngineInterface::kXboard, " move e2e4", ""},
      {clsEngineInterface::kXboard, "", ""},
      {clsEngineInterface::kXboard, "Illegal move: e2e5", ""},
      {clsEngineInterface::kXboard, "tellics hello", ""},
  };
  // Uses a fresh adapter per row and checks that parsing a reply never writes a line back.
  for (const Case& c : cases) {
    RecordingAdapter engine(c.protocol);
    EXPECT_EQ(Bytes(engine.ParseReply(c.line)), c.command) << c.line;
    EXPECT_TRUE(engine.Take().empty()) << c.line;
  }
}

TEST(AdapterTest, FeaturePingAndPong) {
  // After ping=1, done=1 sends "ping 1" instead of setting ready. Only a pong carrying the latest
  // ping number sets ready: "pong 0" early, "pong 1" after Sync's "ping 2" and "pong x" all leave
  // it false.
  RecordingAdapter engine(clsEngineInterface::kXboard);
  engine.Handshake();
  engine.Take();
  EXPECT_EQ(Bytes(engine.ParseReply("feature ping=1 done=1")), "");
  EXPECT_TRUE(engine.pingSupported);
  EXPECT_FALSE(engine.ready);
  EXPECT_EQ(engine.Take(), (TextLines{"ping 1"}));
  engine.ParseReply("pong 0");
  EXPECT_FALSE(engine.ready);
  engine.ParseReply("pong 1");
  EXPECT_TRUE(engine.ready);
  engine.Sync();
  EXPECT_EQ(engine.Take(), (TextLines{"ping 2"}));
  engine.ParseReply("pong 1");
  EXPECT_FALSE(engine.ready);
  engine.ParseReply("pong x");
  EXPECT_FALSE(engine.ready);
  // Both features are kept, and looking up "PING" finds "ping", so names match regardless of case.
  EXPECT_EQ(engine.features.count, 2);
  EXPECT_EQ(Bytes(engine.features.GetValue("PING")), "1");
}

// Values end at a blank, quoted ones at their closing quote: the ping and
// done after strings with blanks (HoiChess sends its options so) are seen.
TEST(AdapterTest, FeatureValuesEndAtBlanksOrClosingQuotes) {
  RecordingAdapter engine(clsEngineInterface::kXboard);
  // Keeps quoted values whole, quotes included, and skips the doubled blank before ping, giving
  // four features. Ping then holds readiness back until "pong 1".
  engine.ParseReply("feature myname=\"Fairy Max 5.0b\" option=\"Hash -spin 16 1 64\"  ping=1 done=1");
  EXPECT_TRUE(engine.pingSupported);
  EXPECT_EQ(engine.Take(), (TextLines{"ping 1"}));
  EXPECT_EQ(Bytes(engine.features.GetValue("myname")), "\"Fairy Max 5.0b\"");
  EXPECT_EQ(Bytes(engine.features.GetValue("option")), "\"Hash -spin 16 1 64\"");
  EXPECT_EQ(engine.features.count, 4);
  engine.ParseReply("pong 1");
  EXPECT_TRUE(engine.ready);
  // An unclosed quote runs to the end of the line.
  RecordingAdapter open(clsEngineInterface::kXboard);
  // Here done=1 falls inside the unclosed quote, so the engine never becomes ready.
  open.ParseReply("feature myname=\"Open done=1");
  EXPECT_EQ(Bytes(open.features.GetValue("myname")), "\"Open done=1");
  EXPECT_FALSE(open.ready);

  // A piece without "=" joins the next name: "foo done" is no "done".
  RecordingAdapter other(clsEngineInterface::kXboard);
  other.ParseReply("feature foo done=1");
  EXPECT_FALSE(other.ready);
  EXPECT_EQ(Bytes(other.features.GetValue("foo done")), "1");
  other.ParseReply("feature done=1");
  EXPECT_TRUE(other.ready);
  // "=" first gives an empty name (not kept); a last piece without "=" is a
  // name with an empty value.
  RecordingAdapter third(clsEngineInterface::kXboard);
  // Only san and colors remain, so the count is 2.
  third.ParseReply("feature =x san=0 colors");
  EXPECT_EQ(third.features.count, 2);
  EXPECT_EQ(Bytes(third.features.GetValue("colors")), "");
}

// The start-up as the game sees it, on a clock of its own: the handshake
// is sent at 0 ms, the replies follow, and the state is asked at `at`.
TEST(AdapterTest, StartupWaitsForDoneUpToItsLimits) {
  constexpr int64_t kWait = clsEngineInterface::kFeatureWaitMs;
  constexpr int64_t kLimit = clsEngineInterface::kStartupLimitMs;
  using State = clsEngineInterface::Startup;
  struct Case {
    const char* name;
    int32_t protocol;
    std::vector<const char*> replies;
    int64_t at;
    State state;
  };
  // A silent or done-less xboard engine counts as started at kWait, while done=0 extends the wait
  // to kLimit. A requested ping must be answered before kLimit, and UCI needs readyok before
  // kLimit. Anything still pending at kLimit is kOut.
  const Case cases[] = {
      {"xboard silent, within the feature wait", clsEngineInterface::kXboard, {}, kWait - 1, State::kWaiting},
      {"xboard silent, taken as started", clsEngineInterface::kXboard, {}, kWait, State::kReady},
      {"features without done", clsEngineInterface::kXboard, {"feature ping=0 san=0"}, kWait, State::kReady},
      {"done=1 at once", clsEngineInterface::kXboard, {"feature done=1"}, 0, State::kReady},
      {"done=0 outlasts the feature wait", clsEngineInterface::kXboard, {"feature done=0"}, kLimit - 1,
       State::kWaiting},
      {"done=0, then done=1", clsEngineInterface::kXboard, {"feature done=0", "feature done=1"}, kLimit - 1,
       State::kReady},
      {"done=0 and never done=1", clsEngineInterface::kXboard, {"feature done=0"}, kLimit, State::kOut},
      {"ping unanswered", clsEngineInterface::kXboard, {"feature ping=1 done=1"}, 0, State::kWaiting},
      {"ping answered", clsEngineInterface::kXboard, {"feature ping=1 done=1", "pong 1"}, 0, State::kReady},
      {"ping before done=1", clsEngineInterface::kXboard, {"feature ping=1 done=0", "pong 1"}, kWait,
       State::kWaiting},
      // A pong late past the feature wait: the engine is timed only once it
      // has answered, up to the start-up limit.
      {"done=1, pong 3 s late", clsEngineInterface::kXboard, {"feature ping=1 done=1"}, 3000, State::kWaiting},
      {"done=1, pong 6 s late", clsEngineInterface::kXboard, {"feature ping=1 done=1"}, 6000, State::kWaiting},
      {"done=1, pong at the limit", clsEngineInterface::kXboard, {"feature ping=1 done=1"}, kLimit - 1,
       State::kWaiting},
      {"done=1, pong never", clsEngineInterface::kXboard, {"feature ping=1 done=1"}, kLimit, State::kOut},
      {"done=1, then the late pong", clsEngineInterface::kXboard, {"feature ping=1 done=1", "pong 1"}, kLimit - 1,
       State::kReady},
      {"ping without done, unanswered", clsEngineInterface::kXboard, {"feature ping=1"}, kLimit - 1,
       State::kWaiting},
      {"ping without done, never answered", clsEngineInterface::kXboard, {"feature ping=1"}, kLimit, State::kOut},
      {"ping without done, answered late", clsEngineInterface::kXboard, {"feature ping=1", "pong 1"}, kLimit - 1,
       State::kReady},
      {"ping without done, answered at once", clsEngineInterface::kXboard, {"feature ping=1", "pong 1"}, kWait,
       State::kReady},
      {"uci silent", clsEngineInterface::kUci, {}, kLimit - 1, State::kWaiting},
      {"uci without readyok", clsEngineInterface::kUci, {"uciok"}, kLimit - 1, State::kWaiting},
      {"uci ready", clsEngineInterface::kUci, {"id name x", "uciok", "readyok"}, 0, State::kReady},
      {"uci out", clsEngineInterface::kUci, {"uciok"}, kLimit, State::kOut},
  };
  for (const Case& c : cases) {
    RecordingAdapter engine(c.protocol);
    engine.Handshake();
    for (const char* reply : c.replies) engine.ParseReply(reply);
    // Handshake marks time 0, so StartupAt(c.at) gives the state c.at ms after it.
    EXPECT_EQ(engine.StartupAt(c.at), c.state) << c.name;
  }
}

// An engine that asks for usermove=1 gets every move of its opponent as
// "usermove MOVE", others the bare move; san=1 is refused and moves stay in
// coordinates.
TEST(AdapterTest, MovesReachTheEngineInTheFormItAskedFor) {
  struct Case {
    const char* features;
    TextLines answer;
    const char* moveLine;
  };
  // usermove=1 is matched in any case and adds the "usermove" prefix. san=1 is answered "rejected
  // san" ahead of any "ping 1" from the same line. The clocks were never set, so they go out as
  // "time 0".
  const Case cases[] = {
      {"feature done=1", {}, "g1f3"},
      {"feature ping=1 setboard=0 usermove=1 done=1", {"ping 1"}, "usermove g1f3"},
      {"feature usermove=0 done=1", {}, "g1f3"},
      {"feature USERMOVE=1 done=1", {}, "usermove g1f3"},
      {"feature san=1 done=1", {"rejected san"}, "g1f3"},
      {"feature san=0 usermove=1 done=1", {}, "usermove g1f3"},
      {"feature san=1 usermove=1 ping=1 done=1", {"rejected san", "ping 1"}, "usermove g1f3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.features);
    RecordingAdapter engine(clsEngineInterface::kXboard);
    engine.side = 1;
    engine.Handshake();
    engine.Take();
    engine.ParseReply(c.features);
    EXPECT_EQ(engine.Take(), c.answer);
    // Answers the "ping 1" for the rows that asked for ping.
    engine.ParseReply("pong 1");
    engine.NewGame();
    engine.Take();
    engine.SendMove("g1f3", 0);
    EXPECT_EQ(engine.Take(), (TextLines{"time 0", "otim 0", c.moveLine}));
    // A new handshake forgets what the engine asked for before.
    engine.Handshake();
    engine.ParseReply("feature done=1");
    engine.Take();
    engine.SendMove("b8c6", 0);
    EXPECT_EQ(engine.Take(), (TextLines{"time 0", "otim 0", "b8c6"}));
  }
}

TEST(AdapterTest, SyncWithoutPingIsReadyAtOnce) {
  // An xboard engine without ping becomes ready at Sync with nothing sent. UCI re-asks with
  // isready and drops ready until readyok.
  RecordingAdapter engine(clsEngineInterface::kXboard);
  engine.Sync();
  EXPECT_TRUE(engine.ready);
  EXPECT_TRUE(engine.Take().empty());
  RecordingAdapter uci(clsEngineInterface::kUci);
  uci.ready = true;
  uci.Sync();
  EXPECT_FALSE(uci.ready);
  EXPECT_EQ(uci.Take(), (TextLines{"isready"}));
}

// The lines an engine's output bound may drop first: chatter no game acts
// on, never a move, result, claim or answer.
TEST(AdapterTest, ChatterIsOnlyCommentsInfoThinkingAndBlankLines) {
  // Blank or whitespace-only lines, "#" comments, lines whose first word is info in any case, and
  // thinking lines that start with digits after leading whitespace are chatter. "information" and
  // "12a 3" are not, because the word or number must end at a blank.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"  \r", true},
      {"# a comment", true},
      {"#", true},
      {"info depth 12 pv e2e4", true},
      {"INFO string x", true},
      {"12 34 5 678 e2e4 e7e5", true},
      {"  3\t-20 1 2 d2d4", true},
      {"move e2e4", false},
      {"bestmove e2e4 ponder e7e5", false},
      {"1-0 {White mates}", false},
      {"0-1", false},
      {"1/2-1/2 {repetition}", false},
      {"resign", false},
      {"pong 3", false},
      {"readyok", false},
      {"uciok", false},
      {"feature ping=1 done=1", false},
      {"Error (unknown command): foo", false},
      {"Illegal move: e2e5", false},
      {"information", false},
      {"12a 3", false},
  };
  for (const auto& [line, chatter] : cases) {
    EXPECT_EQ(IsChatter(line.data(), static_cast<int>(line.size())), chatter) << line;
  }
}

}  // namespace
}  // namespace zrbChess
