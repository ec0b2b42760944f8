#include "tests/support/tempdir.h"

#include <stdlib.h>

#include <filesystem>

#include "tests/support/files.h"

namespace testsupport {

namespace {

// A new folder under /tmp; empty when none could be made.
std::string MakeFolder() {
  char pattern[] = "/tmp/tav_test_XXXXXX";
  return mkdtemp(pattern) != nullptr ? pattern : "";
}

void RemoveFolder(const std::string& dir) {
  std::error_code ignored;
  if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

}  // namespace

TempDir::TempDir() : dir(MakeFolder()) {}

TempDir::~TempDir() { RemoveFolder(dir); }

void TempDirTest::SetUp() {
  dir = MakeFolder();
  ASSERT_FALSE(dir.empty()) << "no temporary folder";
}

void TempDirTest::TearDown() { RemoveFolder(dir); }

std::string TempDirTest::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = Path(name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteFile(path, bytes);
  return path;
}

std::string TempDirTest::Read(const std::string& path) { return ReadFile(path); }

}  // namespace testsupport
