// A SQLite database in a temporary folder, reached through the real
// unixODBC driver manager and the SQLite ODBC driver.
#pragma once
#include <memory>
#include <string>

#include "archive/odbc.h"
#include "tests/support/tempdir.h"

namespace kelvora::testsupport {

class TempDatabase {
 public:
  TempDatabase();

  // A connected entry; the test fails when the driver cannot be reached.
  std::unique_ptr<kvodbc::clsOdbcDatabase> Connect(const char* name = "test") const;

 private:
  ::testsupport::TempDir temp;  // removed with the database in it

 public:
  const std::string& folder = temp.path();
  std::string connect;  // "Driver=SQLite3;Database=<folder>/test.db"
};

}  // namespace kelvora::testsupport
