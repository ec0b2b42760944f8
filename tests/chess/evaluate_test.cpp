// Evaluation: bare-king endings, the weighted terms, the side-to-move view,
// extreme weights and the per-ply pawn cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chess/bitboards.h"
#include "chess/engine.h"
#include "tests/chess/engine_support.h"

using namespace zrbChess;
using zorbbase::clsString;
using zrbChess::testsupport::EngineAt;

namespace {

// A soul with every weight 0 except the given ones.
Soul Weights(std::initializer_list<std::pair<int, int32_t>> set) {
  Soul soul{};
  for (auto [index, value] : set) soul[index] = value;
  return soul;
}

int32_t EvaluateWith(const std::string& fen, const Soul& soul) {
  auto engine = EngineAt(fen);
  engine->soul = soul;
  return engine->Evaluate();
}

// Plays the generated move from -> to without swapping sides, as the
// search does before it evaluates a frontier move.
void MakeGeneratedMove(clsEngine& e, uint64_t from, uint64_t to) {
  e.SavePly();
  e.GenerateMoves(-1);
  for (MoveRecord* m = e.currentPly->moves; m < e.currentPly[1].moves; ++m) {
    if (m->from == from && m->to == to) {
      e.MakeMove(*m);
      return;
    }
  }
  ADD_FAILURE() << "move not generated";
}

}  // namespace

TEST(EvaluateTest, BareKingsAreDrawnForEverySoul) {
  for (const char* fen : {"8/8/4k3/8/8/3K4/8/8 w - - 0 1", "8/8/4k3/8/8/3K4/8/8 b - - 0 1"}) {
    auto engine = EngineAt(fen);
    for (int i = 0; i < kBuiltInSoulCount + 3; ++i) {
      if (i < kBuiltInSoulCount) engine->ParseSoul(clsString(BuiltInSouls[i])); else engine->RandomSoul();
      EXPECT_EQ(engine->Evaluate(), -13) << fen;
      EXPECT_EQ(engine->LeafScore(), -13) << fen;
    }
  }
}

TEST(EvaluateTest, MatingTermsDriveTheBareKingToTheRightCorner) {
  struct Case {
    const char* fen;
    int32_t value;  // with w19 = 1 and every other weight 0
  };
  const Case table[] = {
      {"7k/8/6K1/8/8/8/8/RR1N4 w - - 0 1", 1 + 1 + 1 + 4},  // edge, near, dark corner
      {"k7/8/1K6/8/8/8/8/1RRN4 w - - 0 1", 1 + 1 + 1},      // a8 is no dark corner
      {"k7/8/1K6/8/8/8/8/1B2N3 w - - 0 1", 1 + 1 + 1 + 4},  // light bishop: light corners
      {"7k/8/8/8/8/8/8/RRKN4 w - - 0 1", 1 + 1 + 4},        // own king far away
      {"8/8/8/3k4/8/8/8/RRKN4 w - - 0 1", 1},               // centre, far
      {"7k/8/8/8/8/8/8/KBB5 w - - 0 1", 1 + 1},             // a light bishop: h8 is no target
      {"7k/8/8/8/8/8/8/K1R5 w - - 0 1", 1 + 1 + 4},
  };
  for (const Case& c : table) EXPECT_EQ(EvaluateWith(c.fen, Weights({{19, 1}})), c.value) << c.fen;
}

TEST(EvaluateTest, MinorPieceEndingsThatCannotMateStayDrawn) {
  for (const char* fen : {"7k/8/8/8/8/8/8/K1N5 w - - 0 1", "7k/8/8/8/8/8/8/KB6 w - - 0 1",
                          "7k/8/8/8/8/8/8/KNN5 w - - 0 1", "7k/8/8/8/8/8/8/KB1B4 w - - 0 1"}) {
    auto engine = EngineAt(fen);
    EXPECT_GT(engine->position.material, 0) << fen;
    EXPECT_EQ(engine->Evaluate(), -13) << fen;
    EXPECT_EQ(engine->LeafScore(), -13) << fen;  // material is not added to a draw
  }
  // With a pawn on either side the ending is not a bare-king ending.
  auto withPawn = EngineAt("7k/8/8/8/8/8/P7/K1N5 w - - 0 1");
  withPawn->soul = Weights({{19, 1000}});
  EXPECT_NE(withPawn->Evaluate(), -13);
  auto defended = EngineAt("7k/7p/8/8/8/8/8/K1N5 w - - 0 1");
  EXPECT_EQ(defended->LeafScore(), defended->Evaluate() + defended->position.material);
}

TEST(EvaluateTest, AfterOneE4TheCentrePawnCountsForWhite) {
  auto engine = EngineAt("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  MakeGeneratedMove(*engine, SquareBit(4, 1), SquareBit(4, 3));
  engine->soul = Weights({{0, 1}});
  EXPECT_EQ(engine->Evaluate(), 1);
  engine->soul = Weights({{8, 1}, {9, 1}, {14, 1}});
  engine->currentPly->pawnKey = 1;
  EXPECT_EQ(engine->Evaluate(), 0);
}

TEST(EvaluateTest, TermsAreSeenFromTheSideToMove) {
  struct Case {
    const char* fen;
    Soul soul;
    int32_t value;
  };
  const Case table[] = {
      // doubled c-pawns of white
      {"4k3/pppppppp/8/8/8/2P5/PPP1PPPP/4K3 w - - 0 1", Weights({{9, 10}}), -10},
      {"4k3/pppppppp/8/8/8/2P5/PPP1PPPP/4K3 b - - 0 1", Weights({{9, 10}}), 10},
      // a passed pawn on the seventh rank
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", Weights({{8, 3}, {14, 1}}), 3 + 1},
      {"4k3/1P6/8/8/8/8/8/4K3 b - - 0 1", Weights({{8, 3}, {14, 1}}), -3 - 1},
      // rooks on an open file and on the own second rank
      {"4k3/p7/8/8/8/8/1R6/4K3 w - - 0 1", Weights({{11, 5}, {13, 7}}), 5 + 7},
      {"4k3/p7/8/8/8/8/1R6/4K3 b - - 0 1", Weights({{11, 5}, {13, 7}}), -5 - 7},
      // castling rights at home
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", Weights({{17, 4}}), 4},
      {"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", Weights({{17, 4}}), -4},
      // bishop pair
      {"2b1kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", Weights({{18, 6}}), -6},
  };
  for (const Case& c : table) EXPECT_EQ(EvaluateWith(c.fen, c.soul), c.value) << c.fen;
}

TEST(EvaluateTest, SeventhRankFollowsTheSideToMoveAfterAMove) {
  auto engine = EngineAt("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");  // ply stack reset for white
  ASSERT_TRUE(engine->PlayMove(clsString("e1d1")));            // black to move, same ply stack
  engine->soul = Weights({{14, 1}});
  EXPECT_EQ(engine->Evaluate(), -1);
}

TEST(EvaluateTest, ExtremeWeightsNeitherOverflowNorReachDecidedScores) {
  for (int32_t weight : {2147483647, -2147483647 - 1}) {
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "7k/8/6K1/8/8/8/8/RR1N4 w - - 0 1"}) {
      auto engine = EngineAt(fen);
      engine->soul.fill(weight);
      const int64_t value = engine->LeafScore();
      EXPECT_LE(value, 1000000000 + 50000) << fen;
      EXPECT_GE(value, -1000000000 - 50000) << fen;
    }
  }
}

TEST(EvaluateTest, CastlingBonusOfExtremeWeightsKeepsMaterialInRange) {
  // A queen up or down: the bonus on top of that material would overflow.
  for (int32_t weight : {2147483647, -2147483647 - 1}) {
    for (const char* fen : {"r3k2r/8/8/8/8/8/8/RQ2K2R w KQkq - 0 1", "rq2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"}) {
      auto engine = EngineAt(fen);
      engine->soul.fill(weight);
      ASSERT_TRUE(engine->PlayMove(clsString("e1g1")));
      EXPECT_LE(std::abs(int64_t{engine->position.material}), 1000000000) << fen;
      engine->iterationDepth = 2;  // black castles inside the tree as well
      EXPECT_LE(std::abs(int64_t{engine->SearchRoot(true)}), 2100000000) << fen;
    }
  }
}

TEST(EvaluateTest, CachedPawnScoreEqualsAFreshOneAtEveryLeaf) {
  std::vector<std::string> fens;
  std::ifstream epd(TAVOLEN_DATA_DIR "/wac.epd");
  for (std::string line; fens.size() < 30 && std::getline(epd, line);) fens.push_back(line);
  ASSERT_EQ(fens.size(), 30u);
  long leaves = 0;
  for (const std::string& fen : fens) {
    auto e = EngineAt(fen);
    e->soul = Weights({{8, 3}, {9, 5}, {13, 7}, {14, 11}});
    PlyRecord& root = *e->currentPly;
    e->SavePly();
    e->GenerateMoves(-1);
    const int count = e->FilterLegalMoves();
    for (int i = 0; i < count; ++i) {
      root.current = root.moves + i;
      e->MakeMove(*root.current);
      e->SwapSides();
      PlyRecord& ply = *(e->currentPly = &root + 1);
      ply.saved = e->position;
      for (int stage = 0; stage <= 5; ++stage) {
        MoveRecord* begin = stage == 0 ? ply.moves : ply.moves + ply.moveCount;
        e->GenerateMoves(stage);
        for (MoveRecord* m = begin; m < ply.moves + ply.moveCount; ++m) {
          e->MakeMove(*m);
          const int32_t cached = e->Evaluate();
          ply.pawnKey = 1;
          EXPECT_EQ(cached, e->Evaluate()) << fen;
          e->position = ply.saved;
          ++leaves;
        }
      }
      e->currentPly = &root;
      e->position = root.saved;
    }
  }
  EXPECT_GT(leaves, 10000);
}
