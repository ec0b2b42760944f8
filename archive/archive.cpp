#include "archive/archive.h"

#include <new>

namespace kelvora {

clsUser::clsUser(clsArchivio* owner, int userIndex)
    : clsParser(owner), archive(owner), index(userIndex) {
  tables.flags &= static_cast<uint8_t>(~zorbbase::clsCollection<clsRowSet>::kOwnsItems);
}

clsArchivio::clsArchivio() { ResetUsers(); }

clsArchivio::~clsArchivio() {
  users.DeleteAll();
  rowsets.DeleteAll();
}

uint32_t clsArchivio::TakeRowId() {
  if (rowIdCounter < kLastRowId) ++rowIdCounter;
  return rowIdCounter;
}

void clsArchivio::RaiseRowId(uint32_t id) {
  if (rowIdCounter < id) rowIdCounter = id;
}

bool clsArchivio::ResetUsers() {
  users.DeleteAll();
  systemUser = nullptr;
  currentUser = nullptr;
  const int first = AddUser();
  if (first >= 0) systemUser = users.items[first];
  AddUser();
  return true;
}

int clsArchivio::AddUser() {
  clsUser* user = new (std::nothrow) clsUser(this, users.count);
  if (!user) return -1;
  currentUser = user;
  const int at = users.Push(user);
  if (at < 0) {
    // A user the list cannot hold would be owned by no one.
    delete user;
    currentUser = users.count > 0 ? users.items[users.count - 1] : nullptr;
  }
  return at;
}

clsRowSet* clsArchivio::RowSetAt(int handle) const {
  if (handle < 0 || handle >= rowsets.count) return nullptr;
  return rowsets.items[handle];
}

void clsArchivio::LoadVariables(clsParser& parser) { SetStandardVariables(parser.Scope(0)); }

}  // namespace kelvora
