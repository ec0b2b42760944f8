// Shared table allocation.
#include "chess/engineshare.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "base/machine.h"

namespace zrbChess {

clsEngineShare::~clsEngineShare() { Release(); }

void clsEngineShare::Release() {
  std::free(entries);
  entries = nullptr;
  entryCount = 0;
  tableBytes = 0;
}

void clsEngineShare::SetSize(int mib) {
  Release();
  if (mib <= 0) return;
  const uint64_t requested = static_cast<uint64_t>(mib) << 20;
  const uint64_t wanted = std::min(requested, zorbbase::PhysicalMemoryBytes()) / sizeof(ShareEntry);
  uint64_t count = std::bit_floor(wanted);
  // calloc hands large blocks out as fresh zero pages without touching them.
  while (count > 0 && entries == nullptr) {
    entries = static_cast<ShareEntry*>(std::calloc(count, sizeof(ShareEntry)));
    if (entries == nullptr) count /= 2;
  }
  entryCount = count;
  tableBytes = count * sizeof(ShareEntry);
}

}  // namespace zrbChess
