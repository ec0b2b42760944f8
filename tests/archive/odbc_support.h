// A SQLite database in a temporary folder, reached through the real
// unixODBC driver manager and the SQLite ODBC driver.
#pragma once
#include <memory>
#include <string>

#include "archive/odbc.h"

namespace kelvora::testsupport {

class TempDatabase {
 public:
  TempDatabase();
  // Removes the folder with the database in it.
  ~TempDatabase();
  TempDatabase(const TempDatabase&) = delete;
  TempDatabase& operator=(const TempDatabase&) = delete;

  // A connected entry; the test fails when the driver cannot be reached.
  std::unique_ptr<kvodbc::clsOdbcDatabase> Connect(const char* name = "test") const;

  std::string folder;
  std::string connect;  // "Driver=SQLite3;Database=<folder>/test.db"
};

}  // namespace kelvora::testsupport
