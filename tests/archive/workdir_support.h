// A fresh temporary folder per test, made the working directory for the
// test's duration (the archive writes its log and blob files there).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tempdir.h"

namespace kelvora::testsupport {

class WorkDirTest : public ::testsupport::TempDirTest {
 public:
  static bool Exists(const std::string& path);

 protected:
  void SetUp() override;
  void TearDown() override;

  // The names in the folder, sorted, joined with blanks.
  std::string Listing() const;

 private:
  std::string previous_;
};

}  // namespace kelvora::testsupport
