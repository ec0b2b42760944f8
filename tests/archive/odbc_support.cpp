/*
 * Builds a SQLite ODBC connection string in a per-fixture temporary folder and opens named
 * database entries on it, failing the test when opening fails.
 */
#include "tests/archive/odbc_support.h"

#include <gtest/gtest.h>

namespace kelvora::testsupport {

TempDatabase::TempDatabase() {
  if (folder.empty()) {
    ADD_FAILURE() << "no temporary folder";
    return;
  }
  // Reached only with a folder; folder refers to temp's path, and temp is declared before it, so
  // the path exists by now.
  connect = "Driver=SQLite3;Database=" + folder + "/test.db";
}

std::unique_ptr<kvodbc::clsOdbcDatabase> TempDatabase::Connect(const char* name) const {
  auto db = std::make_unique<kvodbc::clsOdbcDatabase>(name, connect.c_str());
  EXPECT_TRUE(db->Open()) << db->lastError.CharAt(0);
  return db;
}

}  // namespace kelvora::testsupport
