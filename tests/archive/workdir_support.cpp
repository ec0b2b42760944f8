#include "tests/archive/workdir_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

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
  return lstat(path.c_str(), &st) == 0;
}

std::string WorkDirTest::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

}  // namespace kelvora::testsupport
