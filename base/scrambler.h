// The keyed byte scrambler: an XOR stream whose running state is fed back
// with every scrambled byte. It only hides stored values from casual
// reading; it is obfuscation, not protection, and must never be relied on to
// keep anything secret.
//
// The constants below are part of every stored scrambled value (archive
// files, keyed fields, blobs): changing any of them makes data written
// before unreadable.
#pragma once
#include <cstdint>

namespace zorbbase {

namespace scrambler {

// Seeds of the key derivation, chosen by the data length modulo 7.
inline constexpr uint32_t kKeySeeds[7] = {0x6A1F3C5Du, 0x2E9B47A1u, 0xC4D20F86u, 0x93E8615Bu,
                                          0x5B7CA2E4u, 0x0F46D9B3u, 0xB8352E7Cu};
inline constexpr uint32_t kKeySeedXor = 0x5EC0DE17u;
// One folding step per key byte: add, multiply, XOR.
inline constexpr uint32_t kFoldAdd = 0x3D4Bu;
inline constexpr uint32_t kFoldMul = 0x01000193u;
inline constexpr uint32_t kFoldXor = 0x7A5E91C3u;
// XORed into the first-pass key to give the second-pass key.
inline constexpr uint32_t kSecondPassXor = 0xA5C3E1F7u;
// Per-byte mixing step of the running state.
inline constexpr int kMixShift = 9;
inline constexpr uint32_t kMixAdd = 0x2F6B91D5u;
inline constexpr uint32_t kMixCorrection3 = 0x0000001Bu;  // positions divisible by 3
inline constexpr uint32_t kMixCorrection5 = 0x00000035u;  // positions divisible by 5
inline constexpr uint32_t kMixXorEven = 0x4C1D7E29u;
inline constexpr uint32_t kMixXorOdd = 0x91B35A6Eu;

}  // namespace scrambler

// Scrambles count bytes in place with the key value.
void ScrambleBytes(void* bytes, int count, uint32_t key);
// Restores count bytes scrambled with the same key value, in place.
void UnscrambleBytes(void* bytes, int count, uint32_t key);

}  // namespace zorbbase
