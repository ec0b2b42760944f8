// Runs arbitrary bytes as a line script over a real archive, split at
// every line end as FSCRIPT splits it: no input may crash, hang or leave a
// query handle open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archive/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static kelvora::clsArchivio archive;
  const zorbbase::clsString script(reinterpret_cast<const char*>(data), static_cast<int>(size));
  zorbbase::clsString formula("FSCRIPT(FV('script'))");
  kelvora::clsUser& user = *archive.currentUser;
  user.InnermostScope().Set("script", kelvora::clsStackValue(script));
  zorbbase::clsString result;
  user.Compute(formula, result, false);
  if (user.queryHandles.count != 0) std::abort();
  return 0;
}
