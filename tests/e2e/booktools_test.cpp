// The book tool commands of the real tavolen program: usage lines, books
// built from a folder of PGN files (a quoted folder with a blank in its
// name too), loaded and saved byte for byte, merged and checked; comment
// lines that look like tags; games as editors and sites write them; missing inputs, refused commands, quoted paths
// and a collection of several gigabytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chess/book.h"
#include "tests/e2e/process_support.h"
#include "tests/e2e/tools_support.h"
#include "tests/support/scale.h"

namespace tavtest {
namespace {

using ::testsupport::Scaled;

constexpr char kGames[] =
    "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n"
    "[Event \"b\"]\n[Result \"1/2-1/2\"]\n\n1. d4 d5 2. c4 e6 1/2-1/2\n\n"
    "[Event \"c\"]\n[Result \"0-1\"]\n\n1. e4 c5 2. Nf3 d6 0-1\n";

class BookToolsTest : public ::testing::Test {
 protected:
  std::unique_ptr<Process> Launch(const std::vector<std::string>& args = {"memory=1"}) {
    return LaunchTavolen(dir.path(), args);
  }
  static std::vector<std::string> Run(Process& tavolen, const std::string& line) { return RunCommand(tavolen, line); }
  static void Quit(Process& tavolen) { QuitTavolen(tavolen); }
  void MakeFolder(const std::string& name) { std::filesystem::create_directories(dir.File(name)); }

  TempDir dir;
};

TEST_F(BookToolsTest, UsageLines) {
  auto tavolen = Launch();
  EXPECT_EQ(Run(*tavolen, "\\buildbooks"),
            (std::vector<std::string>{"# buildbooks path_of_pgn_files moves_count [type]",
                                      "# buildbooks d:\\games d:\\tavolen\\tavolen.tbk 10",
                                      "# type: 0=book, 1=extract FEN",
                                      "# NB: use \"path\" if you want to use path with embedded spaces"}));
  EXPECT_EQ(Run(*tavolen, "\\savebook"),
            (std::vector<std::string>{"# savebook book [limit]", "# book: filename.tbk",
                                      "# limit: save only positions played more than 'limit' times"}));
  EXPECT_EQ(Run(*tavolen, "\\mergebooks pgn"),
            (std::vector<std::string>{"# mergebooks books_path new_book.tbk [limit]",
                                      "# merge .tbk book files into new_book.tbk file"}));
  Quit(*tavolen);
}

TEST_F(BookToolsTest, BuildLoadSaveMergeAndCheckBooks) {
  MakeFolder("my games");
  WriteFile(dir.File("my games/set.pgn"), kGames);
  MakeFolder("twice");
  WriteFile(dir.File("twice/double.pgn"), std::string(kGames) + "\n" + kGames);
  auto tavolen = Launch();

  auto lines = Run(*tavolen, "\\buildbooks \"my games\" 4");
  EXPECT_EQ(LinesWithPrefix(lines, "# reading file 1 of 1 : set.pgn").size(), 1u);
  EXPECT_EQ(LinesWithPrefix(lines, "# 3 games parsed!").size(), 1u);
  const std::string built = ReadFile(dir.File("my games/set.tbk"));
  ASSERT_GT(built.size(), 52u);
  EXPECT_EQ(built.substr(0, 5), "ZRBBK");
  // The board is the game's position again.
  EXPECT_TRUE(StartsWith(LinesWithPrefix(Run(*tavolen, "\\"), "# white value")[0],
                         "# white value: 0.00 FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));

  // Loaded and saved again: the same bytes.
  WriteFile(dir.File("set.tbk"), built);
  lines = Run(*tavolen, "\\loadbook set.tbk");
  ASSERT_EQ(LinesWithPrefix(lines, "# book set.tbk loaded with ").size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(Run(*tavolen, "\\savebook copy.tbk").back(), "# book copy.tbk saved");
  EXPECT_EQ(ReadFile(dir.File("copy.tbk")), built);
  EXPECT_EQ(LinesWithPrefix(Run(*tavolen, "\\loadbook missing.tbk"), "# error loading missing.tbk").size(), 1u);

  // Two copies merged: every counter doubled, as the book of every game twice.
  MakeFolder("pgn");
  WriteFile(dir.File("pgn/one.tbk"), built);
  WriteFile(dir.File("pgn/two.tbk"), built);
  lines = Run(*tavolen, "\\mergebooks pgn pgn/all.tbk");
  EXPECT_EQ(LinesWithPrefix(lines, "# merging ").size(), 2u);
  Run(*tavolen, "\\buildbooks twice 4");
  EXPECT_EQ(ReadFile(dir.File("pgn/all.tbk")), ReadFile(dir.File("twice/double.tbk")));
  // A second merge leaves the merged book itself out, however its path is
  // written.
  for (const char* again : {"\\mergebooks pgn pgn/all.tbk", "\\mergebooks ./pgn pgn/all.tbk",
                            "\\mergebooks pgn ./pgn/../pgn/all.tbk"}) {
    Run(*tavolen, again);
    EXPECT_EQ(ReadFile(dir.File("pgn/all.tbk")), ReadFile(dir.File("twice/double.tbk"))) << again;
  }

  // Every book of the conversion folder reads back as written.
  lines = Run(*tavolen, "\\cvbooks");
  EXPECT_EQ(LinesWithPrefix(lines, "# reading book ").size(), 3u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "# ok"), 3);
  EXPECT_TRUE(LinesWithPrefix(lines, "# bad saved book!").empty());
  Quit(*tavolen);
}

// A missing or unreadable input is reported and changes nothing on disk
// (the EPD driver's report is in tools_test).
TEST_F(BookToolsTest, MissingInputsAreReported) {
  MakeFolder("pgn");
  WriteFile(dir.File("pgn/games.pgn"), kGames);
  auto tavolen = Launch();
  Run(*tavolen, "\\buildbooks pgn 4 1");
  const std::string book = ReadFile(dir.File("pgn/games.tbk"));
  const std::string fens = ReadFile(dir.File("pgn/games.txt"));
  ASSERT_GT(book.size(), 52u);
  ASSERT_FALSE(fens.empty());
  std::filesystem::remove(dir.File("pgn/games.pgn"));
  std::filesystem::create_symlink("/proc/self/mem", dir.File("pgn/games.pgn"));  // the first read fails
  WriteFile(dir.File("keep.tbk"), book);

  struct Case {
    std::string command;
    std::vector<std::string> said;  // in this order
  };
  const Case cases[] = {
      {"\\buildbooks pgn 4 1",
       {"# reading file 1 of 1 : games.pgn", "# error 5: Input/output error: pgn/games.pgn", "# 0 games parsed!"}},
      {"\\buildbooks typo", {"# error no pgn files: typo"}},
      {"\\mergebooks /nonexistent/typo keep.tbk", {"# error no books: /nonexistent/typo"}},
      {"\\loadbook missing.tbk", {"# error 2: No such file or directory: missing.tbk", "# error loading missing.tbk"}},
      {"\\loadsoul no soul.txt", {"# error 2: No such file or directory: no soul.txt"}},
  };
  for (const Case& c : cases) {
    const auto lines = Run(*tavolen, c.command);
    std::vector<std::string> said;
    for (const std::string& line : lines) {
      if (std::find(c.said.begin(), c.said.end(), line) != c.said.end()) said.push_back(line);
    }
    EXPECT_EQ(said, c.said) << c.command << ::testing::PrintToString(lines);
    EXPECT_TRUE(LinesWithPrefix(lines, "# saving").empty()) << c.command;
    EXPECT_TRUE(LinesWithPrefix(lines, "# new soul").empty()) << c.command;
  }
  EXPECT_EQ(ReadFile(dir.File("pgn/games.tbk")), book);
  EXPECT_EQ(ReadFile(dir.File("pgn/games.txt")), fens);
  EXPECT_EQ(ReadFile(dir.File("keep.tbk")), book);
  Quit(*tavolen);
}

// Refused before anything is written: a save onto a book that no one may
// write, and every tool command whose line holds a NUL byte (the system
// would take a path in it only up to that byte).
TEST_F(BookToolsTest, RefusedCommandsWriteNothing) {
  MakeFolder("pgn");
  WriteFile(dir.File("pgn/games.pgn"), kGames);
  WriteFile(dir.File("kept.tbk"), "old book");
  ASSERT_EQ(chmod(dir.File("kept.tbk").c_str(), 0444), 0);
  auto tavolen = Launch();
  const std::string nul(1, '\0');
  const auto refused = [](const std::string& command) {
    return "# error: " + command + " refused: its line holds a NUL byte";
  };
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"\\savebook kept.tbk", {"# error 13: kept.tbk: Permission denied", "# error saving kept.tbk"}},
      {"\\savebook a" + nul + "b.tbk", {refused("\\savebook")}},
      {"\\savebook \"a" + nul + "b.tbk\"", {refused("\\savebook")}},
      {"\\buildbooks pgn" + nul + "x 4 1", {refused("\\buildbooks")}},
      {"\\mergebooks pgn a" + nul + "b.tbk", {refused("\\mergebooks")}},
      {"\\learn a" + nul + "b.txt 1 2 5 4", {refused("\\learn")}},
      {"\\loadsoul kept" + nul + ".tbk", {refused("\\loadsoul")}},
      {"\\epd" + nul + " 0:01 kept.tbk", {refused("\\epd")}},  // in the command word too
  };
  for (const auto& [command, said] : cases) {
    EXPECT_EQ(Run(*tavolen, command), said) << ::testing::PrintToString(command);
  }
  Quit(*tavolen);
  EXPECT_EQ(ReadFile(dir.File("kept.tbk")), "old book");
  EXPECT_EQ(::testsupport::Listing(dir.path()), "kept.tbk pgn");
  EXPECT_EQ(::testsupport::Listing(dir.File("pgn")), "games.pgn");
}

// A PGN file that gives no position replaces its FEN list with an empty
// one; a list no one may write (refused even for root) is kept, and the
// run ends at its error, before the book beside it is written.
TEST_F(BookToolsTest, FenListWithoutPositions) {
  MakeFolder("gx");
  WriteFile(dir.File("gx/a.pgn"), "[Event \"x\"]\n\n1. Ke2 Ke7 *\n");
  WriteFile(dir.File("gx/a.txt"), "old list");
  auto tavolen = Launch();
  auto lines = Run(*tavolen, "\\buildbooks gx 50 1");
  EXPECT_EQ(LinesWithPrefix(lines, "# 1 games parsed!").size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(ReadFile(dir.File("gx/a.txt")), "");
  const std::string book = ReadFile(dir.File("gx/a.tbk"));
  EXPECT_EQ(book.substr(0, 5), "ZRBBK");

  WriteFile(dir.File("gx/a.txt"), "PROTECTED");
  ASSERT_EQ(chmod(dir.File("gx/a.txt").c_str(), 0444), 0);
  WriteFile(dir.File("gx/a.tbk"), "old book");
  lines = Run(*tavolen, "\\buildbooks gx 50 1");
  EXPECT_EQ(LinesWithPrefix(lines, "# error 13: gx/a.txt: Permission denied").size(), 1u)
      << ::testing::PrintToString(lines);
  EXPECT_TRUE(LinesWithPrefix(lines, "# saving book").empty());
  EXPECT_TRUE(LinesWithPrefix(lines, "# 1 games parsed!").empty());
  Quit(*tavolen);
  EXPECT_EQ(ReadFile(dir.File("gx/a.txt")), "PROTECTED");
  EXPECT_EQ(ReadFile(dir.File("gx/a.tbk")), "old book");
  EXPECT_EQ(::testsupport::Listing(dir.File("gx")), "a.pgn a.tbk a.txt");
}

// A comment line that begins with "[" (a clock comment wrapped onto its
// own line) stays in its game: one game, and only the positions it went
// through in the FEN list.
TEST_F(BookToolsTest, CommentLinesThatLookLikeTagsStayInTheirGame) {
  MakeFolder("d");
  WriteFile(dir.File("d/clocks.pgn"),
            "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 {\n[%clk 0:01:00] } Nc6\n3. d4 d5 1-0\n");
  auto tavolen = Launch();
  const auto lines = Run(*tavolen, "\\buildbooks d 400 1");
  EXPECT_EQ(LinesWithPrefix(lines, "# 1 games parsed!").size(), 1u) << ::testing::PrintToString(lines);
  Quit(*tavolen);
  const std::string list = ReadFile(dir.File("d/clocks.txt"));
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 6) << list;
  EXPECT_NE(list.find("1\t0\t0\tr1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq d3\r\n"), std::string::npos)
      << list;
  EXPECT_EQ(list.find("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3"), std::string::npos) << list;
}

// A game set up from a FEN position, with text after each of its tag
// pairs.
std::string EndgameAfterTags(const std::string& after) {
  return "[Event \"a\"]" + after + "\n[SetUp \"1\"]" + after + "\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]" + after +
         "\n[Result \"1-0\"]" + after + "\n\n1. e4 Kd7 2. e5 Ke6 1-0\n\n";
}

// Games as editors and sites write them, read by "\buildbooks": lines
// ended by CR CR LF (a CR LF file written again in text mode), blank and
// escape lines among the tag lines, moves on the line of the last tag
// pair, remarks, comments, non-breaking spaces and stray "]" after tag
// pairs, an escape line holding "{" inside a variation, a comment never
// closed, which is named and ends at the next game's tag line, whatever
// follows its pairs, and a comment that quotes a tag pair, which goes on. Each game counts its own
// result in the FEN list.
TEST_F(BookToolsTest, GamesAsEditorsAndSitesWriteThem) {
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\r\n";
  struct Case {
    const char* name;
    std::string pgn;
    const char* parsed;
    std::vector<std::string> warnings;
    long fens;             // lines of the FEN list
    std::string fenLine;   // one of them
  };
  const Case cases[] = {
      {"CR CR LF",
       "[Event \"a\"]\r\r\n[Site \"s\"]\r\r\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\r\r\n[Result \"1-0\"]\r\r\n\r\r\n"
       "1. e4 Kd7 2. e5 Ke6 1-0\r\r\n\r\r\n[Event \"b\"]\r\r\n[Result \"0-1\"]\r\r\n\r\r\n1. f3 e5 2. g4 Qh4# 0-1\r\r\n",
       "# 2 games parsed!", {}, 8, "0\t0\t1\t" + start},
      {"blank and escape lines among the tags",
       "[Event \"a\"]\n[Result \"1-0\"]\n\n[Site \"x\"]\n%note\n\n1. e4 e5 1-0\n", "# 1 games parsed!", {}, 2,
       "1\t0\t0\t" + start},
      {"moves on the tag line", "[Event \"a\"] [Result \"1-0\"] 1. e4 e5 2. Nf3 1-0\n", "# 1 games parsed!", {}, 3,
       "1\t0\t0\t" + start},
      {"an escape line holding { inside a variation",
       "[Result \"1-0\"]\n\n1. e4 ( 1. d4\n% escape { inside a variation\nd5 ) e5 2. Nf3 { real comment } Nc6 3. Bb5 1-0\n",
       "# 1 games parsed!", {}, 5, "1\t0\t0\tr1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -\r\n"},
      {"a comment never closed",
       "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 {never closed e5 1-0\n\n[Event \"b\"]\n[Result \"0-1\"]\n\n"
       "1. f3 e5 2. g4 Qh4# 0-1\n\n[Event \"c\"]\n[Result \"*\"]\n\n1. c4 *\n",
       "# 3 games parsed!", {"# warning: comment not closed in game 1: d/g.pgn"}, 4, "1\t0\t1\t" + start},
      {"a remark after a tag pair",
       "[Event \"a\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"] ; from the study\n[SetUp \"1\"]\n[Result \"1-0\"]\n\n"
       "1. e4 Kd7 2. e5 Ke6 1-0\n",
       "# 1 games parsed!", {}, 4, "1\t0\t0\t4k3/8/8/8/8/8/4P3/4K3 w - -\r\n"},
      {"non-breaking spaces, stray ] and comments after tag pairs",
       EndgameAfterTags("\xC2\xA0") + EndgameAfterTags("\xA0") + EndgameAfterTags("]") + EndgameAfterTags(" { from the web }"),
       "# 4 games parsed!", {}, 4, "4\t0\t0\t4k3/8/8/8/8/8/4P3/4K3 w - -\r\n"},
      {"a comment that quotes a tag pair on a line of its own",
       "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 {The source header read\n[Event \"Casual game\"]\nand was wrong} e5 "
       "2. Nf3 Nc6 3. Bb5 a6 1-0\n\n[Event \"b\"]\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n",
       "# 2 games parsed!", {}, 7,
       "1\t0\t0\tr1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -\r\n"},
      {"a comment never closed, then tag lines with a non-breaking space after the pair",
       "[Event \"1\"]\xC2\xA0\n\n1. e4 { never closed\n\n[Event \"2\"]\xC2\xA0\n\n1. d4 d5 *\n\n[Event \"3\"]\xC2\xA0\n\n"
       "1. c4 c5 *\n",
       "# 3 games parsed!", {"# warning: comment not closed in game 1: d/g.pgn"}, 3, "0\t0\t0\t" + start},
  };
  MakeFolder("d");
  auto tavolen = Launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.File("d/g.pgn"), c.pgn);
    const auto lines = Run(*tavolen, "\\buildbooks d 400 1");
    EXPECT_EQ(LinesWithPrefix(lines, c.parsed).size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(LinesWithPrefix(lines, "# warning"), c.warnings);
    const std::string list = ReadFile(dir.File("d/g.txt"));
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), c.fens) << list;
    EXPECT_NE(list.find(c.fenLine), std::string::npos) << list;
  }
  Quit(*tavolen);
}

// Every path argument may be written in double quotes, blanks included.
TEST_F(BookToolsTest, QuotedPaths) {
  MakeFolder("my games");
  WriteFile(dir.File("my games/set.pgn"), kGames);
  WriteFile(dir.File("my soul.txt"), "not a soul");
  auto tavolen = Launch();
  Run(*tavolen, "\\buildbooks \"my games\" 4");
  const std::string built = ReadFile(dir.File("my games/set.tbk"));
  ASSERT_GT(built.size(), 52u);
  EXPECT_EQ(Run(*tavolen, "\\loadbook \"my games/set.tbk\" 0").back(),
            "# book my games/set.tbk loaded with " + std::to_string((built.size() - 52) / 11) + " positions");
  EXPECT_EQ(Run(*tavolen, "\\savebook \"out book.tbk\" 0").back(), "# book out book.tbk saved");
  EXPECT_EQ(ReadFile(dir.File("out book.tbk")), built);
  Run(*tavolen, "\\mergebooks \"my games\" \"all of it.tbk\" 0");
  EXPECT_EQ(ReadFile(dir.File("all of it.tbk")), built);
  // The whole quoted name is read (the text is then refused: it is no soul).
  EXPECT_EQ(LinesWithPrefix(Run(*tavolen, "\\loadsoul \"my soul.txt\""), "# error loading soul: my soul.txt").size(),
            1u);
  EXPECT_EQ(LinesWithPrefix(Run(*tavolen, "\\epd 0:01 \"my soul.txt\""), "# time 1000 ms - file my soul.txt").size(),
            1u);
  Quit(*tavolen);
}

// The peak resident memory of a running process, in bytes (0 when unknown).
uint64_t PeakMemory(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (StartsWith(line, "VmHWM:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

// The FEN list text ("W\tD\tB\tFEN\r\n" lines) with every count multiplied.
std::string MultipliedFenList(const std::string& list, int64_t times) {
  std::istringstream lines(list);
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    for (int i = 0; i < 3; ++i) {
      std::string count;
      std::getline(fields, count, '\t');
      out += std::to_string(std::stoll(count) * times) + '\t';
    }
    std::string rest;  // the FEN and the CR
    std::getline(fields, rest);
    out += rest + '\n';
  }
  return out;
}

// The book of many copies: the positions of one copy's, every count times
// the copies.
void ExpectBookCounted(const std::string& one, const std::string& many, int copies) {
  zrbChess::clsBook oneBook, manyBook;
  ASSERT_TRUE(oneBook.Load(zorbbase::clsString(one.c_str()), 0));
  ASSERT_TRUE(manyBook.Load(zorbbase::clsString(many.c_str()), 0));
  ASSERT_EQ(manyBook.count, oneBook.count);
  for (int i = 0; i < oneBook.count; ++i) {
    const zrbChess::clsBookEntry* a = oneBook.items[i];
    const zrbChess::clsBookEntry* b = manyBook.items[i];
    ASSERT_EQ(b->key, a->key);
    EXPECT_EQ(b->wins, a->wins * copies);
    EXPECT_EQ(b->losses, a->losses * copies);
    EXPECT_EQ(b->draws, a->draws * copies);
  }
}

// A collection of several gigabytes, past 2 and 4 GiB (one fixture written
// many times over), is read game by game: the counts are those of one copy
// times the copies, and the program's memory stays far below the file's
// size. It is read twice: for the book alone, a few plies a game, and with
// the FEN list, every knight move, which gives millions of plies but only
// four positions. Skipped without 10 GB free. At small scale the file is
// some 40 MB, read the same way.
TEST_F(BookToolsTest, CollectionOfSeveralGigabytes) {
  const int copies = Scaled(4100, 40);  // about 4.3 GB at full size
  struct statvfs disk;
  ASSERT_EQ(statvfs(dir.path().c_str(), &disk), 0);
  const uint64_t needed = Scaled(uint64_t{10} << 30, uint64_t{1} << 30);
  if (static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize < needed) {
    GTEST_SKIP() << "less than " << (needed >> 30) << " GB free in " << dir.path();
  }
  constexpr int kKnightMoves = 600;
  // The short games and a long one: knight moves back and forth, then a
  // bulk comment after the plies read, which is cut into games but never
  // parsed.
  std::string copy = std::string(kGames) + "\n[Event \"long\"]\n[Result \"1/2-1/2\"]\n\n";
  for (int move = 1; move < kKnightMoves; move += 2) {
    copy += std::to_string(move) + ". Nf3 Nf6 " + std::to_string(move + 1) + ". Ng1 Ng8\n";
  }
  copy += std::to_string(kKnightMoves + 1) + ". Nf3 {";
  for (int i = 0; i < 16; ++i) copy += std::string(65535, 'x') + "\n";
  copy += "} 1/2-1/2\n\n";
  MakeFolder("one");
  MakeFolder("many");
  WriteFile(dir.File("one/games.pgn"), copy);
  {
    std::ofstream many(dir.File("many/games.pgn"), std::ios::binary);
    for (int i = 0; i < copies; ++i) many.write(copy.data(), static_cast<std::streamsize>(copy.size()));
    ASSERT_TRUE(many.good());
  }
  for (const std::string& arguments : {std::string("3"), std::to_string(2 * kKnightMoves).append(" 1")}) {
    const bool fenList = arguments.ends_with(" 1");
    auto tavolen = Launch();
    EXPECT_EQ(LinesWithPrefix(Run(*tavolen, "\\buildbooks one " + arguments), "# 4 games parsed!").size(), 1u);
    tavolen->Send("\\buildbooks many " + arguments);
    constexpr int kReadMs = 15 * 60 * 1000;
    EXPECT_TRUE(tavolen->ReadUntilPrefix("# " + std::to_string(4 * copies) + " games parsed!", kReadMs));
    const uint64_t peak = PeakMemory(tavolen->id());
    EXPECT_GT(peak, 0u) << arguments;
    EXPECT_LT(peak, uint64_t{1} << 30) << arguments << ": a quarter of the file";
    Quit(*tavolen);
    ExpectBookCounted(dir.File("one/games.tbk"), dir.File("many/games.tbk"), copies);
    if (fenList) {
      const std::string one = ReadFile(dir.File("one/games.txt"));
      ASSERT_FALSE(one.empty());
      EXPECT_EQ(ReadFile(dir.File("many/games.txt")), MultipliedFenList(one, copies));
    }
  }
}

TEST_F(BookToolsTest, OneGameBookAndItsListing) {
  MakeFolder("one");
  WriteFile(dir.File("one/one.pgn"), "[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
  auto tavolen = Launch();
  Run(*tavolen, "\\buildbooks one");
  const std::string book = ReadFile(dir.File("one/one.tbk"));
  ASSERT_EQ(book.size(), 74u);
  EXPECT_EQ(book.substr(10, 4), std::string("\x02\0\0\0", 4));  // two positions
  Run(*tavolen, "\\loadbook one/one.tbk");
  const auto lines = Run(*tavolen, "\\listbook");
  const auto best = LinesWithPrefix(lines, "# 98A8776C1A9B3E65");  // the position after e2e4
  ASSERT_EQ(best.size(), 2u) << ::testing::PrintToString(lines);  // its line and the best line
  EXPECT_EQ(best[0], "# 98A8776C1A9B3E65 e2e4 1 0 0 100.00%");
  EXPECT_EQ(lines.back(), best[0] + " <--- best entry");
  EXPECT_EQ(LinesWithPrefix(lines, "# ").size(), 21u);  // twenty moves and the best one
  Quit(*tavolen);
}

}  // namespace
}  // namespace tavtest
