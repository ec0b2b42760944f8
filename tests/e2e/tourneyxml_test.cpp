// Tournament descriptions as people and editors write them, run by the real
// program in tournament mode with scripted engines: a quote in element
// text, an engine commented out on one line or over several, character
// references in engine names, comments and CDATA sections in parameters,
// blanks around "=", apostrophes in arguments. The tournament plays, and
// its PGN files, standings and the engines' own arguments show the text as
// written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/process_support.h"
#include "tests/e2e/tourney_support.h"

namespace tavtest {
namespace {

constexpr int kXmlRunMs = 120000;

using ::testing::HasSubstr;
using ::testing::Not;

class TourneyXmlTest : public ::testing::Test {
 protected:
  // A scripted engine playing the fixed game, its name attribute written
  // as given (quotes included).
  std::string Scripted(const std::string& nameAttribute) {
    const std::string moves = dir.File("moves.txt");
    WriteFile(moves, "e2e4\ne7e5\ng1f3\nb8c6\n");
    return "<engine active=\"true\" name=" + nameAttribute + " protocol=\"xboard\"><filename>" + kScripted +
           "</filename><parameters>" + moves + "</parameters></engine>";
  }

  // A round robin of the engines text (the inside of <engines>) on a short
  // clock, with the PGN header tags given; the description's path.
  std::string Describe(const std::string& name, const std::string& header, const std::string& engines) {
    const std::string path = dir.File(name + ".xml");
    WriteFile(path, "<?xml version=\"1.0\"?>\n<tourney name=\"" + name +
                        "\">\n  <options><rounds>1</rounds><threads>2</threads><logfolder>logs</logfolder>"
                        "</options>\n  <clock game_ms=\"5000\" increment_ms=\"0\"/>\n  <pgn><header>" +
                        header + "</header></pgn>\n  <engines>\n" + engines + "\n  </engines>\n</tourney>\n");
    return path;
  }

  std::string Pgn(const std::string& name, int game) const {
    return ReadFile(dir.File("logs/" + name + ".T1.R1.G" + std::to_string(game) + ".pgn"));
  }

  TempDir dir;
};

// Each tournament plays its two games (Black wins both: White's engine
// resigns once the fixed game is out of moves), with the names and the
// Site tag as the description means them. The tournaments play at once.
TEST_F(TourneyXmlTest, DescriptionsAsPeopleWriteThemPlay) {
  struct Case {
    std::string name;
    std::string header;
    std::string engines;
    std::string site;  // the Site tag line of the PGN files
    std::string white, black;  // of the first game
  };
  const std::string ghost = "<engine active=\"true\" name=\"Ghost\"><filename>/x</filename></engine>";
  const Case cases[] = {
      {"quote", "<Site>ho\"me \\ away</Site>", Scripted("\"A\"") + Scripted("\"B\""),
       "[Site \"ho\\\"me \\\\ away\"]", "A", "B"},
      {"oneline", "<Site>here</Site>", Scripted("\"A\"") + "\n<!-- " + ghost + " -->\n" + Scripted("\"B\""),
       "[Site \"here\"]", "A", "B"},
      {"lines", "<Site>here</Site>",
       Scripted("\"A\"") + "\n    <!--\n    <engine active=\"true\" name=\"Ghost\">\n      <filename>/x</filename>\n"
                           "    </engine>\n    -->\n" + Scripted("\"B\""),
       "[Site \"here\"]", "A", "B"},
      {"references", "<Site>Caf&#xE9; &#8364;</Site>", Scripted("'Ren&#233; Max'") + Scripted("\"B&#xE9;a\""),
       "[Site \"Caf\xC3\xA9 \xE2\x82\xAC\"]", "Ren\xC3\xA9 Max", "B\xC3\xA9" "a"},
  };
  std::vector<std::unique_ptr<Process>> tournaments;
  for (const Case& c : cases) {
    tournaments.push_back(StartTournamentMode(Describe(c.name, c.header, c.engines), dir.path()));
  }
  for (size_t t = 0; t < tournaments.size(); ++t) {
    const Case& c = cases[t];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tournaments[t]->WaitExit(kXmlRunMs), 0);
    for (int game = 1; game <= 2; ++game) {
      const std::string pgn = Pgn(c.name, game);
      const std::string& white = game == 1 ? c.white : c.black;
      const std::string& black = game == 1 ? c.black : c.white;
      EXPECT_THAT(pgn, HasSubstr(c.site + "\r\n"));
      EXPECT_THAT(pgn, HasSubstr("[White \"" + white + "\"]\r\n[Black \"" + black + "\"]\r\n"));
      EXPECT_THAT(pgn, HasSubstr("1. e2e4 e7e5 2. g1f3 b8c6 0-1"));
    }
    // pgn-extract reads the escaped tag as one game.
    const std::string report = dir.File(c.name + ".check");
    Process check("/usr/games/pgn-extract",
                  {"-r", "-l" + report, dir.File("logs/" + c.name + ".T1.R1.G1.pgn")});
    EXPECT_EQ(check.WaitExit(kXmlRunMs), 0);
    EXPECT_THAT(ReadFile(report), HasSubstr("1 game matched out of 1."));
    const std::string log = ReadFile(dir.File("logs/" + c.name + ".log"));
    EXPECT_THAT(log, HasSubstr("\t-\t" + c.white + ": 2\r\n"));
    EXPECT_THAT(log, HasSubstr("\t-\t" + c.black + ": 2\r\n"));
    EXPECT_THAT(log, Not(HasSubstr("Ghost")));
  }
}

// A comment left open is a load error: the program says so and exits 1
// without starting a game.
TEST_F(TourneyXmlTest, UnclosedCommentIsALoadError) {
  const std::string description =
      Describe("open", "", Scripted("\"A\"") + "<!-- " + Scripted("\"Ghost\"") + Scripted("\"B\""));
  Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(description), dir.path());
  EXPECT_EQ(tavolen.WaitExit(kXmlRunMs), 1);
  EXPECT_EQ(LinesWithPrefix(tavolen.transcript(), "# error"),
            std::vector<std::string>{"# error loading " + description});
  EXPECT_FALSE(std::filesystem::exists(dir.File("logs")));
}

// A gauntlet whose engines write the arguments they were given. Its
// description writes blanks around "=" (in the kind of tournament and in
// half of the engines' active flags), a first engine's name with a line
// end and a tab, and parameters with comments, CDATA sections, line ends
// and apostrophes; a last engine, Ghost, has a program path in a CDATA
// section with a line end, and cannot start. One tournament serves every
// form, each checked on its own.
class TourneyFormsTest : public ::testing::Test {
 protected:
  static constexpr int kEngines = 8;               // scripted; Ghost comes after them
  static constexpr int kGames = 2 * kEngines;      // the first against each other, both ways

  // Plays the gauntlet of engines with these parameters after their game
  // file, written as given; its exit status.
  int Play(const char* const (&parameters)[kEngines]) {
    const std::string moves = dir.File("moves.txt");
    WriteFile(moves, "e2e4\ne7e5\ng1f3\nb8c6\n");
    std::string engines;
    for (int i = 0; i < kEngines; ++i) {
      const std::string name = i == 0 ? "A&#10;B&#9;C" : "E" + std::to_string(i);
      const std::string active = i % 3 == 1 || i == 5 ? "active = \"true\"" : "active=\"true\"";
      // Engine 3's path stands in a CDATA section on lines of its own.
      const std::string path = i == 3 ? "<![CDATA[\r\n  " + kScripted + "\r\n]]>" : kScripted;
      engines += "    <engine " + active + " name=\"" + name + "\" protocol=\"xboard\"><filename>" + path +
                 "</filename><parameters>--argv " + ArgvFile(i) + " " + moves + " " + parameters[i] +
                 "</parameters></engine>\n";
    }
    engines += "    <engine active=\"true\" name=\"Ghost\"><filename><![CDATA[/x/ghost\r\n]]></filename></engine>\n";
    const std::string path = dir.File("forms.xml");
    WriteFile(path, "<?xml version = \"1.0\"?>\n<tourney name=\"x2\" type = 'gauntlet'>\n"
                    "  <options><threads>10</threads><logfolder>logs</logfolder></options>\n"
                    "  <clock game_ms=\"5000\"/>\n  <engines>\n" + engines + "  </engines>\n</tourney>\n");
    Process tavolen(TAVOLEN_BINARY, TournamentModeArguments(path), dir.path());
    return tavolen.WaitExit(kXmlRunMs).value_or(-1);
  }

  std::string ArgvFile(int engine) const { return dir.File("argv" + std::to_string(engine) + ".txt"); }
  std::string Argv(int engine) const { return ReadFile(ArgvFile(engine)); }

  TempDir dir;
};

TEST_F(TourneyFormsTest, DescriptionFormsReachTheEnginesAndTheLogs) {
  const char* const parameters[kEngines] = {
      "one <!-- note --> two",
      "xboard <!-- script: --> rep.txt",
      "-name O'Brien -x 1",
      "--book C:\\books\\o'neil.bin --depth 3",
      "x <![CDATA[<y>]]> z 'q r'",
      "a<!--\n  several\n  lines\n-->b",
      "<![CDATA[xboard\n      rep.txt]]>",
      "a&#10;b&#13;&#10;c&#9;d",
  };
  EXPECT_EQ(Play(parameters), 0);
  const std::string log = ReadFile(dir.File("logs/x2.log"));
  {
    SCOPED_TRACE("a comment is left out as if it had not been written, a CDATA section joins as written");
    EXPECT_EQ(Argv(0), "[one]\n[two]\n");
    EXPECT_EQ(Argv(1), "[xboard]\n[rep.txt]\n");
    EXPECT_EQ(Argv(4), "[x]\n[<y>]\n[z]\n[q r]\n");
    EXPECT_EQ(Argv(5), "[ab]\n");
  }
  {
    SCOPED_TRACE("a line end is a blank in a CDATA section, and parameters split at every line end");
    EXPECT_EQ(Argv(6), "[xboard]\n[rep.txt]\n");
    EXPECT_EQ(Argv(7), "[a]\n[b]\n[c]\n[d]\n");
  }
  {
    SCOPED_TRACE("a single quote with no partner after it is an ordinary character");
    EXPECT_EQ(Argv(2), "[-name]\n[O'Brien]\n[-x]\n[1]\n");
    EXPECT_EQ(Argv(3), "[--book]\n[C:\\books\\o'neil.bin]\n[--depth]\n[3]\n");
  }
  {
    SCOPED_TRACE("blanks around = and line ends around a path lose nothing: a gauntlet of all the engines");
    for (int i = 1; i < kEngines; ++i) EXPECT_THAT(log, HasSubstr("\t-\tE" + std::to_string(i) + ": 2\r\n"));
    EXPECT_THAT(log, HasSubstr("\t-\tGhost: 0\r\n"));
    EXPECT_TRUE(std::filesystem::exists(dir.File("logs/x2.T1.R1.G" + std::to_string(kGames) + ".pgn")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("logs/x2.T1.R1.G" + std::to_string(kGames + 1) + ".pgn")));
  }
  {
    SCOPED_TRACE("a line end or tab in a name or a path is a blank: every log record keeps its fields");
    int results = 0;
    for (const std::string& line : TextLines(log)) {
      std::vector<std::string> fields;
      for (size_t from = 0, tab = 0; tab != std::string::npos; from = tab + 1) {
        tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
      }
      ASSERT_GE(fields.size(), 6u) << line;
      EXPECT_EQ(fields[4], "-") << line;
      if (fields[5] != "result") continue;
      ++results;
      EXPECT_EQ(fields.size(), 11u) << line;
      EXPECT_TRUE(fields[8] == "A B C" || fields[9] == "A B C") << line;
    }
    EXPECT_EQ(results, kGames);
    // A wins every game as Black, and Ghost's as White too.
    EXPECT_THAT(log, HasSubstr("\t-\tA B C: " + std::to_string(2 * (kEngines + 1)) + "\r\n"));
    EXPECT_THAT(ReadFile(dir.File("logs/x2.T1.R1.G1.log")), HasSubstr("new match: 'A B C' vs 'E1'"));
    EXPECT_THAT(log, HasSubstr("\tengine " + std::to_string(kEngines + 1) + "\tGhost\t/x/ghost\r\n"));
    const std::string unstarted = "Ghost has not started: # error 2: No such file or directory: /x/ghost\r\n";
    EXPECT_THAT(log, HasSubstr("\t-\t" + unstarted));
    EXPECT_THAT(ReadFile(dir.File("logs/x2.T1.R1.G" + std::to_string(kEngines) + ".log")), HasSubstr("\t" + unstarted));
  }
}

}  // namespace
}  // namespace tavtest
