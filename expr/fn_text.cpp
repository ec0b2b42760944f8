// Text functions (FLEN, FCASE, FMID, FHEX, FFILL, ...): cases of clsParser::Execute.
#include "expr/parser.h"

namespace kelvora {

int clsParser::ExecuteText(clsCall& call) {
  switch (call.code) {
    default:
      return kNotMine;
  }
}

}  // namespace kelvora
