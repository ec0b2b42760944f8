#include "workdir_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace kelvora::testsupport {

void WorkDirTest::SetUp() {
  char buffer[4096];
  previous_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
  std::string pattern = (std::filesystem::temp_directory_path() / "tavolen-archive-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir = pattern;
  ASSERT_EQ(chdir(dir.c_str()), 0);
}

void WorkDirTest::TearDown() {
  EXPECT_EQ(chdir(previous_.c_str()), 0);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::string WorkDirTest::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WorkDirTest::Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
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
