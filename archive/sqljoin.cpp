// Joins of a select's rows with a further table.
#include "archive/sql.h"

namespace kelvora {

// filled in by the join code
int clsSqlRowSet::Join(int /*type*/, const clsString& /*columnList*/, const clsString& /*leftKeys*/,
                       const clsString& /*rightKeys*/, const clsString& /*table*/) {
  return -1;
}

}  // namespace kelvora
