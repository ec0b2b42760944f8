// Starting a thread whose body has ended before pthread_create returns: this
// test's pthread_create returns 30 ms late (the preloadable library's source,
// compiled in), and its pthread_join counts the joins.
#include <gtest/gtest.h>

#include <atomic>

#include "base/thread.h"
#include "tests/base/late_start.cpp"

namespace {

std::atomic<int> joins{0};

}  // namespace

extern "C" int pthread_join(pthread_t thread, void** result) {
  using Join = int (*)(pthread_t, void**);
  static const auto next = reinterpret_cast<Join>(dlsym(RTLD_NEXT, "pthread_join"));
  ++joins;
  return next(thread, result);
}

namespace {

class EndsAtOnce : public zorbbase::clsThread {
 public:
  std::atomic<int> runs{0};
  ~EndsAtOnce() override { Join(); }
  bool Run() override {
    ++runs;
    return true;
  }
};

// Each Start reports the thread it created, though its body has ended by
// then; the next Start joins it, Join the last one, and none twice.
TEST(LateStart, AnEndedBodyWasStartedAndIsJoinedOnce) {
  joins = 0;
  {
    EndsAtOnce thread;
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(thread.Start()) << "start " << i;
      EXPECT_EQ(joins, i - 1) << "start " << i;
    }
    EXPECT_FALSE(thread.Join());
    EXPECT_FALSE(thread.Join()) << "nothing left to join";
    EXPECT_EQ(thread.runs, 3);
  }
  EXPECT_EQ(joins, 3);
}

}  // namespace
