// The table shared by the engines of one front end: a power-of-two count of
// 32-byte entries, sized from the "memory" argument in MiB.
#pragma once
#include <cstdint>

namespace zrbChess {

struct ShareEntry {
  uint64_t key;
  uint64_t word;
  int32_t values[3];
  int32_t spare;
};
static_assert(sizeof(ShareEntry) == 32, "the table is sized in 32-byte entries");

class clsEngineShare {
 public:
  clsEngineShare() = default;
  virtual ~clsEngineShare();
  clsEngineShare(const clsEngineShare&) = delete;
  clsEngineShare& operator=(const clsEngineShare&) = delete;

  // Frees the old table and allocates a zero-filled one of the largest
  // power-of-two entry count that fits in mib MiB, halving the count while
  // the allocation fails. Never asks for more than the physical memory.
  // mib <= 0 leaves no table.
  void SetSize(int mib);

  uint64_t entryCount = 0;  // entries of the table, 0 when there is none
  uint64_t tableBytes = 0;  // bytes of the table allocated, 0 when there is none
  ShareEntry* entries = nullptr;

 private:
  void Release();
};

}  // namespace zrbChess
