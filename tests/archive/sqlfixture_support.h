// A small archive for the SQL engine's own tests: table T with an
// auto-numbered Id, texts, scores, an integer list and dates, plus a
// deleted and a new row that no statement may show.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "archive/archive.h"
#include "archive/sql.h"

namespace kelvora::testsupport {

class SqlFixture : public ::testing::Test {
 public:
  void SetUp() override;


  // The texts of one result column over all rows, joined by ","; "ERR"
  // when the statement fails.
  std::string Column(const char* statement, const char* column = "Id", bool firstMatch = false);
  // The result code of a statement run into a fresh statement rowset.
  int Code(const char* statement, bool firstMatch = false);
  // The Ids of T's rows that are neither deleted nor new, in table order.
  std::string LiveIds();

  clsArchivio archive;
  clsRowSet* table = nullptr;
};

}  // namespace kelvora::testsupport
