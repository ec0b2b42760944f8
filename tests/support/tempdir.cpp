/*
 * Makes unique folders with mkdtemp and removes them recursively, either for an object's lifetime
 * or for one test. Removal ignores errors and skips an empty path, so a folder that was never made
 * does no harm.
 */
#include "tests/support/tempdir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/files.h"

namespace testsupport {

namespace {

// A new folder under parent; empty when none could be made.
std::string MakeFolder(const std::string& parent = "/tmp") {
  // mkdtemp replaces the six X characters in place with a unique suffix, so pattern then holds the
  // new path.
  std::string pattern = parent + "/tav_test_XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

void RemoveFolder(const std::string& dir) {
  std::error_code ignored;
  if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

}  // namespace

TempDir::TempDir(const std::string& parent) : dir(MakeFolder(parent)) {}

bool OnOneFileSystem(const std::string& a, const std::string& b) {
  struct stat first, second;
  // If stat fails on either path, the expression is true before the devices are ever compared.
  return stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0 || first.st_dev == second.st_dev;
}

TempDir::~TempDir() { RemoveFolder(dir); }

void TempDirTest::SetUp() {
  dir = MakeFolder();
  // A fatal failure in SetUp stops the test before its body runs.
  ASSERT_FALSE(dir.empty()) << "no temporary folder";
}

void TempDirTest::TearDown() { RemoveFolder(dir); }

std::string TempDirTest::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = Path(name);
  // Makes any folders the name contains, such as sub for sub/a.txt.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteFile(path, bytes);
  return path;
}

std::string TempDirTest::Read(const std::string& path) { return ReadFile(path); }

}  // namespace testsupport
