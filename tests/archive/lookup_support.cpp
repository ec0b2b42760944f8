/*
 * Builds a real archive holding six small tables and one spreadsheet's cells, which the formula
 * tests read. Run evaluates a formula through the archive's current user and returns either the
 * result or the user's error text.
 */
#include "tests/archive/lookup_support.h"

#include <initializer_list>

#include "tests/archive/archive_support.h"

namespace kelvora::testsupport {

namespace {

using Row = std::initializer_list<const char*>;

// Creates the table without a key, with one type letter for each column. It then appends the rows
// in the given order, and a null entry leaves that cell empty.
void AddTable(clsArchivio& archive, const char* name, const char* columns, const char* types,
              std::initializer_list<Row> rows) {
  clsTableDef definition;
  definition.Define(name, columns, types, "", "", clsString(), 0, -1, 0, clsString(), "");
  archive.CreateTable(definition);
  clsRowSet* table = archive.FindTable(name);
  for (const Row& row : rows) AddRow(*table, row);
}

}  // namespace

clsLookupArchive::clsLookupArchive() {
  // X=20 appears twice in T, told apart by Y, so two-key lookups give 200 or 250.
  AddTable(archive, "T", "X,Y,Valore", "LLT", {{"10", "1", "100"}, {"20", "1", "200"}, {"30", "1", "400"}, {"20", "2", "250"}});
  AddTable(archive, "R", "X,Valore", "LT", {{"10", "100"}, {"20", "200"}, {"30", "450"}});
  AddTable(archive, "Q", "X,Valore", "TT", {{"o'k", "quoted"}, {"ok", "plain"}});
  AddTable(archive, "P", "Tipo,Testo", "LT", {{"0", "first"}, {"2", "second"}});
  AddTable(archive, "G", "Valore,X,Y", "TLL", {{"a", "15", "25"}, {"b", "5", "12"}});
  AddTable(archive, "K", "Nome,X", "TT", {{"one", "20"}, {"two", nullptr}, {"three", "40"}});
  // Sheet 7 is named S1. Its cells are A1=10, B2=5 and A3=100, so S1.A1:B2 sums to 15. The 1000
  // cell belongs to sheet 8 and never counts.
  AddRow(*archive.FindTable("ZSYST_SHEETS"), {"7", nullptr, "Sheet", "S1"});
  clsRowSet& cells = *archive.FindTable("ZSYST_CELLS");
  AddRow(cells, {nullptr, "7", "1", "1", nullptr, nullptr, nullptr, nullptr, nullptr, "10"});
  AddRow(cells, {nullptr, "7", "2", "2", nullptr, nullptr, nullptr, nullptr, nullptr, "5"});
  AddRow(cells, {nullptr, "7", "3", "1", nullptr, nullptr, nullptr, nullptr, nullptr, "100"});
  AddRow(cells, {nullptr, "8", "1", "1", nullptr, nullptr, nullptr, nullptr, nullptr, "1000"});
}

// Compute returns 0 on success; any other code means failure, and the error text is read instead.
std::string clsLookupArchive::Run(const std::string& formula) {
  clsString result;
  if (User().Compute(formula.c_str(), result, false) == 0) return Bytes(result);
  clsString text;
  User().GetError(text);
  return Bytes(text);
}

}  // namespace kelvora::testsupport
