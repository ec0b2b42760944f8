// The referee's rules on set positions: insufficient material, the
// en-passant right in the repetition key, and no false stalemate after a
// double step.
#include "games/referee.h"

#include <gtest/gtest.h>

namespace zrbChess {
namespace {

using zorbbase::clsString;

TEST(RefereeTest, InsufficientMaterial) {
  const std::pair<const char*, bool> cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},     {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/1n2K3 b - - 0 1", true},   {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},  {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
      {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", false}, {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false},
  };
  for (const auto& [fen, insufficient] : cases) {
    clsEngine board;
    ASSERT_TRUE(board.LoadFEN(fen)) << fen;
    EXPECT_EQ(IsInsufficientMaterial(board.position), insufficient) << fen;
  }
}

TEST(RefereeTest, EnPassantCountsOnlyWhenAPawnCanTake) {
  clsEngine a, b, c;
  ASSERT_TRUE(a.LoadFEN("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"));
  ASSERT_TRUE(b.LoadFEN("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1"));
  EXPECT_NE(RepetitionKeyOf(a), RepetitionKeyOf(b));
  EXPECT_EQ(RepetitionKeyOf(a).epSquare, a.position.epSquare);
  ASSERT_TRUE(c.LoadFEN("4k3/8/8/8/Pp5p/8/8/4K3 b - a3 0 1"));
  EXPECT_NE(RepetitionKeyOf(c).epSquare, 0u);
  // A black pawn on the h-file cannot take on a3 (no wrap at the edge).
  clsEngine e, f;
  ASSERT_TRUE(e.LoadFEN("4k3/8/8/8/P6p/8/8/4K3 b - a3 0 1"));
  ASSERT_TRUE(f.LoadFEN("4k3/8/8/8/P6p/8/8/4K3 b - - 0 1"));
  EXPECT_EQ(RepetitionKeyOf(e), RepetitionKeyOf(f));
  // Side to move and castling rights tell positions apart.
  clsEngine g, h, i;
  ASSERT_TRUE(g.LoadFEN("r3k3/8/8/8/8/8/8/4K2R w K - 0 1"));
  ASSERT_TRUE(h.LoadFEN("r3k3/8/8/8/8/8/8/4K2R b K - 0 1"));
  ASSERT_TRUE(i.LoadFEN("r3k3/8/8/8/8/8/8/4K2R w - - 0 1"));
  EXPECT_NE(RepetitionKeyOf(g), RepetitionKeyOf(h));
  EXPECT_NE(RepetitionKeyOf(g), RepetitionKeyOf(i));
}

TEST(RefereeTest, DoubleStepGivesTheOnlyMoveNotStalemate) {
  // Black's only move after d2d4 is e4xd3 en passant; without it, stalemate.
  clsEngine board;
  ASSERT_TRUE(board.LoadFEN("7k/5K2/6P1/8/4p3/4B3/3P4/8 w - - 0 1"));
  ASSERT_TRUE(board.PlayMove("d2d4"));
  EXPECT_TRUE(HasLegalMove(board));
  EXPECT_FALSE(IsInCheck(board));
  clsEngine blocked;
  ASSERT_TRUE(blocked.LoadFEN("7k/5K2/6P1/8/3Pp3/4B3/8/8 b - - 0 1"));
  EXPECT_FALSE(HasLegalMove(blocked));
  EXPECT_FALSE(IsInCheck(blocked));
  // Mate: in check without a move.
  clsEngine mated;
  ASSERT_TRUE(mated.LoadFEN("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"));
  EXPECT_FALSE(HasLegalMove(mated));
  EXPECT_TRUE(IsInCheck(mated));
}

TEST(RefereeTest, FiftyMoveCountResetsOnPawnMovesAndCaptures) {
  clsEngine board;
  ASSERT_TRUE(board.LoadFEN("4k3/8/8/3p4/4N3/8/4P3/4K3 w - - 0 1"));
  EXPECT_TRUE(ResetsFiftyMoveCount(board, "e2e3"));
  EXPECT_FALSE(ResetsFiftyMoveCount(board, "e4f6"));
  EXPECT_FALSE(ResetsFiftyMoveCount(board, "e1d1"));
  EXPECT_FALSE(ResetsFiftyMoveCount(board, "zz"));
  ASSERT_TRUE(board.LoadFEN("4k3/8/5p2/8/4N3/8/4P3/4K3 w - - 0 1"));
  EXPECT_TRUE(ResetsFiftyMoveCount(board, "e4f6"));
}

}  // namespace
}  // namespace zrbChess
