// Logic and number functions (IF, AND(), MIN, FABS, FROUND, ...): cases of clsParser::Execute.
#include "expr/parser.h"

namespace kelvora {

int clsParser::ExecuteLogic(clsCall& call) {
  switch (call.code) {
    default:
      return kNotMine;
  }
}

}  // namespace kelvora
