// The backslash tool commands and the EPD test driver of the real tavolen
// program: usage lines, boards, the EPD verdicts and results, self-play and
// learning, and counts that end with the input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "tests/e2e/process_support.h"
#include "tests/e2e/tools_support.h"

namespace tavtest {
namespace {

constexpr int kToolWaitMs = 20000;

class ToolsTest : public ::testing::Test {
 protected:
  std::unique_ptr<Process> Launch(const std::vector<std::string>& args = {"memory=1"}) {
    return LaunchTavolen(dir.path(), args);
  }
  static std::vector<std::string> Run(Process& tavolen, const std::string& line) { return RunCommand(tavolen, line); }
  static void Quit(Process& tavolen) { QuitTavolen(tavolen); }

  TempDir dir;
};

struct UsageCase {
  const char* line;
  std::vector<std::string> usage;
};

TEST_F(ToolsTest, UsageLines) {
  const std::string learn = "# learn file generations engines_count ms_per_move max_moves";
  const UsageCase cases[] = {
      {"\\play", {"# \\play ms_per_move max_moves file.pgn [soulA soulB]"}},
      {"\\play 0 40 x.pgn", {"# \\play ms_per_move max_moves file.pgn [soulA soulB]"}},
      {"\\learn", {learn}},
      {"\\learn r.txt 1 4 0 10", {learn}},
      {"\\learn r.txt 1 1 10 10", {learn}},   // fewer than two players
      {"\\learn r.txt 1 73 10 10", {learn}},  // more players than names
      {"\\testsouls", {}},
  };
  auto tavolen = Launch();
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Run(*tavolen, c.line), c.usage);
  }
  Quit(*tavolen);
}

TEST_F(ToolsTest, MovesPrintsABoardAfterEveryToken) {
  auto tavolen = Launch();
  const auto lines = Run(*tavolen, "\\moves e2e4 e7e5 e2e5 e1:e2");
  EXPECT_EQ(LinesWithPrefix(lines, "# "),
            (std::vector<std::string>{
                "# black value: 0.00 FEN: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
                "# white value: 0.00 FEN: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6",
                "# white value: 0.00 FEN: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6",
                "# black value: 0.00 FEN: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPPKPPP/RNBQ1BNR b kq -"}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "rnbqkbnr\r"), 4);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "pppp.ppp\r"), 3);
  // "\" shows the board too, and twice leaves the display as it was.
  EXPECT_EQ(LinesWithPrefix(Run(*tavolen, "\\"), "# black value").size(), 1u);
  EXPECT_EQ(LinesWithPrefix(Run(*tavolen, "\\ m"), "# __moves__").size(), 1u);
  Quit(*tavolen);
}

TEST_F(ToolsTest, EpdTestPrintsVerdictsAndResults) {
  auto tavolen = Launch();
  // Each search ends at depth 4, which finds every answer; the 30 s per
  // position only bound a machine too busy to get there.
  tavolen->Send("sd 4");
  tavolen->Send(std::string("\\epd 0:30 ") + TAVOLEN_DATA_DIR + "/tools.epd");
  ASSERT_TRUE(tavolen->ReadUntilPrefix("# test results: ", 240000));
  const auto& lines = tavolen->transcript();
  EXPECT_EQ(lines.back(), "# test results: 4/6 66%");
  EXPECT_EQ(LinesWithPrefix(lines, "# testing: ").size(), 6u);
  EXPECT_EQ(LinesWithPrefix(lines, "# move "),
            (std::vector<std::string>{"# move a1a8 ok ---> score : 1", "# move d1d8 ok ---> score : 2",
                                      LinesWithPrefix(lines, "# move g1g8").empty()
                                          ? "# move h1h8 ok ---> score : 3"
                                          : "# move g1g8 ok ---> score : 3",
                                      LinesWithPrefix(lines, "# move ")[3], "# move (none) bad!",
                                      "# move e7e8=q ok ---> score : 4"}));
  EXPECT_TRUE(StartsWith(LinesWithPrefix(lines, "# move ")[3], "# move h1"));
  for (const std::string& line : LinesWithPrefix(lines, "# testing: ")) EXPECT_EQ(line.find('\r'), std::string::npos);
  // No move lines in the test, and no "# moves" allotment lines.
  EXPECT_TRUE(LinesWithPrefix(lines, "move ").empty());
  EXPECT_TRUE(LinesWithPrefix(lines, "# moves ").empty());

  // Blank lines, however many, are no tests: only the two positions are
  // tested (a stalemate and a line that is no position, neither searched).
  // A line of form feeds, vertical tabs or carriage returns is blank too.
  std::string blanks;
  for (int i = 0; i < 200000; ++i) blanks += i % 3 == 0 ? " \t\r\n" : i % 3 == 1 ? "\n" : "\f\v\r\r\n";
  WriteFile(dir.File("blanks.epd"), blanks + "7k/5Q2/6K1/8/8/8/8/8 b - - bm Kh7;\n" + blanks + "no position\n" + blanks);
  tavolen->Send("\\epd 0:1 blanks.epd");
  EXPECT_EQ(tavolen->ReadUntilPrefix("# test results: ", 120000), "# test results: 0/2 00%");

  // A missing file, or one of 2 GiB (sparse: it costs no disk), which is
  // refused before it is read: reported first, then the results line at
  // once.
  WriteFile(dir.File("big.epd"), "");
  ASSERT_EQ(truncate(dir.File("big.epd").c_str(), off_t{1} << 31), 0);
  const std::pair<std::string, std::string> unread[] = {
      {"missing.epd", "# error 2: No such file or directory: missing.epd"},
      {"big.epd", "# error 27: File too large: big.epd"},
  };
  for (const auto& [file, error] : unread) {
    EXPECT_EQ(LinesWithPrefix(Run(*tavolen, "\\epd 0:1 " + file), "# "),
              (std::vector<std::string>{error, "# time 1000 ms - file " + file, "# test results: 0/0 00%"}));
  }
  Quit(*tavolen);
}

// EPD files as people and other tools write them: a mate in one followed
// by lines of a form feed and of a vertical tab (blank, so no tests),
// castling written with zeros as with letters, in a best and an avoided
// move, and lines ended by a lone CR or by CR CR LF.
TEST_F(ToolsTest, EpdFilesAsToolsWriteThem) {
  struct Case {
    const char* text;
    const char* results;
    size_t tests = 1;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#;\n\f\n\v\n", "# test results: 1/1 100%"},
      {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - bm 0-0#;\n", "# test results: 1/1 100%"},
      {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - bm O-O#;\n", "# test results: 1/1 100%"},
      {"4k3/8/8/8/8/8/5n2/4K2R w K - am 0-0;\n", "# test results: 1/1 100%"},  // Kxf2 wins the knight
      // Lines ended by a lone CR, and by CR CR LF.
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#;\rk7/8/1K6/8/8/8/8/7R w - - bm Rh8#;\r"
       "7k/8/6K1/8/8/8/8/1Q6 w - - bm Qb8#;\r\r\n6rk/6pp/8/6N1/8/8/8/6K1 w - - bm Nf7#;\r\r\n",
       "# test results: 4/4 100%", 4},
  };
  auto tavolen = Launch();
  tavolen->Send("sd 4");  // every mate is found at depth 4; 30 s only bound a busy machine
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(dir.File("t.epd"), c.text);
    const size_t first = tavolen->transcript().size();
    tavolen->Send("\\epd 0:30 t.epd");
    EXPECT_EQ(tavolen->ReadUntilPrefix("# test results: ", 120000), c.results);
    const std::vector<std::string> run(tavolen->transcript().begin() + static_cast<std::ptrdiff_t>(first),
                                       tavolen->transcript().end());
    EXPECT_EQ(LinesWithPrefix(run, "# testing: ").size(), c.tests);
  }
  Quit(*tavolen);
}

// A name of no built-in soul is reported and the soul stays: at start-up
// ("-soul="), by "\soul" (without a name it looks for the start-up one)
// and by "\play", once for each of its engines.
TEST_F(ToolsTest, UnknownSoulsAreReported) {
  auto tavolen = Launch({"memory=1", "-soul=NoSuchSoul"});
  EXPECT_EQ(LinesWithPrefix(tavolen->transcript(), "# error"),
            (std::vector<std::string>{"# error unknown soul: NoSuchSoul"}));
  struct Case {
    const char* line;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"\\soul NoSuchSoul", {"# error unknown soul: NoSuchSoul"}},
      {"\\soul", {"# error unknown soul: NoSuchSoul"}},
      {"\\soul simple2", {}},
      {"\\play 20 4 x NoSuchSoul AlsoBad", {"# error unknown soul: NoSuchSoul", "# error unknown soul: AlsoBad"}},
      {"\\play 20 4 x Simple2 mass161", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LinesWithPrefix(Run(*tavolen, c.line), "# error"), c.errors);
  }
  Quit(*tavolen);
}

TEST_F(ToolsTest, PlayAndLearnPlayGamesAndWriteTheirFiles) {
  auto tavolen = Launch();
  auto lines = Run(*tavolen, "\\play 5 6 game.pgn");
  ASSERT_FALSE(lines.empty());
  // Six moves, each followed by a blank (the engines' comment lines come
  // between them), then the result: six plies decide nothing.
  int moves = 0;
  for (const std::string& line : lines) {
    for (size_t i = 0; i + 4 < line.size(); ++i) {
      const bool squares = line[i] >= 'a' && line[i] <= 'h' && line[i + 1] >= '1' && line[i + 1] <= '8' &&
                           line[i + 2] >= 'a' && line[i + 2] <= 'h' && line[i + 3] >= '1' && line[i + 3] <= '8';
      if (squares && line[i + 4] == ' ' && (i == 0 || line[i - 1] == ' ')) ++moves;
    }
  }
  EXPECT_EQ(moves, 6);
  EXPECT_EQ(lines.back().substr(lines.back().size() - 2), " 0");

  lines = Run(*tavolen, "\\learn report.txt 1 4 5 4");
  EXPECT_EQ(LinesWithPrefix(lines, "# using 0 book lines").size(), 1u);
  EXPECT_EQ(LinesWithPrefix(lines, "# 1-2 ").size(), 1u);
  EXPECT_EQ(LinesWithPrefix(lines, "# 3-4 ").size(), 1u);
  EXPECT_EQ(LinesWithPrefix(lines, "# '").size(), 4u);
  const std::string report = ReadFile(dir.File("report.txt"));
  EXPECT_TRUE(StartsWith(report, "\r\n#----------------- generation 0\r\n0\t1\t'")) << report;
  size_t rows = 0;
  for (size_t at = report.find("\r\n0\t"); at != std::string::npos; at = report.find("\r\n0\t", at + 1)) ++rows;
  EXPECT_EQ(rows, 4u);
  Quit(*tavolen);

  // The soul file of the best player loads.
  const std::string soul = ReadFile(dir.File("soul.txt"));
  ASSERT_EQ(soul.substr(0, 2), "1=");
  auto again = Launch({"memory=1", "-load=soul.txt"});
  EXPECT_EQ(again->ReadUntilPrefix("# new soul: ", kToolWaitMs).value_or(""), "# new soul: " + soul);
  Quit(*again);
}

// A report that cannot be written is reported as every file save reports
// its failure, each generation; the best soul is still written.
TEST_F(ToolsTest, LearnReportThatCannotBeWrittenIsReported) {
  ASSERT_EQ(mkdir(dir.File("folder.txt").c_str(), 0700), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"none/report.txt", "# error 2: none/report.txt: No such file or directory"},
      {"folder.txt", "# error 21: folder.txt: Is a directory"},
  };
  auto tavolen = Launch();
  for (const auto& [report, error] : cases) {
    const auto lines = Run(*tavolen, "\\learn " + report + " 2 2 5 2");
    EXPECT_EQ(LinesWithPrefix(lines, "# error "), (std::vector<std::string>{error, error})) << report;
  }
  EXPECT_EQ(ReadFile(dir.File("soul.txt")).substr(0, 2), "2=");
  Quit(*tavolen);
}

TEST_F(ToolsTest, LearnTourneyScoresTenSoulsByTheTournamentFile) {
  // Two engines whose programs cannot start: each White loses at once, so
  // the first player scores one win (2) in each run.
  std::string engines;
  for (const char* name : {"a", "b"}) {
    engines += std::string("<engine active=\"true\" name=\"") + name + "\" protocol=\"xboard\"><filename>" +
               dir.File("nowhere/engine") + "</filename><parameters>-load=soul.txt</parameters></engine>";
  }
  WriteFile(dir.File("tourney.xml"),
                 "<?xml version=\"1.0\"?>\n<tourney name=\"pair\"><options><rounds>1</rounds>"
                 "<threads>2</threads></options><clock game_ms=\"1000\" increment_ms=\"0\"/>"
                 "<engines>" + engines + "</engines></tourney>\n");
  auto tavolen = Launch();
  tavolen->Send("\\learnt");  // ten runs of about two seconds each
  ASSERT_TRUE(tavolen->ReadUntilPrefix("#=================> 9 = ", 120000));
  const auto scores = LinesWithPrefix(tavolen->transcript(), "#=================> ");
  ASSERT_EQ(scores.size(), 10u);
  EXPECT_EQ(scores.front(), "#=================> 0 = 2");
  EXPECT_EQ(scores.back(), "#=================> 9 = 2");
  // The last vector's soul file: an id, "=" and the 21 values 0..99 between
  // TABs, a whole soul that "-load" takes.
  const std::string soul = ReadFile(dir.File("soul.txt"));
  const size_t equals = soul.find('=');
  ASSERT_NE(equals, std::string::npos) << soul;
  EXPECT_GT(std::stoi(soul.substr(0, equals)), 0);
  EXPECT_EQ(std::count(soul.begin(), soul.end(), '\t'), 20) << soul;
  Quit(*tavolen);
  auto again = Launch({"memory=1", "-load=soul.txt"});
  EXPECT_EQ(again->ReadUntilPrefix("# new soul: ", kToolWaitMs).value_or(""), "# new soul: " + soul);
  Quit(*again);
}

TEST_F(ToolsTest, DeadlineAndQuitStopADebugSearch) {
  auto tavolen = Launch();
  tavolen->Send("\\dbg 2");
  tavolen->Send("new");
  tavolen->Send("level 0 0:1 0");  // about 25 ms a move
  tavolen->Send("go");
  ASSERT_TRUE(tavolen->ReadUntilPrefix("# moves ", kToolWaitMs));
  int64_t start = zorbbase::NowMs();
  ASSERT_TRUE(tavolen->ReadUntilPrefix("move ", kToolWaitMs));
  EXPECT_LT(zorbbase::NowMs() - start, 2000);
  tavolen->Send("level 0 60 0");  // a search of a minute and a half
  tavolen->Send("go");
  ASSERT_TRUE(tavolen->ReadUntilPrefix("# moves ", kToolWaitMs));
  start = zorbbase::NowMs();
  Quit(*tavolen);
  EXPECT_LT(zorbbase::NowMs() - start, 2000);
}

}  // namespace
}  // namespace tavtest
