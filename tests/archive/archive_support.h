// Helpers shared by the archive tests: tables in a real archive, and the
// bytes a function writes to a real temporary file.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "archive/archive.h"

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

// Bytes written by write into a real temporary file.
std::string Written(const std::function<void(FILE*)>& write);
// A real temporary file holding bytes, rewound; the caller closes it.
FILE* FileWith(const std::string& bytes);
std::string FromHex(const std::string& hex);
std::string ToHex(const std::string& bytes);
inline std::string Str(const clsString& s) { return std::string(s.CharAt(0), s.GetLength()); }

}  // namespace kelvora::testsupport
