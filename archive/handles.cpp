// The archive's query handles: a handle is an index into the rowset list.
// Tables take the first indexes; a query result takes the next free index
// at the end of the list. Every read and move operation accepts the handle
// of a table as well as that of a query result.
#include <memory>
#include <utility>
#include <new>

#include "archive/archive.h"
#include "archive/sql.h"

namespace kelvora {

namespace {

// Pops the scope Query pushed, whichever way it leaves.
class clsScopeGuard {
 public:
  // Pushes a scope at construction and pops it at destruction, so Query pops exactly the scope it
  // pushed, even on an early return or an exception. Copying is deleted so that no second pop can
  // occur.
  explicit clsScopeGuard(clsUser* user) : user_(user) { user_->PushScope(); }
  ~clsScopeGuard() { user_->PopScope(); }
  clsScopeGuard(const clsScopeGuard&) = delete;
  clsScopeGuard& operator=(const clsScopeGuard&) = delete;

 private:
  clsUser* user_;
};

}  // namespace

// Keeps handleSlots_ mapping each held handle to its index in queryHandles. A handle already held
// is refused and its new entry undone, so each handle appears once in both.
bool clsUser::HoldHandle(int handle) {
  const int slot = queryHandles.Add(handle);
  if (slot < 0) return false;
  if (!handleSlots_.emplace(handle, slot).second) {
    queryHandles.RemoveAt(slot, true);
    return false;
  }
  return true;
}

// Removes a handle by moving the last entry into the freed slot and updating that entry's index in
// the map. Example: [7, 9, 12], forget 7: slot 0 and last 2 swap to give [12, 9, 7], 12 maps to 0,
// and removing the last leaves [12, 9]. An unknown handle changes nothing.
void clsUser::ForgetHandle(int handle) {
  const auto found = handleSlots_.find(handle);
  if (found == handleSlots_.end()) return;
  const int slot = found->second;
  const int last = queryHandles.count - 1;
  handleSlots_.erase(found);
  if (slot != last) {
    std::swap(queryHandles.items[slot], queryHandles.items[last]);
    handleSlots_[queryHandles.GetAt(slot)] = slot;
  }
  queryHandles.RemoveAt(last, true);
}

int clsArchivio::Query(const clsString& statement, const clsString& name, bool firstMatch) {
  if (logSwitches & logStatements) Log(statement);
  lastError = clsString();
  if (!currentUser) return -1;
  clsUser* const user = currentUser;
  // The result is owned here until rowsets holds it, so a failed statement or push frees it.
  std::unique_ptr<clsSqlRowSet> result(new (std::nothrow) clsSqlRowSet(this));
  if (!result) return -1;
  const clsScopeGuard scope(user);
  // A failed statement (-1, or -3 for a join without "on") leaves nothing.
  if (statement.HasText() && result->Execute(statement, firstMatch) < 0) return -1;
  // An empty statement reaches this point unexecuted and yields an empty result under the given
  // name.
  result->definition.name = name;
  // The handle is the result's index in rowsets.
  const int handle = rowsets.Push(result.get());
  if (handle < 0) return -1;
  clsRowSet* const kept = result.release();
  // A named result joins the named tables (and lives as a table from then on).
  if (name.HasText() && systemUser && systemUser->tables.FindByName(name) < 0) {
    systemUser->tables.AddByName(name, kept, true);
  }
  // A handle the user cannot record is closed again, so no result is left in rowsets without a
  // list holding it.
  if (!user->HoldHandle(handle)) {
    CloseQuery(handle);
    return -1;
  }
  return handle;
}

bool clsArchivio::IsSelect(const clsString& statement) const { return clsSqlRowSet::IsSelect(statement); }

bool clsArchivio::Execute(const clsString& statement) {
  // modified is set before the statement runs and stays set if it fails. The result has no name,
  // so it never joins the tables and is closed at once.
  modified = true;
  try {
    const int handle = Query(statement, zorbbase::GlobalEmptyString, false);
    if (handle < 0) return false;
    CloseQuery(handle);
    return true;
  } catch (...) {
    return false;
  }
}

int clsArchivio::CloseQuery(int handle) {
  const clsRowSet* rowset = RowSetAt(handle);
  // Tables and unknown handles are left alone, and the call returns 0 for them.
  if (!rowset || IsTable(rowset)) return 0;
  // No list keeps a closed handle: a later result may take its number.
  if (currentUser) currentUser->ForgetHandle(handle);
  // Every other user's list is cleared as well; the current user was handled just above.
  for (int i = 0; i < users.count; ++i) {
    if (users.items[i] && users.items[i] != currentUser) users.items[i]->ForgetHandle(handle);
  }
  rowsets.RemoveAt(handle, false);
  return 1;
}

// The accessors share one convention for an unknown handle. They give empty text, -1 for counts,
// positions and moves, and 0 from GetIntByName. IsEof gives true, so a read loop stops.
clsString clsArchivio::GetValue(int handle, int column) {
  const clsRowSet* rowset = RowSetAt(handle);
  return rowset ? rowset->GetText(column, kCurrentRow) : clsString();
}

clsString clsArchivio::GetValueByName(int handle, const clsString& column) {
  const clsRowSet* rowset = RowSetAt(handle);
  return rowset ? rowset->GetTextByName(column) : clsString();
}

int clsArchivio::RowToVariables(int handle, const clsString& prefix) {
  clsRowSet* rowset = RowSetAt(handle);
  return rowset ? rowset->RowToVariables(prefix, kCurrentRow) : -1;
}

int clsArchivio::RowCount(int handle) {
  const clsRowSet* rowset = RowSetAt(handle);
  return rowset ? rowset->rows.count : -1;
}

int32_t clsArchivio::GetIntByName(int handle, const clsString& column) {
  const clsRowSet* rowset = RowSetAt(handle);
  if (!rowset) return 0;
  return rowset->GetInt(rowset->definition.ColumnIndex(column), kCurrentRow, -1);
}

bool clsArchivio::IsEof(int handle) {
  const clsRowSet* rowset = RowSetAt(handle);
  return !rowset || rowset->IsEof();
}

int clsArchivio::MoveNext(int handle) {
  clsRowSet* rowset = RowSetAt(handle);
  return rowset ? rowset->MoveNext() : -1;
}

int clsArchivio::SetRow(int handle, int row) {
  clsRowSet* rowset = RowSetAt(handle);
  return rowset ? rowset->SetCurrentRow(row) : -1;
}

int clsArchivio::MoveFirst(int handle) {
  clsRowSet* rowset = RowSetAt(handle);
  return rowset ? rowset->MoveFirst() : -1;
}

int clsArchivio::CurrentRow(int handle) {
  const clsRowSet* rowset = RowSetAt(handle);
  return rowset ? rowset->CurrentRow() : -1;
}

int clsArchivio::ColumnIndex(int handle, const clsString& column) {
  const clsRowSet* rowset = RowSetAt(handle);
  return rowset ? rowset->definition.ColumnIndex(column) : -1;
}

int32_t clsArchivio::QueryInt(const clsString& statement) {
  const int handle = Query(statement, zorbbase::GlobalEmptyString, true);
  if (handle < 0) return 0;
  clsRowSet* rowset = RowSetAt(handle);
  // The value is 0 for a failed statement, for no row and for a stored 0 alike. A valid handle is
  // always closed before returning.
  const int32_t value = rowset->MoveFirst() >= 0 ? rowset->GetInt(0, kCurrentRow, -1) : 0;
  CloseQuery(handle);
  return value;
}

int clsArchivio::AddRow(int handle) {
  clsRowSet* rowset = RowSetAt(handle);
  return rowset ? rowset->NewRow() : -1;
}

kvodbc::clsOdbcDatabase* clsArchivio::FindOdbcDatabase(const clsString& name) const {
  return odbcDatabases.GetItem(odbcDatabases.FindByName(name));
}

int clsArchivio::CopyRow(int handle, int row) {
  clsRowSet* rowset = RowSetAt(handle);
  if (!rowset) return -1;
  // kCurrentRow is resolved to an index before NewRow adds the copy. The result is the new row's
  // index, or a negative value.
  const int from = row == kCurrentRow ? rowset->CurrentRow() : row;
  const int added = rowset->NewRow();
  if (added >= 0) rowset->CopyRowTo(from, added);
  return added;
}

int clsArchivio::SetColumnText(int handle, const clsString& column, const clsString& text) {
  clsRowSet* rowset = RowSetAt(handle);
  if (!rowset) return -1;
  // modified is set even when the column is missing or the set fails. The result is 1 only when
  // SetText returns 0.
  modified = true;
  const int c = rowset->definition.ColumnIndex(column);
  if (c < 0) return 0;
  return rowset->SetText(c, text) == 0 ? 1 : 0;
}

int clsArchivio::CompareWithText(int handle, const clsString& column, const clsString& text) {
  const clsRowSet* rowset = RowSetAt(handle);
  const clsRow* row = rowset ? rowset->RowAt(kCurrentRow) : nullptr;
  if (!row) return -1;
  // The text is wrapped in a temporary 'T' field so that the row's own column comparison can be
  // used. The result is -1 when there is no current row or no field.
  std::unique_ptr<clsField> field(NewField('T'));
  if (!field) return -1;
  field->SetString(text, 0);
  return row->CompareColumnWithField(rowset->definition.ColumnIndex(column), field.get());
}

}  // namespace kelvora
