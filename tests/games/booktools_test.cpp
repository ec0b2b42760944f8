// The book tools over the files of a folder: books built from PGN files,
// merged into one, and read and written back unchanged.
#include "games/booktools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "chess/book.h"
#include "chess/engine.h"
#include "tests/games/games_support.h"

namespace zrbChess {
namespace {

using testsupport::ClsText;
using testsupport::ReadFile;
using testsupport::WriteFile;

class BookTools : public testsupport::TempDirTest {};

TEST_F(BookTools, BuildMergeAndConvert) {
  WriteFile(Path("one.pgn"), "[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
  WriteFile(Path("two.pgn"), "[Result \"0-1\"]\n\n1. e4 c5 0-1\n\n[Result \"1/2-1/2\"]\n\n1. d4 d5 1/2-1/2\n");
  WriteFile(Path("notes.txt"), "not a game");
  clsEngine board;
  testing::internal::CaptureStdout();
  EXPECT_EQ(BuildBooks(ClsText(dir), board, 50, false), 3);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("# reading file 1 of 2 : one.pgn\n"), std::string::npos) << out;
  EXPECT_NE(out.find("# saving book '" + Path("one.tbk") + "' with 2 positions\n"), std::string::npos) << out;
  EXPECT_NE(out.find("# 3 games parsed!\n"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(Path("one.tbk")).size(), 74u);

  testing::internal::CaptureStdout();
  EXPECT_TRUE(MergeBooks(ClsText(dir), ClsText(Path("all.tbk")), 0));
  const std::string merging = testing::internal::GetCapturedStdout();
  EXPECT_NE(merging.find("# saving 5 positions in " + Path("all.tbk") + "\n# done\n"), std::string::npos) << merging;
  clsBook all;
  ASSERT_TRUE(all.Load(ClsText(Path("all.tbk")), 0));
  EXPECT_EQ(all.count, 5);  // e4 counted twice, e5, c5, d4, d5
  clsEngine e4;
  ASSERT_TRUE(e4.PlayMove(zorbbase::clsString("e2e4")));
  const clsBookEntry* entry = all.Find(BookKey(e4.position));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->wins + entry->losses, 2);

  testing::internal::CaptureStdout();
  EXPECT_EQ(ConvertBooks(ClsText(dir)), 0);
  const std::string converted = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadFile(Path("all.tb2")), ReadFile(Path("all.tbk")));
  EXPECT_EQ(ReadFile(Path("two.tb3")), ReadFile(Path("two.tbk")));
  EXPECT_NE(converted.find("# reading book 3 of 3 : two.tbk\n"), std::string::npos) << converted;
  EXPECT_EQ(converted.find("# bad saved book!"), std::string::npos) << converted;
}

// A file that cannot be read keeps its old book and FEN list; the other
// files of the folder are built; a folder without PGN files writes nothing.
TEST_F(BookTools, BuildKeepsWhatItCannotRead) {
  WriteFile(Path("good.pgn"), "[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
  std::filesystem::create_symlink("/proc/self/mem", Path("bad.pgn"));  // its first read fails
  WriteFile(Path("bad.tbk"), "old book");
  WriteFile(Path("bad.txt"), "old list");
  clsEngine board;
  testing::internal::CaptureStdout();
  EXPECT_EQ(BuildBooks(ClsText(dir), board, 50, true), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("# reading file 1 of 2 : bad.pgn\n# error 5: Input/output error: " + Path("bad.pgn") +
                     "\n# reading file 2 of 2 : good.pgn\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(ReadFile(Path("bad.tbk")), "old book");
  EXPECT_EQ(ReadFile(Path("bad.txt")), "old list");
  EXPECT_EQ(ReadFile(Path("good.tbk")).size(), 74u);

  for (const std::string& folder : {Path("good.tbk"), Path("missing"), std::string("/proc/self/fdinfo")}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(BuildBooks(ClsText(folder), board, 50, false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "# error no pgn files: " + folder + "\n");
  }
}

// The target is never an input, however its path is written; a book that
// does not load is skipped; without an input that loads nothing is saved.
TEST_F(BookTools, MergeSkipsItsTargetAndBrokenBooks) {
  WriteFile(Path("one.pgn"), "[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
  clsEngine board;
  testing::internal::CaptureStdout();
  BuildBooks(ClsText(dir), board, 50, false);
  const std::string one = ReadFile(Path("one.tbk"));
  WriteFile(Path("cut.tbk"), one.substr(0, one.size() - 5));
  WriteFile(Path("none.tbk"), "not a book");
  for (const std::string& target : {Path("m.tbk"), dir + "/./m.tbk", dir + "/../" + Path("m.tbk").substr(5)}) {
    EXPECT_TRUE(MergeBooks(ClsText(dir), ClsText(target), 0)) << target;
    EXPECT_EQ(ReadFile(Path("m.tbk")), one) << target;  // run again and again: never merged into itself
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("# error loading " + Path("cut.tbk") + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("# error loading " + Path("none.tbk") + "\n"), std::string::npos) << out;

  // The limit filters the book written: one.tbk and m.tbk count each
  // position twice, which passes limit 1 and not 2.
  std::filesystem::create_directory(Path("out"));
  for (const int limit : {1, 2}) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(MergeBooks(ClsText(dir), ClsText(Path("out/limited.tbk")), limit));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFile(Path("out/limited.tbk")).size(), limit == 1 ? 74u : 52u);
  }

  std::filesystem::create_directory(Path("broken"));
  WriteFile(Path("broken/cut.tbk"), one.substr(0, 20));
  WriteFile(Path("old.tbk"), one);
  struct Case {
    std::string folder;
    std::string said;
  };
  const Case cases[] = {
      {Path("missing"), "# error no books: " + Path("missing") + "\n"},
      {Path("broken"), "# error loading " + Path("broken/cut.tbk") + "\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(MergeBooks(ClsText(c.folder), ClsText(Path("old.tbk")), 0)) << c.folder;
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    EXPECT_EQ(out.find("# saving"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(Path("old.tbk")), one) << c.folder;
  }
}

}  // namespace
}  // namespace zrbChess
