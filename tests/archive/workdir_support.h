// A fresh temporary folder per test, made the working directory for the
// test's duration (the archive writes its log and blob files there).
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace kelvora::testsupport {

class WorkDirTest : public ::testing::Test {
 public:
  static std::string Read(const std::string& path);
  static void Write(const std::string& path, const std::string& bytes);
  static bool Exists(const std::string& path);

 protected:
  void SetUp() override;
  void TearDown() override;

  // The names in the folder, sorted, joined with blanks.
  std::string Listing() const;

  std::string dir;

 private:
  std::string previous_;
};

}  // namespace kelvora::testsupport
