// Variable, constant and option functions (FE, FV, FSET, FSETOPT, ...): cases of clsParser::Execute.
#include "expr/parser.h"

namespace kelvora {

int clsParser::ExecuteVars(clsCall& call) {
  switch (call.code) {
    default:
      return kNotMine;
  }
}

}  // namespace kelvora
