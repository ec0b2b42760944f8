/*
 * Checks clsFile::ReadDirectory and CreateFolders against a temporary folder filled by the
 * fixture. ReadDirectory appends one clsFile for each matching regular file or link to one, sorted
 * by name and keyed by full path, with size and modification time. It returns the collection's
 * count after the call. Subfolders, FIFOs and dangling links are left out, and an empty name, a
 * missing folder or a file given as the folder adds nothing. CreateFolders makes each missing
 * level of a path and reports failure through an errno value.
 */
#include "base/directory.h"
#include "tests/base/text_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace {

using zorbbase::clsCollection;
using zorbbase::clsFile;
using zorbbase::clsString;

using zorbbase::testsupport::Bytes;

// A folder holding every kind of entry a book folder may hold.
class DirectoryListing : public zorbbase::testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Write("b.pgn", "[Event \"x\"]\n");
    Write("A.PGN", "");
    Write("c.pgn.bak", "old");
    Write("notes.txt", "n");
    // sub.pgn, dangling.pgn and fifo.pgn all match the .pgn patterns below, yet none of them may
    // be listed.
    ASSERT_EQ(mkdir((dir + "/sub.pgn").c_str(), 0700), 0);
    ASSERT_EQ(symlink("b.pgn", (dir + "/link.pgn").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir + "/dangling.pgn").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/fifo.pgn").c_str(), 0600), 0);  // opening it would block
  }
  // The file names listed, in order.
  std::vector<std::string> List(const std::string& folder, const char* pattern) {
    // Lists into a fresh collection, checks that each entry's key text equals its path, and keeps
    // only the part after the last slash.
    clsCollection<clsFile> files;
    clsFile::ReadDirectory(clsString(folder.c_str()), clsString(pattern), files);
    std::vector<std::string> names;
    for (int i = 0; i < files.count; ++i) {
      const std::string path = Bytes(files.GetItem(i)->path);
      EXPECT_EQ(Bytes(files.GetKeyText(i)), path);
      names.push_back(path.substr(path.rfind('/') + 1));
    }
    return names;
  }
};

TEST_F(DirectoryListing, RegularFilesOnlySortedByName) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* pattern;
    Names names;
  };
  const std::vector<Case> cases = {
      {"", {"A.PGN", "b.pgn", "c.pgn.bak", "link.pgn", "notes.txt"}},
      {"%%.pgn", {"A.PGN", "b.pgn", "link.pgn"}},                // ends with, any case
      {"%.pgn", {"A.PGN", "b.pgn", "c.pgn.bak", "link.pgn"}},    // contains
      {"%.tbk", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(List(dir, c.pattern), c.names) << "pattern " << c.pattern;
}

TEST_F(DirectoryListing, FolderSpellingsGiveTheSamePaths) {
  const std::vector<std::string> expected = {"A.PGN", "b.pgn", "link.pgn"};
  // With a trailing slash or backslash, the folder still gives dir + "/b.pgn", with no doubled
  // separator.
  for (const std::string& folder : {dir, dir + "/", dir + "\\"}) {
    clsCollection<clsFile> files;
    ASSERT_EQ(clsFile::ReadDirectory(clsString(folder.c_str()), "%%.pgn", files), 3) << folder;
    EXPECT_EQ(Bytes(files.GetItem(1)->path), dir + "/b.pgn") << folder;
  }
}

TEST_F(DirectoryListing, EntriesCarrySizeAndTimeAndFollowExistingOnes) {
  clsCollection<clsFile> files;
  clsFile::ReadDirectory(clsString(dir.c_str()), "b.pgn", files);
  // The second call appends to the same collection, so 2 is the total held, not the number added
  // by this call.
  ASSERT_EQ(clsFile::ReadDirectory(clsString(dir.c_str()), "b.pgn", files), 2) << "listed twice, held twice";
  struct stat status;
  ASSERT_EQ(stat((dir + "/b.pgn").c_str(), &status), 0);
  // 12 is the length of the text SetUp wrote to b.pgn.
  EXPECT_EQ(files.GetItem(1)->size, 12);
  EXPECT_EQ(files.GetItem(1)->modified, status.st_mtime);
}

// A backslash inside an entry name is part of the name.
TEST_F(DirectoryListing, BackslashesInNamesAreKept) {
  const std::string folder = dir + "/names";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  for (const char* name : {"back\\slash.pgn", "\\lead.pgn", "plain.pgn"}) {
    std::ofstream(folder + "/" + name) << "x";
  }
  EXPECT_EQ(List(folder, ""), (std::vector<std::string>{"\\lead.pgn", "back\\slash.pgn", "plain.pgn"}));
  clsCollection<clsFile> files;
  clsFile::ReadDirectory(clsString(folder.c_str()), clsString(), files);
  ASSERT_EQ(files.count, 3);
  EXPECT_EQ(Bytes(files.GetItem(0)->path), folder + "/\\lead.pgn");
  EXPECT_EQ(files.GetItem(0)->size, 1);
}

TEST_F(DirectoryListing, CreateFoldersMakesMissingParentsAndReportsAFileInTheWay) {
  int error = -1;
  // Slashes and backslashes both act as separators here, and a trailing one is allowed. error is
  // set to 0 on success.
  EXPECT_TRUE(zorbbase::CreateFolders(clsString((dir + "\\new\\deeper/logs/").c_str()), error));
  EXPECT_EQ(error, 0);
  struct stat st {};
  ASSERT_EQ(stat((dir + "/new/deeper/logs").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_TRUE(zorbbase::CreateFolders(clsString((dir + "/new/deeper/logs").c_str()), error));  // already there
  // A regular file anywhere in the path, or as the whole path, makes the call fail with ENOTDIR.
  EXPECT_FALSE(zorbbase::CreateFolders(clsString((dir + "/notes.txt/logs").c_str()), error));
  EXPECT_EQ(error, ENOTDIR);
  EXPECT_FALSE(zorbbase::CreateFolders(clsString((dir + "/notes.txt").c_str()), error));
  EXPECT_EQ(error, ENOTDIR);
}

TEST(Directory, NothingToListAddsNothing) {
  clsCollection<clsFile> files;
  EXPECT_EQ(clsFile::ReadDirectory(clsString(), "", files), 0);
  EXPECT_EQ(clsFile::ReadDirectory("/no/such/folder", "", files), 0);
  EXPECT_EQ(clsFile::ReadDirectory("/etc/hostname", "", files), 0) << "a file is no folder";
}

}  // namespace
