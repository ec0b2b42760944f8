/*
 * Reports physical memory as the page count times the page size, both read through sysconf.
 */
#include "base/machine.h"

#include <unistd.h>

namespace zorbbase {

uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace zorbbase
