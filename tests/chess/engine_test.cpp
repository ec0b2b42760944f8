// The engine object: the best-move record, the stop protocol, the book
// announcement and the shared table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "chess/engine.h"
#include "chess/engineshare.h"
#include "tests/chess/engine_support.h"
#include "tests/support/files.h"
#include "tests/support/sanitizer.h"
#include "tests/support/tempdir.h"

using namespace zrbChess;
using zorbbase::clsString;
using zrbChess::testsupport::Bytes;

namespace {

// The score is discarded; the tests below show that a call with true hands out a found move once
// and returns empty text after that.
std::string TakeBestMove(clsEngine& engine) {
  clsString text;
  int32_t score = 0;
  engine.BestMoveText(text, true, score);
  return Bytes(text);
}

}  // namespace

TEST(EngineTest, BestMoveIsHandedOutOnce) {
  auto engine = std::make_unique<clsEngine>();
  ASSERT_TRUE(engine->LoadFEN(clsString("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1")));
  EXPECT_EQ(TakeBestMove(*engine), "");  // nothing before a search
  // Start returns while the search runs, so the test polls IsRunning every millisecond until it
  // ends.
  engine->Start();
  while (engine->IsRunning()) usleep(1000);
  // Rook a1 to a8 mates the king boxed in on g8 by its own pawns.
  EXPECT_EQ(TakeBestMove(*engine), "a1a8");
  EXPECT_EQ(TakeBestMove(*engine), "");

  // A copy of the recorded move with kNoMove cleared is offered back; both it and nullptr return 0
  // and leave nothing to take.
  MoveRecord move = engine->bestMove;
  move.flags &= ~kNoMove;
  EXPECT_EQ(engine->SetBestMove(&move), 0);
  EXPECT_EQ(engine->SetBestMove(nullptr), 0);
  EXPECT_EQ(TakeBestMove(*engine), "");
}

TEST(EngineTest, StopSearchWithoutSearchReturnsAtOnce) {
  auto engine = std::make_unique<clsEngine>();
  // With no search running, each call returns true without waiting, even the second one.
  EXPECT_TRUE(engine->StopSearch());
  EXPECT_TRUE(engine->StopSearch());
  EXPECT_FALSE(engine->IsRunning());
}

TEST(EngineTest, ConstructionStartsFromTheStartPositionWithSimple5) {
  auto engine = std::make_unique<clsEngine>();
  // GetFEN gives only the four position fields, without the move counters.
  EXPECT_EQ(Bytes(engine->GetFEN()), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(Bytes(engine->soulName), "Simple5");
  EXPECT_EQ(engine->maxDepth.load(), 128);
  EXPECT_EQ(engine->share, nullptr);
  clsEngineShare share;
  EXPECT_TRUE(engine->Init(&share, engine->commandLine));
}

TEST(EngineTest, BookFileIsAnnounced) {
  // The engine is built and destroyed inside a block while output is captured, so its announcement
  // is printed before the capture ends.
  testing::internal::CaptureStdout();
  { auto engine = std::make_unique<clsEngine>(); }
  EXPECT_NE(testing::internal::GetCapturedStdout().find("# no book tavolen.tbk\n"), std::string::npos);

  const ::testsupport::TempDir temp;
  ASSERT_FALSE(temp.path().empty()) << "no temporary folder";
  const std::string path = temp.File("book.tbk");
  ::testsupport::WriteFile(path, "");
  zorbbase::clsStrings options;
  options.Put(clsString("book"), clsString(path.c_str()), true);
  testing::internal::CaptureStdout();
  { auto engine = std::make_unique<clsEngine>(nullptr, options); }
  EXPECT_NE(testing::internal::GetCapturedStdout().find(std::string("# loading book ") + path + "\n"),
            std::string::npos);
}

TEST(EngineShareTest, SizesArePowersOfTwoOfZeroedEntries) {
  struct Case {
    int mib;
    uint64_t entries;
    uint64_t bytes;
  };
  // Entries are 32 bytes each, since 67108864 / 2097152 = 32. A request for 3 MiB gets the 2 MiB
  // power of two below it, 65536 entries, and 0 or negative sizes leave no table.
  const Case cases[] = {{64, 2097152, 67108864}, {1, 32768, 1048576}, {3, 65536, 2097152}, {0, 0, 0}, {-5, 0, 0}};
  clsEngineShare share;
  for (const Case& c : cases) {
    share.SetSize(c.mib);
    EXPECT_EQ(share.entryCount, c.entries) << c.mib;
    EXPECT_EQ(share.tableBytes, c.bytes) << c.mib;
    EXPECT_EQ(share.entries == nullptr, c.entries == 0) << c.mib;
    // Samples every 4093rd entry to check zeroing without walking the whole table.
    for (uint64_t i = 0; i < share.entryCount; i += 4093) {
      EXPECT_EQ(share.entries[i].key, 0u);
      EXPECT_EQ(share.entries[i].values[2], 0);
    }
  }
}

TEST(EngineShareTest, NeverLargerThanPhysicalMemory) {
  if (::testsupport::kSanitized) GTEST_SKIP() << "sanitizer allocators touch every page of a machine-sized block";
  const uint64_t physical = static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  clsEngineShare share;
  // The request is cut down to a power-of-two table no larger than physical memory.
  share.SetSize(2147483647);  // about 2 PiB
  EXPECT_EQ(share.tableBytes, share.entryCount * sizeof(ShareEntry));  // what was allocated
  EXPECT_GT(share.entryCount, 0u);
  EXPECT_LE(share.entryCount * sizeof(ShareEntry), physical);
  // For a nonzero count, n & (n - 1) is zero only when n is a power of two.
  EXPECT_EQ(share.entryCount & (share.entryCount - 1), 0u);
}

TEST(EngineShareTest, PlayedMovesFillTheirEntry) {
  clsEngineShare share;
  share.SetSize(1);
  auto engine = std::make_unique<clsEngine>(&share);
  ASSERT_TRUE(engine->PlayMove(clsString("e2e4")));
  // Playing a move with a share attached stores a slot pointer for the ply, which must lie inside
  // the table.
  ShareEntry* slot = engine->currentPly->shareSlot;
  ASSERT_NE(slot, nullptr);
  EXPECT_GE(slot, share.entries);
  EXPECT_LT(slot, share.entries + share.entryCount);
  EXPECT_EQ(slot->values[0], 1000);
  EXPECT_EQ(slot->values[1], -13);
  EXPECT_EQ(slot->values[2], 64);
}
