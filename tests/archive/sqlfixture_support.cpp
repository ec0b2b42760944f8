/*
 * Builds a fresh archive with table T and seven rows for each SQL test, then offers three readers
 * over it. SetUp creates T, fills the rows and marks one row deleted and one new. Column runs a
 * select through the archive's query handles and joins one column's texts. Code returns only a
 * statement's result code. LiveIds walks T directly and skips the rows no statement may show.
 */
#include "tests/archive/sqlfixture_support.h"

namespace kelvora::testsupport {

namespace {

// One row's texts for the Name, Score, Note, Codes and When columns.
struct FixtureRow {
  const char* name;
  const char* score;
  const char* note;
  std::initializer_list<const char*> codes;
  const char* when;
};

}  // namespace

void SqlFixture::SetUp() {
  // Id is both the key and the first column, so the loop below writes only columns 1 to 5.
  const clsTableDef definition("T", "Id,Name,Score,Note,Codes,When", "LTLTlD", "Id", "", clsString(), 0, 0, 0,
                               clsString(), "");
  ASSERT_TRUE(archive.CreateTable(definition));
  table = archive.FindTable("T");
  ASSERT_NE(table, nullptr);
  const FixtureRow rows[] = {
      {"ann", "10", "first", {"1", "2", "3"}, "05/01/2024"},
      {"Bob", "20", "it's", {"4", "5", "6"}, "10/02/2024"},
      {"cara", "30", "x where y", {"7", "8", "9"}, "15/03/2023 12:30"},
      {"dan", "20", "", {}, "01/01/2025"},
      {"Eve", "5", "AbC", {}, ""},
      {"gone", "20", "", {}, ""},
      {"fresh", "20", "", {}, ""},
  };
  for (const FixtureRow& r : rows) {
    const int at = table->NewRow();
    clsRow* row = table->rows.items[at];
    row->SetString(1, r.name, 0);
    row->SetString(2, r.score, 0);
    row->SetString(3, r.note, 0);
    int element = 0;
    // Each code goes to its own element, counting from 0; an empty list writes no element.
    for (const char* code : r.codes) row->SetString(4, code, element++);
    row->SetString(5, r.when, 0);
  }
  // These indices hold the last two rows of the list, "gone" and "fresh".
  table->rows.items[5]->SetDeleted();
  table->rows.items[6]->SetNew();
}

std::string SqlFixture::Column(const char* statement, const char* column, bool firstMatch) {
  const int handle = archive.Query(statement, clsString(), firstMatch);
  // On failure no handle is opened, so there is nothing to close.
  if (handle < 0) return "ERR";
  std::string out;
  const clsRowSet* result = archive.RowSetAt(handle);
  const int c = result->definition.ColumnIndex(column);
  for (int i = 0; i < result->rows.count; ++i) {
    if (i > 0) out += ",";
    const clsString text = result->GetText(c, i);
    // Copies exactly GetLength bytes, so the text need not end in a terminator.
    out.append(text.CharAt(0), static_cast<size_t>(text.GetLength()));
  }
  // The handle is released before returning, so each call leaves the archive's handles as it found
  // them.
  archive.CloseQuery(handle);
  return out;
}

int SqlFixture::Code(const char* statement, bool firstMatch) {
  clsSqlRowSet result(&archive);
  return result.Execute(statement, firstMatch);
}

std::string SqlFixture::LiveIds() {
  std::string out;
  for (int i = 0; i < table->rows.count; ++i) {
    const clsRow* row = table->rows.items[i];
    if (!row || row->IsDeleted() || row->IsNew()) continue;
    if (!out.empty()) out += ",";
    out += std::to_string(row->GetInt(0, 0));
  }
  return out;
}

}  // namespace kelvora::testsupport
