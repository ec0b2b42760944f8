// The learning modes in process: a tournament of type "learning" evolves
// its five vectors over 100 generations, writing each to the soul file; the
// soul file text reads back as a soul.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "chess/engine.h"
#include "games/learning.h"
#include "games/tourney.h"
#include "tests/games/games_support.h"

namespace {

using zorbbase::clsString;
using zrbChess::testsupport::TempDirTest;
using zrbChess::testsupport::Bytes;

class LearningTest : public TempDirTest {};

TEST_F(LearningTest, LearningTournamentRunsAHundredGenerationsOfFiveVectors) {
  // No rounds: runs without games, so every total stays 0 and the order of
  // the vectors never changes.
  const std::string file = Path("learn.xml");
  zrbChess::testsupport::WriteFile(
      file, "<?xml version=\"1.0\"?>\n<tourney name=\"learn\" type=\"learning\"><options><rounds>0</rounds>"
            "<logfolder>" + dir + "</logfolder></options><engines><engine active=\"true\" name=\"solo\" "
            "protocol=\"xboard\"><filename>/bin/false</filename></engine><engine active=\"true\" name=\"duo\" "
            "protocol=\"xboard\"><filename>/bin/false</filename></engine></engines></tourney>\n");

  zrbChess::clsTourney tourney(1, clsString(file.c_str()));
  tourney.soulFile = clsString(Path("soul.txt").c_str());
  ASSERT_TRUE(tourney.Start());
  tourney.Join();

  std::vector<std::string> generations, players, vectors;
  zorbbase::clsCStrings lines;
  ASSERT_TRUE(lines.LoadFromFile(clsString(Path("learn.log").c_str())));
  for (int i = 0; i < lines.count; ++i) {
    const std::string line = Bytes(lines.GetAt(i));
    if (line.find("# learning generation ") != std::string::npos) generations.push_back(line);
    if (line.find("player ") != std::string::npos && line.find(" score\t0") != std::string::npos) {
      players.push_back(line);
    }
    if (line.find("\t#0\t") != std::string::npos) vectors.push_back(line.substr(line.find("\t#0\t") + 4));
  }
  EXPECT_EQ(generations.size(), 100u);
  ASSERT_GT(lines.count, 0);
  EXPECT_NE(Bytes(lines.GetAt(lines.count - 1)).find("\t-\t----------------- learning has finished"), std::string::npos);
  EXPECT_EQ(players.size(), 500u);
  ASSERT_EQ(vectors.size(), 500u);
  // The best vector never changes; every value stays within 0..105.
  for (size_t g = 0; g < 100; ++g) EXPECT_EQ(vectors[g * 5], vectors[0]);
  for (const std::string& v : vectors) {
    zorbbase::clsCInts values;
    values.SetText(clsString(v.c_str()), '\t', false);
    EXPECT_EQ(values.count, zrbChess::kSoulSize);
    for (int k = 0; k < values.count; ++k) {
      EXPECT_GE(values.GetAt(k), 0);
      EXPECT_LE(values.GetAt(k), 105);
    }
  }
  // The soul file holds the last vector written, readable as a soul.
  zrbChess::clsEngine engine;
  clsString soul;
  soul.LoadFromFile(clsString(Path("soul.txt").c_str()));
  engine.ParseSoul(soul);
  EXPECT_EQ(Bytes(engine.SoulToText()), Bytes(soul.After('=')) + "\t");
}

TEST_F(LearningTest, SoulFileTextHasACounterIdAndTabbedValues) {
  zrbChess::clsPlayerT first;
  zrbChess::clsPlayerT second;
  EXPECT_EQ(second.id, first.id + 1);
  for (int v : {7, 0, 104}) first.values.Add(v);
  first.SaveSoul(clsString(Path("one.txt").c_str()));
  EXPECT_EQ(zrbChess::testsupport::ReadFile(Path("one.txt")), std::to_string(first.id) + "=7\t0\t104");
}

// The soul file is replaced whole or not at all: a FIFO in its place is
// refused with an error instead of blocking, and a symbolic link stays while
// the file it names is replaced whole, as every safe save does.
TEST_F(LearningTest, SoulFileIsReplacedWholeOrRefused) {
  zrbChess::clsPlayerT vector;
  vector.values.Add(5);
  ASSERT_EQ(mkfifo(Path("fifo.txt").c_str(), 0600), 0);
  testing::internal::CaptureStdout();
  vector.SaveSoul(clsString(Path("fifo.txt").c_str()));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.rfind("# error ", 0), 0u) << printed;
  EXPECT_NE(printed.find(Path("fifo.txt")), std::string::npos) << printed;

  zrbChess::testsupport::WriteFile(Path("target.txt"), "kept");
  ASSERT_EQ(symlink(Path("target.txt").c_str(), Path("link.txt").c_str()), 0);
  testing::internal::CaptureStdout();
  vector.SaveSoul(clsString(Path("link.txt").c_str()));
  testing::internal::GetCapturedStdout();
  const std::string saved = zrbChess::testsupport::ReadFile(Path("target.txt"));
  EXPECT_EQ(saved.substr(saved.find('=')), "=5");
  struct stat st {};
  ASSERT_EQ(lstat(Path("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
