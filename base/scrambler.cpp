// Keyed byte scrambler and the scrambled-text members of clsString.
#include "base/scrambler.h"

#include <utility>

#include "base/digest.h"
#include "base/string.h"

namespace zorbbase {

namespace {

using namespace scrambler;

// Sign-extends the byte, so 0xFF gives 0xFFFFFFFF while 0x7F stays 0x7F.
uint32_t Signed8(unsigned char c) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))); }

// Advances the running state after the byte at position i.
uint32_t Mix(uint32_t s, int i) {
  // Rotates right by kMixShift and adds a constant; positions divisible by 3 or 5 get extra
  // corrections, and even and odd positions get different xors.
  s = ((s >> kMixShift) | (s << (32 - kMixShift))) + kMixAdd;
  if (i % 3 == 0) s += kMixCorrection3;
  if (i % 5 == 0) s -= kMixCorrection5;
  return s ^ (i % 2 == 0 ? kMixXorEven : kMixXorOdd);
}

// The scrambled byte c feeds the state in both directions, so one pass
// undoes the other.
template <bool kScramble>
void Pass(void* bytes, int count, uint32_t key) {
  unsigned char* b = static_cast<unsigned char*>(bytes);
  uint32_t s = key;
  for (int i = 0; i < count; ++i) {
    // The mask is the low byte of the state as it stood before this position.
    const unsigned char mask = static_cast<unsigned char>(s & 0xFF);
    const unsigned char c = kScramble ? static_cast<unsigned char>(b[i] ^ mask) : b[i];
    b[i] = kScramble ? c : static_cast<unsigned char>(c ^ mask);
    // Both directions feed in the scrambled byte, so unscrambling rebuilds the same sequence of
    // masks.
    s ^= key + Signed8(c);
    s = Mix(s, i);
  }
}

// Maps '0'..'9' to 0..9 and 'A'..'F' to 10..15, the uppercase digits that HexUpper writes.
int HexValue(char c) { return c <= '9' ? c - 48 : c - 55; }

}  // namespace

void ScrambleBytes(void* bytes, int count, uint32_t key) {
  if (bytes) Pass<true>(bytes, count, key);
}

void UnscrambleBytes(void* bytes, int count, uint32_t key) {
  if (bytes) Pass<false>(bytes, count, key);
}

uint32_t clsString::ScrambleKey(const clsString& keyText) const {
  // The seed depends on this text's length modulo 7, so both directions must derive the key at the
  // same length.
  uint32_t v = kKeySeeds[static_cast<uint32_t>(GetLength()) % 7] ^ kKeySeedXor;
  for (int i = 0; i < keyText.GetLength(); ++i) {
    v = ((v + Signed8(static_cast<unsigned char>(keyText.data[i])) + kFoldAdd) * kFoldMul) ^ kFoldXor;
    v ^= v >> 16;
  }
  return v;
}

clsString& clsString::Scramble(const clsString& keyText) {
  if (!HasText()) return *this;
  const uint32_t key = ScrambleKey(keyText);
  ScrambleBytes(data, length, key);
  // Between the passes the first and last bytes trade places; Unscramble undoes the steps in
  // reverse order: second pass, swap, first pass.
  std::swap(data[0], data[length - 1]);
  ScrambleBytes(data, length, key ^ kSecondPassXor);
  *this = HexUpper(data, length);
  return *this;
}

clsString& clsString::Unscramble(const clsString& keyText) {
  if (!HasText()) return *this;
  // Two hex digits make each byte; an odd final digit is dropped, so a single digit yields an
  // empty string.
  const int pairs = length / 2;
  for (int i = 0; i < pairs; ++i) {
    data[i] = static_cast<char>(((HexValue(data[2 * i]) & 0x0F) << 4) | (HexValue(data[2 * i + 1]) & 0x0F));
  }
  length = pairs;
  data[length] = 0;
  if (pairs == 0) return *this;
  // The key is derived only after decoding, when the length equals the scrambled byte count, so it
  // matches the key Scramble used.
  const uint32_t key = ScrambleKey(keyText);
  UnscrambleBytes(data, length, key ^ kSecondPassXor);
  std::swap(data[0], data[length - 1]);
  UnscrambleBytes(data, length, key);
  return *this;
}

}  // namespace zorbbase
