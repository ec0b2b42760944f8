#include "archive_support.h"

#include <cstdlib>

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
    if (auto* data = dynamic_cast<clsRowData*>(source.rows.items[i])) view->AddReference(data);
  }
  return view;
}

int AddRow(clsRowSet& table, std::initializer_list<const char*> texts) {
  const int at = table.NewRow();
  int column = 0;
  for (const char* text : texts) {
    if (text) table.rows.items[at]->SetString(column, text, 0);
    ++column;
  }
  return at;
}

std::string ColumnTexts(const clsRowSet& rowset, int column) {
  std::string out;
  for (int i = 0; i < rowset.rows.count; ++i) {
    if (!out.empty()) out += ",";
    out += rowset.rows.items[i] ? Str(rowset.GetText(column, i)) : "-";
  }
  return out;
}

std::string Written(const std::function<void(FILE*)>& write) {
  FILE* file = std::tmpfile();
  write(file);
  std::fflush(file);
  std::string bytes;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<char>(c));
  std::fclose(file);
  return bytes;
}

FILE* FileWith(const std::string& bytes) {
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
    i += 2;
  }
  return out;
}

std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace kelvora::testsupport
