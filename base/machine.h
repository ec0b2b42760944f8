// What the machine the program runs on offers.
#pragma once
#include <cstdint>

namespace zorbbase {

// Bytes of physical memory, or UINT64_MAX when the system does not tell.
uint64_t PhysicalMemoryBytes();

}  // namespace zorbbase
