/*
 * Checks that NowMs moves forward by about the 20 ms slept, allowing 19 to under 2000.
 */
#include "base/clock.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Clock, IsMonotonicMilliseconds) {
  const int64_t a = zorbbase::NowMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int64_t b = zorbbase::NowMs();
  EXPECT_GE(b - a, 19);
  EXPECT_LT(b - a, 2000);
}
