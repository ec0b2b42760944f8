// Saving under hostile conditions in the real tavolen program: killed with
// SIGKILL at random moments of "\savebook", "\buildbooks" and the console's
// archive save, the file is always the old or the new whole file and
// nothing but it and its backups is left in its folder; beyond the
// file-size limit "\savebook" reports error 27 and keeps the old file.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive.h"
#include "archive/archivefile.h"
#include "tests/e2e/process_support.h"
#include "tests/e2e/tools_support.h"

namespace tavtest {
namespace {

constexpr int kTrials = 100;
constexpr int kSaveWaitMs = 20000;
using Clock = std::chrono::steady_clock;

// The first games of the fixture collection.
std::string FirstGames(int games) {
  const std::string all = ReadFile(TAVOLEN_DATA_DIR "/selfplay-1000.pgn");
  size_t end = 0;
  for (int i = 0; i < games && end != std::string::npos; ++i) end = all.find("[Event ", end + 1);
  return all.substr(0, end);
}

constexpr char kTemporaryPrefix[] = "~replace-";

// The names in folder, but for temporary files.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.path().filename().string().starts_with(kTemporaryPrefix)) names.insert(entry.path().filename());
  }
  return names;
}

// The paths of the temporary files in folder.
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(kTemporaryPrefix)) paths.push_back(entry.path());
  }
  return paths;
}

// A complete archive file as the console writes it, read to its closing word.
bool IsWholeArchive(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  kelvora::clsArchivio reader;
  kelvora::clsArchiveImage image;
  const bool whole = kelvora::ReadArchiveFile(file, reader.settings.scrambleCode, reader, image) &&
                     std::fgetc(file) == EOF;
  std::fclose(file);
  return whole;
}

bool ContainsText(const std::string& line, const std::string& text) { return line.find(text) != std::string::npos; }

// One save to interrupt: the commands that lead up to it, the command, the
// line after which the save starts (none: at once), a text of the line
// that ends it and what leaves the command afterwards (none: it ends).
struct SaveRun {
  std::vector<std::string> prepare;
  std::string command;
  std::string startMark;
  std::string endMark;
  std::string leave;
};

class SaveKillTest : public ::testing::Test {
 protected:
  // Starts tavolen, brings it up to the save and sends the command, then
  // waits for the save's start when it is marked.
  std::unique_ptr<Process> StartSave(const SaveRun& run) {
    auto tavolen = LaunchTavolen(dir.path());
    for (const std::string& line : run.prepare) RunCommand(*tavolen, line);
    tavolen->Send(run.command);
    if (!run.startMark.empty()) {
      EXPECT_TRUE(tavolen->ReadUntilPrefix(run.startMark, kSaveWaitMs)) << run.command;
    }
    return tavolen;
  }

  // Runs the save to its end once: how long it took.
  Clock::duration TimeSave(const SaveRun& run) {
    auto tavolen = StartSave(run);
    const auto start = Clock::now();
    EXPECT_TRUE(
        tavolen->ReadUntil([&](const std::string& line) { return ContainsText(line, run.endMark); }, kSaveWaitMs))
        << run.command;
    const auto took = Clock::now() - start;
    if (!run.leave.empty()) tavolen->Send(run.leave);
    QuitTavolen(*tavolen);
    return took;
  }

  // kTrials times: restore sets the files up, the save is started and
  // killed at a random moment of up to twice the time it takes, and judge
  // checks the files left. A save killed in the instant between naming its
  // finished file and renaming it over the target leaves that file, which
  // the next save removes: in folder there is never more than one, always
  // a new whole file (isNew), and none after a save that ran to its end.
  void KillTrials(const SaveRun& run, const std::string& folder, const std::function<void()>& restore,
                  const std::function<bool(const std::string& path)>& isNew, const std::function<void()>& judge) {
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(TimeSave(run)) * 2;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", window " + std::to_string(window.count()) + " us");
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> moment(0, window.count());
    int leftovers = 0;
    for (int trial = 0; trial < kTrials && !HasFailure(); ++trial) {
      SCOPED_TRACE("trial " + std::to_string(trial));
      restore();
      auto tavolen = StartSave(run);
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      EXPECT_TRUE(tavolen->Signal(SIGKILL));
      EXPECT_EQ(tavolen->WaitExit(kSaveWaitMs), 128 + SIGKILL);
      judge();
      const std::vector<std::string> left = Temporaries(folder);
      EXPECT_LE(left.size(), 1u);
      for (const std::string& path : left) EXPECT_TRUE(isNew(path)) << path;
      leftovers += static_cast<int>(left.size());
    }
    std::printf("%d kills, %d left a finished temporary file\n", kTrials, leftovers);
    TimeSave(run);
    EXPECT_EQ(Temporaries(folder), std::vector<std::string>{});
  }

  // Builds a book from the first games of the fixture in folder/name.pgn:
  // the book's bytes.
  std::string BuildBook(const std::string& folder, const std::string& name, int games) {
    std::filesystem::create_directories(dir.File(folder));
    WriteFile(dir.File(folder + "/" + name + ".pgn"), FirstGames(games));
    auto tavolen = LaunchTavolen(dir.path());
    RunCommand(*tavolen, "\\buildbooks " + folder + " 40");
    QuitTavolen(*tavolen);
    return ReadFile(dir.File(folder + "/" + name + ".tbk"));
  }

  TempDir dir;
};

TEST_F(SaveKillTest, KilledSaveBookLeavesTheOldOrTheNewBook) {
  const std::string book = BuildBook("source", "book", 60);
  const std::string old = BuildBook("old", "old", 10);
  std::filesystem::remove_all(dir.File("source"));
  std::filesystem::remove_all(dir.File("old"));
  ASSERT_GT(book.size(), 52u);
  WriteFile(dir.File("book.tbk"), book);
  const SaveRun run{{"\\loadbook book.tbk"}, "\\savebook out.tbk", "", "# book out.tbk saved", ""};
  int replaced = 0;
  KillTrials(
      run, dir.path(), [&] { WriteFile(dir.File("out.tbk"), old); },
      [&](const std::string& path) { return ReadFile(path) == book; },
      [&] {
        const std::string left = ReadFile(dir.File("out.tbk"));
        EXPECT_TRUE(left == old || left == book) << left.size() << " bytes";
        replaced += left == book;
        EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"book.tbk", "out.tbk"}));
      });
  std::printf("%d kills came after the book was replaced\n", replaced);
}

TEST_F(SaveKillTest, KilledBuildBooksLeavesTheOldOrTheNewBook) {
  const std::string old = BuildBook("old", "old", 10);
  const std::string book = BuildBook("pgn", "games", 60);
  std::filesystem::remove_all(dir.File("old"));
  ASSERT_GT(book.size(), 52u);
  const SaveRun run{{}, "\\buildbooks pgn 40", "# saving book", "games parsed!", ""};
  int replaced = 0;
  KillTrials(
      run, dir.File("pgn"), [&] { WriteFile(dir.File("pgn/games.tbk"), old); },
      [&](const std::string& path) { return ReadFile(path) == book; },
      [&] {
        const std::string left = ReadFile(dir.File("pgn/games.tbk"));
        EXPECT_TRUE(left == old || left == book) << left.size() << " bytes";
        replaced += left == book;
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"pgn"});
        EXPECT_EQ(Names(dir.File("pgn")), (std::set<std::string>{"games.pgn", "games.tbk"}));
      });
  std::printf("%d kills came after the book was replaced\n", replaced);
}

TEST_F(SaveKillTest, KilledConsoleSaveLeavesWholeArchivesAndBackups) {
  const SaveRun run{{}, "\\console", "", "to exit the console", "exit"};
  TimeSave(run);  // the first archive, which later saves keep as backups
  std::set<std::string> backups;  // seen whole; a backup never changes
  KillTrials(
      run, dir.path(), [] {}, IsWholeArchive,
      [&] {
        for (const std::string& name : Names(dir.path())) {
          if (backups.count(name) != 0) continue;
          const bool archiveName = name == "test.zrb" || name.starts_with("test.~0_");
          EXPECT_TRUE(archiveName && IsWholeArchive(dir.File(name))) << name;
          if (name != "test.zrb") backups.insert(name);
        }
        EXPECT_EQ(Names(dir.path()).count("test.zrb"), 1u);
      });
}

// A book larger than the file-size limit: "\\savebook" and "\\buildbooks"
// name the file in the error, the build ends with it instead of its
// success line, and the old books stay.
TEST_F(SaveKillTest, FileSizeLimitFailsBookSavesWithError27) {
  const std::string book = BuildBook("pgn", "all", 1000);
  ASSERT_GT(book.size(), 200u * 1024);  // beyond the limit of 100 blocks
  WriteFile(dir.File("out.tbk"), "old book");
  Process tavolen("/bin/sh", {"-c", "ulimit -f 100 && exec \"$0\" memory=1", TAVOLEN_BINARY}, dir.path());
  ASSERT_TRUE(tavolen.ReadUntilPrefix("# xorshift", kSaveWaitMs));
  RunCommand(tavolen, "\\loadbook pgn/all.tbk");
  auto lines = RunCommand(tavolen, "\\savebook out.tbk");
  EXPECT_EQ(LinesWithPrefix(lines, "# error 27: out.tbk: File too large").size(), 1u)
      << ::testing::PrintToString(lines);
  EXPECT_EQ(lines.back(), "# error saving out.tbk");
  lines = RunCommand(tavolen, "\\buildbooks pgn 40");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "# error 27: pgn/all.tbk: File too large") << ::testing::PrintToString(lines);
  EXPECT_TRUE(LinesWithPrefix(lines, "# 1000 games parsed!").empty());
  QuitTavolen(tavolen);
  EXPECT_EQ(ReadFile(dir.File("out.tbk")), "old book");
  EXPECT_EQ(ReadFile(dir.File("pgn/all.tbk")), book);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"out.tbk", "pgn"}));
  EXPECT_EQ(Names(dir.File("pgn")), (std::set<std::string>{"all.pgn", "all.tbk"}));
}

}  // namespace
}  // namespace tavtest
