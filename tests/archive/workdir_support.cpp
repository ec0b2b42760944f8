/*
 * Gives each test a fresh temporary working directory: SetUp saves the current one and changes
 * into the new folder, and TearDown returns there before the folder is removed.
 */
#include "tests/archive/workdir_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/files.h"

namespace kelvora::testsupport {

void WorkDirTest::SetUp() {
  char buffer[4096];
  previous_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
  TempDirTest::SetUp();
  ASSERT_EQ(chdir(dir.c_str()), 0);
}

void WorkDirTest::TearDown() {
  EXPECT_EQ(chdir(previous_.c_str()), 0);
  TempDirTest::TearDown();
}

bool WorkDirTest::Exists(const std::string& path) {
  struct stat st;
  // lstat also counts a symbolic link whose target is gone.
  return lstat(path.c_str(), &st) == 0;
}

std::string WorkDirTest::Listing() const { return ::testsupport::Listing(dir); }

}  // namespace kelvora::testsupport
