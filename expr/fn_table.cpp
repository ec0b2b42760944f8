// Table lookup functions (FT, FGET, FRADD, SUM, ...): cases of clsParser::Execute.
#include "expr/parser.h"

namespace kelvora {

int clsParser::ExecuteTable(clsCall& call) {
  switch (call.code) {
    default:
      return kNotMine;
  }
}

}  // namespace kelvora
