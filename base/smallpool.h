// Small blocks for the objects the archive makes and drops by the ten
// thousand in one statement: rows, view rows, fields and short text
// buffers. Each thread keeps a free list per 16-byte size class up to 256
// bytes and carves new blocks from 64 KB slabs, so that making and dropping
// them costs a list push or pop instead of a trip through the general heap.
// A thread that ends hands its free lists to a shared store that the other
// threads draw on, and so does a thread that holds more than a few thousand
// free blocks of one class (one thread freeing what another makes would
// otherwise pile them up). Slabs are kept for reuse, never returned to the
// system.
// Under AddressSanitizer every block comes from the general heap, so that
// the sanitizer still sees each one.
#pragma once
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZORB_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORB_HEAP_ONLY 1
#endif
#endif
#ifndef ZORB_HEAP_ONLY
#define ZORB_HEAP_ONLY 0
#endif

namespace zorbbase {

// False under AddressSanitizer: every block then comes from the heap.
inline constexpr bool kSmallBlocksPooled = !ZORB_HEAP_ONLY;

// The largest size served from the free lists; larger sizes go to the heap.
constexpr std::size_t kSmallBlockLimit = 256;

// A block of size bytes, aligned as operator new aligns; throws
// std::bad_alloc when memory runs out.
void* SmallNew(std::size_t size);
// Gives back a block SmallNew made with the same size.
void SmallDelete(void* block, std::size_t size) noexcept;

// A base for a polymorphic family whose destructor is virtual (so that
// delete passes the real object's size): its objects come from SmallNew.
class clsSmallObject {
 public:
  static void* operator new(std::size_t size) { return SmallNew(size); }
  static void operator delete(void* block, std::size_t size) noexcept { SmallDelete(block, size); }
};

}  // namespace zorbbase
