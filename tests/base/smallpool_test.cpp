// Small blocks: every size gets an aligned block of its own that holds what
// is written to it; blocks given back are made again; blocks move between
// threads, a thread that ends leaves its blocks to the others, and blocks
// one thread keeps freeing go back to the thread that makes them; the
// unused end of an ended thread's slab serves the next thread.
#include <gtest/gtest.h>

#include <malloc.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/smallpool.h"
#include "base/string.h"
#include "tests/base/text_support.h"

namespace zorbbase {
namespace {

struct clsBlock {
  void* at;
  size_t size;
};

// Fills every block with a byte of its own, then checks every block.
void ExpectBlocksHoldTheirBytes(const std::vector<clsBlock>& blocks) {
  for (size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i].at, static_cast<int>(i & 0xFF), blocks[i].size);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(blocks[i].at);
    for (size_t k = 0; k < blocks[i].size; ++k) ASSERT_EQ(bytes[k], i & 0xFF) << "block " << i << " byte " << k;
  }
}

using testsupport::Bytes;
using testsupport::ClsText;

TEST(SmallPool, EverySizeGetsAnAlignedBlockOfItsOwn) {
  std::vector<clsBlock> blocks;
  for (size_t size = 0; size <= kSmallBlockLimit + 40; ++size) {
    for (int copy = 0; copy < 3; ++copy) {
      void* at = SmallNew(size);
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % alignof(std::max_align_t), 0u) << size;
      blocks.push_back({at, size});
    }
  }
  ExpectBlocksHoldTheirBytes(blocks);
  // Blocks given back are made again, and still do not overlap.
  for (size_t i = 0; i < blocks.size(); i += 2) SmallDelete(blocks[i].at, blocks[i].size);
  for (size_t i = 0; i < blocks.size(); i += 2) blocks[i].at = SmallNew(blocks[i].size);
  ExpectBlocksHoldTheirBytes(blocks);
  for (const clsBlock& b : blocks) SmallDelete(b.at, b.size);
  SmallDelete(nullptr, 16);  // nothing to give back
}

TEST(SmallPool, BlocksMoveBetweenThreadsAndOutliveTheirThread) {
  // Texts made on one thread are dropped on another, while both threads
  // make and drop texts of their own.
  std::vector<clsString> made(20000);
  std::thread maker([&made] {
    for (size_t i = 0; i < made.size(); ++i) made[i] = ClsText(std::to_string(i));
  });
  std::vector<clsString> mine;
  for (int i = 0; i < 20000; ++i) mine.push_back(ClsText("text " + std::to_string(i)));
  maker.join();
  std::thread dropper([&made] {
    for (size_t i = 0; i < made.size(); ++i) {
      ASSERT_EQ(Bytes(made[i]), std::to_string(i));
      made[i] = clsString();
    }
  });
  dropper.join();
  // The ended threads' blocks serve new texts, none shared with a live one.
  std::set<const char*> live;
  for (const clsString& s : mine) live.insert(s.data);
  std::vector<clsString> again;
  for (int i = 0; i < 20000; ++i) {
    again.push_back(ClsText(std::to_string(i)));
    EXPECT_EQ(live.count(again.back().data), 0u);
  }
  for (int i = 0; i < 20000; ++i) {
    EXPECT_EQ(Bytes(mine[i]), "text " + std::to_string(i));
    EXPECT_EQ(Bytes(again[i]), std::to_string(i));
  }
}

// Bytes the heap has handed out (slabs included; thread stacks are not).
long HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>(info.uordblks + info.hblkhd);
}

TEST(SmallPool, BlocksOneThreadFreesServeTheThreadThatMakesThem) {
  // A reader thread makes texts in batches, this thread drops them: two
  // million texts take 64 MB if the freed blocks never went back to the
  // maker, a few MB when they do.
  std::mutex lock;
  std::condition_variable ready;
  std::deque<std::vector<clsString>> queue;
  constexpr int kBatches = 2000, kBatch = 1000;
  const long before = HeapBytes();
  std::thread maker([&] {
    for (int b = 0; b < kBatches; ++b) {
      std::vector<clsString> batch;
      for (int i = 0; i < kBatch; ++i) batch.push_back(ClsText("line " + std::to_string(b * kBatch + i)));
      std::unique_lock<std::mutex> hold(lock);
      ready.wait(hold, [&] { return queue.size() < 4; });
      queue.push_back(std::move(batch));
      ready.notify_all();
    }
  });
  for (int b = 0; b < kBatches; ++b) {
    std::unique_lock<std::mutex> hold(lock);
    ready.wait(hold, [&] { return !queue.empty(); });
    std::vector<clsString> batch = std::move(queue.front());
    queue.pop_front();
    ready.notify_all();
    hold.unlock();
    ASSERT_EQ(Bytes(batch.back()), "line " + std::to_string(b * kBatch + kBatch - 1));
  }
  maker.join();
  // Under AddressSanitizer the heap holds freed blocks back on purpose.
  if (kSmallBlocksPooled) {
    EXPECT_LT(HeapBytes() - before, 8L << 20);
  }
}

TEST(SmallPool, ThreadsThatEndLeaveTheRestOfTheirSlabToTheNext) {
  // Each of 300 threads makes 100 texts that outlive it: 3 MB of blocks,
  // but 19 MB if every thread left most of a fresh slab unused.
  std::vector<clsString> kept;
  kept.reserve(30000);
  const long before = HeapBytes();
  for (int t = 0; t < 300; ++t) {
    std::thread maker([&kept, t] {
      for (int i = 0; i < 100; ++i) kept.push_back(ClsText("a text of thread " + std::to_string(t)));
    });
    maker.join();
  }
  EXPECT_EQ(Bytes(kept.back()), "a text of thread 299");
  if (kSmallBlocksPooled) {
    EXPECT_LT(HeapBytes() - before, 8L << 20);
  }
}

}  // namespace
}  // namespace zorbbase
