// Shared table allocation.
#include "chess/engineshare.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace zrbChess {

namespace {

// Bytes of physical memory, or all of the address space when unknown.
uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace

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
  const uint64_t wanted = std::min(requested, PhysicalMemoryBytes()) / sizeof(ShareEntry);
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
