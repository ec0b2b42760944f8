// The book tools over the files of a folder: books built from PGN files,
// merged into one, and read and written back unchanged.
#include "games/booktools.h"

#include <gtest/gtest.h>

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
  EXPECT_TRUE(MergeBooks(ClsText(dir), ClsText(Path("all.tbk"))));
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
  EXPECT_FALSE(MergeBooks(ClsText(dir), ClsText(Path("missing-folder/x.tbk"))));
}

}  // namespace
}  // namespace zrbChess
