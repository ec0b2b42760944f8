// The xboard protocol of the real tavolen program, driven over pipes:
// start-up and shut-down transcripts, replies, the move path, the command
// log, the clocks and the end of input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "base/clock.h"
#include "tests/e2e/process_support.h"
#include "tests/support/sanitizer.h"

namespace tavtest {
namespace {

constexpr int kReplyWaitMs = 10000;

// The pieces of text between the separators (two in a row give an empty one).
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(separator, start), text.size());
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

class ProtocolTest : public ::testing::Test {
 protected:
  // Starts tavolen in the scratch directory and reads up to its banner.
  std::unique_ptr<Process> Launch(std::vector<std::string> args = {"memory=1"}) {
    auto process = std::make_unique<Process>(TAVOLEN_BINARY, args, dir.path());
    EXPECT_TRUE(process->started());
    EXPECT_TRUE(process->ReadUntilPrefix("# xorshift", kReplyWaitMs)) << "no banner";
    return process;
  }

  // Sends the line and returns the next line that is not a comment.
  static std::string Reply(Process& tavolen, const std::string& line) {
    tavolen.Send(line);
    auto reply = tavolen.ReadUntil([](const std::string& l) { return !StartsWith(l, "#"); }, kReplyWaitMs);
    return reply.value_or("<no reply>");
  }

  // Ends the program; a sanitizer build must have found nothing.
  static void Quit(Process& tavolen) {
    tavolen.Send("quit");
    EXPECT_EQ(tavolen.WaitExit(kReplyWaitMs), 0);
    EXPECT_EQ(SanitizerReports(tavolen.transcript()), std::vector<std::string>{});
  }

  TempDir dir;
};

struct StartupCase {
  const char* memory;
  const char* ttLine;  // empty: no table
};

TEST_F(ProtocolTest, StartupLinesAndQuitInOrder) {
  const StartupCase cases[] = {
      {"", "# TT 2097152 entries - 64 MiB"},  // no arguments at all
      {"memory=64", "# TT 2097152 entries - 64 MiB"},
      {"memory=1", "# TT 32768 entries - 1 MiB"},
      {"memory=0", ""},
      {"memory=-3", ""},
      {"memory=abc", ""},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.memory);
    std::vector<std::string> args;
    if (*c.memory) args.push_back(c.memory);
    Process tavolen(TAVOLEN_BINARY, args, dir.path());
    ASSERT_TRUE(tavolen.started());
    tavolen.Send("quit");
    ASSERT_EQ(tavolen.WaitExit(kReplyWaitMs), 0);
    std::vector<std::string> expected = {"# no book tavolen.tbk"};
    if (*c.ttLine) expected.push_back(c.ttLine);
    for (const char* banner : {"# Tavolen 3.1.24", "# zlib", "# crypt", "# xorshift"}) expected.push_back(banner);
    for (const char* closing : {"# end", "# stop", "# bye bye"}) expected.push_back(closing);
    const std::vector<std::string>& got = tavolen.transcript();
    ASSERT_EQ(got.size(), expected.size()) << ::testing::PrintToString(got);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(StartsWith(got[i], expected[i])) << got[i];
  }
}

TEST_F(ProtocolTest, RepliesToProtocolCommands) {
  auto tavolen = Launch();
  EXPECT_EQ(Reply(*tavolen, "protover 2"),
            "feature ping=1 setboard=1 done=1 san=0 usermove=1 time=1 draw=1 sigint=0 sigterm=0 "
            "reuse=1 analyze=0 myname=\"Tavolen 3.1.24\" colors=0 ics=1 name=1 nps=0 debug=1 "
            "memory=1 smp=1");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ping 7", "pong 7"},
      {"xboard", ""},
      {"name somebody", "Tavolen 3.1.24"},
      {"rating 2000 1500", "1350 1350"},
      {"a1", "Illegal move: a1"},
      {"usermove e2e5", "Illegal move: e2e5"},
      {"o-o", "Error (unknown command): o-o"},
      {" ", "Error (unknown command): "},
      {"frobnicate now", "Error (unknown command): frobnicate"},
      {"\\console2", "Error (unknown command): \\console2"},
      {"PING 8", "pong 8"},
  };
  for (const auto& [line, reply] : cases) EXPECT_EQ(Reply(*tavolen, line), reply) << line;
  // The interface's answers to the features are taken without a reply.
  tavolen->Send("accepted usermove");
  tavolen->Send("rejected san");
  EXPECT_EQ(Reply(*tavolen, "ping 9"), "pong 9");
  tavolen->Send("computer");
  EXPECT_TRUE(tavolen->ReadUntilPrefix("# hello my peer!", kReplyWaitMs));
  tavolen->Send("result 1-0 {White mates}");
  EXPECT_TRUE(tavolen->ReadUntilPrefix("# result 1-0 {White mates}", kReplyWaitMs));
  Quit(*tavolen);
}

// A reply quotes at most the first 1000 characters of a long command word
// or move, then "...", and never half a character; a line of many MiB is
// read and answered like any other, and the next command follows.
TEST_F(ProtocolTest, LongInputIsQuotedCutInReplies) {
  auto tavolen = Launch();
  const std::string x1000(1000, 'x');
  const std::string unknown = "Error (unknown command): ";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {x1000, unknown + x1000},
      {x1000 + "y", unknown + x1000 + "..."},
      {x1000 + "y and arguments", unknown + x1000 + "..."},
      {x1000.substr(1) + "\xC3\xA9", unknown + x1000.substr(1) + "..."},  // an e acute across the cut
      {x1000.substr(2) + "\xC3\xA9y", unknown + x1000.substr(2) + "\xC3\xA9..."},
      {x1000.substr(3) + "\xF0\x9F\x98\x80", unknown + x1000.substr(3) + "..."},  // four bytes across the cut
      // Bytes that are no UTF-8 character are cut at the limit.
      {std::string(2000, '\x80'), unknown + std::string(1000, '\x80') + "..."},
      {x1000.substr(1) + "\x80\x80", unknown + x1000.substr(1) + "\x80..."},
      {"e2" + x1000, "Illegal move: e2" + x1000.substr(2) + "..."},
      {std::string(20 << 20, 'z'), unknown + std::string(1000, 'z') + "..."},
  };
  for (const auto& [line, reply] : cases) EXPECT_EQ(Reply(*tavolen, line), reply) << line.size() << " bytes";
  EXPECT_EQ(Reply(*tavolen, "ping 3"), "pong 3");
  Quit(*tavolen);
}

// A ping without text gets no answer; one whose text is only blanks is
// answered "pong" alone, however many blanks.
TEST_F(ProtocolTest, PingWithoutTextGetsNoAnswer) {
  auto tavolen = Launch();
  tavolen->Send("ping");
  tavolen->Send("ping ");
  EXPECT_EQ(Reply(*tavolen, "ping 5"), "pong 5");
  EXPECT_EQ(Reply(*tavolen, "ping  "), "pong");
  EXPECT_EQ(Reply(*tavolen, "ping    "), "pong");
  EXPECT_EQ(Reply(*tavolen, "ping  6"), "pong  6");
  Quit(*tavolen);
}

// Divide prints a line per root move and then the same summary as perft.
TEST_F(ProtocolTest, DivideEndsWithTheNodeSummary) {
  auto tavolen = Launch();
  tavolen->Send("divide 2");
  const std::string summary = tavolen->ReadUntilPrefix("Nodes: ", kReplyWaitMs).value_or("");
  EXPECT_TRUE(StartsWith(summary, "Nodes: 400, Time: ")) << summary;
  const std::vector<std::string>& lines = tavolen->transcript();
  ASSERT_GE(lines.size(), 21u);
  EXPECT_EQ(lines[lines.size() - 21], "Ng1-h3 20");
  EXPECT_EQ(Reply(*tavolen, "divide 1").substr(0, 10), "Nodes: 20,");
  Quit(*tavolen);
}

// A count halts a running search, whose move then comes with statistics of
// its own: "# <ms> ms <knps> Knps" stands for at most (knps + 1) * ms nodes,
// far below the count's 4,865,609 leaves.
TEST_F(ProtocolTest, ACountKeepsItsLeavesOutOfTheSearchStatistics) {
  auto tavolen = Launch();
  tavolen->Send("time 2000");  // 20 s: about half a second for the move
  tavolen->Send("go");
  tavolen->Send("perft 5");
  const std::string summary = tavolen->ReadUntilPrefix("Nodes: ", kReplyWaitMs).value_or("");
  EXPECT_TRUE(StartsWith(summary, "Nodes: 4865609, ")) << summary;
  ASSERT_TRUE(tavolen->ReadUntilPrefix("move ", kReplyWaitMs));
  long long ms = 0;
  long long knps = -1;
  for (const std::string& line : tavolen->transcript()) {
    long long lineMs = 0;
    long long lineKnps = 0;
    if (std::sscanf(line.c_str(), "# %lld ms %lld Knps", &lineMs, &lineKnps) == 2) {
      ms = lineMs;
      knps = lineKnps;
    }
  }
  ASSERT_GE(knps, 0) << "no statistics line";
  EXPECT_LT((knps + 1) * ms, 4865609) << ms << " ms " << knps << " Knps";
  Quit(*tavolen);
}

// The "# TT" line names the table that was allocated: a power of two of
// 32-byte entries and their size, also when the request exceeds the
// machine's memory and is cut down.
TEST_F(ProtocolTest, TableLineShowsTheAllocatedTable) {
  const uint64_t physical = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  const uint64_t aboveMiB = std::min<uint64_t>(physical / (1 << 20) * 4, INT_MAX);
  std::vector<std::string> requests = {"1", "64"};
  // A sanitizer's allocator would touch every page of the largest request.
  if (!::testsupport::kSanitized) requests.push_back(std::to_string(aboveMiB));
  for (const std::string& memory : requests) {
    SCOPED_TRACE(memory);
    Process tavolen(TAVOLEN_BINARY, {"memory=" + memory}, dir.path());
    const std::string line = tavolen.ReadUntilPrefix("# TT ", kReplyWaitMs).value_or("");
    uint64_t entries = 0;
    uint64_t mib = 0;
    ASSERT_EQ(sscanf(line.c_str(), "# TT %lu entries - %lu MiB", &entries, &mib), 2) << line;
    EXPECT_EQ(entries & (entries - 1), 0u);
    EXPECT_EQ(mib, entries * 32 >> 20);
    EXPECT_LE(entries * 32, physical);
    if (memory != std::to_string(aboveMiB)) {
      EXPECT_EQ(mib, std::stoull(memory));
    }
    tavolen.Send("quit");
    EXPECT_EQ(tavolen.WaitExit(kReplyWaitMs), 0);
  }
}

// Counts the leaf nodes two plies below the current position.
std::string PerftTwo(Process& tavolen) {
  tavolen.Send("perft 2");
  auto line = tavolen.ReadUntilPrefix("Nodes: ", kReplyWaitMs).value_or("");
  return line.substr(0, line.find(','));
}

TEST_F(ProtocolTest, MoveFormsPlayTheSameMoveAndUndoTakesItBack) {
  auto tavolen = Launch();
  tavolen->Send("force");
  EXPECT_EQ(PerftTwo(*tavolen), "Nodes: 400");
  for (const char* form : {"USERMOVE e2e4", "usermove e2e4", "e2e4"}) {
    SCOPED_TRACE(form);
    tavolen->Send(form);
    EXPECT_TRUE(tavolen->ReadUntilPrefix("# I'm not thinking", kReplyWaitMs));
    EXPECT_EQ(PerftTwo(*tavolen), "Nodes: 600");  // 20 replies, 30 moves after each
    tavolen->Send("undo");
    EXPECT_EQ(PerftTwo(*tavolen), "Nodes: 400");
  }
  // "remove" takes back two plies; an undo past the start keeps the start.
  for (const char* move : {"e2e4", "e7e5", "g1f3"}) tavolen->Send(move);
  tavolen->Send("remove");
  EXPECT_EQ(PerftTwo(*tavolen), "Nodes: 600");
  tavolen->Send("undo");
  tavolen->Send("undo");
  EXPECT_EQ(PerftTwo(*tavolen), "Nodes: 400");
  Quit(*tavolen);
}

TEST_F(ProtocolTest, UndoStepsBackOverTheEnginesMovesToo) {
  auto tavolen = Launch();
  tavolen->Send("time 100");  // one second: quick replies
  tavolen->Send("e2e4");
  ASSERT_TRUE(tavolen->ReadUntilPrefix("move ", kReplyWaitMs));
  tavolen->Send("force");
  tavolen->Send("undo");  // the engine's reply
  EXPECT_EQ(PerftTwo(*tavolen), "Nodes: 600");
  tavolen->Send("undo");  // e2e4
  EXPECT_EQ(PerftTwo(*tavolen), "Nodes: 400");
  Quit(*tavolen);
}

TEST_F(ProtocolTest, CommandLogHoldsEveryCommandWithoutLineEnds) {
  auto tavolen = Launch({"memory=0", "-log=commands.log"});
  tavolen->Send("post");
  tavolen->Send("new");
  Quit(*tavolen);
  // "new" runs once at start-up; "quit" comes from the test.
  EXPECT_EQ(ReadFile(dir.File("commands.log")), "new\tpost\tnew\tquit\t");
}

struct ClockCase {
  const char* setup;  // commands before "go", separated by '|'
  const char* movesLine;
};

TEST_F(ProtocolTest, TimeAllotment) {
  const ClockCase cases[] = {
      {"level 40 5 0|time 30000", "# moves 1/40 - time 7315/300000 ms"},
      {"level 0 2 12|time 12000", "# moves 1/0 - time 2998/120000 ms"},
      {"level 40 0:30 0", "# moves 1/40 - time 730/30000 ms"},
      // A position text at the last move of the control starts a new one.
      {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 40|level 40 5 0|time 30000",
       "# moves 0/40 - time 14284/600000 ms"},
      // Beyond the control: move 45 is move 5 of the second control, 41
      // and 81 are first moves of a control, 42 a second one.
      {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 45|level 40 5 0|time 30000",
       "# moves 45/40 - time 8106/300000 ms"},
      {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 41|level 40 5 0|time 30000",
       "# moves 41/40 - time 7315/300000 ms"},
      {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 42|level 40 5 0|time 30000",
       "# moves 42/40 - time 7498/300000 ms"},
      {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 81|level 40 5 0|time 30000",
       "# moves 81/40 - time 7315/300000 ms"},
      {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2|level 1 1 0",
       "# moves 2/1 - time 29975/60000 ms"},
      // An empty or overdrawn clock still gives the minimum.
      {"level 0 0 0", "# moves 1/0 - time 10/0 ms"},
      {"time -500", "# moves 1/0 - time 10/-5000 ms"},
      {"time", "# moves 1/0 - time 10/0 ms"},
  };
  auto tavolen = Launch();
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.setup);
    tavolen->Send("new");
    tavolen->Send("force");
    for (const std::string& command : Split(c.setup, '|')) tavolen->Send(command);
    tavolen->Send("go");
    EXPECT_EQ(tavolen->ReadUntilPrefix("# moves ", kReplyWaitMs).value_or(""), c.movesLine);
    tavolen->Send("force");
  }
  // A 10 ms allotment ends in a move well within a second.
  tavolen->Send("new");
  tavolen->Send("level 0 0 0");
  const int64_t start = zorbbase::NowMs();
  tavolen->Send("go");
  EXPECT_TRUE(tavolen->ReadUntilPrefix("move ", kReplyWaitMs));
  EXPECT_LT(zorbbase::NowMs() - start, 1000);
  Quit(*tavolen);
}

TEST_F(ProtocolTest, SdLimitsTheSearchDepth) {
  auto tavolen = Launch();
  tavolen->Send("sd");
  const int64_t start = zorbbase::NowMs();
  tavolen->Send("go");  // a 7.5 s allotment: only the depth ends the search early
  ASSERT_TRUE(tavolen->ReadUntilPrefix("move ", kReplyWaitMs));
  EXPECT_LT(zorbbase::NowMs() - start, 3000);
  EXPECT_TRUE(LinesWithPrefix(tavolen->transcript(), "# time has expired").empty());
  Quit(*tavolen);
}

// The last thinking line before the move, as "ply score time nodes pv":
// the depth "sd" allowed, the score in whole centipawns (mate is 100000
// units of 105 to the pawn).
TEST_F(ProtocolTest, ThinkingLinesGiveTheDepthSearchedAndWholeCentipawns) {
  struct Case {
    const char* setup;  // commands before "go", separated by '|'
    const char* depth;
    const char* score;  // empty: any whole number
  };
  const Case cases[] = {
      {"sd 2", "2", ""},
      {"sd 4", "4", ""},
      {"sd 3|setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "2", "95238"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    auto tavolen = Launch();
    tavolen->Send("new");
    tavolen->Send("post");
    for (const std::string& command : Split(c.setup, '|')) tavolen->Send(command);
    tavolen->Send("go");
    ASSERT_TRUE(tavolen->ReadUntilPrefix("move ", kReplyWaitMs));
    std::vector<std::string> thinking;
    for (const std::string& line : tavolen->transcript()) {
      if (!line.empty() && line[0] != '#' && !StartsWith(line, "move ")) thinking.push_back(line);
    }
    ASSERT_FALSE(thinking.empty());
    const std::vector<std::string> fields = Split(thinking.back(), ' ');
    ASSERT_EQ(fields.size(), 6u) << thinking.back();
    EXPECT_EQ(fields[0], c.depth) << thinking.back();
    if (*c.score) {
      EXPECT_EQ(fields[1], c.score) << thinking.back();
    }
    const size_t digits = fields[1].find_first_not_of('-') == 1 ? 1 : 0;
    EXPECT_EQ(fields[1].find_first_not_of("0123456789", digits), std::string::npos) << thinking.back();
    Quit(*tavolen);
  }
}

TEST_F(ProtocolTest, PingsDuringASearchFollowItsMoveEachOnce) {
  auto tavolen = Launch();
  tavolen->Send("time 2000");  // 20 s: about half a second for the move
  tavolen->Send("go");
  tavolen->Send("ping 1");
  tavolen->Send("ping 2");
  ASSERT_TRUE(tavolen->ReadUntilPrefix("pong 2", kReplyWaitMs));
  const auto& lines = tavolen->transcript();
  std::vector<std::string> replies;
  for (const std::string& line : lines) {
    if (StartsWith(line, "move ") || StartsWith(line, "pong ")) replies.push_back(line.substr(0, 4));
  }
  EXPECT_EQ(replies, (std::vector<std::string>{"move", "pong", "pong"}));
  EXPECT_EQ(LinesWithPrefix(lines, "pong 1").size(), 1u);
  // A ping after "force" stopped a search is answered, and no move comes.
  tavolen->Send("go");
  tavolen->Send("force");
  tavolen->Send("ping 3");
  ASSERT_TRUE(tavolen->ReadUntilPrefix("pong 3", kReplyWaitMs));
  EXPECT_EQ(LinesWithPrefix(tavolen->transcript(), "move ").size(), 1u);
  Quit(*tavolen);
}

// The end of input ends a running search: the program leaves long before
// the search's minutes are up, without playing its move.
TEST_F(ProtocolTest, EndOfInputEndsARunningSearch) {
  auto tavolen = Launch();
  tavolen->Send("level 0 20 0");
  tavolen->Send("go");
  ASSERT_TRUE(tavolen->ReadUntilPrefix("# moves", kReplyWaitMs));
  tavolen->CloseInput();
  EXPECT_EQ(tavolen->WaitExit(kReplyWaitMs), 0);
  const auto& lines = tavolen->transcript();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"# end", "# stop", "# bye bye"}));
  EXPECT_TRUE(LinesWithPrefix(lines, "move ").empty());
}

TEST_F(ProtocolTest, CarriageReturnLineFeedInput) {
  auto tavolen = Launch();
  tavolen->SendRaw("ping 3\r\nforce\r\ne2e4\r\n");
  EXPECT_TRUE(tavolen->ReadUntilPrefix("pong 3", kReplyWaitMs));
  EXPECT_TRUE(tavolen->ReadUntilPrefix("# I'm not thinking", kReplyWaitMs));
  tavolen->SendRaw("quit\r\n");
  EXPECT_EQ(tavolen->WaitExit(kReplyWaitMs), 0);
}

TEST_F(ProtocolTest, RefusedPositionTextKeepsThePosition) {
  auto tavolen = Launch();
  tavolen->Send("force");
  tavolen->Send("e2e4");
  for (const char* fen : {"setboard nonsense", "setboard 8/8/8/8/8/8/8/8 w - - 0 1",
                          "setboard 9/8/8/8/8/8/8/8 w - - 0 1",
                          "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1"}) {
    SCOPED_TRACE(fen);
    tavolen->Send(fen);
    EXPECT_TRUE(tavolen->ReadUntilPrefix("# ", kReplyWaitMs));  // the reader's error line
    EXPECT_EQ(PerftTwo(*tavolen), "Nodes: 600");
  }
  Quit(*tavolen);
}

TEST_F(ProtocolTest, LoadedSoulIsAnnounced) {
  WriteFile(dir.File("my.soul"), "mine=1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21");
  auto tavolen = Launch({"memory=0", "-load=my.soul"});
  EXPECT_EQ(tavolen->ReadUntilPrefix("# new soul: ", kReplyWaitMs).value_or(""),
            "# new soul: mine=1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21");
  Quit(*tavolen);
}

TEST_F(ProtocolTest, TournamentModeWithoutDescriptionPrintsItsUsageAndFails) {
  Process tavolen(TAVOLEN_BINARY, {"memory=0", "-use=TOURNEY"}, dir.path());
  // Standard input stays open: the program must end by itself.
  ASSERT_EQ(tavolen.WaitExit(kReplyWaitMs), 1);
  const auto& lines = tavolen.transcript();
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"# starting tourney...",
                                            "# tavolen -use=tourney -ini=tourney_file.xml", "# end",
                                            "# stop", "# bye bye"}));
}

}  // namespace
}  // namespace tavtest
