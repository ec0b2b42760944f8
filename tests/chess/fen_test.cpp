// Position text: FEN/EPD loading with its validation, GetFEN, the printed
// board, and the real "Win at Chess" EPD suite.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "base/strings.h"
#include "chess/engine.h"
#include "tests/chess/engine_support.h"

namespace zrbChess {
namespace {

using zorbbase::clsString;

using testsupport::kStartFen;
using testsupport::Bytes;

// The first four fields of a FEN text.
std::string FourFields(const std::string& fen) {
  size_t pos = 0;
  for (int i = 0; i < 4 && pos != std::string::npos; ++i) pos = fen.find(' ', pos + 1);
  return fen.substr(0, pos);
}

class FenTest : public ::testing::Test {
 protected:
  std::unique_ptr<clsEngine> engine = std::make_unique<clsEngine>();

  bool Load(const std::string& text) { return engine->LoadFEN(clsString(text.c_str())); }
  std::string Fen() const { return Bytes(engine->GetFEN()); }
  std::string Operation(int index) const {
    return Bytes(engine->epdOperations.GetKeyText(index)) + "=" + Bytes(*engine->epdOperations.GetItem(index));
  }
};

TEST_F(FenTest, RoundTripsThePerftPositions) {
  struct Case {
    const char* fen;
    uint64_t perft1;
  };
  const Case cases[] = {
      {kStartFen, 20},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 6},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 44},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 46},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 26},
      {"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    ASSERT_TRUE(Load(c.fen));
    EXPECT_EQ(Fen(), FourFields(c.fen));
    // The loaded orientation, castling and en-passant boards drive the generator.
    EXPECT_EQ(engine->Perft(1, false), c.perft1);
    const uint64_t key = engine->position.key;
    const int32_t material = engine->position.material;
    ASSERT_TRUE(Load(Fen()));
    EXPECT_EQ(Fen(), FourFields(c.fen));
    EXPECT_EQ(engine->position.key, key);
    EXPECT_EQ(engine->position.material, material);
  }
}

TEST_F(FenTest, RoundTripsTheEnPassantSquareOfAPlayedDoubleStep) {
  ASSERT_TRUE(Load(kStartFen));
  ASSERT_TRUE(engine->PlayMove("e2e4"));
  EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  ASSERT_TRUE(Load(Fen()));
  EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
}

TEST_F(FenTest, ReadsSidesCountersAndPieceLetters) {
  ASSERT_TRUE(Load("8/8/8/8/8/8/8/K6k b - - 5 40"));
  EXPECT_EQ(Fen(), "8/8/8/8/8/8/8/K6k b - -");
  EXPECT_EQ(engine->position.side, 1);
  EXPECT_EQ(engine->position.own, 1ull);  // the black king on h1
  EXPECT_EQ(engine->halfMoveClock, 5);
  EXPECT_EQ(engine->fullMoveNumber, 40);

  // The empty text is the start position with its counters.
  ASSERT_TRUE(Load(""));
  EXPECT_EQ(Fen(), FourFields(kStartFen));
  EXPECT_EQ(engine->halfMoveClock, 0);
  EXPECT_EQ(engine->fullMoveNumber, 1);
  EXPECT_EQ(engine->epdOperations.count, 0);
  EXPECT_EQ(engine->position.material, 0);
  EXPECT_EQ(engine->position.pieceCount[0], 8);
  EXPECT_EQ(engine->position.pawnCount[1], 8);

  // S and M are bishop and queen; a text without counters keeps the old ones.
  ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/S2MK3 b"));
  EXPECT_EQ(Fen(), "4k3/8/8/8/8/8/8/B2QK3 b - -");
  EXPECT_EQ(engine->position.material, -1303);
  EXPECT_EQ(engine->fullMoveNumber, 1);

  // Counters clamp instead of overflowing.
  ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/4K3 w - - 3 99999999999999999999"));
  EXPECT_EQ(engine->halfMoveClock, 3);
  EXPECT_EQ(engine->fullMoveNumber, INT32_MAX);
}

TEST_F(FenTest, LoadsTheShortTextWithoutFurtherFields) {
  ASSERT_TRUE(Load("1k6/7R/1K6/8/8/8/8/8 b"));
  EXPECT_EQ(Fen(), "1k6/7R/1K6/8/8/8/8/8 b - -");
  EXPECT_EQ(engine->Perft(1, false), 2u);  // Ka8 and Kc8
}

TEST_F(FenTest, DropsCastlingRightsWithoutKingAndRookAtHome) {
  const std::pair<const char*, const char*> cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/R3K3 w Q -"},
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R4K1R w kq -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kx-q - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w Kq -"},
  };
  for (const auto& [fen, expected] : cases) {
    SCOPED_TRACE(fen);
    ASSERT_TRUE(Load(fen));
    EXPECT_EQ(Fen(), expected);
  }
}

TEST_F(FenTest, RefusesBadPositionsAndKeepsThePreviousOne) {
  const char* const cases[] = {
      "8/8/8/8/8/8/8/8 w - - 0 1",                                  // no king
      "4K3/8/8/8/8/8/8/8 w - - 0 1",                                // no black king
      "4k3/8/8/8/8/8/8/K3K3 w - - 0 1",                             // two white kings
      "4k2k/8/8/8/8/8/8/4K3 b - - 0 1",                             // two black kings
      "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",                             // side not to move in check
      "4k3/8/8/8/8/8/8/4K3 w - e3 0 1",                             // en passant on the wrong rank
      "4k3/8/8/8/8/8/8/4K3 w - d6 0 1",                             // en passant without a pawn
      "4k3/8/8/3P4/8/8/8/4K3 w - d6 0 1",                           // the pawn is the mover's own
      "4k3/8/3p4/3p4/8/8/8/4K3 w - d6 0 1",                         // en-passant square occupied
      "4k3/8/8/3p4/8/8/8/4K3 w - z9 0 1",                           // not a square
      "4k3/8/8/3p4/8/8/8/4K3 w - d66 0 1",                          // not a square
      "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // short rank
      "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // long rank
      "rnbqkbnr/pppppppp/44/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // nine ranks
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // bad digit
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",            // seven ranks
      "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                              // bad side
      "4k3/8/8/8/8/8/8/4K3/ w - - 0 1",                             // trailing slash
      "hello world",
      "x",
      "////////",
      "\x01\xff\x7f 4k3",
      "4k3 w",
  };
  ASSERT_TRUE(Load("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 12 bm O-O;"));
  const std::string before = Fen();
  const uint64_t key = engine->position.key;
  for (const char* fen : cases) {
    SCOPED_TRACE(fen);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Load(fen));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("# FEN error: ", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    EXPECT_EQ(Fen(), before);
    EXPECT_EQ(engine->position.key, key);
    EXPECT_EQ(engine->halfMoveClock, 7);
    EXPECT_EQ(engine->fullMoveNumber, 12);
    ASSERT_EQ(engine->epdOperations.count, 1);
  }
  EXPECT_EQ(engine->Perft(1, false), 26u);

  // A board text far longer than any board is refused, not overrun.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Load(std::string(100000, 'K')));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Fen(), before);
}

TEST_F(FenTest, ResetsThePlyStackForTheNewPosition) {
  ASSERT_TRUE(Load(kStartFen));
  ASSERT_TRUE(engine->PlayMove("e2e4"));
  ASSERT_TRUE(engine->PlayMove("e7e5"));  // white to move again
  ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/4K3 b - - 0 1"));
  EXPECT_EQ(engine->currentPly, engine->rootPly);
  // The root's far half is the half away from the side to move: black here.
  EXPECT_EQ(engine->rootPly->farHalf, 0x00000000FFFFFFFFull);
  EXPECT_EQ(engine->rootPly->saved.own, engine->position.own);
  EXPECT_EQ(engine->rootPly->saved.side, 1);
}

TEST_F(FenTest, ReadsEpdOperations) {
  ASSERT_TRUE(Load("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id \"WAC 001\";  am  d4 ;;"));
  EXPECT_EQ(Fen(), "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -");
  ASSERT_EQ(engine->epdOperations.count, 3);
  EXPECT_EQ(Operation(0), "bm=Qg6");
  EXPECT_EQ(Operation(1), "id=\"WAC 001\"");
  EXPECT_EQ(Operation(2), "am=d4");

  // Operations after the counters; a repeated name is kept; a bare name has no value.
  ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/4K3 w - - 0 1 bm e4; bm d4; noop"));
  ASSERT_EQ(engine->epdOperations.count, 3);
  EXPECT_EQ(Operation(0), "bm=e4");
  EXPECT_EQ(Operation(1), "bm=d4");
  EXPECT_EQ(Operation(2), "noop=");

  ASSERT_TRUE(Load(kStartFen));
  EXPECT_EQ(engine->epdOperations.count, 0);
}

TEST_F(FenTest, LoadsEveryWinAtChessPositionAndItsBestMove) {
  std::ifstream file(TAVOLEN_DATA_DIR "/wac.epd");
  ASSERT_TRUE(file.good());
  std::string line;
  int positions = 0;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    SCOPED_TRACE(line);
    ASSERT_TRUE(Load(line));
    ++positions;
    const zorbbase::clsString* bm = engine->epdOperations.GetItem(engine->epdOperations.FindByName("bm"));
    ASSERT_NE(bm, nullptr);
    // The first best move names one legal move.
    const std::string first = Bytes(*bm).substr(0, Bytes(*bm).find(' '));
    EXPECT_EQ(Bytes(engine->ParseMoveText(clsString(first.c_str()))).size() >= 4, true) << first;
  }
  EXPECT_GE(positions, 299);
}

TEST_F(FenTest, PrintsTheBoard) {
  ASSERT_TRUE(Load(kStartFen));
  EXPECT_EQ(Bytes(engine->BoardText()),
            "rnbqkbnr\r\npppppppp\r\n........\r\n........\r\n........\r\n........\r\nPPPPPPPP\r\nRNBQKBNR\r\n");
  testing::internal::CaptureStdout();
  engine->PrintBoard();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "#\n" + Bytes(engine->BoardText()) + "\n# white value: 0.00 FEN: " + FourFields(kStartFen) + "\n#\n");

  ASSERT_TRUE(Load("4k3/8/8/8/8/8/8/3QK3 b - - 0 1"));
  EXPECT_EQ(engine->PieceCharAt(kD1), 'Q');
  EXPECT_EQ(engine->PieceCharAt(kE8), 'k');
  EXPECT_EQ(engine->PieceCharAt(kA1), '.');
  testing::internal::CaptureStdout();
  engine->PrintBoard();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n# black value: -9.52 FEN: 4k3/8/8/8/8/8/8/3QK3 b - -\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace zrbChess
