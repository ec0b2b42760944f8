// Zobrist keys and the full position hash.
#include "chess/bitboards.h"

#include <mutex>
#include <unordered_set>

#include "base/random.h"

namespace zrbChess {

uint64_t ZobristKeys[64][8][2];
uint64_t SideKeys[2];

namespace {

// Every byte of the key, lowest first, XORed with one draw of the generator.
void ScrambleKey(uint64_t& key) {
  for (int byte = 0; byte < 8; ++byte) {
    key ^= static_cast<uint64_t>(zorbbase::RandomInt(256)) << (8 * byte);
  }
}

// A zero key would leave a piece out of the hash and two equal keys would
// cancel each other, so such keys are drawn again.
void MakeUnique(uint64_t& key, std::unordered_set<uint64_t>& seen) {
  while (key == 0 || !seen.insert(key).second) key = zorbbase::RandomNext();
}

void DrawKeys() {
  std::unordered_set<uint64_t> seen;
  for (auto& square : ZobristKeys) {
    for (auto& slot : square) {
      for (uint64_t& key : slot) ScrambleKey(key);
    }
  }
  for (uint64_t& key : SideKeys) ScrambleKey(key);
  for (auto& square : ZobristKeys) {
    for (auto& slot : square) {
      for (uint64_t& key : slot) MakeUnique(key, seen);
    }
  }
  for (uint64_t& key : SideKeys) MakeUnique(key, seen);
}

}  // namespace

void InitZobristKeys() {
  static std::once_flag drawn;
  std::call_once(drawn, DrawKeys);
}

bool InitAttackTables() {
  InitZobristKeys();
  return true;
}

uint64_t PositionHash(Position& position) {
  const uint64_t white = position.White();
  const uint64_t colours[2] = {white, (position.own ^ position.opp) ^ white};
  const uint64_t boards[8] = {position.pawns,  position.knights, position.bishops, position.rooks,
                              position.queens, position.kings,   position.castling, position.epSquare};
  uint64_t hash = 0;
  for (int c = 0; c < 2; ++c) {
    for (int j = 0; j < 8; ++j) {
      for (uint64_t set = boards[j] & colours[c]; set; set &= set - 1) {
        hash ^= ZobristKeys[SquareIndex(set)][j][c];
      }
    }
  }
  position.key = hash;
  return hash;
}

}  // namespace zrbChess
