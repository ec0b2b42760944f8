// Tournament set-up from its XML description: settings and their defaults,
// players, pairings, file names, tags, the log file and the standings.
#include "games/tourney.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/spawn.h"
#include "games/tourneygame.h"
#include "tests/games/games_support.h"

namespace {

using zorbbase::clsString;
using zrbChess::clsTourney;

// Fixture over the temp-folder base: `Write` puts a file under `dir` and returns its path. The
// helpers below read a description without playing a game, so every check sees only what set-up
// builds and prints.
class TourneySetupTest : public zrbChess::testsupport::TempDirTest {
 protected:
  // A tournament read from `xml` (set-up only, nothing played); what it
  // printed goes to `printed`.
  std::unique_ptr<clsTourney> Load(const std::string& xml, std::string* printed = nullptr,
                                   const std::string& name = "t.xml") {
    // The default name "t.xml" matters to the include-loop case, whose `loop.xml` includes `t.xml`
    // back.
    const std::string path = Write(name, xml);
    // Capture starts before construction because the constructor itself prints; the
    // unreadable-file cases get their error line from the constructor alone.
    testing::internal::CaptureStdout();
    auto tourney = std::make_unique<clsTourney>(1, clsString(path.c_str()));
    // Each step gates the next: failed settings mean no players are read, and failed players mean
    // no games are made. So an unreadable description ends with `games.count` at 0.
    if (tourney->ReadSettings() && tourney->ReadPlayers()) tourney->CreateGames();
    // Always end the capture, even when the caller wants no text, so the next `Load` does not
    // start a capture inside an open one.
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return tourney;
  }

  // Builds `count` engine elements named E0, E1, … that share one `active` value. Each has a
  // quoted filename and its own parameters. Engines(1) gives `<engines><engine active="true"
  // name="E0" protocol="uci"><filename>"/bin/e0"</filename><parameters>-x
  // 0</parameters></engine></engines>`; reading drops the quotes, so the player's path is /bin/e0.
  static std::string Engines(int count, const std::string& active = "true") {
    std::string text = "<engines>";
    for (int i = 0; i < count; ++i) {
      text += "<engine active=\"" + active + "\" name=\"E" + std::to_string(i) +
              "\" protocol=\"uci\"><filename>\"/bin/e" + std::to_string(i) +
              "\"</filename><parameters>-x " + std::to_string(i) + "</parameters></engine>";
    }
    return text + "</engines>";
  }

  // Game keys in creation order, each written as the two player indexes, e.g. "1-0" for player 1
  // against player 0.
  static std::vector<std::string> GameKeys(clsTourney& t) {
    std::vector<std::string> keys;
    for (int i = 0; i < t.games.count; ++i) keys.emplace_back(t.games.GetKeyText(i).data);
    return keys;
  }

};

// Round robin gives every ordered pair i≠j, n·(n−1) games, so 8 players make 56. Gauntlet pairs
// player 0 with each other player in both orders, and learning does the same for three players.
// Fewer than two players give no pairs.
TEST(TourneyPairings, RoundRobinPairsEveryOrderedPairGauntletOnlyTheFirstPlayer) {
  using Pairs = std::vector<std::pair<int, int>>;
  EXPECT_EQ(clsTourney::Pairings(3, clsTourney::kRoundRobin),
            (Pairs{{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}}));
  EXPECT_EQ(clsTourney::Pairings(4, clsTourney::kGauntlet),
            (Pairs{{0, 1}, {0, 2}, {0, 3}, {1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(clsTourney::Pairings(3, clsTourney::kLearning), (Pairs{{0, 1}, {0, 2}, {1, 0}, {2, 0}}));
  EXPECT_TRUE(clsTourney::Pairings(1, clsTourney::kRoundRobin).empty());
  EXPECT_TRUE(clsTourney::Pairings(0, clsTourney::kGauntlet).empty());
  EXPECT_EQ(clsTourney::Pairings(8, clsTourney::kRoundRobin).size(), 56u);
}

// The type is matched without regard to case. An empty type plays as round robin, so "" and "Round
// Robin" give the same shape of keys.
TEST_F(TourneySetupTest, GamesPerKindAndPlayerCount) {
  struct Case {
    const char* type;
    int engines;
    std::vector<std::string> keys;
  };
  // Both single-engine rows must still print a count line, "0 games created".
  const Case cases[] = {
      {"", 3, {"0-1", "0-2", "1-0", "1-2", "2-0", "2-1"}},
      {"Round Robin", 2, {"0-1", "1-0"}},
      {"GAUNTLET", 4, {"0-1", "0-2", "0-3", "1-0", "2-0", "3-0"}},
      {"gauntlet", 1, {}},
      {"", 1, {}},
  };
  for (const Case& c : cases) {
    std::string printed;
    auto t = Load(std::string("<tourney name=\"T\" type=\"") + c.type + "\"><options/>" +
                      Engines(c.engines) + "</tourney>",
                  &printed);
    EXPECT_EQ(GameKeys(*t), c.keys) << c.type << " " << c.engines;
    // The count goes out as a log record; records carry "\t-\t" before their text.
    const std::string created = std::to_string(c.keys.size()).append(" games created\n");
    EXPECT_NE(printed.find("\t-\t" + created), std::string::npos);
    // Game numbers run from 1 in creation order, so index i holds game i+1.
    for (int i = 0; i < t->games.count; ++i) EXPECT_EQ(t->games.GetItem(i)->gameNumber, i + 1);
  }
}

// Only active="true", in any case, makes a player: "yes" and a missing flag do not. An engine
// inside a nested group element still counts.
TEST_F(TourneySetupTest, PlayersComeFromActiveEnginesOnlyAndKeepTheirCount) {
  std::string printed;
  auto t = Load(
      "<?xml version=\"1.0\"?><tourney name=\"Cup\"><engines>"
      "<engine active=\"TRUE\" name=\"Alpha\" protocol=\"uci\"><filename>\"/opt/alpha engine\"</filename>"
      "<parameters>-threads 1</parameters></engine>"
      "<engine active=\"yes\" name=\"Skipped\"><filename>/bin/no</filename></engine>"
      "<engine name=\"NoFlag\"/>"
      "<group><engine active=\"true\" name=\"Beta\"><filename>beta</filename></engine></group>"
      "</engines></tourney>",
      &printed);
  // Two players remain of the four engine elements: Alpha and Beta.
  ASSERT_EQ(t->players.count, 2);
  const zrbChess::clsPlayer& alpha = *t->players.GetItem(0);
  EXPECT_STREQ(alpha.name.data, "Alpha");
  EXPECT_STREQ(alpha.protocol.data, "uci");
  EXPECT_STREQ(alpha.filename.data, "/opt/alpha engine");
  EXPECT_STREQ(alpha.parameters.data, "-threads 1");
  const zrbChess::clsPlayer& beta = *t->players.GetItem(1);
  EXPECT_STREQ(beta.name.data, "Beta");
  // With no protocol attribute the protocol stays empty.
  EXPECT_EQ(beta.protocol.GetLength(), 0);
  // Lookup by name ignores case: "beta" finds Beta at index 1.
  EXPECT_EQ(t->players.FindByName("beta"), 1);
  // The engine number in the log counts every engine element in document order, skipped ones
  // included. That is why Beta, the fourth element, is "engine 4" even though it is the second
  // player.
  EXPECT_NE(printed.find("\t-\tengine 1\tAlpha\t/opt/alpha engine\n"), std::string::npos);
  EXPECT_NE(printed.find("\t-\tengine 4\tBeta\tbeta\n"), std::string::npos);
  EXPECT_EQ(printed.find("Skipped\t"), std::string::npos);
  // The engines element is echoed as compact XML.
  EXPECT_NE(printed.find("<engines><engine active=\"TRUE\""), std::string::npos);
  // Two players under the default round robin make 2 games.
  EXPECT_EQ(t->games.count, 2);
}

// Expected clock fields and time-control tag for each description body.
TEST_F(TourneySetupTest, OptionsAndClockDefaults) {
  struct Case {
    const char* body;
    int rounds, threads, moves, gameMs, incrementMs;
    const char* timeControl;
  };
  // Defaults with options but no clock: 1 round, 1 thread, 0 moves, 60000 ms. A clock that is
  // present but has an empty game_ms takes 300000 ms instead. Threads of 0 or below become 1,
  // while rounds "x" becomes 0.
  const Case cases[] = {
      // No options: the clock element is ignored, whatever it holds.
      {"<clock moves_per_second=\"40\" game_ms=\"1000\" increment_ms=\"5\"/>", 1, 1, 0, 60000, 0, "60"},
      {"<clock game_ms=\"soon\"/>", 1, 1, 0, 60000, 0, "60"},
      {"<options/>", 1, 1, 0, 60000, 0, "60"},
      {"<options><rounds>3</rounds><threads>4</threads></options>"
       "<clock moves_per_second=\"40\" game_ms=\"300000\" increment_ms=\"2000\"/>",
       3, 4, 40, 300000, 2000, "40/300+2"},
      // Absent or empty clock attributes take their own defaults.
      {"<options><threads>0</threads></options><clock game_ms=\"\"/>", 1, 1, 0, 300000, 0, "300"},
      {"<options><threads>-5</threads><rounds>x</rounds></options><clock increment_ms=\"999\" game_ms=\"9500\"/>",
       0, 1, 0, 9500, 999, "9.5+0.999"},
      // Sub-second parts are written as played.
      {"<options/><clock moves_per_second=\"10\" game_ms=\"3500\"/>", 1, 1, 10, 3500, 0, "10/3.5"},
      {"<options/><clock game_ms=\"60000\" increment_ms=\"500\"/>", 1, 1, 0, 60000, 500, "60+0.5"},
      {"<options/><clock game_ms=\"1250\" increment_ms=\"1010\"/>", 1, 1, 0, 1250, 1010, "1.25+1.01"},
      {"<options/><clock game_ms=\"999\" increment_ms=\"2001\"/>", 1, 1, 0, 999, 2001, "0.999+2.001"},
  };
  for (const Case& c : cases) {
    auto t = Load(std::string("<tourney name=\"T\">") + c.body + Engines(2) + "</tourney>");
    SCOPED_TRACE(c.body);
    // Checked one by one so the trace shows which setting differs.
    EXPECT_EQ(t->rounds, c.rounds);
    EXPECT_EQ(t->threads, c.threads);
    EXPECT_EQ(t->clockMoves, c.moves);
    EXPECT_EQ(t->clockGameMs, c.gameMs);
    EXPECT_EQ(t->clockIncrementMs, c.incrementMs);
    // The tag is seconds, with "moves/" in front when moves is nonzero and "+increment" when the
    // increment is nonzero. Sub-second parts are written without trailing zeros. Trace: 40 moves,
    // 300000 ms and 2000 ms give "40/300+2"; 1250 ms with 1010 ms gives "1.25+1.01".
    EXPECT_STREQ(t->TimeControlTag().data, c.timeControl);
    EXPECT_FALSE(t->echoGames);
  }
  // The echo option is read without regard to case and is handed to each game made.
  auto echo = Load("<tourney><options><echo>True</echo></options>" + Engines(2) + "</tourney>");
  EXPECT_TRUE(echo->echoGames);
  EXPECT_TRUE(echo->games.GetItem(0)->echo);
}

// Backslashes in the folder become '/', and the trailing separator goes. The log is `<name>.log`,
// and the PGN base is `<name>.T<tournament number>`.
TEST_F(TourneySetupTest, FilePathsFollowTheLogFolder) {
  auto t = Load("<tourney name=\"Cup\"><options><logfolder>" + dir +
                "\\logs\\</logfolder></options>" + Engines(2) + "</tourney>");
  EXPECT_EQ(std::string(t->logFile.data), dir + "/logs/Cup.log");
  EXPECT_EQ(std::string(t->pgnBase.data), dir + "/logs/Cup.T1");
  // A game's PGN path adds ".R<round>.G<game>" to the base.
  EXPECT_EQ(std::string(t->GamePgnPath(2, 6).data), dir + "/logs/Cup.T1.R2.G6.pgn");
  // Games made at set-up carry round 0; index 1 is game 2.
  EXPECT_EQ(std::string(t->games.GetItem(1)->pgnFile.data), dir + "/logs/Cup.T1.R0.G2.pgn");

  // Without a log folder there is no log file, and the PGN base is a bare relative name.
  auto bare = Load("<tourney name=\"Cup\"><options/>" + Engines(2) + "</tourney>");
  EXPECT_EQ(bare->logFile.GetLength(), 0);
  EXPECT_STREQ(bare->pgnBase.data, "Cup.T1");
}

TEST_F(TourneySetupTest, IncludedEnginesAndByteOrderMarkReadLikeInlineOnes) {
  // `substr(9)` drops the leading "<engines>" (9 characters), so the included file holds the
  // engine list under its own engines element.
  Write("sub/engines.xml", "<engines>" + Engines(3).substr(9));
  // The leading bytes form a UTF-8 byte order mark that reading must skip. The `qz:include`
  // attribute brings in the named file in place of the element. The path is resolved relative to
  // the description's folder.
  auto included = Load("\xEF\xBB\xBF<tourney name=\"I\"><options/>"
                       "<engines qz:include=\"sub/engines.xml\"/></tourney>");
  EXPECT_EQ(included->players.count, 3);
  EXPECT_EQ(included->games.count, 6);
  EXPECT_STREQ(included->players.GetItem(2)->filename.data, "/bin/e2");
}

TEST_F(TourneySetupTest, UnreadableDescriptionsAreReported) {
  // An empty file, a mismatched end tag, trailing text after the root, a root other than tourney,
  // and plain text each fail to load.
  const std::string cases[] = {"", "<tourney><options></option></tourney>",
                               "<tourney></tourney><", "<other/>", "plain text"};
  for (const std::string& text : cases) {
    std::string printed;
    auto t = Load(text, &printed);
    EXPECT_FALSE(t->Loaded()) << text;
    // The only output is one error line naming the path; no log records follow.
    EXPECT_EQ(printed, "# error loading " + dir + "/t.xml\n") << text;
    EXPECT_EQ(t->games.count, 0);
  }
  // A file that cannot be read names the system's reason.
  std::filesystem::create_directory(dir + "/folder.xml");
  // For a file that cannot be opened, the constructor prints the system's error number and text,
  // then the path.
  const std::pair<std::string, std::string> unreadable[] = {
      {"none.xml", "# error 2: No such file or directory: " + dir + "/none.xml\n"},
      {"folder.xml", "# error 21: Is a directory: " + dir + "/folder.xml\n"},
  };
  for (const auto& [file, error] : unreadable) {
    testing::internal::CaptureStdout();
    // Constructed directly, not through `Load`, so the check sees the constructor's output alone
    // and no set-up steps run.
    clsTourney missing(1, clsString((dir + "/" + file).c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), error);
    EXPECT_FALSE(missing.Loaded());
    // `CanPlay` is false too, so nothing would start.
    EXPECT_FALSE(missing.CanPlay());
  }
  // Without engines nothing is logged or played.
  std::string printed;
  // A description with no engines still loads, but logs nothing at all, not even its name.
  auto empty = Load("<tourney name=\"E\"><options/></tourney>", &printed);
  EXPECT_TRUE(empty->Loaded());
  EXPECT_EQ(printed, "");
  EXPECT_EQ(empty->players.count, 0);
}

// A clock without options is ignored, and one line says so; with options
// nothing is said.
TEST_F(TourneySetupTest, AClockWithoutOptionsIsSaidToBeIgnored) {
  // Each body pairs with whether the ignored-clock note must appear.
  const std::pair<std::string, bool> bodies[] = {
      {"<clock game_ms=\"1000\"/>", true},
      {"<clock game_ms=\"soon\"/>", true},
      {"<options/><clock game_ms=\"1000\"/>", false},
      {"", false},
  };
  for (const auto& [body, said] : bodies) {
    std::string printed;
    auto t = Load("<tourney name=\"T\">" + body + Engines(2) + "</tourney>", &printed);
    EXPECT_TRUE(t->Loaded()) << body;
    const std::string line = "# clock ignored: the description has no <options>\n";
    // Position 0 means the note is the very first thing printed.
    EXPECT_EQ(printed.find(line) == 0, said) << printed;
    // Searching from position 1 finds no second copy: the note appears at most once.
    EXPECT_EQ(printed.find(line, 1), std::string::npos) << printed;
  }
}

// Whether a description can be played is known before anything runs:
// it is read, and at least two of its engines are active.
TEST_F(TourneySetupTest, CanPlayNeedsTwoActiveEngines) {
  // `CanPlay` counts active engines, and active="True" counts. X is inactive, so only Y and Z play
  // in the second case, while Y alone in the third is too few.
  const std::pair<std::string, bool> cases[] = {
      {"<tourney name=\"c\">" + Engines(2) + "</tourney>", true},
      {"<tourney><engines><engine active=\"false\" name=\"X\"/><engine active=\"True\" name=\"Y\"/>"
       "<engine active=\"true\" name=\"Z\"/></engines></tourney>", true},
      {"<tourney><engines><engine active=\"false\" name=\"X\"/><engine active=\"true\" name=\"Y\"/>"
       "</engines></tourney>", false},
      {"<tourney name=\"c\">" + Engines(1) + "</tourney>", false},
      {"<tourney name=\"c\">" + Engines(2, "no") + "</tourney>", false},
      {"<tourney name=\"c\"></tourney>", false},
  };
  for (const auto& [xml, playable] : cases) {
    const std::string path = Write("c.xml", xml);
    testing::internal::CaptureStdout();
    clsTourney t(1, clsString(path.c_str()));
    // The error line is printed only when the answer is false, so a playable description prints
    // nothing.
    EXPECT_EQ(t.CanPlay(), playable) << xml;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, playable ? "" : "# error tourney: fewer than two engines\n") << xml;
  }
}

// Attributes with blanks around "=" count, and a name's control
// characters are blanks in the log and the players, so every log record
// stays on its line. A line end in a CDATA section is a blank, as in the
// rest of the text, and the parameters split at every line end; a path
// keeps a line end written as a reference, and the log shows it as a blank.
TEST_F(TourneySetupTest, SpacedAttributesAndControlCharactersInNamesAndPaths) {
  std::string printed;
  // The attributes `name = "x2"`, `active = "true"` and single-quoted values are all read as
  // written. The references &#10;, &#9; and &#13; are line feed, tab and carriage return.
  auto t = Load("<tourney name = \"x2\"><options/><engines>"
                "<engine active = \"true\" name=\"A&#10;B&#9;C\"><filename>/bin/a</filename></engine>"
                "<engine active= 'true' name =\"D&#13;\"><filename>/bin/d</filename></engine>"
                "<engine active='true' name='F'><filename><![CDATA[/bin/f\r\n]]></filename>"
                "<parameters><![CDATA[xboard\n      rep.txt]]> a&#10;b</parameters></engine>"
                "<engine active='true' name='G'><filename>/bin/g&#10;h</filename></engine>"
                "</engines></tourney>",
                &printed);
  EXPECT_STREQ(t->name.data, "x2");
  ASSERT_EQ(t->players.count, 4);
  // Line feed and tab in a name become single blanks: "A B C".
  EXPECT_STREQ(t->players.GetItem(0)->name.data, "A B C");
  // A trailing carriage return in a name becomes a trailing blank, which is kept.
  EXPECT_STREQ(t->players.GetItem(1)->name.data, "D ");
  const zrbChess::clsPlayer& f = *t->players.GetItem(2);
  // The CDATA's trailing CR LF is trimmed off the path.
  EXPECT_STREQ(f.filename.data, "/bin/f");
  zorbbase::clsCStrings args;
  // `SplitArguments` splits the parameters the way a program's arguments are split, so blanks and
  // line ends both separate words.
  zorbbase::SplitArguments(f.parameters, args);
  std::vector<std::string> split;
  for (int i = 0; i < args.count; ++i) split.emplace_back(args.GetAt(i).data);
  // The CDATA part gives "xboard" and "rep.txt", and " a&#10;b" after it gives "a" and "b".
  EXPECT_EQ(split, (std::vector<std::string>{"xboard", "rep.txt", "a", "b"})) << f.parameters.data;
  // A line end written as a reference inside a path stays in the player's path.
  EXPECT_STREQ(t->players.GetItem(3)->filename.data, "/bin/g\nh");
  EXPECT_NE(printed.find("\t-\tengine 1\tA B C\t/bin/a\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\t-\tengine 3\tF\t/bin/f\n"), std::string::npos) << printed;
  // The same path shows a blank in the log record.
  EXPECT_NE(printed.find("\t-\tengine 4\tG\t/bin/g h\n"), std::string::npos) << printed;
  // Every byte of every log line is a tab or at least 0x20, so no record breaks across lines.
  const zorbbase::clsCStrings lines = t->LogLines();
  for (int i = 0; i < lines.count; ++i) {
    for (const char c : lines.GetAt(i).View()) EXPECT_TRUE(c == '\t' || static_cast<unsigned char>(c) >= 0x20);
  }
}

// White space around a program path, line ends included, is no part of
// it, however the description writes it: a CDATA section on lines of its
// own, plain text, references, blanks around quotes. White space inside
// the path stays.
TEST_F(TourneySetupTest, WhiteSpaceAroundAProgramPathIsNoPartOfIt) {
  // Each pair is the filename as written and the path expected. The surrounding quotes in the
  // sixth row go with the blanks, while the doubled blank inside the seventh stays.
  const std::pair<std::string, std::string> cases[] = {
      {"<![CDATA[\r\n  /usr/games/fairymax\r\n]]>", "/usr/games/fairymax"},
      {"<![CDATA[\n\t/usr/games/fairymax \n]]>", "/usr/games/fairymax"},
      {"<![CDATA[\r\r\n/usr/games/fairymax\r]]>", "/usr/games/fairymax"},
      {"\r\n  /usr/games/fairymax\r\n", "/usr/games/fairymax"},
      {"&#13;&#10;&#9;/usr/games/fairymax&#10;", "/usr/games/fairymax"},
      {" <![CDATA[ \"/opt/my engine\" ]]>\n", "/opt/my engine"},
      {"<![CDATA[\r\n/opt/my  engine\r\n]]>", "/opt/my  engine"},
      {"/opt/a&#10;b", "/opt/a\nb"},
  };
  for (const auto& [written, path] : cases) {
    std::string printed;
    auto t = Load("<tourney name=\"p\"><options/><engines><engine active=\"true\" name=\"A\"><filename>" +
                      written + "</filename></engine></engines></tourney>",
                  &printed);
    ASSERT_EQ(t->players.count, 1) << written;
    EXPECT_EQ(std::string(t->players.GetItem(0)->filename.data), path) << written;
  }
}

// Clock values that cannot be played, and include loops, refuse the
// description when it is loaded: nothing is played, tournament mode exits 1.
TEST_F(TourneySetupTest, UnplayableClocksAndIncludeLoopsRefuseTheDescription) {
  // Each clock attribute paired with the attribute named in its error. game_ms must be positive;
  // every value must be plain decimal digits with no sign, blank, fraction, unit or exponent,
  // within 32-bit signed range. 2147483648 is one past that limit.
  const std::pair<std::string, std::string> clocks[] = {
      {"game_ms=\"0\"", "game_ms"},          {"game_ms=\"-5\"", "game_ms"},
      {"game_ms=\"soon\"", "game_ms"},       {"increment_ms=\"-5\"", "increment_ms"},
      {"moves_per_second=\"-1\"", "moves_per_second"},
      // Anything but a whole number in range, where it used to read as 0
      // or be clamped.
      {"increment_ms=\"x\"", "increment_ms"},     {"moves_per_second=\"x\"", "moves_per_second"},
      {"game_ms=\"99999999999\"", "game_ms"},     {"game_ms=\"2147483648\"", "game_ms"},
      {"game_ms=\"1.5\"", "game_ms"},             {"increment_ms=\"500ms\"", "increment_ms"},
      {"increment_ms=\" 500\"", "increment_ms"},  {"moves_per_second=\"+4\"", "moves_per_second"},
      {"game_ms=\"1000\" increment_ms=\"5e2\"", "increment_ms"},
  };
  for (const auto& [clock, attribute] : clocks) {
    std::string printed;
    // With options present the clock is read, so a bad value refuses the whole description.
    auto t = Load("<tourney name=\"v\"><options/><clock " + clock + "/>" + Engines(2) + "</tourney>", &printed);
    EXPECT_FALSE(t->Loaded()) << clock;
    // An exit status of 1 marks the refusal.
    EXPECT_EQ(t->ExitStatus(), 1);
    EXPECT_EQ(printed, "# error tourney value: clock/" + attribute + "\n") << clock;
  }
  std::string printed;
  // Edge values accepted: game_ms of 1, zero increment and moves, the 32-bit maximum, and leading
  // zeros ("007").
  for (const char* clock : {"game_ms=\"1\" increment_ms=\"0\" moves_per_second=\"0\"",
                            "game_ms=\"2147483647\" increment_ms=\"2147483647\" moves_per_second=\"007\""}) {
    auto playable = Load("<tourney name=\"v\"><options/><clock " + std::string(clock) + "/>" + Engines(2) +
                         "</tourney>", &printed);
    EXPECT_TRUE(playable->Loaded()) << clock;
    EXPECT_EQ(playable->ExitStatus(), 0);
    EXPECT_EQ(printed.find("# error"), std::string::npos) << printed;
  }

  // `loop.xml` includes `t.xml`, the description `Load` writes by default, so the include chain
  // leads back to its own start.
  Write("loop.xml", "<r><y qz:include=\"t.xml\"/></r>");
  auto looped = Load("<tourney name=\"v\"><options/><x qz:include=\"loop.xml\"/>" + Engines(2) + "</tourney>",
                     &printed);
  EXPECT_FALSE(looped->Loaded()) << printed;
  EXPECT_EQ(looped->ExitStatus(), 1);
}

// Run to its end, a description with no "engines" element, none or one
// active engine is refused and makes no file.
TEST_F(TourneySetupTest, FewerThanTwoEnginesPlayNothing) {
  // These cover no engines element, an empty one, one engine, and two inactive engines.
  for (const std::string& engines : {std::string(), Engines(0), Engines(1), Engines(2, "false")}) {
    SCOPED_TRACE(engines);
    const std::string path = Write("few.xml", "<tourney name=\"few\"><options><logfolder>" + dir +
                                                  "/few</logfolder></options>" + engines + "</tourney>");
    clsTourney t(1, clsString(path.c_str()));
    testing::internal::CaptureStdout();
    // `Start` succeeds even for an unplayable description. The refusal shows only in the printed
    // line and the exit status.
    ASSERT_TRUE(t.Start());
    // Waiting for the run's end makes the output and exit status final before they are checked.
    t.Join();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("# error tourney: fewer than two engines\n"), std::string::npos) << printed;
    // No "no such file" error appears: a refused run never tries to open its log.
    EXPECT_EQ(printed.find("# error 2"), std::string::npos) << printed;
    EXPECT_EQ(t.ExitStatus(), 1);
    // The log folder is never made.
    EXPECT_FALSE(std::filesystem::exists(dir + "/few"));
  }
}

// Two spellings of one folder name one log: a later tournament of the
// same name writes its own, numbered as its PGN files are, whether the
// earlier one still runs or has ended. The folder need not exist yet.
TEST_F(TourneySetupTest, LaterTournamentOfOneNameNeverTakesAnEarliersLog) {
  namespace fs = std::filesystem;
  fs::create_directories(dir + "/logs");
  fs::create_directories(dir + "/sub");
  fs::create_directory_symlink(dir + "/logs", dir + "/link");
  // This spelling is relative to the current directory, so it names `dir/logs` without the temp
  // path in it.
  const std::string relative = fs::relative(dir + "/logs", fs::current_path()).string();
  // Each pair spells one folder in two ways: relative and absolute, with "..", through a symlink,
  // with a backslash, or with "." and ".." in a folder not yet made.
  const std::pair<std::string, std::string> spellings[] = {
      {relative, dir + "/logs"},
      {dir + "/logs", dir + "/sub/../logs/"},
      {dir + "/link", dir + "/logs"},
      {dir + "/logs", dir + "\\logs"},
      {dir + "/new/deep", dir + "/new/./x/../deep"},
  };
  int n = 0;
  for (const auto& [first, second] : spellings) {
    SCOPED_TRACE(first + " then " + second);
    const std::string name = "dup" + std::to_string(++n);
    // Writes the named description with the given folder, then reads settings only, under the
    // given tournament number.
    const auto read = [&](int number, const std::string& folder) {
      const std::string path = Write(name + ".xml", "<tourney name=\"" + name + "\"><options><logfolder>" + folder +
                                                        "</logfolder></options></tourney>");
      auto t = std::make_unique<clsTourney>(number, clsString(path.c_str()));
      EXPECT_TRUE(t->ReadSettings());
      return t;
    };
    auto earlier = read(1, first);
    // The first tournament of a name takes the plain `<name>.log`.
    const std::string plain(earlier->logFile.data);
    EXPECT_TRUE(plain.ends_with("/" + name + ".log")) << plain;
    auto later = read(2, second);
    // The later one, in the same folder, gets `<name>.T2.log`, written in its own spelling of the
    // folder.
    EXPECT_EQ(std::string(later->logFile.data),
              std::string(zorbbase::CombinePath(second.c_str(), (name + ".T2.log").c_str()).data));
    // Settings read again keep the tournament's own name.
    EXPECT_TRUE(earlier->ReadSettings());
    // Re-reading settings must not see the tournament's own earlier claim as taken by someone
    // else.
    EXPECT_EQ(std::string(earlier->logFile.data), plain);
    earlier.reset();
    later.reset();
    // Even after both objects are gone, a third tournament of the name still gets a numbered log,
    // not the plain one.
    EXPECT_TRUE(std::string(read(3, first)->logFile.data).ends_with("/" + name + ".T3.log"));
  }
  // Another folder is another log.
  const std::string other = dir + "/other";
  // Another folder has no claims, so dup1 gets the plain name there.
  EXPECT_EQ(std::string(Load("<tourney name=\"dup1\"><options><logfolder>" + other + "</logfolder></options></tourney>")
                            ->logFile.data),
            other + "/dup1.log");
}

// A name whose numbered log another tournament has taken (by its own name,
// or by the same number) gets the first free "-<k>" after the number.
TEST_F(TourneySetupTest, TakenNumberedLogNameGetsTheFirstFreeSuffix) {
  // A fresh folder keeps these claims apart from earlier tests.
  const std::string folder = dir + "/suffix";
  // Each row is a tournament name, its number and the log it must get.
  const struct {
    const char* name;
    int number;
    const char* log;
  } claims[] = {
      {"cup", 1, "cup.log"},          {"cup.T3", 2, "cup.T3.log"},       {"cup", 3, "cup.T3-2.log"},
      {"cup", 3, "cup.T3-3.log"},     {"cup.T3-2", 5, "cup.T3-2.T5.log"}, {"cup.T3-4", 6, "cup.T3-4.log"},
      {"cup", 3, "cup.T3-5.log"},
  };
  // Every tournament is kept alive so all claims stay in force while later ones are read.
  std::vector<std::unique_ptr<clsTourney>> held;
  for (const auto& claim : claims) {
    SCOPED_TRACE(std::string(claim.name) + " " + std::to_string(claim.number));
    const std::string path = Write("suffix.xml", std::string("<tourney name=\"") + claim.name +
                                                     "\"><options><logfolder>" + folder +
                                                     "</logfolder></options></tourney>");
    held.push_back(std::make_unique<clsTourney>(claim.number, clsString(path.c_str())));
    ASSERT_TRUE(held.back()->ReadSettings());
    EXPECT_EQ(std::string(held.back()->logFile.data), folder + "/" + claim.log);
  }
  // Settings read again keep the tournament's own suffixed name.
  ASSERT_TRUE(held[2]->ReadSettings());
  EXPECT_EQ(std::string(held[2]->logFile.data), folder + "/cup.T3-2.log");
}

TEST_F(TourneySetupTest, RoundTagsInOrderWithDescriptionOverrides) {
  // The header tags: Site replaces the built-in value in place, and Annotator is appended after
  // Result. A ZorbRound from the description does not replace the computed one, and the empty and
  // nested elements add nothing.
  auto t = Load(
      "<tourney name=\"Cup\"><options/><clock game_ms=\"60000\" increment_ms=\"500\"/>"
      "<pgn><header><Site>Lab</Site><ZorbRound>no</ZorbRound><Annotator>me</Annotator>"
      "<Empty/><Nested><x>1</x></Nested></header></pgn>" +
      Engines(2) + "</tourney>");
  // The round is set by hand because nothing was played.
  t->currentRound = 2;
  zorbbase::clsStrings tags;
  // The first player passed is White and the second Black, so E1 plays White here.
  t->RoundTags(2, *t->players.GetItem(1), *t->players.GetItem(0), tags);
  // ZorbTimeControl is moves:game ms:increment ms from the clock (0:60000:500), and TimeControl is
  // the tag checked above. Date stays empty.
  EXPECT_STREQ(tags.Join(clsString("|"), true).data,
               "Event=Cup|Site=Lab|Date=|Round=2|ZorbRound=1:2:2|"
               "ZorbSoftware=Tavolen 3.1.24 - https://github.com/tavolen/tavolen|"
               "ZorbTimeControl=0:60000:500|TimeControl=60+0.5|White=E1|Black=E0|Result=*|Annotator=me");
}

TEST_F(TourneySetupTest, LogLinesGoToTheLogFileWithCrLf) {
  // Three players make a log folder, a log name and standings to check.
  auto t = Load("<tourney name=\"L\"><options><logfolder>" + dir + "</logfolder></options>" +
                Engines(3) + "</tourney>");
  // Scores are set directly, so the standings need no games.
  t->players.GetItem(0)->AddScore(4);
  t->players.GetItem(1)->AddScore(4);
  t->players.GetItem(2)->AddScore(2);
  testing::internal::CaptureStdout();
  t->LogStandings();
  // The flush puts buffered records into L.log.
  t->FlushLog();
  // The standings also go to stdout, and that copy is dropped here.
  testing::internal::GetCapturedStdout();
  const std::string log = zrbChess::testsupport::ReadFile(dir + "/L.log");
  std::vector<std::string> texts;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // Each log line ends in CR LF; `getline` leaves the CR.
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    // number, milliseconds, round, game, "-", text
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
    ASSERT_GE(fields.size(), 6u) << line;
    // Field 0 is the tournament number. Round and game are 0 for records outside any game.
    EXPECT_EQ(fields[0], "1");
    EXPECT_EQ(fields[2], "0");
    EXPECT_EQ(fields[3], "0");
    EXPECT_EQ(fields[4], "-");
    // Keeps only the text after the "\t-\t" marker.
    texts.push_back(line.substr(line.find("\t-\t") + 3));
  }
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(texts[0], "tourney L");
  EXPECT_EQ(texts[1], "engine 1\tE0\t/bin/e0");
  // The standings are the last five records: a banner, one line per player in player order, and a
  // closing rule.
  const std::vector<std::string> tail(texts.end() - 5, texts.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"----------------- tournament has finished", "E0: 4", "E1: 4",
                                            "E2: 2", "-----------------"}));
  // E0 scored 4, and that is the value returned.
  EXPECT_EQ(t->FirstPlayerScore(), 4);
}

}  // namespace
