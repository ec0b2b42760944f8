/*
 * Builds tables and views inside a real archive for tests and reads column texts back as a single
 * string. MakeTable and MakeView push each new rowset onto the archive's rowset list, so it takes
 * the next handle after the existing ones. AddRow fills a new row column by column, and
 * ColumnTexts joins one column over every row.
 */
#include "tests/archive/archive_support.h"

namespace kelvora::testsupport {

clsRowSet* MakeTable(clsArchivio& archive, const char* name, const char* columns,
                     const char* types) {
  auto* table = new clsRowSet(&archive);
  archive.rowsets.Push(table);
  table->definition.Define(name, columns, types, "", "", clsString(), 0, -1, 0, clsString(), "");
  table->definition.owner = table;
  return table;
}

clsRowSet* MakeView(clsArchivio& archive, clsRowSet& source, std::initializer_list<int> map) {
  auto* view = new clsRowSet(&archive);
  archive.rowsets.Push(view);
  view->source = &source;
  for (int c : map) view->columnMap.Push(new int(c));
  for (int i = 0; i < source.rows.count; ++i) {
    // Only rows that are clsRowData become references in the view; other kinds of row in the
    // source are skipped.
    if (auto* data = dynamic_cast<clsRowData*>(source.rows.items[i])) view->AddReference(data);
  }
  return view;
}

int AddRow(clsRowSet& table, std::initializer_list<const char*> texts) {
  const int at = table.NewRow();
  int column = 0;
  for (const char* text : texts) {
    // A null text leaves its column unset but still advances the column index, so {nullptr, "x"}
    // writes only column 1.
    if (text) table.rows.items[at]->SetString(column, text, 0);
    ++column;
  }
  return at;
}

std::string ColumnTexts(const clsRowSet& rowset, int column) {
  std::string out;
  for (int i = 0; i < rowset.rows.count; ++i) {
    if (!out.empty()) out += ",";
    out += rowset.rows.items[i] ? Bytes(rowset.GetText(column, i)) : "-";
  }
  return out;
}

}  // namespace kelvora::testsupport
