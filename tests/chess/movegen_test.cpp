// Move generation, making moves and the bitboard tables: generation order,
// special records, castling and en-passant rules, limits of the stacks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "chess/bitboards.h"
#include "chess/engine.h"
#include "chess/movetext.h"
#include "tests/chess/engine_support.h"

using namespace zrbChess;
using zorbbase::clsString;
using zrbChess::testsupport::EngineAt;

namespace {

// Long texts of the root list after a full pseudo-legal generation.
std::vector<std::string> RootMoves(clsEngine& engine, bool legalOnly) {
  // The stack is reset first so the list starts at the root ply. Stage -1 asks for every stage in
  // one call. FilterLegalMoves returns the count left after it drops illegal moves.
  engine.ResetPlyStack();
  int count = engine.GenerateMoves(-1);
  if (legalOnly) count = engine.FilterLegalMoves();
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.emplace_back(MoveToText(&engine.currentPly->moves[i], true).data);
  return texts;
}

// A linear search that reports presence only, so duplicate texts in the list make no difference.
bool Has(const std::vector<std::string>& moves, const std::string& text) {
  for (const auto& m : moves) {
    if (m == text) return true;
  }
  return false;
}

}  // namespace

// Runs first in this program, so the threads race for the first drawing.
TEST(BitboardTables, ZobristKeysAreDrawnOnceNonZeroAndDistinct) {
  // Eight threads call InitAttackTables at once. The keys must still come from a single drawing: a
  // later InitZobristKeys call has to leave the first key unchanged.
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([] { InitAttackTables(); });
  for (auto& t : threads) t.join();
  const uint64_t first = ZobristKeys[0][0][0];
  InitZobristKeys();
  EXPECT_EQ(ZobristKeys[0][0][0], first);
  // The set grows only for unseen values. Its final size equals the key count plus the two side
  // keys only when no two keys coincide.
  std::set<uint64_t> keys;
  for (auto& square : ZobristKeys) {
    for (auto& slot : square) {
      for (uint64_t key : slot) {
        EXPECT_NE(key, 0ull);
        keys.insert(key);
      }
    }
  }
  keys.insert(SideKeys[0]);
  keys.insert(SideKeys[1]);
  EXPECT_EQ(keys.size(), 64u * 8 * 2 + 2);
}

TEST(BitboardTables, SquaresAttacksAndByteHelpers) {
  // Squares run from h1 as bit 0 to a1 as bit 7, so SquareBit(file, rank) is bit rank*8 + 7 -
  // file. For example, e4 (file 4, rank 3) is bit 3*8 + 3 = 27, the index used for KingZone below.
  EXPECT_EQ(SquareBit(7, 0), 1ull);        // h1
  EXPECT_EQ(SquareBit(0, 0), 1ull << 7);   // a1
  EXPECT_EQ(SquareBit(0, 7), 1ull << 63);  // a8
  EXPECT_EQ(KingAttacks[7], SquareBit(0, 1) | SquareBit(1, 0) | SquareBit(1, 1));
  EXPECT_EQ(KnightAttacks[0], SquareBit(5, 1) | SquareBit(6, 2));
  EXPECT_EQ(PopCount(KingZone[7]), 8);
  EXPECT_EQ(PopCount(KingZone[27]), 21);
  // 0x25 has bits 0, 2 and 5 set. Its high bit is 0x20, the bit between the lower two is 0x02, and
  // the bits between the upper two are 0x18 (bits 3 and 4), each repeated in all eight bytes. With
  // one bit set, as in 0x04, Low gives the bits above it (0xF8) and High the bits below it (0x03).
  EXPECT_EQ(ByteHighBit[0x25], 0x2020202020202020ull);
  EXPECT_EQ(ByteBetweenLow[0x25], 0x0202020202020202ull);
  EXPECT_EQ(ByteBetweenHigh[0x25], 0x1818181818181818ull);
  EXPECT_EQ(ByteBetweenLow[0x04], 0xF8F8F8F8F8F8F8F8ull);
  EXPECT_EQ(ByteBetweenHigh[0x04], 0x0303030303030303ull);
  EXPECT_EQ(PopCount(0), 0);
  EXPECT_EQ(PopCount(~0ull), 64);
  EXPECT_EQ(BitLength8[255], 8);
  EXPECT_EQ(PopCount8[0x25], 3);
  // Rays stop at the edge: from a1 north reaches a8, west is empty.
  EXPECT_EQ(Lines[RayN][7], kFileA & ~kA1);
  EXPECT_EQ(Lines[RayW][7], 0ull);
  // From e4 the upward pawn attacks reach exactly d5 and f5.
  EXPECT_EQ(Lines[PawnAttacksUp][SquareIndex(SquareBit(4, 3))], SquareBit(3, 4) | SquareBit(5, 4));
}

TEST(PositionHash, DependsOnPlacementCastlingNotSide) {
  auto engine = EngineAt("");
  // The knight round trip returns to the same placement, side and rights, so the hash matches. The
  // pawn step afterwards changes it.
  const uint64_t start = PositionHash(engine->position);
  for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(engine->PlayMove(clsString(move)));
  EXPECT_EQ(PositionHash(engine->position), start);
  ASSERT_TRUE(engine->PlayMove(clsString("e2e4")));
  EXPECT_NE(PositionHash(engine->position), start);

  auto white = EngineAt("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  auto black = EngineAt("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  auto noRights = EngineAt("r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1");
  // These two positions differ only in the side to move, which the hash ignores. Dropping the a1
  // right (KQkq to Kkq) does change it.
  EXPECT_EQ(PositionHash(white->position), PositionHash(black->position));
  EXPECT_NE(PositionHash(white->position), PositionHash(noRights->position));
}

TEST(GenerateMoves, StartPositionOrder) {
  auto engine = EngineAt("");
  const std::vector<std::string> expected = {
      "Ng1-h3", "Ng1-f3", "Nb1-c3", "Nb1-a3", "Ph2-h3", "Pg2-g3", "Pf2-f3", "Pe2-e3", "Pd2-d3", "Pc2-c3",
      "Pb2-b3", "Pa2-a3", "Ph2-h4", "Pg2-g4", "Pf2-f4", "Pe2-e4", "Pd2-d4", "Pc2-c4", "Pb2-b4", "Pa2-a4"};
  EXPECT_EQ(RootMoves(*engine, false), expected);
  // The list is closed by a record flagged kNoMove directly after the twentieth move.
  EXPECT_EQ(engine->currentPly->moves[20].flags & kNoMove, kNoMove);  // end record
}

TEST(GenerateMoves, StagesAccumulateAndMatchTheFullList) {
  // Captures by every piece kind exist here, so every stage writes something.
  auto engine = EngineAt("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  engine->ResetPlyStack();
  // This is the reference list from one full call. It is compared as a multiset because staged
  // generation may order the moves differently.
  const int all = engine->GenerateMoves(-1);
  std::multiset<std::string> full;
  for (int i = 0; i < all; ++i) full.insert(MoveToText(&engine->currentPly->moves[i], true).data);

  int previous = 0;
  for (int stage = 0; stage <= 5; ++stage) {
    // Each staged call returns the running count for the ply, so counts never shrink. After stage
    // 5 the list must hold the same moves as the full generation.
    const int count = engine->GenerateMoves(stage);
    EXPECT_GE(count, previous) << "stage " << stage;
    previous = count;
  }
  std::multiset<std::string> staged;
  for (int i = 0; i < previous; ++i) staged.insert(MoveToText(&engine->currentPly->moves[i], true).data);
  EXPECT_EQ(staged, full);
  // A stage with nothing to add (or an unknown stage) keeps the cumulative count.
  EXPECT_EQ(engine->GenerateMoves(9), previous);
}

TEST(GenerateMoves, PromotionCaptureGivesFourRecordsQueenFirst) {
  auto engine = EngineAt("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  engine->ResetPlyStack();
  // Stage 0 yields only the four promotions by capture on b8, not the quiet promotions to a8.
  engine->GenerateMoves(0);
  ASSERT_EQ(engine->currentPly->moveCount, 4);
  const MoveRecord* m = engine->currentPly->moves;
  const int types[4] = {kQueen, kKnight, kBishop, kRook};
  // All four gains share the 500 term and differ only by the promoted type, with knight and bishop
  // equal.
  const int gains[4] = {500 + 895, 500 + 198, 500 + 198, 500 + 395};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m[i].PromotionType(), types[i]);
    EXPECT_EQ(m[i].Gain(), gains[i]);
    EXPECT_EQ(m[i].CapturedCode(), kRookCode);
  }
  EXPECT_STREQ(MoveToText(&m[0], true).data, "Pa7xRb8=q");
}

TEST(GenerateMoves, EnPassantRecordAfterDoubleStep) {
  auto engine = EngineAt("");
  // After f7f5 the f-pawn stands beside the e5 pawn, so the first stage-0 record is the en-passant
  // capture.
  for (const char* move : {"e2e4", "d7d5", "e4e5", "f7f5"}) ASSERT_TRUE(engine->PlayMove(clsString(move)));
  engine->ResetPlyStack();
  engine->GenerateMoves(0);
  const MoveRecord& m = engine->currentPly->moves[0];
  ASSERT_GE(engine->currentPly->moveCount, 1);
  EXPECT_TRUE(m.flags & kEnPassant);
  // The record goes from e5 to f6, and extra holds f5, the square of the pawn that is removed.
  EXPECT_EQ(m.from, SquareBit(4, 4));
  EXPECT_EQ(m.to, SquareBit(5, 5));
  EXPECT_EQ(m.extra, SquareBit(5, 4));
  EXPECT_EQ(m.CapturedCode(), kPawnCode);
  EXPECT_EQ(m.Gain(), 105);
  // Played, the capture removes the f5 pawn.
  ASSERT_TRUE(engine->PlayMove(clsString("e5f6")));
  EXPECT_FALSE(engine->position.pawns & SquareBit(5, 4));
}

TEST(GenerateMoves, EnPassantNeedsAConsistentSource) {
  auto engine = EngineAt("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  EXPECT_TRUE(Has(RootMoves(*engine, true), "-e5xPd6"));
  // An en-passant square with no pawn in front of it, or an occupied one,
  // gives no capture, also when the position is copied into the ply.
  for (uint64_t ep : {SquareBit(5, 5), SquareBit(3, 4)}) {
    auto other = EngineAt("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
    other->position.epSquare = ep;
    // Copies the altered position into the current ply so that generation works from it.
    other->CopyPositionToPly();
    other->GenerateMoves(-1);
    for (int i = 0; i < other->currentPly->moveCount; ++i) {
      EXPECT_FALSE(other->currentPly->moves[i].flags & kEnPassant);
    }
  }
}

// Holds one FEN and whether the side to move should find king-side and queen-side castling among
// its legal moves.
struct CastlingCase {
  const char* fen;
  bool kingSide;
  bool queenSide;
};

TEST(GenerateMoves, CastlingRules) {
  const CastlingCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
      {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", false, true},      // right only for a1
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},     // no rights
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false},  // b1 and g1 occupied
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
      {"4k3/8/8/8/4r3/8/8/R3K2R w KQ - 0 1", false, false},   // in check
      {"4k3/8/8/8/5r2/8/8/R3K2R w KQ - 0 1", false, true},    // f1 attacked
      {"4k3/8/8/8/3r4/8/8/R3K2R w KQ - 0 1", true, false},    // d1 attacked
      {"4k3/8/8/8/1r6/8/8/R3K2R w KQ - 0 1", true, true},     // only b1 attacked
      {"4k3/8/8/8/6r1/8/8/R3K2R w KQ - 0 1", false, true},    // g1 attacked: illegal
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", true, true},
  };
  // Castling appears in long text as the king's two-square step. Legality filtering runs here, so
  // castling onto an attacked square is removed by that filter.
  for (const auto& c : cases) {
    auto engine = EngineAt(c.fen);
    const auto moves = RootMoves(*engine, true);
    const bool black = engine->position.side == 1;
    EXPECT_EQ(Has(moves, black ? "Ke8-g8" : "Ke1-g1"), c.kingSide) << c.fen;
    EXPECT_EQ(Has(moves, black ? "Ke8-c8" : "Ke1-c1"), c.queenSide) << c.fen;
  }
}

TEST(GenerateMoves, CastlingRightWithoutRookCastlesNothing) {
  auto engine = EngineAt("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  // Castling rights are square bits; this adds a1 and e1 to the h1 right. With no rook on a1, the
  // queen-side move must not appear.
  engine->position.castling |= kA1 | kE1;  // a right with no rook in the corner
  const auto moves = RootMoves(*engine, true);
  EXPECT_TRUE(Has(moves, "Ke1-g1"));
  EXPECT_FALSE(Has(moves, "Ke1-c1"));
  ASSERT_TRUE(engine->PlayMove(clsString("e1g1")));
  // The side flips after the move, so white's pieces are now in opp, and the king is checked
  // there.
  EXPECT_EQ(engine->position.rooks, SquareBit(5, 0));  // f1 only; no rook created
  EXPECT_EQ(engine->position.kings & engine->position.opp, SquareBit(6, 0));
}

TEST(MakeMove, MovedOrCapturedRookLosesTheRight) {
  auto engine = EngineAt("r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1");
  // Moving the h1 rook clears the h1 bit from the castling rights.
  ASSERT_TRUE(engine->PlayMove(clsString("h1h2")));  // white king-side right gone
  EXPECT_FALSE(engine->position.castling & kH1);
  ASSERT_TRUE(engine->PlayMove(clsString("e8d8")));  // black king moved: both gone
  EXPECT_FALSE(engine->position.castling & kE8);
  // The bishop takes on a8, which clears that right too, while white's a1 and e1 bits stay.
  ASSERT_TRUE(engine->PlayMove(clsString("g2a8")));  // captures the a8 rook
  EXPECT_FALSE(engine->position.castling & kA8);
  EXPECT_EQ(engine->position.castling & (kA1 | kE1), kA1 | kE1);
}

TEST(MakeMove, UndoByRestoringTheSavedCopyAndCountsFollow) {
  auto engine = EngineAt("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1");
  engine->ResetPlyStack();
  const int count = engine->GenerateMoves(-1);
  // A full copy kept for the byte comparison at the end.
  const Position before = engine->position;
  for (int i = 0; i < count; ++i) {
    const MoveRecord& m = engine->currentPly->moves[i];
    // MakeMove changes the position in place; each iteration then restores it from the copy in the
    // ply's saved field.
    engine->MakeMove(m);
    const Position& p = engine->position;
    // After any move, own and opp must not overlap and together must make occupied. The six piece
    // boards must cover exactly the occupied squares, and the counts must match those boards.
    EXPECT_EQ(p.occupied, p.own | p.opp);
    EXPECT_EQ(p.own & p.opp, 0ull);
    EXPECT_EQ(p.pawns | p.knights | p.bishops | p.rooks | p.queens | p.kings, p.occupied);
    EXPECT_EQ(p.pawnCount[0] + p.pawnCount[1], PopCount(p.pawns));
    EXPECT_EQ(p.pieceCount[0] + p.pieceCount[1], PopCount(p.occupied & ~p.pawns));
    const int32_t material = p.material;
    // The incremental material must equal a full recount, except for castling moves, whose stored
    // material differs from the recount by soul[3].
    EXPECT_EQ(engine->ComputeMaterial() + (m.flags & kCastling ? engine->soul[3] : 0), material)
        << MoveToText(&m, true).data;
    engine->position = engine->currentPly->saved;
  }
  // Byte equality with the first copy shows that restoring saved undid every move.
  EXPECT_EQ(std::memcmp(&before, &engine->position, sizeof(Position)), 0);
}

TEST(FilterLegalMoves, DropsMovesOfPinnedPiecesAndKeepsOrder) {
  // The e7 rook pins the e2 knight to the e1 king.
  auto engine = EngineAt("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  engine->ResetPlyStack();
  const int all = engine->GenerateMoves(-1);
  const int legal = engine->FilterLegalMoves();
  EXPECT_EQ(all, 6 + 4);  // six knight moves, four king moves
  EXPECT_EQ(legal, 4);
  for (int i = 0; i < legal; ++i) EXPECT_EQ(engine->currentPly->moves[i].MovingType(), kKing);
  // The filter packs the legal moves at the front and moves the next ply's list start to just
  // after them.
  EXPECT_EQ(engine->currentPly->moves + legal, (engine->currentPly + 1)->moves);
}

TEST(PlayMove, CoordinateText) {
  auto engine = EngineAt("");
  const Position start = engine->position;
  // Each text must be rejected with the position unchanged: an illegal step, short or empty text,
  // an off-board square, capital letters, and a move for the side not to move.
  for (const char* bad : {"e2e5", "a1", "", "e2", "z9e4", "E2E4", "e7e5"}) {
    EXPECT_FALSE(engine->PlayMove(clsString(bad))) << bad;
    EXPECT_EQ(std::memcmp(&start, &engine->position, sizeof(Position)), 0) << bad;
  }
  ASSERT_TRUE(engine->PlayMove(clsString("e2e4")));
  EXPECT_EQ(engine->position.side, 1);
  // The double step sets the en-passant square to e3 even though no black pawn can capture there.
  EXPECT_EQ(engine->position.epSquare, SquareBit(4, 2));
  EXPECT_EQ(engine->position.material, 0);
  // A text cut after four characters reads nothing beyond them.
  EXPECT_TRUE(engine->PlayMove(clsString("e7e5xxxx", 4)));
}

TEST(PlayMove, PromotionLetters) {
  struct Case {
    const char* text;
    bool played;
    int type;
  };
  // The letter may follow "=" or stand alone, in either case; M and s are taken as queen and
  // bishop. A missing letter, or k, rejects the move.
  const Case cases[] = {{"a7a8q", true, kQueen},  {"a7a8=q", true, kQueen}, {"a7a8M", true, kQueen},
                        {"a7a8n", true, kKnight}, {"a7a8=B", true, kBishop}, {"a7a8s", true, kBishop},
                        {"a7a8r", true, kRook},   {"a7a8", false, 0},        {"a7a8k", false, 0}};
  for (const auto& c : cases) {
    auto engine = EngineAt("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(engine->PlayMove(clsString(c.text)), c.played) << c.text;
    if (c.played) {
      // Board(type) returns the promoted piece's board, which must then hold a8.
      EXPECT_EQ(engine->position.Board(c.type) & kA8, kA8) << c.text;
    }
  }
}

TEST(PlayMove, FillsTheSharedTableSlot) {
  clsEngineShare share;
  // A one-entry table, so every position maps to the same slot.
  share.SetSize(1);
  auto engine = EngineAt("");
  engine->share = &share;
  ASSERT_TRUE(engine->PlayMove(clsString("e2e4")));
  ShareEntry* slot = engine->currentPly->shareSlot;
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->word, 0ull);
  EXPECT_EQ(slot->values[0], 1000);
  EXPECT_EQ(slot->values[1], -13);
  EXPECT_EQ(slot->values[2], 64);
  // Clears the pointer so the engine does not keep the address of the local table.
  engine->share = nullptr;
}

TEST(Limits, GenerationNeverRunsPastTheMoveStack) {
  auto engine = EngineAt("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  engine->ResetPlyStack();
  PlyRecord* const nextPly = engine->currentPly + 1;
  // Places the ply's list five records before the end of the move stack.
  engine->currentPly->moves = engine->moveStack + kMoveStackSize - 5;
  // Generation stops at the stack end: the count is capped at five, and the next ply's list starts
  // exactly at the end.
  EXPECT_EQ(engine->GenerateMoves(-1), 5);
  EXPECT_EQ(nextPly->moves, engine->moveStack + kMoveStackSize);
  // The stack has one record past kMoveStackSize, which holds kNoMove to close a full list.
  EXPECT_EQ(engine->moveStack[kMoveStackSize].flags, kNoMove);
  // After ResetPlyStack, the first ply's list points at lastMoveRecord, not into the move stack.
  EXPECT_EQ(engine->plies[0].moves, &engine->lastMoveRecord);

  // The last ply has no successor to end its list: it generates nothing.
  engine->currentPly = engine->plies + kPlyCount - 1;
  // The ply needs a list start and a saved position before it can generate.
  engine->currentPly->moves = engine->moveStack;
  engine->currentPly->saved = engine->position;
  EXPECT_EQ(engine->GenerateMoves(-1), 0);
  EXPECT_EQ(engine->FilterLegalMoves(), 0);
}
