// The process-wide random generator: one xorshift128+ state shared by every
// thread. Book choices, soul mutations, the learning modes and the Zobrist
// key scrambling all step this same state.
#pragma once
#include <cstdint>

namespace zorbbase {

// The two words of the generator.
struct RandomState {
  uint64_t s0;
  uint64_t s1;
};

// Seeds s0 from the clock in seconds (low 32 bits) and s1 = s0 + rand().
// Runs by itself before the first draw; an archive calls it again.
void RandomSeed();

// One xorshift128+ step (shifts 23, 17, 26); returns its output.
uint64_t RandomNext();

// One step; the magnitude of the output's low 32 bits read as signed
// (0 .. 2^31).
uint32_t RandomDraw();

// 0 for n == 0 (no step); otherwise one draw modulo |n|.
int RandomInt(int n);

// Snapshot and replacement of the state, for reproducible runs.
RandomState RandomGetState();
void RandomSetState(const RandomState& state);

}  // namespace zorbbase
