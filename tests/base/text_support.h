// Helpers shared by the base tests: byte-exact conversions between clsString
// and std::string, and a fixture that owns a fresh temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "base/string.h"

namespace zorbbase::testsupport {

// All `length` bytes of s, zero bytes included.
std::string Bytes(const clsString& s);
// A clsString holding exactly the bytes of s.
clsString Text(const std::string& s);

// A temporary folder made for each test and removed with all it holds.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // dir/name.
  std::string Path(const std::string& name) const;
  // Writes bytes to dir/name (making its folders) and returns that path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The whole content of a file; empty when it cannot be read.
  static std::string Read(const std::string& path);

  std::string dir;
};

}  // namespace zorbbase::testsupport
