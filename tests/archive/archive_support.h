// Helpers shared by the archive tests: tables in a real archive, and the
// bytes a function writes to a real temporary file.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "archive/archive.h"
#include "tests/support/files.h"
#include "tests/support/text.h"

namespace kelvora::testsupport {

// A rowset owned by the archive, defined by a column text.
clsRowSet* MakeTable(clsArchivio& archive, const char* name, const char* columns,
                     const char* types = "");
// A view over source showing the given source columns.
clsRowSet* MakeView(clsArchivio& archive, clsRowSet& source, std::initializer_list<int> map);
// Adds a row with the texts given per column; its index.
int AddRow(clsRowSet& table, std::initializer_list<const char*> texts);
// The texts of one column over all rows ("-" for an empty slot).
std::string ColumnTexts(const clsRowSet& rowset, int column);

using ::testsupport::ClsText;
using ::testsupport::FileWith;
using ::testsupport::FromHex;
using ::testsupport::Bytes;
using ::testsupport::ToHex;
using ::testsupport::Written;

}  // namespace kelvora::testsupport
