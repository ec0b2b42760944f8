// Move text: square names, the long and coordinate forms, algebraic
// patterns, and matching them against the legal moves, up to replaying a
// thousand real games written in standard algebraic notation.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "chess/engine.h"
#include "chess/movetext.h"
#include "tests/chess/engine_support.h"

namespace zrbChess {
namespace {

using zorbbase::clsString;

using testsupport::kStartFen;
using testsupport::Bytes;

class MoveTextTest : public ::testing::Test {
 protected:
  std::unique_ptr<clsEngine> engine = std::make_unique<clsEngine>();

  void Load(const char* fen) { ASSERT_TRUE(engine->LoadFEN(clsString(fen))); }
  std::string Parse(const std::string& text) { return Bytes(engine->ParseMoveText(clsString(text.c_str()))); }

  // The generated record moving from -> to (first one: the queen promotion).
  const MoveRecord* Record(uint64_t from, uint64_t to, int promotion = 0) {
    engine->SavePly();
    engine->GenerateMoves(-1);
    for (const MoveRecord* m = engine->currentPly->moves; m < (engine->currentPly + 1)->moves; ++m) {
      if (m->from == from && m->to == to && (promotion == 0 || m->PromotionType() == promotion)) return m;
    }
    return nullptr;
  }
};

TEST(SquareNameTest, NamesSquaresFromTheirBit) {
  EXPECT_EQ(Bytes(SquareName(1ull << 27)), "e4");
  EXPECT_EQ(Bytes(SquareName(1ull << 0)), "h1");
  EXPECT_EQ(Bytes(SquareName(1ull << 7)), "a1");
  EXPECT_EQ(Bytes(SquareName(1ull << 63)), "a8");
  EXPECT_EQ(Bytes(SquareName(0)), "--");
  char buffer[3] = {'x', 'x', 'x'};
  WriteSquareName(1ull << 56, buffer);
  EXPECT_EQ(std::string(buffer, 3), "h8x");
}

TEST_F(MoveTextTest, WritesLongAndCoordinateForms) {
  struct Case {
    const char* fen;
    uint64_t from, to;
    int promotion;
    const char* longText;
    const char* coordinates;
  };
  const uint64_t e2 = kE1 << 8, e4 = kE1 << 24, e5 = kE1 << 32, f6 = kF8 >> 16, d5 = kD1 << 32;
  const uint64_t e7 = kE8 >> 8, d7 = kD8 >> 8;
  const Case cases[] = {
      {kStartFen, e2, e4, 0, "Pe2-e4", "e2e4"},
      {kStartFen, kG1, kF1 << 16, 0, "Ng1-f3", "g1f3"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", e4, d5, 0, "Pe4xPd5", "e4d5"},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", kE1, kG1, 0, "Ke1-g1", "e1g1"},
      {"4k3/8/8/4Pp2/8/8/8/4K3 w - f6 0 1", e5, f6, 0, "-e5xPf6", "e5f6"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", e7, kE8, kQueen, "Pe7-e8=q", "e7e8=q"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", e7, kE8, kBishop, "Pe7-e8=b", "e7e8=b"},
      {"k1r5/3P4/8/8/8/8/8/4K3 w - - 0 1", d7, kC8, kKnight, "Pd7xRc8=n", "d7c8=n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longText);
    Load(c.fen);
    const MoveRecord* move = Record(c.from, c.to, c.promotion);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(Bytes(MoveToText(move, true)), c.longText);
    EXPECT_EQ(Bytes(MoveToText(move, false)), c.coordinates);
  }
  EXPECT_EQ(Bytes(MoveToText(nullptr, true)), "------");
}

TEST(NormalizeMoveTextTest, TurnsAlgebraicTextIntoPatterns) {
  const std::pair<const char*, const char*> cases[] = {
      {"e4", "P?\?-e4"},        {"Nf3", "N?\?-f3"},       {"Nbd7", "Nb?-d7"},
      {"R1e2", "R?1-e2"},      {"Nxe5", "N??x?e5"},     {"e8=Q", "P?\?-e8=q"},
      {"exd8=Q", "Pe?x?d8=q"}, {"Qh4xe7", "Qh4x?e7"},   {"N1xe2", "N?1x?e2"},
      // Pawn moves written with a lower-case file are pawn moves only.
      {"exd5", "Pe?x?d5"},     {"e2-e4", "Pe2-e4"},
      // Check, mate and annotation signs and blanks are dropped.
      {"Nf3+", "N?\?-f3"},      {"Nf3#", "N?\?-f3"},      {" e4!? ", "P?\?-e4"},
      {"Qxf7+!!", "Q??x?f7"},
      // A promotion letter without "=".
      {"e8Q", "P?\?-e8=q"},     {"exd8N", "Pe?x?d8=n"},  {"e7e8b", "Pe7-e8=b"},
      {"O-O", "Ke?-g?"},       {"O-O-O+", "Ke?-c?"},
      // Castling written with zeros, as many programs write it.
      {"0-0", "Ke?-g?"},       {"0-0-0#", "Ke?-c?"},    {"0-0-0-0", ""},
      {"O-O-O-O", ""},         {"", ""},                {"+#", ""},
  };
  for (const auto& [text, pattern] : cases) {
    EXPECT_EQ(Bytes(clsEngine::NormalizeMoveText(clsString(text))), pattern) << text;
  }
}

TEST_F(MoveTextTest, MatchesTextAgainstTheLegalMoves) {
  struct Case {
    const char* fen;
    const char* text;
    const char* move;
  };
  const Case cases[] = {
      {kStartFen, "e4", "e2e4"},
      {kStartFen, "Nf3", "g1f3"},
      {kStartFen, "Nf3+", "g1f3"},
      {kStartFen, "e2-e4", "e2e4"},
      {kStartFen, "e5", ""},
      {kStartFen, "Ke2", ""},
      {kStartFen, "garbage", ""},
      {kStartFen, "", ""},
      // En passant right after the double step.
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "exd6", "e5d6"},
      // Promotions, the bishop among them, with and without "=".
      {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8=Q", "b7b8q"},
      {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8=q", "b7b8q"},
      {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8Q", "b7b8q"},
      {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8=B", "b7b8b"},
      {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "bxc8=N", "b7c8n"},
      {"2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "bxc8R", "b7c8r"},
      // Castling: a capital O or a zero, for the side to move.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", "e1c1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O", "e8g8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "0-0-0+", "e8c8"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "0-0", ""},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "o-o", ""},
      // A pinned knight is no ambiguity; two free knights: the first generated.
      {"4k3/8/8/8/8/5N2/8/rN2K3 w - - 0 1", "Nd2", "f3d2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", "b1d2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nfd2", "f3d2"},
      // A pawn-file text never becomes a piece move.
      {"3k4/8/8/3p4/4Q3/8/8/4K3 w - - 0 1", "exd5", ""},
      {"3k4/8/8/3p4/4Q3/8/8/4K3 w - - 0 1", "Qxd5", "e4d5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " / " + c.text);
    Load(c.fen);
    EXPECT_EQ(Parse(c.text), c.move);
  }
}

TEST_F(MoveTextTest, NeverPicksAMoveFlaggedIllegal) {
  Load("4k3/8/8/8/8/5N2/8/rN2K3 w - - 0 1");
  engine->ResetPlyStack();
  engine->PerftCount(0);  // flags Nb1-d2 illegal but keeps it in the list
  EXPECT_EQ(Bytes(engine->MatchMoveText(clsString("N?\?-d2"))), "f3d2");
}

TEST_F(MoveTextTest, MatchesThePositionReachedByPlayedMoves) {
  Load(kStartFen);
  ASSERT_TRUE(engine->PlayMove("e2e4"));
  EXPECT_EQ(Parse("e5"), "e7e5");
  EXPECT_EQ(Parse("Nf6"), "g8f6");
  EXPECT_EQ(Parse("Nf3"), "");
}

TEST_F(MoveTextTest, ListsTheRootMovesInGenerationOrder) {
  Load(kStartFen);
  EXPECT_EQ(Bytes(engine->LegalMovesText()),
            "Ng1-h3 Ng1-f3 Nb1-c3 Nb1-a3 Ph2-h3 Pg2-g3 Pf2-f3 Pe2-e3 Pd2-d3 Pc2-c3 Pb2-b3 Pa2-a3 "
            "Ph2-h4 Pg2-g4 Pf2-f4 Pe2-e4 Pd2-d4 Pc2-c4 Pb2-b4 Pa2-a4 ");
  Load("4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1");  // mated: no legal move
  EXPECT_EQ(Bytes(engine->LegalMovesText()), "");

  // Away from the root nothing is listed or matched.
  Load(kStartFen);
  engine->currentPly = engine->rootPly + 1;
  EXPECT_EQ(Bytes(engine->LegalMovesText()), "");
  EXPECT_EQ(Parse("e4"), "");
}

TEST_F(MoveTextTest, DumpsTheCurrentMoveList) {
  Load("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  engine->SavePly();
  engine->GenerateMoves(0);  // the pawn capture only
  engine->currentPly->moves[0].score = 17;
  engine->currentPly->moves[0].flags |= kNoMove | kLosingMove;
  testing::internal::CaptureStdout();
  engine->DumpMoves();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "# __moves__\n# Pe4xPd5 a(17) v(100) * ?\n# ^^^\n");
}

// Splits PGN move text into SAN moves: drops move numbers, results and tags.
std::vector<std::vector<std::string>> ReadGames(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::vector<std::string>> games;
  std::string line;
  bool inMoves = false;
  while (std::getline(file, line)) {
    if (line.rfind("[", 0) == 0) {
      if (inMoves || games.empty()) games.emplace_back();
      inMoves = false;
      continue;
    }
    inMoves = true;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      const size_t dot = word.find_last_of('.');
      if (dot != std::string::npos) word = word.substr(dot + 1);
      if (word.empty() || word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*") continue;
      games.back().push_back(word);
    }
  }
  return games;
}

TEST_F(MoveTextTest, ReplaysAThousandRealGames) {
  const auto games = ReadGames(TAVOLEN_DATA_DIR "/selfplay-1000.pgn");
  ASSERT_EQ(games.size(), 1000u);
  int moves = 0;
  for (size_t g = 0; g < games.size(); ++g) {
    Load(kStartFen);
    for (const std::string& san : games[g]) {
      const std::string move = Parse(san);
      ASSERT_GE(move.size(), 4u) << "game " << g + 1 << " move " << san;
      ASSERT_TRUE(engine->PlayMove(move.c_str())) << "game " << g + 1 << " move " << san;
      ++moves;
    }
    // A game that ends in mate leaves the side to move without a move.
    if (!games[g].empty() && games[g].back().back() == '#') {
      EXPECT_EQ(Bytes(engine->LegalMovesText()), "") << "game " << g + 1;
    }
  }
  EXPECT_GT(moves, 50000);
}

}  // namespace
}  // namespace zrbChess
