#include "odbc_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace kelvora::testsupport {

TempDatabase::TempDatabase() {
  char pattern[] = "/tmp/tavolen-odbc-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    ADD_FAILURE() << "no temporary folder";
    return;
  }
  folder = pattern;
  connect = "Driver=SQLite3;Database=" + folder + "/test.db";
}

TempDatabase::~TempDatabase() {
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

std::unique_ptr<kvodbc::clsOdbcDatabase> TempDatabase::Connect(const char* name) const {
  auto db = std::make_unique<kvodbc::clsOdbcDatabase>(name, connect.c_str());
  EXPECT_TRUE(db->Open()) << db->lastError.CharAt(0);
  return db;
}

}  // namespace kelvora::testsupport
