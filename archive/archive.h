// clsArchivio: the in-memory database. This part holds what rows and
// rowsets keep in it: the row-id counter, the rowset list whose index is a
// query handle, and the users — each a formula evaluator — with the
// current user whose evaluator and variables the rowsets use.
#pragma once
#include <cstdint>

#include "archive/rowset.h"
#include "base/collection.h"
#include "base/pcollection.h"
#include "base/textlists.h"
#include "expr/archivelink.h"
#include "expr/parser.h"

namespace kelvora {

class clsArchivio;

class clsUser : public clsParser {
 public:
  clsUser(clsArchivio* owner, int userIndex);

  clsArchivio* archive;  // not owned
  int32_t index;
  zorbbase::clsCollection<clsRowSet> tables;  // by name, not owned
  zorbbase::clsCInts queryHandles;
};

class clsArchivio : public clsArchiveLink {
 public:
  static constexpr uint32_t kLastRowId = UINT32_MAX;

  clsArchivio();
  clsArchivio(const clsArchivio&) = delete;
  clsArchivio& operator=(const clsArchivio&) = delete;
  ~clsArchivio() override;

  zorbbase::clsPCollection<clsRowSet> rowsets;  // index = handle; owned
  uint32_t rowIdCounter = 1;
  clsUser* systemUser = nullptr;
  zorbbase::clsPCollection<clsUser> users;
  clsUser* currentUser = nullptr;

  // The next row id: the counter incremented first; it stays at
  // kLastRowId once there.
  uint32_t TakeRowId();
  // True while a data row can still get an id of its own.
  bool RowIdsLeft() const { return rowIdCounter < kLastRowId; }
  // Raises the counter to id when it is below.
  void RaiseRowId(uint32_t id);

  bool ResetUsers();
  int AddUser();
  // The rowset at a handle, or null.
  clsRowSet* RowSetAt(int handle) const;

  void LoadVariables(clsParser& parser) override;
};

}  // namespace kelvora
