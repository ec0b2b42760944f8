#include "base/random.h"

#include <cstdlib>
#include <mutex>

#include "base/clock.h"

namespace zorbbase {

namespace {

// The state and the lock that keeps concurrent steps from tearing it. The
// state is seeded on first use, so a draw made during static
// initialisation of another file never sees an unseeded state.
struct Generator {
  std::mutex lock;
  RandomState state;
  Generator() { Seed(state); }

  static void Seed(RandomState& st) {
    st.s0 = static_cast<uint32_t>(NowMs() / 1000);
    st.s1 = st.s0 + static_cast<uint64_t>(std::rand());
  }
};

Generator& TheGenerator() {
  // Never destroyed: threads may still draw while statics are torn down.
  static Generator* generator = new Generator();
  return *generator;
}

uint64_t Step(RandomState& st) {
  uint64_t x = st.s0;
  const uint64_t y = st.s1;
  st.s0 = y;
  x ^= x << 23;
  st.s1 = x ^ y ^ (x >> 17) ^ (y >> 26);
  return st.s1 + y;
}

}  // namespace

void RandomSeed() {
  Generator& g = TheGenerator();
  std::lock_guard<std::mutex> guard(g.lock);
  Generator::Seed(g.state);
}

uint64_t RandomNext() {
  Generator& g = TheGenerator();
  std::lock_guard<std::mutex> guard(g.lock);
  return Step(g.state);
}

uint32_t RandomDraw() {
  const uint32_t low = static_cast<uint32_t>(RandomNext());
  // Magnitude of the low word as a signed number, in unsigned arithmetic so
  // that 0x80000000 gives 2^31 without overflow.
  return (low & 0x80000000u) ? 0u - low : low;
}

int RandomInt(int n) {
  if (n == 0) return 0;
  const uint32_t bound = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  return static_cast<int>(RandomDraw() % bound);
}

RandomState RandomGetState() {
  Generator& g = TheGenerator();
  std::lock_guard<std::mutex> guard(g.lock);
  return g.state;
}

void RandomSetState(const RandomState& state) {
  Generator& g = TheGenerator();
  std::lock_guard<std::mutex> guard(g.lock);
  g.state = state;
}

}  // namespace zorbbase
