// Safe file replacement: the old file survives every failure, keeps its
// mode, and is kept under numbered backup names that never overwrite.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "base/replacefile.h"
#include "tests/base/text_support.h"

using namespace zorbbase;

namespace {

class ReplaceFileTest : public zorbbase::testsupport::TempDirTest {
 protected:
  // The names in the folder, sorted, joined with blanks.
  std::string Listing() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
  }

  bool Put(const std::string& name, const std::string& bytes, const clsReplaceOptions& options, int& error) {
    return ReplaceFile(
        clsString(Path(name).c_str()),
        [&](FILE* f) { return fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); }, options, error);
  }

  clsReplaceOptions Numbered() const {
    clsReplaceOptions options;
    options.backupName = [this](int n) { return clsString(Path("old." + std::to_string(n)).c_str()); };
    return options;
  }
};

TEST_F(ReplaceFileTest, ReplacesAndKeepsTheMode) {
  int error = -1;
  ASSERT_TRUE(Put("f", "one", {}, error));
  EXPECT_EQ(error, 0);
  ASSERT_EQ(chmod(Path("f").c_str(), 0640), 0);
  ASSERT_TRUE(Put("f", "two", {}, error));
  EXPECT_EQ(Read(Path("f")), "two");
  struct stat st;
  ASSERT_EQ(stat(Path("f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(), "f");
}

TEST_F(ReplaceFileTest, NumberedBackupsNeverOverwrite) {
  int error = 0;
  const clsReplaceOptions numbered = Numbered();
  ASSERT_TRUE(Put("f", "first", numbered, error));  // nothing to keep yet
  EXPECT_EQ(Listing(), "f");
  Write("old.1", "stranger");
  ASSERT_TRUE(Put("f", "second", numbered, error));
  ASSERT_TRUE(Put("f", "third", numbered, error));
  EXPECT_EQ(Listing(), "f old.1 old.2 old.3");
  EXPECT_EQ(Read(Path("old.1")), "stranger");
  EXPECT_EQ(Read(Path("old.2")), "first");
  EXPECT_EQ(Read(Path("old.3")), "second");
  EXPECT_EQ(Read(Path("f")), "third");
}

TEST_F(ReplaceFileTest, OtherFilesRefusedOrWrittenInPlace) {
  int error = 0;
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
  EXPECT_FALSE(Put("folder", "x", {}, error));
  EXPECT_EQ(error, EISDIR);
  Write("target", "kept");
  ASSERT_EQ(symlink(Path("target").c_str(), Path("link").c_str()), 0);
  EXPECT_FALSE(Put("link", "x", {}, error));
  EXPECT_EQ(Read(Path("target")), "kept");
  EXPECT_EQ(Listing(), "folder link target");

  clsReplaceOptions inPlace;
  inPlace.writeOthersInPlace = true;
  EXPECT_FALSE(ReplaceFile(
      clsString("/dev/full"), [](FILE* f) { return fputs("payload", f) >= 0; }, inPlace, error));
  EXPECT_EQ(error, ENOSPC);
  EXPECT_FALSE(ReplaceFile(
      clsString("/dev/full"), [](FILE* f) { return fputs("payload", f) >= 0; }, {}, error));
  EXPECT_EQ(error, EINVAL);
  EXPECT_TRUE(ReplaceFileContent(clsString("/dev/null"), "abc", 3, error));
}

TEST_F(ReplaceFileTest, FailuresLeaveTheOldFileAndNoTemporary) {
  Write("f", "old");
  int error = 0;
  EXPECT_FALSE(ReplaceFile(
      clsString(Path("f").c_str()), [](FILE*) { return false; }, Numbered(), error));
  EXPECT_EQ(error, EIO);
  EXPECT_FALSE(Put("no/such/f", "x", {}, error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(Put("", "x", {}, error));
  EXPECT_EQ(Read(Path("f")), "old");
  EXPECT_EQ(Listing(), "f");

  // A file-size limit makes the writing fail half way, in a child process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    int childError = 0;
    const bool ok = Put("f", std::string(10000, 'x'), Numbered(), childError);
    _exit(!ok && childError == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Read(Path("f")), "old");
  EXPECT_EQ(Listing(), "f");
}

}  // namespace
