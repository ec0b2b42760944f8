// The records every chess computation works on: the position (bitboards held
// relative to the side to move), the 40-byte move record written by the move
// generator and the ply record, one level of an engine's search stack.
//
// Square n is rank * 8 + (7 - file): bit 0 is h1, bit 7 is a1, bit 63 is a8.
#pragma once
#include <bit>
#include <cstdint>

namespace zrbChess {

struct ShareEntry;

// The FEN text of the standard starting position.
inline constexpr char kStartPositionFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Piece types; 0 and 1 index the own and opponent colour boards.
enum PieceType : int {
  kOwnBoard = 0,
  kOppBoard = 1,
  kPawn = 2,
  kKnight = 3,
  kBishop = 4,
  kRook = 5,
  kQueen = 6,
  kKing = 7
};

// The piece code of type t: the type in the low bits plus a one-hot bit.
constexpr uint64_t kPieceTypeMask = 0xF;  // the type's bits of a piece code
constexpr uint64_t PieceCode(int t) { return static_cast<uint64_t>(t) | (1ull << (t + 2)); }
constexpr uint64_t kPawnCode = PieceCode(kPawn);      // 0x12
constexpr uint64_t kKnightCode = PieceCode(kKnight);  // 0x23
constexpr uint64_t kBishopCode = PieceCode(kBishop);  // 0x44
constexpr uint64_t kRookCode = PieceCode(kRook);      // 0x85
constexpr uint64_t kQueenCode = PieceCode(kQueen);    // 0x106
constexpr uint64_t kKingCode = PieceCode(kKing);      // 0x207

// Only own/opp depend on the side to move; every other board is absolute.
struct Position {
  uint64_t own = 0;
  uint64_t opp = 0;
  uint64_t pawns = 0;
  uint64_t knights = 0;
  uint64_t bishops = 0;
  uint64_t rooks = 0;
  uint64_t queens = 0;
  uint64_t kings = 0;
  uint64_t castling = 0;  // e1/h1, e1/a1, e8/h8, e8/a8 while the right holds
  uint64_t epSquare = 0;  // the square skipped by the last double step
  uint64_t occupied = 0;  // own | opp
  uint64_t key = 0;       // incremental key (PositionHash on load)
  int32_t side = 0;       // 0 white, 1 black
  int32_t material = 0;   // from the side to move's view, pawn = kPawnValue
  int32_t pieceCount[2] = {0, 0};  // non-pawn pieces incl. king: white, black
  int32_t pawnCount[2] = {0, 0};

  // The board array: 0 own, 1 opp, 2..7 the piece boards by type.
  uint64_t& Board(int index) { return this->*kBoardMembers[index]; }
  uint64_t Board(int index) const { return this->*kBoardMembers[index]; }
  uint64_t White() const { return side == 0 ? own : opp; }
  uint64_t Black() const { return side == 0 ? opp : own; }

 private:
  static constexpr uint64_t Position::*kBoardMembers[8] = {
      &Position::own,     &Position::opp,   &Position::pawns,  &Position::knights,
      &Position::bishops, &Position::rooks, &Position::queens, &Position::kings};
};

// The boards agree with each other: the colours do not overlap and make up
// the occupancy, the piece boards cover it without overlapping, and each
// side has one king. Checked by assertions where moves are made and undone.
inline bool PositionIsSound(const Position& p) {
  int pieces = 0;
  uint64_t covered = 0;
  for (int type = kPawn; type <= kKing; ++type) {
    pieces += std::popcount(p.Board(type));
    covered |= p.Board(type);
  }
  return (p.own & p.opp) == 0 && p.occupied == (p.own | p.opp) && covered == p.occupied &&
         pieces == std::popcount(p.occupied) && std::popcount(p.kings & p.own) == 1 &&
         std::popcount(p.kings & p.opp) == 1;
}

// Bits of MoveRecord::flags.
constexpr uint64_t kMovingCodeMask = 0x3FF;   // bits 0..9: moving piece code
constexpr int kCapturedShift = 16;             // bits 16..27: captured piece code
constexpr uint64_t kCapturedCodeMask = 0xFFF;
constexpr int kPromotionShift = 28;            // bits 28..31: promotion type
constexpr int kGainShift = 32;                 // bits 32..63: material gain
constexpr uint64_t kDoubleStep = 0x400;
constexpr uint64_t kEnPassant = 0x800;
constexpr uint64_t kCastling = 0x1000;
constexpr uint64_t kNoMove = 0x2000;         // illegal, end of list, no best move
constexpr uint64_t kLosingMove = 0x4000;
constexpr uint64_t kRefuted = 0x8000;
constexpr uint64_t kKingCaptured = 1ull << 25;  // king's one-hot bit in the captured code
constexpr int kNoScore = -200000;
// The score of a drawn ending, a shade below even so that a side holding
// even chances plays on.
constexpr int32_t kDrawScore = -13;

// Material values; a move that takes the king gains kKingValue.
constexpr int32_t kPawnValue = 105;
constexpr int32_t kMinorValue = 303;  // knight or bishop
constexpr int32_t kRookValue = 500;
constexpr int32_t kQueenValue = 1000;
constexpr int32_t kKingValue = 10000;
// Positional scores and the castling bonus in material are clamped to this
// bound, whatever weights a soul carries, so that their sums and negations
// stay inside 32 bits.
constexpr int64_t kScoreLimit = 1000000000;

struct MoveRecord {
  uint64_t from = 0;   // one-bit board of the moving piece
  uint64_t to = 0;     // one-bit board of the target square
  uint64_t flags = 0;  // see the bit constants above; gain in bits 32..63
  uint64_t extra = 0;  // en passant: captured pawn; castling: rook from | to
  int32_t score = 0;

  int MovingType() const { return static_cast<int>(flags & kMovingCodeMask & kPieceTypeMask); }
  int CapturedType() const { return static_cast<int>(CapturedCode() & kPieceTypeMask); }
  uint64_t CapturedCode() const { return (flags >> kCapturedShift) & kCapturedCodeMask; }
  int PromotionType() const { return static_cast<int>((flags >> kPromotionShift) & kPieceTypeMask); }
  int32_t Gain() const { return static_cast<int32_t>(static_cast<uint32_t>(flags >> kGainShift)); }
};

// One level of the search stack; ply 0 is a sentinel, ply 1 the root.
struct PlyRecord {
  MoveRecord* moves = nullptr;    // list start; the next ply's moves ends it
  MoveRecord* current = nullptr;  // move being tried / first of newest stage
  uint64_t castlingAtEntry = 0;
  uint64_t pawnKey = 1;           // pawns board of the cached pawn score; 1 = none
  uint64_t pawnKeyOwn = 0;        // own pawns of that score: one pawn set with
                                  // other colours never shares it
  uint64_t openFiles = 0;
  uint64_t farHalf = 0;
  uint64_t homeHalf = 0;
  uint64_t kingRing = 0;
  uint64_t ownKing = 0;
  uint64_t dangerZone = 0;
  ShareEntry* shareSlot = nullptr;
  bool inCheck = false;
  int32_t best = kNoScore;
  int32_t pawnScore = 0;
  int32_t sign = 1;
  int32_t moveCount = 0;
  int32_t index = 0;
  int32_t tried = 0;
  int32_t stage = 0;
  Position saved;
};

constexpr int kPlyCount = 128;
constexpr int kMoveStackSize = 12800;

}  // namespace zrbChess
