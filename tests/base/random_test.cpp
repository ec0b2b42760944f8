#include "base/random.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace zorbbase {
namespace {

// Restores the shared state so that tests do not depend on each other.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = RandomGetState(); }
  void TearDown() override { RandomSetState(saved_); }
  RandomState saved_{};
};

TEST_F(RandomTest, PublishedStepFromKnownState) {
  RandomSetState({1, 2});
  EXPECT_EQ(RandomNext(), 8388677u);
  const RandomState after = RandomGetState();
  EXPECT_EQ(after.s0, 2u);
  EXPECT_EQ(after.s1, 8388675u);
}

TEST_F(RandomTest, IntZeroDoesNotStepAndOneSteps) {
  RandomSetState({1, 2});
  EXPECT_EQ(RandomInt(0), 0);
  EXPECT_EQ(RandomGetState().s0, 1u);
  EXPECT_EQ(RandomInt(1), 0);
  EXPECT_EQ(RandomGetState().s0, 2u);
}

// A state whose next output is `output`: with s1 = 0 the step gives
// x ^ (x >> 17) where x = s0 ^ (s0 << 23); both xorshifts are inverted.
RandomState StateGiving(uint64_t output) {
  const uint64_t x = output ^ (output >> 17) ^ (output >> 34) ^ (output >> 51);
  return {x ^ (x << 23) ^ (x << 46), 0};
}

TEST_F(RandomTest, DrawOfMostNegativeLowWordIsTwoToThe31) {
  const RandomState hit = StateGiving(0x80000000u);
  RandomSetState(hit);
  ASSERT_EQ(RandomNext(), 0x80000000u);
  RandomSetState(hit);
  EXPECT_EQ(RandomDraw(), 0x80000000u);
  for (int n : {1, 2, 3, 7, 105, 2147483647, -5, -2147483647 - 1}) {
    RandomSetState(hit);
    const int r = RandomInt(n);
    const int64_t bound = n < 0 ? -int64_t{n} : n;
    EXPECT_GE(r, 0) << n;
    EXPECT_LT(r, bound) << n;
  }
}

TEST_F(RandomTest, IntStaysInRangeAndCoversIt) {
  RandomSetState({12345, 67890});
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int r = RandomInt(-10);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 10);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 10u);
}

TEST_F(RandomTest, SeedGivesSecondWordAboveFirst) {
  RandomSeed();
  const RandomState st = RandomGetState();
  EXPECT_LE(st.s0, 0xFFFFFFFFu);
  EXPECT_GE(st.s1, st.s0);
}

// Concurrent draws step the one state atomically: the outputs of all
// threads together are exactly the outputs of one thread doing them all.
TEST_F(RandomTest, ConcurrentDrawsNeitherLoseNorRepeatSteps) {
  constexpr int kThreads = 4;
  constexpr int kDraws = 5000;
  RandomSetState({1, 2});
  std::multiset<uint64_t> expected;
  for (int i = 0; i < kThreads * kDraws; ++i) expected.insert(RandomNext());

  RandomSetState({1, 2});
  std::vector<std::vector<uint64_t>> outputs(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&outputs, t] {
      for (int i = 0; i < kDraws; ++i) outputs[t].push_back(RandomNext());
    });
  }
  for (auto& th : threads) th.join();
  std::multiset<uint64_t> got;
  for (const auto& v : outputs) got.insert(v.begin(), v.end());
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace zorbbase
