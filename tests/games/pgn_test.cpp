// PGN reading (SAN and coordinate games, comments, annotations, variations,
// en passant marks among suffixes, illegal moves, FEN starts, byte-order
// marks, variants, line ends, tag pairs, the text after them and moves on
// their line, non-breaking spaces) and writing, with the written text
// checked by pgn-extract.
#include "games/pgn.h"

#include <gtest/gtest.h>

#include <string>

#include "chess/engine.h"
#include "tests/games/games_support.h"

namespace zrbChess {
namespace {

using testsupport::ClsText;
using testsupport::Bytes;
using zorbbase::clsString;

// One fixture: the PGN text, whether ParsePGN must return true for it, the coordinate moves it
// must leave in moveText (each followed by a space), and the ply count. A case that ends early
// keeps only the moves before the stop, e.g. "an illegal move ends the game" expects false with
// four moves.
struct ReadCase {
  const char* name;
  std::string pgn;
  bool complete;
  const char* moves;
  int plies;
  const char* result = nullptr;  // the result the tags give, where the case checks it
};

// Later tests reuse entry 0 as a known game with three tags, two kept comments and twelve plies,
// and the pgn-extract test writes back every entry that reads and has no FEN tag, so reordering or
// editing entries changes those tests too.
const ReadCase kReadCases[] = {
    {"comments, glyphs, nested variations, number after a comment, promotion with check",
     "[Event \"Fixture\"]\n[Result \"1-0\"]\n\n"
     "1. e4 {King's pawn; a (note)} d5 $1 2. exd5 (2. e5 (2. Nc3 dxe4) c5 {inner)}) c6\n"
     "; a line comment with 3. Zz9\n"
     "3. dxc6 {black to move} 3... Qb6 4. cxb7 Nf6!? 5. bxc8=Q+ Qd8 6. Qxd8+ Kxd8 1-0\n",
     true, "e2e4 d7d5 e4d5 c7c6 d5c6 d8b6 c6b7 g8f6 b7c8q b6d8 c8d8 e8d8 ", 12},
    {"queen-side castling both ways, zeros too, CR LF lines",
     "[Result \"1/2-1/2\"]\r\n\r\n1.d4 d5 2.Nc3 Nc6 3.Bf4 Bf5 4.Qd2 Qd7 5.O-O-O 0-0-0 1/2-1/2\r\n", true,
     "d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7 e1c1 e8c8 ", 10},
    {"en passant and king-side castling",
     "[Result \"*\"]\n\n1. e4 d5 2. e5 f5 3. exf6 Nxf6 4. Nf3 e6 5. Bd3 Be7 6. O-O O-O *\n", true,
     "e2e4 d7d5 e4e5 f7f5 e5f6 g8f6 g1f3 e7e6 f1d3 f8e7 e1g1 e8g8 ", 12},
    {"an illegal move ends the game", "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nf6 3. Ke3 Nc6 4. Bb5 1-0\n", false,
     "e2e4 e7e5 g1f3 g8f6 ", 4},
    {"annotation suffixes standing on their own",
     "[Result \"*\"]\n\n1. e4 !? e5 ! 2. Nf3 ?! Nc6 !! 3. Bb5 ?? a6 ? *\n", true,
     "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 ", 6},
    {"a lone mark that is no annotation is still a move that ends the game", "1. e4 !! e5 !!! 2. Nf3 *\n", false,
     "e2e4 e7e5 ", 2},
    {"moves after mate", "1. f3 e5 2. g4 Qh4# 3. a3 0-1\n", false, "f2f3 e7e5 g2g4 d8h4 ", 4},
    {"coordinate moves with numbers and an equals sign",
     "[Result \"0-1\"]\n\n1. e2e4 f7f5 2. e4f5 g7g5 3. f5g6 e7e6 4. g6h7 f8e7 5. h7g8=Q h8g8\n", true,
     "e2e4 f7f5 e4f5 g7g5 f5g6 e7e6 g6h7 f8e7 h7g8q h8g8 ", 10},
    {"byte-order mark", "\xEF\xBB\xBF[Event \"E\"]\n\n1. Nf3 Nf6 *\n", true, "g1f3 g8f6 ", 2},
    {"no tags", "1. e4\n", true, "e2e4 ", 1},
    {"start from a FEN tag",
     "[SetUp \"1\"]\n[FEN \"4k3/P7/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. a8=Q+ Kd7 *\n", true, "a7a8q e8d7 ", 2},
    {"a FEN tag without a position", "[FEN \"nonsense\"]\n\n1. e4 *\n", false, "", 0},
    {"annotation glyphs glued to moves", "[Result \"1-0\"]\n\n1. e4$1 e5$2$14 2. Nf3!$1 Nc6 3. Bb5 a6 1-0\n", true,
     "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 ", 6},
    {"en passant marks standing alone and glued to the capture",
     "[Result \"*\"]\n\n1. e4 Nf6 2. e5 d5 3. exd6 e.p. cxd6 4. d4 Nc6 5. d5 e5 6. dxe6ep Bxe6 7. Nf3 g5 8. Be2 g4\n"
     "9. h4 gxh3 ep 10. Rxh3 b5 11. Nc3 b4 12. Nb1 a5 13. c4 bxc3e.p. 14. Nxc3 *\n",
     true,
     "e2e4 g8f6 e4e5 d7d5 e5d6 c7d6 d2d4 b8c6 d4d5 e7e5 d5e6 c8e6 g1f3 g7g5 f1e2 g5g4 h2h4 g4h3 h1h3 b7b5 b1c3 b5b4 "
     "c3b1 a7a5 c2c4 b4c3 b1c3 ",
     27},
    {"lines ended by a lone CR, a line comment and an escape line among them",
     "[Event \"cr\"]\r[Result \"*\"]\r\r1. e4 e5 ; a note\r%escape\r2. Nf3 Nc6 *\r", true, "e2e4 e7e5 g1f3 b8c6 ", 4},
    {"lines ended by CR CR LF", "[Event \"a\"]\r\r\n[Result \"*\"]\r\r\n\r\r\n1. e4 e5\r\r\n2. Nf3 *\r\r\n", true,
     "e2e4 e7e5 g1f3 ", 3},
    {"blank and escape lines between tag lines",
     "[Event \"a\"]\n\n[Result \"1-0\"]\n%x\n[Site \"s\"]\n\n1. e4 1-0\n", true, "e2e4 ", 1},
    {"moves on the line of the last tag pair", "[Event \"a\"] [Result \"1-0\"] 1. e4 e5 2. Nf3 1-0", true,
     "e2e4 e7e5 g1f3 ", 3},
    {"an escape line holding { inside a variation",
     "1. e4 ( 1. d4\n% escape { inside a variation\nd5 ) e5 2. Nf3 { real comment } Nc6 3. Bb5 1-0\n", true,
     "e2e4 e7e5 g1f3 b8c6 f1b5 ", 5},
    {"a remark after a tag pair",
     "[Event \"a\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"] ; from the study\n[SetUp \"1\"]\n[Result \"1-0\"]\n\n"
     "1. e4 Kd7 2. e5 Ke6 1-0\n",
     true, "e2e4 e8d7 e4e5 d7e6 ", 4},
    {"non-breaking spaces, stray ] and closed comments after tag pairs; then moves after a comment",
     "[Event \"a\"]\xC2\xA0\n[Site \"s\"]\xA0\n[Round \"1\"]] [White \"w\"]\n[Black \"b\"] {from the web} ]\n"
     "[Result \"1-0\"] {a note} 1. e4 e5 2. Nf3 1-0",
     true, "e2e4 e7e5 g1f3 ", 3},
    {"tag lines indented by non-breaking spaces, a line of one among them: the FEN tag is kept",
     "\xC2\xA0[Event \"a\"]\n\xA0[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\xC2\xA0\n[SetUp \"1\"]\n[Result \"1-0\"]\n\n"
     "1. e4 Kd7 2. e5 Ke6 1-0\n",
     true, "e2e4 e8d7 e4e5 d7e6 ", 4},
    {"non-breaking spaces between moves, UTF-8 and Latin-1",
     "[Event \"1\"]\n\n1.\xC2\xA0" "e4 e5\xC2\xA0" "2. Nf3 Nc6\xA0" "3.\xA0\xA0" "Bb5 a6 *\n", true,
     "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 ", 6},
    {"a non-breaking space between a tag's name and its value",
     "[Event \"1\"]\n[Result\xC2\xA0\"1-0\"]\n\n1. e4 e5 1-0\n", true, "e2e4 e7e5 ", 2, "1-0"},
    {"white space after the [ and around the value: non-breaking spaces, UTF-8 and Latin-1, and a tab",
     "[\xC2\xA0" "Result\t\xA0\"0-1\"\xC2\xA0]\n\n1. e4 e5 0-1\n", true, "e2e4 e7e5 ", 2, "0-1"},
    {"FEN and SetUp tags with a non-breaking space after their names",
     "[Event \"2\"]\n[SetUp\xA0\"1\"]\n[FEN\xC2\xA0\"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n[Result \"1-0\"]\n\n"
     "1. e4 Kd7 2. e5 Ke6 1-0\n",
     true, "e2e4 e8d7 e4e5 d7e6 ", 4, "1-0"},
    {"a FEN whose fields are separated by non-breaking spaces",
     "[FEN \"4k3/8/8/8/8/8/4P3/4K3\xC2\xA0w\xC2\xA0-\xA0-\xC2\xA0" "0\xC2\xA0" "1\"]\n\n1. e4 Kd7 *\n", true,
     "e2e4 e8d7 ", 2},
};

// One engine object serves every case, while each case gets a new clsGame so moves, tags and plies
// never carry over from the case before.
TEST(PgnRead, FixtureGames) {
  clsEngine board;
  for (const ReadCase& c : kReadCases) {
    clsGame game;
    // A null FEN list and a ply limit of 0 read the whole game without recording positions:
    // fixtures of 12 and 27 plies come back whole.
    EXPECT_EQ(game.ParsePGN(ClsText(c.pgn), board, nullptr, 0), c.complete) << c.name;
    // Moves are compared in coordinate form whatever notation the text used, so SAN, castling
    // written with zeros and promotions like bxc8=Q+ all map to one spelling.
    EXPECT_EQ(Bytes(game.moveText), c.moves) << c.name;
    EXPECT_EQ(game.plyCount, c.plies) << c.name;
    // Only cases that set result check ResultText, e.g. a non-breaking space between the tag name
    // and its value must still give "1-0".
    if (c.result) {
      EXPECT_EQ(Bytes(game.ResultText()), c.result) << c.name;
    }
  }
}

// An en passant mark, glued to the capture or apart, before, after or
// among its suffixes (check sign, annotation, NAG), is skipped; the game
// goes on.
TEST(PgnRead, EnPassantMarksAmongSuffixes) {
  // Every spelling of the en passant mark, glued, apart, before or after check signs, annotations
  // and glyphs, must give the same three moves.
  clsEngine board;
  for (const char* capture : {"exd6+e.p.", "exd6 e.p.+", "exd6ep+", "exd6+ep", "exd6 ep+", "exd6+e.p.$1", "exd6!e.p.",
                              "exd6e.p.", "exd6 ep", "exd6+ e.p. !", "exd6#?ep"}) {
    clsGame game;
    // In this FEN the white king is on e1 with a pawn on e5, and the black king is on c7 with a
    // pawn on d5; d6 is the en passant square, so exd6 captures en passant and Kxd6 takes the pawn
    // back.
    const std::string pgn = std::string("[FEN \"8/2k5/8/3pP3/8/8/8/4K3 w - d6 0 1\"]\n\n1. ") + capture + " Kxd6 2. Kd2 *";
    EXPECT_TRUE(game.ParsePGN(ClsText(pgn), board, nullptr, 0)) << capture;
    EXPECT_EQ(Bytes(game.moveText), "e5d6 c7d6 e1d2 ") << capture;
  }
}

// Comments nothing keeps (the book builder's) are skipped unread; the
// moves are the same.
TEST(PgnRead, CommentsNothingKeepsAreSkipped) {
  clsEngine board;
  clsGame game;
  // Set before parsing; the moves must still match the fixture while no comment is stored.
  game.keepComments = false;
  ASSERT_TRUE(game.ParsePGN(ClsText(kReadCases[0].pgn), board, nullptr, 0));
  EXPECT_EQ(Bytes(game.moveText), kReadCases[0].moves);
  EXPECT_EQ(game.comments.count, 0);
}

// A game of another chess variant is not read; the names sites give
// standard chess, in any case, are.
TEST(PgnRead, VariantTag) {
  // A tag line and whether the game after it must be read.
  struct Case {
    const char* tag;
    bool read;
  };
  // Chess960 must be refused even when a non-breaking space follows the tag name, and three-check
  // must be refused with a lower-case tag name. Standard names in any letter case, names padded
  // with spaces of either kind, an empty value and a missing Variant tag are read.
  const Case cases[] = {
      {"[Variant \"Chess960\"]", false},
      {"[Variant \"Atomic\"]", false},
      {"[Variant \"Crazyhouse\"]", false},
      {"[Variant \"King of the Hill\"]", false},
      {"[variant \"three-check\"]", false},
      {"[Variant \"Standard\"]", true},
      {"[Variant \"chess\"]", true},
      {"[Variant \"NORMAL\"]", true},
      {"[Variant \" From Position \"]", true},
      {"[Variant \"From\xC2\xA0Position\xA0\"]", true},
      {"[Variant\xC2\xA0\"Chess960\"]", false},
      {"[Variant \"\"]", true},
      {"[Event \"no variant\"]", true},
  };
  clsEngine board;
  for (const Case& c : cases) {
    clsGame game;
    // A refused game returns false and keeps no plies; an accepted one plays both moves of "1. e4
    // e5".
    EXPECT_EQ(game.ParsePGN(ClsText(std::string(c.tag) + "\n\n1. e4 e5 *\n"), board, nullptr, 0), c.read) << c.tag;
    EXPECT_EQ(game.plyCount, c.read ? 2 : 0) << c.tag;
  }
}

TEST(PgnRead, TagsResultCommentsAndFirstMoveNumber) {
  clsEngine board;
  clsGame game;
  ASSERT_TRUE(game.ParsePGN(ClsText(kReadCases[0].pgn), board, nullptr, 0));
  // A 1-0 result tag reads as these flags; the 0-1 game further down gives 0x000A.
  EXPECT_EQ(game.resultFlags, 0x0006);
  ASSERT_EQ(game.tags.count, 3);  // Event, Result, and the Reason that the result sets
  EXPECT_EQ(Bytes(game.tags.GetValue(clsString("Event"))), "Fixture");
  EXPECT_EQ(Bytes(game.tags.GetValue(clsString("Result"))), "1-0");
  // Taken from the first move number in the text: 1 here and 23 for the game below.
  EXPECT_EQ(game.firstMoveNumber, 1);
  // Comments are keyed by the ply they follow: "1" after e4 and "5" after dxc6. The comment inside
  // the variation and the ";" line comment are not kept.
  ASSERT_EQ(game.comments.count, 2);
  EXPECT_EQ(Bytes(game.comments.GetKeyText(0)), "1");
  EXPECT_EQ(Bytes(game.comments.GetAt(0)), "King's pawn; a (note)");
  EXPECT_EQ(Bytes(game.comments.GetKeyText(1)), "5");
  EXPECT_EQ(Bytes(game.comments.GetAt(1)), "black to move");

  clsGame later;
  ASSERT_TRUE(later.ParsePGN(clsString("[Event \"a \\\"b\\\" \\\\ c\"]\n\n23. e4 *"), board, nullptr, 0));
  EXPECT_EQ(Bytes(later.tags.GetValue(clsString("Event"))), "a \"b\" \\ c");
  EXPECT_EQ(later.firstMoveNumber, 23);

  // Several pairs on one line, a "]" inside a value, a pair without a value.
  clsGame oneLine;
  // The "]" and "[" inside the quoted value do not end it, [Site] is kept with an empty value, and
  // two pairs with no space between them are both read.
  const char* pairs = "[Event \"x ] [y\"] [Site] [Result \"0-1\"]\n[Round \"2\"][White \"w\"]\n\n1. e4 *";
  ASSERT_TRUE(oneLine.ParsePGN(clsString(pairs), board, nullptr, 0));
  EXPECT_EQ(Bytes(oneLine.tags.GetValue(clsString("Event"))), "x ] [y");
  EXPECT_GE(oneLine.tags.FindByName(clsString("Site")), 0);
  EXPECT_EQ(Bytes(oneLine.tags.GetValue(clsString("Site"))), "");
  EXPECT_EQ(Bytes(oneLine.tags.GetValue(clsString("Round"))), "2");
  EXPECT_EQ(Bytes(oneLine.tags.GetValue(clsString("White"))), "w");
  EXPECT_EQ(oneLine.resultFlags, 0x000A);

  // Non-breaking spaces around a value end the name; the value keeps its own.
  clsGame spaced;
  // The name ends at the UTF-8 non-breaking space. Inside the quotes both non-breaking spaces are
  // kept byte for byte, while the Latin-1 one after the closing quote is dropped.
  ASSERT_TRUE(spaced.ParsePGN(clsString("[White\xC2\xA0\"Carlsen,\xC2\xA0Magnus\xA0\"\xA0]\n\n1. e4 *"), board,
                              nullptr, 0));
  EXPECT_EQ(Bytes(spaced.tags.GetValue(clsString("White"))), "Carlsen,\xC2\xA0Magnus\xA0");
}

TEST(PgnRead, PlyLimitAndFenRecords) {
  clsEngine board;
  clsGame game;
  FenList fens;
  // A ply limit of 3 stops reading after exd5 and still returns true. The list gets one record per
  // kept ply, the start position among them, keyed by FEN without the move counters.
  EXPECT_TRUE(game.ParsePGN(ClsText(kReadCases[0].pgn), board, &fens, 3));
  EXPECT_EQ(Bytes(game.moveText), "e2e4 d7d5 e4d5 ");
  ASSERT_EQ(fens.Records().size(), 3u);
  EXPECT_EQ(fens.Added(), 3);
  EXPECT_EQ(fens.Records().count("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 1u);
  for (const auto& [fen, r] : fens.Records()) {
    // Weighting each counter by a different power of ten gives 1000 only when whiteWins is 1 and
    // the others are 0 (for counts under ten), so each position is credited once with the game's
    // 1-0. A draw credited instead would give 100.
    EXPECT_EQ(r.whiteWins * 1000 + r.draws * 100 + r.blackWins * 10 + r.aborted, 1000) << fen;
  }
}

// Writes a tournament-style game (coordinate moves with numbers), reads
// it back, and has pgn-extract check the file.
class PgnWrite : public testsupport::TempDirTest {};

// Quotes in values are escaped with backslashes, and newline, CR and tab become spaces
// ("a\nb\r\tc" turns into "a b  c"). Each line ends in CR LF, an empty line comes before the
// moves, and the result token ends them.
TEST_F(PgnWrite, ExactTextEscapesAndTerminationToken) {
  clsGame game;
  game.tags.Put(clsString("Event"), clsString("T \"x\""), false);
  game.tags.Put(clsString("Site"), clsString("a\nb\r\tc"), false);
  // These flags add the Result "1-0" and Reason "mate" tags, written after the tags put by hand.
  game.SetResult(0x0012);
  game.moveText = "1. e2e4 e7e5 ";
  EXPECT_EQ(Bytes(game.WritePGN()),
            "[Event \"T \\\"x\\\"\"]\r\n[Site \"a b  c\"]\r\n[Result \"1-0\"]\r\n[Reason \"mate\"]\r\n\r\n"
            "1. e2e4 e7e5 1-0\r\n");
  // A game with nothing set writes no tags, just the empty line and "*".
  clsGame empty;
  EXPECT_EQ(Bytes(empty.WritePGN()), "\r\n*\r\n");
}

// The file mixes coordinate games written by hand with the fixtures read and written back, and is
// then checked by pgn-extract.
TEST_F(PgnWrite, CoordinateRoundTripAcceptedByPgnExtract) {
  clsEngine board;
  std::string file;
  clsGame played;
  played.tags.Put(clsString("Event"), clsString("Round \"1\" \\ A"), false);
  played.tags.Put(clsString("White"), clsString("tavolen"), false);
  played.moveText = "1. e2e4 f7f5 2. e4f5 g7g5 3. f5g6 e7e6 4. g6h7 f8e7 5. h7g8q h8g8 ";
  played.SetResult(0x000A);
  // The extra CR LF puts an empty line between one game and the next in the file.
  file += Bytes(played.WritePGN()) + "\r\n";
  clsGame unknown;  // result never set: written with "*"
  unknown.moveText = "1. d2d4 ";
  file += Bytes(unknown.WritePGN()) + "\r\n";
  int games = 2;
  for (const ReadCase& c : kReadCases) {  // the SAN fixtures, as read and written back
    clsGame game;
    // Fixtures that fail to read or that start from a FEN tag are left out. games counts only
    // those written, for the match count checked at the end.
    if (!game.ParsePGN(ClsText(c.pgn), board, nullptr, 0) || game.tags.FindByName(clsString("FEN")) >= 0) continue;
    file += Bytes(game.WritePGN()) + "\r\n";
    ++games;
  }
  const std::string path = Path("out.pgn");
  testsupport::WriteFile(path, file);

  clsGame back;
  // Reading the written text back must give the same coordinate moves, the Event value with its
  // quotes and backslash restored, and the same result flags.
  ASSERT_TRUE(back.ParsePGN(played.WritePGN(), board, nullptr, 0));
  EXPECT_EQ(Bytes(back.moveText), "e2e4 f7f5 e4f5 g7g5 f5g6 e7e6 g6h7 f8e7 h7g8q h8g8 ");
  EXPECT_EQ(Bytes(back.tags.GetValue(clsString("Event"))), "Round \"1\" \\ A");
  EXPECT_EQ(back.resultFlags, 0x000A);

  const std::string log = Path("check.log");
  // pgn-extract reads the file with -r and writes its report to the log named after -l. A nonzero
  // exit status fails the test at once, with the tool's output shown.
  const testsupport::ToolRun run =
      testsupport::RunTool(testsupport::GamesTool("pgn-extract"), {"-r", "-l" + log, path});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string report = testsupport::ReadFile(log);
  // The report must hold no "Line number" text, and its summary must count every written game as
  // matched, e.g. "N games matched out of N." with N being games.
  EXPECT_EQ(report.find("Line number"), std::string::npos) << report;
  const std::string count = std::to_string(games);
  EXPECT_NE(report.find(count + " games matched out of " + count + "."), std::string::npos) << report;
}

}  // namespace
}  // namespace zrbChess
