// The book tool commands of the real tavolen program: usage lines, books
// built from a folder of PGN files (a quoted folder with a blank in its
// name too), loaded and saved byte for byte, merged and checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/process_support.h"
#include "tests/e2e/tools_support.h"

namespace tavtest {
namespace {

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
  WriteWholeFile(dir.File("my games/set.pgn"), kGames);
  MakeFolder("twice");
  WriteWholeFile(dir.File("twice/double.pgn"), std::string(kGames) + "\n" + kGames);
  auto tavolen = Launch();

  auto lines = Run(*tavolen, "\\buildbooks \"my games\" 4");
  EXPECT_EQ(LinesWithPrefix(lines, "# reading file 1 of 1 : set.pgn").size(), 1u);
  EXPECT_EQ(LinesWithPrefix(lines, "# 3 games parsed!").size(), 1u);
  const std::string built = ReadWholeFile(dir.File("my games/set.tbk"));
  ASSERT_GT(built.size(), 52u);
  EXPECT_EQ(built.substr(0, 5), "ZRBBK");
  // The board is the game's position again.
  EXPECT_TRUE(StartsWith(LinesWithPrefix(Run(*tavolen, "\\"), "# white value")[0],
                         "# white value: 0.00 FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));

  // Loaded and saved again: the same bytes.
  WriteWholeFile(dir.File("set.tbk"), built);
  lines = Run(*tavolen, "\\loadbook set.tbk");
  ASSERT_EQ(LinesWithPrefix(lines, "# book set.tbk loaded with ").size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(Run(*tavolen, "\\savebook copy.tbk").back(), "# book copy.tbk saved");
  EXPECT_EQ(ReadWholeFile(dir.File("copy.tbk")), built);
  EXPECT_EQ(LinesWithPrefix(Run(*tavolen, "\\loadbook missing.tbk"), "# error loading missing.tbk").size(), 1u);

  // Two copies merged: every counter doubled, as the book of every game twice.
  MakeFolder("pgn");
  WriteWholeFile(dir.File("pgn/one.tbk"), built);
  WriteWholeFile(dir.File("pgn/two.tbk"), built);
  lines = Run(*tavolen, "\\mergebooks pgn pgn/all.tbk");
  EXPECT_EQ(LinesWithPrefix(lines, "# merging ").size(), 2u);
  Run(*tavolen, "\\buildbooks twice 4");
  EXPECT_EQ(ReadWholeFile(dir.File("pgn/all.tbk")), ReadWholeFile(dir.File("twice/double.tbk")));
  // A second merge leaves the merged book itself out.
  lines = Run(*tavolen, "\\mergebooks pgn pgn/all.tbk");
  EXPECT_EQ(LinesWithPrefix(lines, "# merging ").size(), 2u);

  // Every book of the conversion folder reads back as written.
  lines = Run(*tavolen, "\\cvbooks");
  EXPECT_EQ(LinesWithPrefix(lines, "# reading book ").size(), 3u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "# ok"), 3);
  EXPECT_TRUE(LinesWithPrefix(lines, "# bad saved book!").empty());
  Quit(*tavolen);
}

TEST_F(BookToolsTest, OneGameBookAndItsListing) {
  MakeFolder("one");
  WriteWholeFile(dir.File("one/one.pgn"), "[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
  auto tavolen = Launch();
  Run(*tavolen, "\\buildbooks one");
  const std::string book = ReadWholeFile(dir.File("one/one.tbk"));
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
