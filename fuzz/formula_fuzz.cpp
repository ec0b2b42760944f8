// Evaluates arbitrary bytes as a formula, then takes the same text apart
// into its referenced names: neither may crash, hang or leak.
#include <cstddef>
#include <cstdint>

#include "base/strings.h"
#include "expr/parser.h"
#include "expr/tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const zorbbase::clsString formula(reinterpret_cast<const char*>(data), static_cast<int>(size));
  static kelvora::clsPlainArchive archive;
  static kelvora::clsParser parser(&archive);
  zorbbase::clsString result;
  zorbbase::clsString error;
  parser.Compute(formula, result, true);
  parser.GetError(error);
  kelvora::clsOperExpression expression;
  expression.Parse(formula, true);
  zorbbase::clsStrings names;
  expression.ReferencedNames(names);
  return 0;
}
