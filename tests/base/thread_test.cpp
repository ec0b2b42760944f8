#include "base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tasks.h"
#include "tests/support/wait.h"

namespace {

using zorbbase::clsMutex;
using zorbbase::clsMutexGuard;
using zorbbase::clsThread;
using ::testsupport::BaselineTasks;
using ::testsupport::SettledTasks;

// An exited but unjoined thread keeps its stack mapped until it is joined.
int CountMappings() {
  std::ifstream maps("/proc/self/maps");
  int n = 0;
  for (std::string line; std::getline(maps, line);) ++n;
  return n;
}

// Waits (at most 5 s) until the thread no longer runs.
void WaitEnded(const clsThread& thread) {
  ::testsupport::WaitUntil([&] { return !thread.IsRunning(); }, 5000);
}

// Counts its runs, then polls the state until stopped.
class PollingThread : public clsThread {
 public:
  std::atomic<int> runs{0};
  std::atomic<int> exits{0};
  ~PollingThread() override {
    Stop();
    Join();
  }
  bool Run() override {
    ++runs;
    while (GetState() == 1) std::this_thread::yield();
    return true;
  }
  void OnExit() override { ++exits; }
};

// Returns at once.
class OneShotThread : public clsThread {
 public:
  std::atomic<int> runs{0};
  std::atomic<int> exits{0};
  ~OneShotThread() override { Join(); }
  bool Run() override {
    ++runs;
    return true;
  }
  void OnExit() override { ++exits; }
};

TEST(Thread, StartStopDestroyCyclesLeaveNoThread) {
  { PollingThread warmUp; warmUp.Start(); }  // lets a sanitizer start its own helper thread first
  const int before = BaselineTasks();
  // A Stop right after Start must never be lost: a lost one would hang here.
  for (int i = 0; i < 1000; ++i) {
    auto* thread = new PollingThread();
    ASSERT_TRUE(thread->Start());
    thread->Stop();
    delete thread;
  }
  EXPECT_EQ(SettledTasks(before), before);
}

TEST(Thread, SelfEndingBodiesAreAllJoined) {
  const int tasksBefore = BaselineTasks();
  const int mappingsBefore = CountMappings();
  OneShotThread restarted;
  for (int i = 0; i < 500; ++i) {
    // Each Start after the body has ended joins the previous thread.
    restarted.Start();
    WaitEnded(restarted);
  }
  EXPECT_EQ(restarted.Join(), false);
  EXPECT_EQ(restarted.runs, 500);
  EXPECT_EQ(restarted.exits, 500);
  for (int i = 0; i < 500; ++i) {
    OneShotThread shortLived;
    shortLived.Start();
    WaitEnded(shortLived);
  }
  EXPECT_EQ(SettledTasks(tasksBefore), tasksBefore);
  // 1000 unjoined threads would leave 1000 stacks mapped.
  EXPECT_LT(CountMappings() - mappingsBefore, 100);
}

TEST(Thread, TwoSimultaneousStartsRunTheBodyOnce) {
  for (int round = 0; round < 200; ++round) {
    PollingThread thread;
    std::atomic<bool> go{false};
    std::atomic<int> started{0};
    auto starter = [&] {
      while (!go) std::this_thread::yield();
      started += thread.Start();
    };
    std::thread a(starter), b(starter);
    go = true;
    a.join();
    b.join();
    EXPECT_EQ(started, 2);
    thread.Stop();
    EXPECT_FALSE(thread.Join());
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_EQ(thread.runs, 1) << "round " << round;
  }
}

TEST(Thread, StateTransitions) {
  PollingThread polling;
  EXPECT_FALSE(polling.IsRunning());
  EXPECT_FALSE(polling.Join()) << "never started: nothing to wait for";
  EXPECT_TRUE(polling.Stop()) << "stopping an idle thread is harmless";
  EXPECT_TRUE(polling.Start());
  EXPECT_EQ(polling.GetState(), 1);
  EXPECT_TRUE(polling.Start()) << "already running: nothing new is created";
  while (polling.runs == 0) std::this_thread::yield();
  polling.Stop();
  EXPECT_EQ(polling.GetState(), 0);
  EXPECT_FALSE(polling.Join());
  EXPECT_FALSE(polling.Join()) << "a thread is joined once";
  EXPECT_EQ(polling.runs, 1);
  EXPECT_EQ(polling.exits, 1);

  OneShotThread oneShot;
  oneShot.Start();
  WaitEnded(oneShot);
  EXPECT_FALSE(oneShot.Join());  // OnExit runs after the state drops, so wait for the thread itself
  EXPECT_EQ(oneShot.exits, 1) << "OnExit follows a body that returned";
  oneShot.Start();
  WaitEnded(oneShot);
  EXPECT_EQ(oneShot.runs, 2) << "a Start after the body ended runs it again";
}

TEST(Thread, JoiningItselfFailsInsteadOfDeadlocking) {
  class SelfJoin : public clsThread {
   public:
    std::atomic<int> result{-1};
    ~SelfJoin() override { Join(); }
    bool Run() override {
      result = Join() ? 1 : 0;
      return true;
    }
  } thread;
  thread.Start();
  WaitEnded(thread);
  EXPECT_EQ(thread.result, 1);
}

// A relock by the holder is a programming error: debug builds stop at it,
// release builds skip the guarded step instead of deadlocking.
TEST(Mutex, RelockOnSameThreadStopsDebugBuildsAndSkipsInRelease) {
  // A forked copy of a process holding a lock hangs under ThreadSanitizer:
  // the death runs in a fresh process instead.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  clsMutex mutex;
  clsMutexGuard outer(mutex);
  ASSERT_TRUE(outer);
  bool stepRan = false;
  EXPECT_DEBUG_DEATH(
      {
        clsMutexGuard inner(mutex);
        if (inner) stepRan = true;
      },
      "relocked");
  EXPECT_FALSE(stepRan);
}

// A subclass that leaves its running thread to the base destructor is
// stopped there in debug builds; release builds still stop and join it.
TEST(Thread, SubclassThatDoesNotJoinStopsDebugBuilds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // see the relock test
  class Forgetful : public clsThread {
   public:
    std::atomic<bool> running{false};
    bool Run() override {
      running = true;
      while (GetState() == 1) std::this_thread::yield();
      return true;
    }
  };
  EXPECT_DEBUG_DEATH(
      {
        Forgetful thread;
        thread.Start();
        // Destroyed once in its body: its Run is not called on a base.
        while (!thread.running) std::this_thread::yield();
      },
      "must Stop and Join");
}

TEST(Mutex, GuardReleasesAtScopeEnd) {
  clsMutex mutex;
  { clsMutexGuard guard(mutex); }
  bool locked = false;
  std::thread([&] {
    clsMutexGuard guard(mutex);
    locked = static_cast<bool>(guard);
  }).join();
  EXPECT_TRUE(locked);
}

TEST(Mutex, SerialisesWriters) {
  clsMutex mutex;
  long total = 0;
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&] {
      for (int i = 0; i < 50000; ++i) {
        clsMutexGuard guard(mutex);
        if (guard) ++total;
      }
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(total, 200000);
}

}  // namespace
