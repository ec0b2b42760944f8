// The verdict of the EPD test driver on a move: "bm" and "am" with one or
// several moves in algebraic or coordinate text, compared as moves.
#include <gtest/gtest.h>

#include <string>

#include "chess/epd.h"
#include "tests/chess/engine_support.h"

namespace zrbChess {
namespace {

using zorbbase::clsString;

struct VerdictCase {
  const char* epd;
  const char* move;  // coordinate text as the search reports it
  bool right;
};

TEST(EpdTest, VerdictComparesMovesOfBothOperations) {
  const VerdictCase cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#;", "a1a8", true},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8#;", "a1a7", false},
      // several best moves, algebraic and coordinate: any of them counts
      {"k7/8/1K6/8/8/8/8/6RR w - - bm Rg8# h1h8;", "g1g8", true},
      {"k7/8/1K6/8/8/8/8/6RR w - - bm Rg8# h1h8;", "h1h8", true},
      {"k7/8/1K6/8/8/8/8/6RR w - - bm Rg8# h1h8;", "h1h7", false},
      // avoid moves: any other move is right
      {"3qk3/8/8/8/8/8/8/3QK3 w - - am Kf1 Ke2;", "d1d8", true},
      {"3qk3/8/8/8/8/8/8/3QK3 w - - am Kf1 Ke2;", "e1e2", false},
      {"3qk3/8/8/8/8/8/8/3QK3 w - - am Kf1 Ke2;", "e1f1", false},
      // an avoid move that is no legal move avoids nothing
      {"3qk3/8/8/8/8/8/8/3QK3 w - - am Kg5;", "d1d8", false},
      // with both, either condition is enough
      {"3qk3/8/8/8/8/8/8/3QK3 w - - bm Qxd8+; am Kf1;", "e1d2", true},
      // a promotion with and without "="
      {"8/4P3/8/8/8/8/k7/7K w - - bm e8=Q;", "e7e8=q", true},
      {"8/4P3/8/8/8/8/k7/7K w - - bm e7e8q;", "e7e8=q", true},
      {"8/4P3/8/8/8/8/k7/7K w - - bm e8=Q;", "e7e8=n", false},
      // castling written with zeros or letters
      {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - bm 0-0#;", "e1g1", true},
      {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - bm O-O#;", "e1g1", true},
      {"4k3/8/8/8/8/8/5n2/4K2R w K - am 0-0;", "e1f2", true},
      {"4k3/8/8/8/8/8/5n2/4K2R w K - am 0-0;", "e1g1", false},
      // no operations, or garbage in them
      {"4k3/8/8/8/8/8/8/4K2R w K -", "h1h8", false},
      {"4k3/8/8/8/8/8/8/4K2R w K - bm ;", "h1h8", false},
      {"4k3/8/8/8/8/8/8/4K2R w K - bm zz9 ???  ;", "h1h8", false},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(std::string(c.epd) + " / " + c.move);
    auto board = testsupport::EngineAt(c.epd);
    EXPECT_EQ(AnswersTest(*board, clsString(c.move)), c.right);
  }
}

TEST(EpdTest, MoveKeysIgnoreCaseAndPromotionSign) {
  EXPECT_EQ(MoveKey(clsString("E7E8=Q")), "e7e8q");
  EXPECT_EQ(MoveKey(clsString("e7e8q")), "e7e8q");
  EXPECT_EQ(MoveKey(clsString()), "");
}

}  // namespace
}  // namespace zrbChess
