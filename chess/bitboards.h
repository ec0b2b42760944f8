// Process-wide bitboard tables (rays, piece attacks, byte helpers), the
// Zobrist keys and the full position hash.
//
// The masks are compile-time constants, so every thread can read them
// without any start-up ordering; the Zobrist keys are drawn once from the
// global random generator on first use (InitZobristKeys).
#pragma once
#include <bit>
#include <cstdint>

#include "chess/position.h"

namespace zrbChess {

// Squares: index = rank * 8 + (7 - file); file a = 0, rank 1 = 0.
constexpr uint64_t SquareBit(int file, int rank) { return 1ull << (rank * 8 + 7 - file); }

constexpr uint64_t kFileA = 0x8080808080808080ull;
constexpr uint64_t kFileH = 0x0101010101010101ull;
constexpr uint64_t kRank1 = 0x00000000000000FFull;
constexpr uint64_t kRank3 = kRank1 << 16;
constexpr uint64_t kRank4 = kRank1 << 24;
constexpr uint64_t kRank5 = kRank1 << 32;
constexpr uint64_t kRank6 = kRank1 << 40;
constexpr uint64_t kRank8 = kRank1 << 56;

constexpr uint64_t kA1 = SquareBit(0, 0), kB1 = SquareBit(1, 0), kC1 = SquareBit(2, 0);
constexpr uint64_t kD1 = SquareBit(3, 0), kE1 = SquareBit(4, 0), kF1 = SquareBit(5, 0);
constexpr uint64_t kG1 = SquareBit(6, 0), kH1 = SquareBit(7, 0);
constexpr uint64_t kA8 = SquareBit(0, 7), kB8 = SquareBit(1, 7), kC8 = SquareBit(2, 7);
constexpr uint64_t kD8 = SquareBit(3, 7), kE8 = SquareBit(4, 7), kF8 = SquareBit(5, 7);
constexpr uint64_t kG8 = SquareBit(6, 7), kH8 = SquareBit(7, 7);

// Rows of Lines. Odd rays run towards higher square numbers (nearest square
// = lowest bit), even rays towards lower ones (nearest = highest bit).
enum LineRow : int {
  QueenLines = 0,
  RayN = 1,
  RayE = 2,
  RayW = 3,
  RayS = 4,
  RayNE = 5,
  RaySE = 6,
  RayNW = 7,
  RaySW = 8,
  RookLines = 9,
  BishopLines = 10,
  PawnAttacksUp = 11,
  PawnAttacksDown = 12
};

struct BitboardTables {
  uint64_t lines[13][64];
  uint64_t knightAttacks[64];
  uint64_t kingAttacks[64];
  uint64_t kingZone[64];
  uint64_t byteHighBit[256];
  uint64_t byteBetweenLow[256];
  uint64_t byteBetweenHigh[256];
  int popCount8[256];
  int bitLength8[256];
  uint64_t between[64][64];  // squares strictly between two aligned squares
  uint64_t lineThrough[64][64];  // the whole line through two aligned squares
};

namespace detail {

constexpr bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Every square from (file, rank), exclusive, stepping (df, dr) to the edge.
constexpr uint64_t Walk(int square, int df, int dr) {
  int file = 7 - square % 8, rank = square / 8;
  uint64_t ray = 0;
  for (file += df, rank += dr; OnBoard(file, rank); file += df, rank += dr) ray |= SquareBit(file, rank);
  return ray;
}

constexpr uint64_t Offsets(int square, const int (*steps)[2], int count) {
  const int file = 7 - square % 8, rank = square / 8;
  uint64_t set = 0;
  for (int i = 0; i < count; ++i) {
    if (OnBoard(file + steps[i][0], rank + steps[i][1])) set |= SquareBit(file + steps[i][0], rank + steps[i][1]);
  }
  return set;
}

constexpr uint64_t Repeat8(uint64_t byte) { return byte * 0x0101010101010101ull; }

constexpr void BuildSquare(BitboardTables& t, int s) {
  constexpr int kRayStep[9][2] = {{0, 0},  {0, 1},  {1, 0},  {-1, 0}, {0, -1},
                                  {1, 1},  {1, -1}, {-1, 1}, {-1, -1}};
  constexpr int kKnight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  constexpr int kKing[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  constexpr int kPawnUp[2][2] = {{-1, 1}, {1, 1}};
  constexpr int kPawnDown[2][2] = {{-1, -1}, {1, -1}};
  for (int r = 1; r <= 8; ++r) t.lines[r][s] = Walk(s, kRayStep[r][0], kRayStep[r][1]);
  t.lines[RookLines][s] = t.lines[RayN][s] | t.lines[RayE][s] | t.lines[RayW][s] | t.lines[RayS][s];
  t.lines[BishopLines][s] = t.lines[RayNE][s] | t.lines[RaySE][s] | t.lines[RayNW][s] | t.lines[RaySW][s];
  t.lines[QueenLines][s] = t.lines[RookLines][s] | t.lines[BishopLines][s];
  t.lines[PawnAttacksUp][s] = Offsets(s, kPawnUp, 2);
  t.lines[PawnAttacksDown][s] = Offsets(s, kPawnDown, 2);
  t.knightAttacks[s] = Offsets(s, kKnight, 8);
  t.kingAttacks[s] = Offsets(s, kKing, 8);
  const int file = 7 - s % 8, rank = s / 8;
  for (int df = -2; df <= 2; ++df) {
    for (int dr = -2; dr <= 2; ++dr) {
      const bool corner = (df == 2 || df == -2) && (dr == 2 || dr == -2);
      if (!corner && OnBoard(file + df, rank + dr)) t.kingZone[s] |= SquareBit(file + df, rank + dr);
    }
  }
}

// Needs the rays of every square.
constexpr void BuildBetween(BitboardTables& t, int s) {
  constexpr int kOpposite[9] = {0, RayS, RayW, RayE, RayN, RaySW, RayNW, RaySE, RayNE};
  for (int r = 1; r <= 8; ++r) {
    for (uint64_t ray = t.lines[r][s]; ray; ray &= ray - 1) {
      const int target = std::countr_zero(ray);
      const int opposite = kOpposite[r];
      t.between[s][target] = t.lines[r][s] & t.lines[opposite][target];
      t.lineThrough[s][target] = t.lines[r][s] | t.lines[opposite][s] | (1ull << s);
    }
  }
}

constexpr void BuildBytes(BitboardTables& t, int j) {
  t.popCount8[j] = std::popcount(static_cast<unsigned>(j));
  t.bitLength8[j] = std::bit_width(static_cast<unsigned>(j));
  if (j == 0) return;
  const int low = std::countr_zero(static_cast<unsigned>(j));
  const int high = std::bit_width(static_cast<unsigned>(j)) - 1;
  t.byteHighBit[j] = Repeat8(1ull << high);
  if (low == high) {
    t.byteBetweenLow[j] = Repeat8(0xFFull & ~((2ull << low) - 1));
    t.byteBetweenHigh[j] = Repeat8((1ull << high) - 1);
    return;
  }
  const unsigned rest = static_cast<unsigned>(j) & (static_cast<unsigned>(j) - 1);
  const int secondLow = std::countr_zero(rest);
  const int secondHigh = std::bit_width(static_cast<unsigned>(j) ^ (1u << high)) - 1;
  t.byteBetweenLow[j] = Repeat8(((1ull << secondLow) - 1) & ~((2ull << low) - 1));
  t.byteBetweenHigh[j] = Repeat8(((1ull << high) - 1) & ~((2ull << secondHigh) - 1));
}

constexpr BitboardTables BuildTables() {
  BitboardTables t{};
  for (int s = 0; s < 64; ++s) BuildSquare(t, s);
  for (int s = 0; s < 64; ++s) BuildBetween(t, s);
  for (int j = 0; j < 256; ++j) BuildBytes(t, j);
  return t;
}

}  // namespace detail

inline constexpr BitboardTables kTables = detail::BuildTables();
inline constexpr const auto& Lines = kTables.lines;
inline constexpr const auto& KnightAttacks = kTables.knightAttacks;
inline constexpr const auto& KingAttacks = kTables.kingAttacks;
inline constexpr const auto& KingZone = kTables.kingZone;
inline constexpr const auto& ByteHighBit = kTables.byteHighBit;
inline constexpr const auto& ByteBetweenLow = kTables.byteBetweenLow;
inline constexpr const auto& ByteBetweenHigh = kTables.byteBetweenHigh;
inline constexpr const auto& PopCount8 = kTables.popCount8;
inline constexpr const auto& BitLength8 = kTables.bitLength8;

// Square number of a one-bit board (the lowest set bit of any board).
inline int SquareIndex(uint64_t board) { return std::countr_zero(board); }
inline int PopCount(uint64_t board) { return std::popcount(board); }
inline uint64_t LowestBit(uint64_t board) { return board & (0 - board); }

// Nearest occupied square of ray row r from s, as the squares behind it.
// A ray with no blocker maps to an edge square whose ray is empty.
inline uint64_t RayBehindUp(int r, int s, uint64_t occupied) {
  return Lines[r][std::countr_zero((Lines[r][s] & occupied) | (1ull << 63))];
}
inline uint64_t RayBehindDown(int r, int s, uint64_t occupied) {
  return Lines[r][63 - std::countl_zero((Lines[r][s] & occupied) | 1ull)];
}

// Squares a rook / bishop on s attacks with the given occupancy.
inline uint64_t RookAttacks(int s, uint64_t occupied) {
  return Lines[RookLines][s] ^ RayBehindUp(RayN, s, occupied) ^ RayBehindUp(RayW, s, occupied) ^
         RayBehindDown(RayE, s, occupied) ^ RayBehindDown(RayS, s, occupied);
}
inline uint64_t BishopAttacks(int s, uint64_t occupied) {
  return Lines[BishopLines][s] ^ RayBehindUp(RayNE, s, occupied) ^ RayBehindUp(RayNW, s, occupied) ^
         RayBehindDown(RaySE, s, occupied) ^ RayBehindDown(RaySW, s, occupied);
}

// Zobrist keys [square][slot 0..7][colour]; slot = piece type for the
// incremental key, board number for PositionHash. Zero until
// InitZobristKeys has run.
extern uint64_t ZobristKeys[64][8][2];
extern uint64_t SideKeys[2];

// Draws the keys from the global random generator on the first call (any
// thread, exactly once); later calls return at once. Every key is non-zero
// and all keys are distinct.
void InitZobristKeys();

// Makes sure every process-wide table is ready: the masks are compile-time
// constants, the Zobrist keys are drawn on the first call. Returns true.
bool InitAttackTables();

// Full hash of the placement, castling and en-passant boards (not the side
// to move); also stored in position.key.
uint64_t PositionHash(Position& position);

}  // namespace zrbChess
