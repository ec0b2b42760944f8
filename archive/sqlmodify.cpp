// Insert, update and delete statements.
#include "archive/sql.h"

namespace kelvora {

// filled in by the insert/update/delete code
bool clsSqlRowSet::Delete(const clsString& /*statement*/, int /*wordIndex*/) { return false; }

// filled in by the insert/update/delete code
int clsSqlRowSet::ParseInsert(const clsString& /*statement*/) { return -1; }

// filled in by the insert/update/delete code
int clsSqlRowSet::RunInsertClauses(zorbbase::clsStrings& /*clauses*/) { return -1; }

// filled in by the insert/update/delete code
int clsSqlRowSet::Insert(const clsString& /*table*/, const clsString& /*columns*/,
                         const clsString& /*values*/) {
  return -1;
}

// filled in by the insert/update/delete code
int clsSqlRowSet::ParseUpdate(const clsString& /*statement*/) { return -1; }

// filled in by the insert/update/delete code
int clsSqlRowSet::Update(zorbbase::clsStrings& /*clauses*/) { return -1; }

}  // namespace kelvora
