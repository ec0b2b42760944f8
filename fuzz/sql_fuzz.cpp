// Runs arbitrary bytes as one SQL statement against a small archive built
// afresh for every input: as a query (with the first-match flag from the
// first byte), reading every value of the result, and then through Execute.
// Nothing may crash, hang or leak, and no query handle may stay open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "archive/archive.h"

namespace {

using kelvora::clsArchivio;
using kelvora::clsRowSet;
using kelvora::clsTableDef;
using zorbbase::clsString;

void AddRow(clsRowSet* table, std::initializer_list<const char*> texts) {
  const int at = table ? table->NewRow() : -1;
  if (at < 0) return;
  int column = 0;
  for (const char* text : texts) table->rows.items[at]->SetString(column++, text, 0);
}

std::unique_ptr<clsArchivio> MakeArchive() {
  auto archive = std::make_unique<clsArchivio>();
  const clsTableDef t("T", "Id(+),Name(T),Score(L),Note(T),Codes(l),When(D),Price(C)", "", "", "",
                      clsString(), 1, -1, 0, clsString(), "");
  const clsTableDef a("A", "Id(+),Code(T)", "", "", "", clsString(), 1, -1, 0, clsString(), "");
  const clsTableDef b("B", "Id(L),Code(T)", "", "", "", clsString(), 1, -1, 0, clsString(), "");
  archive->CreateTable(t);
  archive->CreateTable(a);
  archive->CreateTable(b);
  clsRowSet* table = archive->FindTable("T");
  AddRow(table, {"1", "Ann", "5", "it's", "3", "15/01/2024", "1.50"});
  AddRow(table, {"2", "bob", "12", "a,b", "1", "02/03/2023", "-2"});
  AddRow(table, {"3", "Cid", "3", "", "9", "", "0"});
  if (table) table->DeleteRow(2);
  AddRow(archive->FindTable("A"), {"1", "x"});
  AddRow(archive->FindTable("A"), {"2", "y"});
  AddRow(archive->FindTable("B"), {"2", "y"});
  AddRow(archive->FindTable("B"), {"2", "z"});
  return archive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 17)) return 0;
  const bool firstMatch = (data[0] & 1) != 0;
  const clsString statement(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  auto archive = MakeArchive();
  const int open = archive->currentUser->queryHandles.count;
  const int handle = archive->Query(statement, clsString(), firstMatch);
  if (handle >= 0) {
    clsRowSet* result = archive->RowSetAt(handle);
    const int columns = result ? result->definition.ColumnCount() : 0;
    for (archive->MoveFirst(handle); !archive->IsEof(handle); archive->MoveNext(handle)) {
      for (int c = 0; c < columns; ++c) archive->GetValue(handle, c);
    }
    archive->CloseQuery(handle);
  }
  archive->Execute(statement);
  if (archive->currentUser->queryHandles.count != open) std::abort();
  return 0;
}
