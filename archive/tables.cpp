// The archive's tables: lookup by name, listing, text search, creation and
// the dotted folder path of a table.
#include <memory>
#include <new>
#include <set>

#include "archive/archive.h"

namespace kelvora {

namespace {

using clsTables = zorbbase::clsCollection<clsRowSet>;

clsRowSet* FindIn(clsTables& tables, const clsString& name) {
  // Sorts on demand, so a lookup can reorder the collection. Indexes taken before a call may then
  // point elsewhere.
  if (!(tables.flags & clsTables::kSorted)) tables.Sort();
  return tables.GetItem(tables.FindByName(name));
}

}  // namespace

// Carriage returns are removed from the name first. The current user's tables are searched before
// the system user's, so a user table shadows a system table of the same name. On a miss, found
// points at the last collection searched.
clsRowSet* clsArchivio::FindTable(const clsString& name, clsTables** found) {
  clsString clean(name);
  clean.RemoveChar('\r');
  if (!clean.HasText() || !currentUser) return nullptr;
  if (found) *found = &currentUser->tables;
  if (clsRowSet* table = FindIn(currentUser->tables, clean)) return table;
  if (!systemUser || systemUser == currentUser) return nullptr;
  if (found) *found = &systemUser->tables;
  return FindIn(systemUser->tables, clean);
}

void clsArchivio::ListUserTables(const clsUser* user, zorbbase::clsStrings& names) {
  if (!user) return;
  for (int i = 0; i < user->tables.count; ++i) {
    const clsString name = user->tables.GetKeyText(i);
    if (name.HasText()) names.Put(name, name, false);
  }
}

void clsArchivio::ListTables(zorbbase::clsStrings& names) const {
  ListUserTables(currentUser, names);
  // The system user's names are added only when it is a different user.
  if (systemUser != currentUser) ListUserTables(systemUser, names);
}

// Searches only the system user's tables. rowIds receives, per matching table, its hit count
// followed by its ids: hits 7,9 in one table and 3 in another give 2,7,9,1,3. After the first
// failed Add no more ids are appended, though table names still are. The returned count includes
// names that were present before the call.
int clsArchivio::Search(const clsString& column, const zorbbase::clsStrings& values,
                        zorbbase::clsStrings& names, zorbbase::clsCInts& rowIds, unsigned mode) {
  if (!systemUser) return names.count;
  bool growing = true;
  for (int i = 0; i < systemUser->tables.count; ++i) {
    clsRowSet* table = systemUser->tables.GetItem(i);
    zorbbase::clsCInts ids;
    if (!table || !table->SearchText(column, values, ids, mode) || ids.count == 0) continue;
    names.Put(table->definition.name, table->definition.name, false);
    growing = growing && rowIds.Add(ids.count) >= 0;
    for (int k = 0; growing && k < ids.count; ++k) growing = rowIds.Add(ids.GetAt(k)) >= 0;
  }
  return names.count;
}

// Marks the archive modified even when the table is refused. New tables always go to the system
// user's collection.
bool clsArchivio::CreateTable(const clsTableDef& definition) {
  modified = true;
  if (FindTable(definition.name)) return false;
  // A definition the rowset would refuse never reaches the named tables.
  // A nameless table could be neither found nor saved.
  if (!definition.name.HasText() || !systemUser ||
      definition.typeCodes.GetLength() != definition.ColumnCount()) {
    return false;
  }
  // The pointer keeps ownership until both lists accept the table. When the name list refuses it,
  // RemoveAt deletes it, so release then avoids a second delete.
  std::unique_ptr<clsRowSet> table(new (std::nothrow) clsRowSet(this));
  if (!table || !table->SetDefinition(definition)) return false;
  if (rowsets.Push(table.get()) < 0) return false;
  if (systemUser->tables.AddByName(definition.name, table.get(), true) < 0) {
    rowsets.RemoveAt(rowsets.count - 1, true);  // deletes the table
    table.release();
    return false;
  }
  table.release();
  return true;
}

bool clsArchivio::IsTable(const clsRowSet* rowset) const {
  for (const clsUser* user : {systemUser, currentUser}) {
    if (!user) continue;
    for (int i = 0; i < user->tables.count; ++i) {
      if (user->tables.GetItem(i) == rowset) return true;
    }
  }
  return false;
}

// Follows Parent links from the table's folder, prepending each name. Folder 6 gives ZSYSTRASH,
// then System, then Tables (parent 0), so the path is "Tables.System.ZSYSTRASH". A code missing
// from ZSYSFOLDERS ends the walk with the path built so far. A null field yields an empty path.
clsString clsArchivio::FolderPath(const clsString& tableName) {
  const clsRowSet* table = FindTable(tableName);
  if (!table) return clsString();
  int folder = table->definition.folderCode;
  const int handle = Query("select * from ZSYSFOLDERS", zorbbase::GlobalEmptyString, false);
  if (handle < 0) return clsString();
  clsRowSet* folders = RowSetAt(handle);
  const int codeColumn = folders->definition.ColumnIndex("Code");
  std::unique_ptr<clsField> code(NewField('L'));
  clsString path;
  // Parent codes that form a cycle end the walk at the first repeat.
  std::set<int> visited;
  while (folder > 0 && code && visited.insert(folder).second) {
    code->SetInt(folder, 0);
    if (folders->FindRowByField(codeColumn, code.get()) < 0) break;
    const clsString name = GetValueByName(handle, "Name");
    path = path.HasText() ? name + clsString(".") + path : name;
    folder = GetIntByName(handle, "Parent");
  }
  CloseQuery(handle);
  return path;
}

// The outputs are left untouched when the table is not found.
bool clsArchivio::TableTexts(const clsString& table, clsString& columns, clsString& pairText) {
  const clsRowSet* found = FindTable(table);
  if (!found) return false;
  columns = found->definition.ColumnList();
  pairText = found->definition.pairText;
  return true;
}

int clsArchivio::AnyRowMatches(const clsString& table, const clsString& formula) {
  clsRowSet* found = FindTable(table);
  // Gives 0 when the table is not found.
  return found ? found->AnyRowMatches(formula) : 0;
}

double clsArchivio::SumCells(int sheet, int r1, int r2, int c1, int c2) {
  clsRowSet* cells = FindTable("ZSYST_CELLS");
  if (!cells) return 0;
  const clsTableDef& d = cells->definition;
  const int sheetColumn = d.ColumnIndex("idSheet");
  const int columnColumn = d.ColumnIndex("Column");
  const int rowColumn = d.ColumnIndex("Row");
  const int valueColumn = d.ColumnIndex("Value");
  // The number of cells in the rectangle, computed in 64 bits so the product cannot overflow. Rows
  // 1 to 3 by columns 2 to 3 give 6, and the scan stops after six matching rows. A range with r2 =
  // r1 - 1 gives 0 and reads nothing.
  int64_t left = (int64_t{r2} - r1 + 1) * (int64_t{c2} - c1 + 1);
  double total = 0;
  // Walks the shared ZSYST_CELLS rowset, so its current row is moved. Missing integers read as -1,
  // and values are parsed from their text.
  for (cells->MoveFirst(); left != 0 && !cells->IsEof(); cells->MoveNext()) {
    if (cells->GetInt(sheetColumn, kCurrentRow, -1) != sheet) continue;
    const int row = cells->GetInt(rowColumn, kCurrentRow, -1);
    const int column = cells->GetInt(columnColumn, kCurrentRow, -1);
    if (row < r1 || row > r2 || column < c1 || column > c2) continue;
    --left;
    total += cells->GetText(valueColumn, kCurrentRow).ToDouble();
  }
  return total;
}

}  // namespace kelvora
