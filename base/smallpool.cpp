#include "base/smallpool.h"

#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZORB_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORB_HEAP_ONLY 1
#endif
#endif

namespace zorbbase {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kSmallBlockLimit / kGrain;
constexpr std::size_t kSlabBytes = 64 * 1024;

struct clsFreeBlock {
  clsFreeBlock* next;
};

// Size class of a size from 1 to kSmallBlockLimit; 0 counts as 1.
std::size_t ClassOf(std::size_t size) { return size ? (size - 1) / kGrain : 0; }

// Free lists of one owner: a thread, or the shared store.
struct clsFreeLists {
  clsFreeBlock* heads[kClasses];

  void Push(std::size_t c, void* block) {
    auto* free = static_cast<clsFreeBlock*>(block);
    free->next = heads[c];
    heads[c] = free;
  }
  void* Pop(std::size_t c) {
    clsFreeBlock* free = heads[c];
    if (free) heads[c] = free->next;
    return free;
  }
  // Appends every list of other to these lists and empties other.
  void TakeAll(clsFreeLists& other) {
    for (std::size_t c = 0; c < kClasses; ++c) {
      while (void* block = other.Pop(c)) Push(c, block);
    }
  }
};

// The lists of threads that have ended, and blocks given back after a
// thread's own lists are gone. Constant-initialised with a trivial
// destructor, so that blocks freed while the program ends still find it.
struct clsSharedStore {
  std::mutex lock;
  clsFreeLists lists{};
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
    cache.ended = true;
  }
};
thread_local clsThreadEnd threadEnd;

// A new block of class c for this thread: from the shared store's list,
// else carved from the current slab or a new one.
void* Refill(std::size_t c) {
  threadEnd.armed = true;  // the first use registers the hand-over
  {
    const std::lock_guard<std::mutex> guard(shared.lock);
    if (shared.lists.heads[c]) {
      std::swap(cache.lists.heads[c], shared.lists.heads[c]);
      return cache.lists.Pop(c);
    }
  }
  const std::size_t bytes = (c + 1) * kGrain;
  if (static_cast<std::size_t>(cache.end - cache.cursor) < bytes) {
    cache.cursor = static_cast<char*>(::operator new(kSlabBytes));
    cache.end = cache.cursor + kSlabBytes;
  }
  void* block = cache.cursor;
  cache.cursor += bytes;
  return block;
}

}  // namespace

void* SmallNew(std::size_t size) {
#ifndef ZORB_HEAP_ONLY
  if (size <= kSmallBlockLimit) {
    const std::size_t c = ClassOf(size);
    if (cache.ended) {
      const std::lock_guard<std::mutex> guard(shared.lock);
      if (void* block = shared.lists.Pop(c)) return block;
      return ::operator new((c + 1) * kGrain);
    }
    if (void* block = cache.lists.Pop(c)) return block;
    return Refill(c);
  }
#endif
  return ::operator new(size);
}

void SmallDelete(void* block, std::size_t size) noexcept {
  if (!block) return;
#ifndef ZORB_HEAP_ONLY
  if (size <= kSmallBlockLimit) {
    const std::size_t c = ClassOf(size);
    if (cache.ended) {
      const std::lock_guard<std::mutex> guard(shared.lock);
      shared.lists.Push(c, block);
      return;
    }
    cache.lists.Push(c, block);
    return;
  }
#endif
  ::operator delete(block, size);
}

}  // namespace zorbbase
