#include "base/smallpool.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

namespace zorbbase {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kSmallBlockLimit / kGrain;
constexpr std::size_t kSlabBytes = 64 * 1024;
// The free blocks of one class a thread keeps; past it, they go to the
// shared store.
constexpr std::size_t kKeptBlocks = 4096;
constexpr std::size_t kSpareBytes = 1024;
static_assert(kSpareBytes >= kSmallBlockLimit);

struct clsFreeBlock {
  clsFreeBlock* next;
};

// Size class of a size from 1 to kSmallBlockLimit; 0 counts as 1.
std::size_t ClassOf(std::size_t size) { return size ? (size - 1) / kGrain : 0; }

// Free lists of one owner, a list per size class: a thread, or the shared
// store. The lists run through the free blocks themselves; with the last
// block of each known, a whole list moves to another owner in one step.
struct clsFreeLists {
  clsFreeBlock* heads[kClasses];
  clsFreeBlock* tails[kClasses];
  std::size_t counts[kClasses];

  void Push(std::size_t c, void* block) {
    auto* free = static_cast<clsFreeBlock*>(block);
    free->next = heads[c];
    if (!heads[c]) tails[c] = free;
    heads[c] = free;
    ++counts[c];
  }
  void* Pop(std::size_t c) {
    clsFreeBlock* free = heads[c];
    if (free) {
      heads[c] = free->next;
      if (!heads[c]) tails[c] = nullptr;
      --counts[c];
    }
    return free;
  }
  // Moves the list of class c of other in front of this one.
  void Join(std::size_t c, clsFreeLists& other) {
    if (!other.heads[c]) return;
    other.tails[c]->next = heads[c];
    if (!heads[c]) tails[c] = other.tails[c];
    heads[c] = other.heads[c];
    counts[c] += other.counts[c];
    other.heads[c] = other.tails[c] = nullptr;
    other.counts[c] = 0;
  }
  bool Empty() const {
    for (const clsFreeBlock* head : heads) {
      if (head) return false;
    }
    return true;
  }
  // Moves every list of other to these lists.
  void TakeAll(clsFreeLists& other) {
    for (std::size_t c = 0; c < kClasses; ++c) Join(c, other);
  }
};

// The unused end of a slab a thread carved from until it ended, kept in its
// own first bytes when it holds at least kSpareBytes (so that any block
// fits in a spare range; a shorter end is left unused).
struct clsSpareRange {
  clsSpareRange* next;
  char* end;
};

// The lists of threads that have ended (and the unused ends of their
// slabs), and blocks given back after a thread's own lists are gone.
// Constant-initialised with a trivial destructor, so that blocks freed
// while the program ends still find it. stocked tells, without the lock,
// whether it may hold anything: a thread that runs out asks it only then.
struct clsSharedStore {
  std::mutex lock;
  clsFreeLists lists{};
  clsSpareRange* spares = nullptr;
  std::atomic<bool> stocked{false};

  // Under the lock, after taking from the store.
  void UpdateStocked() {
    if (lists.Empty() && !spares) stocked.store(false, std::memory_order_relaxed);
  }
};
constinit clsSharedStore shared;

// A thread's lists and the unused end of the slab it carves from.
struct clsThreadCache {
  clsFreeLists lists;
  char* cursor;
  char* end;
  bool ended;  // the thread's cache has been handed over
};
constinit thread_local clsThreadCache cache{};

// Hands the thread's free lists to the shared store when the thread ends.
struct clsThreadEnd {
  bool armed = false;
  ~clsThreadEnd() {
    const std::lock_guard<std::mutex> guard(shared.lock);
    shared.lists.TakeAll(cache.lists);
    if (static_cast<std::size_t>(cache.end - cache.cursor) >= kSpareBytes) {
      shared.spares = new (cache.cursor) clsSpareRange{shared.spares, cache.end};
    }
    shared.stocked.store(true, std::memory_order_relaxed);
    cache.ended = true;
  }
};
thread_local clsThreadEnd threadEnd;

// Makes the thread carve from a spare range of the shared store, else from
// a new slab.
void NextSlab() {
  if (shared.stocked.load(std::memory_order_relaxed)) {
    const std::lock_guard<std::mutex> guard(shared.lock);
    if (clsSpareRange* spare = shared.spares) {
      shared.spares = spare->next;
      shared.UpdateStocked();
      cache.cursor = reinterpret_cast<char*>(spare);
      cache.end = spare->end;
      return;
    }
  }
  cache.cursor = static_cast<char*>(::operator new(kSlabBytes));
  cache.end = cache.cursor + kSlabBytes;
}

// A new block of class c for this thread: from the shared store's list,
// else carved from the current slab or the next one.
void* Refill(std::size_t c) {
  threadEnd.armed = true;  // the first use registers the hand-over
  if (shared.stocked.load(std::memory_order_relaxed)) {
    const std::lock_guard<std::mutex> guard(shared.lock);
    cache.lists.Join(c, shared.lists);
    shared.UpdateStocked();
    if (void* block = cache.lists.Pop(c)) return block;
  }
  const std::size_t bytes = (c + 1) * kGrain;
  if (static_cast<std::size_t>(cache.end - cache.cursor) < bytes) NextSlab();
  void* block = cache.cursor;
  cache.cursor += bytes;
  return block;
}

// Moves the thread's blocks of class c to the shared store, so that blocks
// one thread keeps freeing and another keeps making do not pile up on the
// freeing thread.
void HandOver(std::size_t c) {
  const std::lock_guard<std::mutex> guard(shared.lock);
  shared.lists.Join(c, cache.lists);
  shared.stocked.store(true, std::memory_order_relaxed);
}

}  // namespace

void* SmallNew(std::size_t size) {
  if (kSmallBlocksPooled && size <= kSmallBlockLimit) {
    const std::size_t c = ClassOf(size);
    if (cache.ended) {
      const std::lock_guard<std::mutex> guard(shared.lock);
      if (void* block = shared.lists.Pop(c)) return block;
      return ::operator new((c + 1) * kGrain);
    }
    if (void* block = cache.lists.Pop(c)) return block;
    return Refill(c);
  }
  return ::operator new(size);
}

void SmallDelete(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (kSmallBlocksPooled && size <= kSmallBlockLimit) {
    const std::size_t c = ClassOf(size);
    if (cache.ended) {
      const std::lock_guard<std::mutex> guard(shared.lock);
      shared.lists.Push(c, block);
      shared.stocked.store(true, std::memory_order_relaxed);
      return;
    }
    // A thread that only gives blocks back hands them over when it ends too.
    if (!cache.lists.heads[c]) threadEnd.armed = true;
    cache.lists.Push(c, block);
    if (cache.lists.counts[c] > kKeptBlocks) HandOver(c);
    return;
  }
  ::operator delete(block);
}

}  // namespace zorbbase
