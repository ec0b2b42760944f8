/*
 * Implements the shared test helpers: byte-exact conversions between clsString and std::string,
 * and a fixture that makes a fresh temporary folder per test and removes it afterward.
 */
#include "tests/base/text_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorbbase::testsupport {

std::string Bytes(const clsString& s) {
  // Copies exactly GetLength bytes, so embedded zero bytes are kept.
  return std::string(s.CharAt(0), static_cast<size_t>(s.GetLength()));
}

clsString Text(const std::string& s) { return clsString(s.data(), static_cast<int>(s.size())); }

void TempDirTest::SetUp() {
  char pattern[] = "/tmp/tav_base_XXXXXX";
  // mkdtemp fills in the X characters of pattern in place, so pattern then holds the new folder's
  // path.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir = pattern;
}

void TempDirTest::TearDown() {
  std::error_code ignored;
  // The error_code overload reports failures without throwing during teardown.
  std::filesystem::remove_all(dir, ignored);
}

std::string TempDirTest::Path(const std::string& name) const { return dir + "/" + name; }

std::string TempDirTest::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = Path(name);
  // Parent folders are made first, so names that contain subfolders can be written.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string TempDirTest::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace zorbbase::testsupport
