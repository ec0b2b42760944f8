// Macro, execute, script and choice functions (FMACRO, FEXECUTE, FSELECT, ...): cases of clsParser::Execute.
#include "expr/parser.h"

namespace kelvora {

int clsParser::ExecuteMacro(clsCall& call) {
  switch (call.code) {
    default:
      return kNotMine;
  }
}

}  // namespace kelvora
