#include "base/timer.h"
#include "base/clock.h"
#include "base/spawn.h"
#include "tests/base/text_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using zorbbase::clsString;
using zorbbase::clsTimer;

using zorbbase::SleepMs;

TEST(Timer, MeasuresWallTimeWhileOtherThreadsBurnCpu) {
  std::atomic<bool> done{false};
  std::vector<std::thread> busy;
  for (int i = 0; i < 4; ++i) {
    busy.emplace_back([&] {
      volatile unsigned long spin = 0;
      while (!done) spin = spin + 1;
    });
  }
  // The wall time around the timer bounds it from above: a clock of the
  // process's CPU time would count each spinning thread too.
  const auto outerStart = std::chrono::steady_clock::now();
  clsTimer timer;
  SleepMs(200);
  const uint64_t total = timer.Stop();
  const auto outer = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - outerStart);
  done = true;
  for (auto& t : busy) t.join();
  EXPECT_GE(total, 190u);
  EXPECT_LE(total, static_cast<uint64_t>(outer.count()) + 1);
}

TEST(Timer, StopAddsTheWholeIntervalSinceStartEachTime) {
  clsTimer timer;
  EXPECT_EQ(timer.GetCount(), 1) << "started by the constructor";
  SleepMs(30);
  const uint64_t first = timer.Stop();
  const uint64_t second = timer.Stop();
  EXPECT_GE(first, 30u);
  EXPECT_GE(second, 2 * first);
  timer.Reset();
  EXPECT_EQ(timer.GetCount(), 1);
  EXPECT_LT(timer.Stop(), 30u);
  // Elapsed counts from the last start only: at least the sleep since it,
  // at most the clock's reading taken just before it.
  SleepMs(30);
  const int64_t beforeStart = zorbbase::NowMs();
  timer.Start();
  EXPECT_EQ(timer.GetCount(), 2);
  SleepMs(20);
  const int64_t elapsed = timer.Elapsed();
  EXPECT_GE(elapsed, 20);
  EXPECT_LE(elapsed, zorbbase::NowMs() - beforeStart);
}

using TimerLog = zorbbase::testsupport::TempDirTest;

TEST_F(TimerLog, AppendsOneLogLineWhenDestroyed) {
  const std::string path = Path("timer.log");
  for (int i = 0; i < 2; ++i) {
    clsTimer timer(clsString(path.c_str()));
    timer.name = "perft";
    timer.Start();
    timer.Stop();
  }
  { clsTimer silent; }  // no log path: nothing written anywhere
  const std::string text = Read(path);
  ASSERT_EQ(text.find("perft\t2\t"), 0u) << text;
  const size_t second = text.find("\r\n") + 2;
  EXPECT_EQ(text.find("perft\t2\t", second), second);
  EXPECT_EQ(text.size() - 2, text.rfind("\r\n"));
  std::istringstream fields(text.substr(0, second - 2));
  std::string name, count, total, again;
  std::getline(fields, name, '\t');
  std::getline(fields, count, '\t');
  std::getline(fields, total, '\t');
  std::getline(fields, again, '\t');
  EXPECT_EQ(total, again);
}

}  // namespace
