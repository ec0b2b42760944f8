// Games between two engines of this program: the result's sign and size
// for a mate found, a side without moves (mated or stalemated), the ply
// limit and a game that is not played at all.
#include <gtest/gtest.h>

#include <memory>

#include "chess/engine.h"
#include "games/learning.h"

namespace zrbChess {
namespace {

using zorbbase::clsString;

constexpr int kSearchDepth = 4;
constexpr int kGenerousMs = 60000;

struct GameCase {
  const char* fen;
  int maxPlies;
  int result;  // from the first engine's view
};

TEST(SelfPlayTest, ResultsFromTheFirstEnginesView) {
  const GameCase cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 10, 1000},  // a mates at once
      {"", 4, 0},                                           // the ply limit
      {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 10, -1000},  // a is mated
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 10, 0},           // a is stalemated: a draw
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 0, 0},      // no ply to play
  };
  for (const GameCase& c : cases) {
    SCOPED_TRACE(c.fen);
    auto a = std::make_unique<clsEngine>();
    auto b = std::make_unique<clsEngine>();
    // Searches bounded by depth, which end by themselves long before the
    // time per move, whatever the machine's load.
    a->maxDepth = kSearchDepth;
    b->maxDepth = kSearchDepth;
    EXPECT_EQ(PlaySelfGame(*a, *b, kGenerousMs, c.maxPlies, clsString(c.fen)), c.result);
  }
}

}  // namespace
}  // namespace zrbChess
