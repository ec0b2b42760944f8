// PGN collections: cutting texts and files read in pieces into games, read
// failures, files read as pgn-extract reads them, games of other variants,
// the book they give, the FEN list file and the loader's progress lines.
#include "games/pgnfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "chess/engine.h"
#include "tests/games/games_support.h"

namespace zrbChess {
namespace {

using testsupport::ClsText;
using testsupport::ReadFile;
using testsupport::Bytes;
using testsupport::WriteFile;
using zorbbase::clsString;

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> games;
};

// The games cut out of the case's text (each marked when a comment is open
// at its end), held whole and read from a file in pieces, lines (and the
// byte order mark) cut anywhere.
void ExpectGames(const SplitCase& c) {
  std::vector<std::string> games;
  int lasts = 0;
  const clsPGNFile::GameVisit visit = [&](const clsPGNFile::CutGame& game) {
    games.push_back(Bytes(game.text) + (game.commentOpen ? "<open comment>" : ""));
    lasts += game.last;
  };
  const int n = clsPGNFile::ForEachGame(ClsText(c.text), visit);
  EXPECT_EQ(n, static_cast<int>(c.games.size())) << c.name;
  EXPECT_EQ(games, c.games) << c.name;
  EXPECT_EQ(lasts, c.games.empty() ? 0 : 1) << c.name;
  for (const size_t chunk : {size_t{1}, size_t{2}, size_t{7}, clsPGNFile::kChunkBytes}) {
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    std::fwrite(c.text.data(), 1, c.text.size(), stream);
    std::rewind(stream);
    games.clear();
    lasts = 0;
    int error = 0;
    EXPECT_EQ(clsPGNFile::ForEachGameIn(stream, visit, error, chunk), n) << c.name << " in pieces of " << chunk;
    std::fclose(stream);
    EXPECT_EQ(games, c.games) << c.name << " in pieces of " << chunk;
    EXPECT_EQ(lasts, c.games.empty() ? 0 : 1) << c.name;
  }
}

TEST(PgnCollection, CutsFilesIntoGames) {
  const SplitCase cases[] = {
      {"two games; the second's tags end the first",
       "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n\n[Event \"b\"]\n\n1. d4\n2. c4 *\n",
       {"[Event \"a\"]\n[Result \"1-0\"]\n1. e4 1-0\n", "[Event \"b\"]\n1. d4\n2. c4 *\n"}},
      {"CR LF lines, leading blanks, no line end at the end",
       "  [Event \"a\"]\r\n\r\n 1. e4 e5\r\n\t[Event \"b\"]\r\n1. d4", {"[Event \"a\"]\n1. e4 e5\n", "[Event \"b\"]\n1. d4\n"}},
      {"text before the first tag line is no game",
       "\xEF\xBB\xBF" "Exported by some tool\nsecond line\n[Event \"a\"]\n\n1. e4 *\n", {"[Event \"a\"]\n1. e4 *\n"}},
      {"moves without tags", "1. e4 e5\n2. Nf3\n", {"1. e4 e5\n2. Nf3\n"}},
      {"lines that begin with [ inside a brace comment are comment text; after it, a tag line ends the game",
       "[Event \"a\"]\n\n1. e4 {\n[%clk 0:01:00]\n[Event \"no tag\"] } e5 {\n[%eval 0.3] }\n[Event \"b\"]\n\n1. d4 *\n",
       {"[Event \"a\"]\n1. e4 {\n[%clk 0:01:00]\n[Event \"no tag\"] } e5 {\n[%eval 0.3] }\n",
        "[Event \"b\"]\n1. d4 *\n"}},
      {"a brace in a line comment or an escape line opens no comment",
       "[Event \"a\"]\n\n1. e4 ; see {\n%{\n[Event \"b\"]\n\n1. d4 *\n",
       {"[Event \"a\"]\n1. e4 ; see {\n%{\n", "[Event \"b\"]\n1. d4 *\n"}},
      {"lines ended by a lone CR, and by CR LF",
       "[Event \"a\"]\r[Site \"s\"]\r\r1. e4\r\r[Event \"b\"]\r\n[Site \"t\"]\r\n\r\n1. d4\r",
       {"[Event \"a\"]\n[Site \"s\"]\n1. e4\n", "[Event \"b\"]\n[Site \"t\"]\n1. d4\n"}},
      {"lines ended by CR CR LF, as a CR LF text written again in text mode",
       "[Event \"a\"]\r\r\n[Site \"s\"]\r\r\n[Result \"1-0\"]\r\r\n\r\r\n1. e4 1-0\r\r\n\r\r\n"
       "[Event \"b\"]\r\r\n\r\r\n1. d4 *\r\r\n",
       {"[Event \"a\"]\n[Site \"s\"]\n[Result \"1-0\"]\n1. e4 1-0\n", "[Event \"b\"]\n1. d4 *\n"}},
      {"blank and escape lines among the tag lines stay in the tag section",
       "[Event \"a\"]\n[Result \"1-0\"]\n\n[Site \"x\"]\n%note\n\n[Round \"1\"]\n\n1. e4 1-0\n",
       {"[Event \"a\"]\n[Result \"1-0\"]\n[Site \"x\"]\n%note\n[Round \"1\"]\n1. e4 1-0\n"}},
      {"moves on the line of the last tag pair, and a comment they open",
       "[Event \"a\"] [Result \"1-0\"] 1. e4 {\n[Event \"c\"] } e5 1-0\n[Event \"b\"] 1. d4 *\n",
       {"[Event \"a\"] [Result \"1-0\"] 1. e4 {\n[Event \"c\"] } e5 1-0\n", "[Event \"b\"] 1. d4 *\n"}},
      {"a line that is one whole tag pair after an empty line ends a comment left open; clock lines and other [ "
       "lines do not",
       "[Event \"a\"]\n\n1. e4 {never closed\n[%clk 0:01:00]\n[Event \"x\"] e5\n[9 \"x\"]\n[Event x]\n\n"
       "[Event \"b\"]\n\n1. d4 {\n[%eval 0.3] } d5 *\n[Event \"c\"]\n\n1. c4 {open at the end\n",
       {"[Event \"a\"]\n1. e4 {never closed\n[%clk 0:01:00]\n[Event \"x\"] e5\n[9 \"x\"]\n[Event x]\n<open comment>",
        "[Event \"b\"]\n1. d4 {\n[%eval 0.3] } d5 *\n", "[Event \"c\"]\n1. c4 {open at the end\n<open comment>"}},
      {"a comment that quotes a tag pair on a line of its own goes on: no empty line comes before it",
       "[Event \"a\"]\n\n1. e4 {The source header read\n[Event \"Casual game\"]\nand was wrong} e5 *\n\n"
       "[Event \"b\"]\n\n1. d4 *\n",
       {"[Event \"a\"]\n1. e4 {The source header read\n[Event \"Casual game\"]\nand was wrong} e5 *\n",
        "[Event \"b\"]\n1. d4 *\n"}},
      {"a remark, closed comments, non-breaking spaces and stray ] after the last tag pair are no moves",
       "[Event \"a\"] ; from the study {\n[Site \"s\"]\xC2\xA0\n[Round \"1\"]\xA0\t\n[White \"w\"]]\n"
       "[Black \"b\"] {a note} ] {and another}\n[Result \"1-0\"]\n\n1. e4 1-0\n\n"
       "[Event \"b\"] {opens a comment\n[Site \"t\"] } 1. d4 *\n[Event \"c\"]\xC3\xA0\n[Site \"u\"]\n\n1. c4 *\n",
       {"[Event \"a\"] ; from the study {\n[Site \"s\"]\xC2\xA0\n[Round \"1\"]\xA0\t\n[White \"w\"]]\n"
        "[Black \"b\"] {a note} ] {and another}\n[Result \"1-0\"]\n1. e4 1-0\n",
        "[Event \"b\"] {opens a comment\n[Site \"t\"] } 1. d4 *\n", "[Event \"c\"]\xC3\xA0\n",
        "[Site \"u\"]\n1. c4 *\n"}},
      {"empty", "", {}},
  };
  for (const SplitCase& c : cases) ExpectGames(c);
}

// A comment never closed ends at the next game's tag line, written as
// sites and editors write tag lines, when the last line before it that is
// no escape line is empty, white space (non-breaking spaces too) aside.
// A decorated tag pair with no empty line before it, and a "[diagram]"
// mark or an unnamed pair after one, stay comment text.
TEST(PgnCollection, UnclosedCommentEndsAtTheNextGamesTagLine) {
  const std::string open = "[Event \"a\"]\n\n1. e4 {never closed\n";
  const std::string openGame = "[Event \"a\"]\n1. e4 {never closed\n";
  const std::string next = "\n\n1. d4 d5 *\n";
  struct Case {
    const char* name;
    std::string before;    // the lines between the comment's line and the tag line
    std::string tagLine;
    std::string kept;      // the lines the first game keeps of them
    std::string nextTags;  // the next game's tag line, as cut
  };
  const Case cases[] = {
      {"a non-breaking space after the pair", "\n", "[Event \"b\"]\xC2\xA0", "", "[Event \"b\"]\xC2\xA0"},
      {"a Latin-1 non-breaking space after the pair", "\n", "[Event \"b\"]\xA0", "", "[Event \"b\"]\xA0"},
      {"a remark after the pair", "\n", "[Event \"b\"] ; imported", "", "[Event \"b\"] ; imported"},
      {"a stray ] after the pair", "\n", "[Event \"b\"]]", "", "[Event \"b\"]]"},
      {"a closed comment after the pair", "\n", "[Event \"b\"] {web}", "", "[Event \"b\"] {web}"},
      {"two pairs", "\n", "[Event \"b\"] [Site \"s\"]", "", "[Event \"b\"] [Site \"s\"]"},
      {"moves after the pair", "\n", "[Event \"b\"] 1. c4", "", "[Event \"b\"] 1. c4"},
      {"indented by a non-breaking space", "\n", "\xC2\xA0[Event \"b\"]", "", "[Event \"b\"]"},
      {"a non-breaking space after the [", "\n", "[\xC2\xA0" "Event \"b\"]", "", "[\xC2\xA0" "Event \"b\"]"},
      {"a blank after the [ and a Latin-1 non-breaking space before the value", "\n", "[ Event\xA0\"b\"]", "",
       "[ Event\xA0\"b\"]"},
      {"an escape line between the empty line and the tag line", "\n%note\n", "[Event \"b\"]", "%note\n",
       "[Event \"b\"]"},
      {"an empty line holding a non-breaking space", "\xC2\xA0\n", "[Event \"b\"]", "", "[Event \"b\"]"},
      {"an empty line holding a Latin-1 non-breaking space and a blank", "\xA0 \n", "[Event \"b\"]", "",
       "[Event \"b\"]"},
  };
  for (const Case& c : cases) {
    ExpectGames({c.name, open + c.before + c.tagLine + next,
                 {openGame + c.kept + "<open comment>", c.nextTags + "\n1. d4 d5 *\n"}});
  }
  const SplitCase staysText[] = {
      {"a decorated pair with no empty line before it", open + "[Event \"x\"]\xC2\xA0 ; quoted\n} e5 *\n",
       {openGame + "[Event \"x\"]\xC2\xA0 ; quoted\n} e5 *\n"}},
      {"a [diagram] mark and an unnamed pair after empty lines",
       open + "\n[diagram]\n\n[\"x\"] [Event \"y\"]\n} e5 *\n",
       {openGame + "[diagram]\n[\"x\"] [Event \"y\"]\n} e5 *\n"}},
  };
  for (const SplitCase& c : staysText) ExpectGames(c);
}

// A stream whose reads fail gives -1 and the system's error, not an empty
// collection.
TEST(PgnCollection, ReadFailuresAreReported) {
  FILE* folder = std::fopen("/tmp", "r");  // opens, but every read fails
  ASSERT_NE(folder, nullptr);
  int error = 0;
  EXPECT_EQ(clsPGNFile::ForEachGameIn(folder, [](const clsPGNFile::CutGame&) {}, error), -1);
  EXPECT_EQ(error, EISDIR);
  std::fclose(folder);
}

class PgnFileTest : public testsupport::TempDirTest {};

// A file that cannot be opened or read is reported, never read as empty:
// the loader gives -1 and writes nothing, and an existing FEN list stays.
TEST_F(PgnFileTest, FilesThatCannotBeReadChangeNothing) {
  WriteFile(Path("games.txt"), "old list");
  std::filesystem::create_directory(Path("folder.pgn"));
  struct Case {
    std::string file;
    std::string error;
  };
  const Case cases[] = {
      {Path("games.pgn"), "# error 2: No such file or directory: "},
      {Path("folder.pgn"), "# error 21: Is a directory: "},
      {"/proc/self/mem", "# error 5: Input/output error: "},  // a regular file whose first read fails
  };
  clsEngine board;
  for (const Case& c : cases) {
    clsPGNFile file;
    testing::internal::CaptureStdout();
    EXPECT_EQ(file.Load(ClsText(c.file), board, 0, true), -1) << c.file;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.error + c.file + "\n");
    EXPECT_EQ(file.book.count, 0);
    EXPECT_TRUE(file.fenList.Records().empty());
  }
  EXPECT_EQ(ReadFile(Path("games.txt")), "old list");
}

// The seven ways of writing an en passant mark among the capture's
// suffixes, each in a game of its own.
std::string EnPassantMarkGames() {
  std::string games;
  for (const char* capture :
       {"exd6+e.p.", "exd6 e.p.+", "exd6ep+", "exd6+ep", "exd6 ep+", "exd6+e.p.$1", "exd6!e.p."}) {
    games += std::string("[Event \"") + capture + "\"]\n[SetUp \"1\"]\n[FEN \"8/2k5/8/3pP3/8/8/8/4K3 w - d6 0 1\"]\n"
             "[Result \"*\"]\n\n1. " + capture + " Kxd6 2. Kd2 *\n\n";
  }
  return games;
}

// A game whose comment is never closed, then two games.
constexpr char kUnclosedComment[] = "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 {never closed e5 2. Nf3 1-0\n\n";
constexpr char kAfterUnclosedComment[] =
    "[Event \"b\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n[Event \"c\"]\n[Result \"*\"]\n\n1. c4 {\n[%clk 0:01:00] } *\n";

// Files as sites and other tools write them, cut into games and read as
// pgn-extract reads them: the same games, moves and tags. Where pgn-extract
// loses games that the program reads (an unclosed comment swallows all of
// the file for pgn-extract), it reads the games after them alone, and they
// are compared with the program's games from ourFirst on.
TEST_F(PgnFileTest, GamesReadAsPgnExtractReadsThem) {
  struct Case {
    const char* name;
    std::string text;
    size_t games;
    std::string theirText = "";  // what pgn-extract reads, when not the text
    size_t ourFirst = 0;
  };
  const Case cases[] = {
      {"a comment line that begins with [",
       "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 {\n[%clk 0:01:00] } Nc6\n3. d4 d5 1-0\n", 1},
      // Clock and evaluation comments after every move, wrapped at 80
      // columns by pgn-extract: many lines begin with "[%".
      {"clock comments wrapped at 80 columns", ReadFile(testsupport::DataFile("clock-comments.pgn")), 4},
      {"a tag line after a comment that closed",
       "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 { a\nnote } e5 1-0\n[Event \"b\"]\n[Result \"*\"]\n\n1. d4 *\n", 2},
      {"a glyph glued to a move", "[Event \"n\"]\n[Result \"1-0\"]\n\n1. e4$1 e5 2. Nf3$14 Nc6 3. Bb5 a6 1-0\n", 1},
      {"lines ended by a lone CR",
       "[Event \"a\"]\r[Result \"1-0\"]\r\r1. e4 e5 2. Nf3 Nc6 1-0\r\r[Event \"b\"]\r[Result \"*\"]\r\r1. d4 *\r", 2},
      {"en passant marks",
       "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 Nf6 2. e5 d5 3. exd6 e.p. cxd6 1-0\n\n"
       "[Event \"b\"]\n[Result \"1-0\"]\n\n1. e4 Nf6 2. e5 d5 3. exd6ep cxd6 1-0\n\n"
       "[Event \"c\"]\n[Result \"1-0\"]\n\n1. e4 Nf6 2. e5 d5 3. exd6 ep cxd6 1-0\n",
       3},
      {"several tag pairs on one line", "[Event \"x\"] [Site \"y\"] [Result \"1-0\"]\n\n1. e4 e5 1-0\n", 1},
      {"lines ended by CR CR LF",
       "[Event \"a\"]\r\r\n[Site \"s\"]\r\r\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\r\r\n[Result \"1-0\"]\r\r\n\r\r\n"
       "1. e4 Kd7 2. e5 Ke6 1-0\r\r\n\r\r\n[Event \"b\"]\r\r\n[Result \"0-1\"]\r\r\n\r\r\n1. f3 e5 2. g4 Qh4# 0-1\r\r\n",
       2},
      {"a blank line between tag lines",
       "[Event \"a\"]\n[Result \"1-0\"]\n\n[Site \"x\"]\n\n1. e4 e5 1-0\n\n[Event \"b\"]\n\n[Result \"0-1\"]\n\n1. d4 0-1\n", 2},
      {"an escape line between tag lines", "[Event \"a\"]\n[Result \"1-0\"]\n%note\n[Site \"x\"]\n\n1. e4 e5 1-0\n", 1},
      {"moves on the line of the last tag pair",
       "[Event \"a\"] [Result \"1-0\"] 1. e4 e5 2. Nf3 1-0\n[Event \"b\"] [Result \"*\"]\n1. d4 *\n", 2},
      {"en passant marks among the suffixes", EnPassantMarkGames(), 7},
      {"an escape line holding { inside a variation",
       "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 ( 1. d4\n% escape { inside a variation\nd5 ) e5 2. Nf3 "
       "{ real comment } Nc6 3. Bb5 1-0\n",
       1},
      {"a comment never closed", std::string(kUnclosedComment) + kAfterUnclosedComment, 3, kAfterUnclosedComment, 1},
      {"a comment that quotes a tag pair on a line of its own",
       "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 {The source header read\n[Event \"Casual game\"]\nand was wrong} e5 "
       "2. Nf3 Nc6 3. Bb5 a6 1-0\n\n[Event \"b\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n",
       2},
      {"a stray ] after a tag pair",
       "[Event \"a\"]]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]] [Result \"1-0\"]\n\n1. e4 Kd7 2. e5 Ke6 1-0\n\n"
       "[Event \"b\"]]\n[Result \"0-1\"]]\n\n1. f3 e5 2. g4 Qh4# 0-1\n",
       2},
      {"variants that name standard chess",
       "[Event \"a\"]\n[Variant \"Standard\"]\n[Result \"*\"]\n\n1. e4 *\n\n"
       "[Event \"b\"]\n[Variant \"chess\"]\n[Result \"*\"]\n\n1. d4 *\n\n"
       "[Event \"c\"]\n[Variant \"From Position\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n"
       "[Result \"*\"]\n\n1. O-O Kd7 *\n",
       3},
  };
  clsEngine board;
  for (const Case& c : cases) {
    const std::string path = Path("case.pgn");
    WriteFile(path, c.text);
    std::vector<testsupport::ExtractedGame> ours;
    FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    int error = 0;
    clsPGNFile::ForEachGameIn(
        stream,
        [&](const clsPGNFile::CutGame& cut) {
          clsGame game;
          EXPECT_TRUE(game.ParsePGN(cut.text, board, nullptr, 0)) << c.name;
          testsupport::ExtractedGame read{{}, Bytes(game.moveText)};
          for (int i = 0; i < game.tags.count; ++i) {
            read.tags[Bytes(game.tags.GetKeyText(i))] = Bytes(game.tags.GetAt(i));
          }
          ours.push_back(read);
        },
        error);
    std::fclose(stream);
    if (!c.theirText.empty()) WriteFile(path, c.theirText);
    const std::vector<testsupport::ExtractedGame> theirs = testsupport::PgnExtractGames(path, Path("extracted.pgn"));
    EXPECT_EQ(theirs.size(), c.games - c.ourFirst) << c.name;
    EXPECT_EQ(ours.size(), c.games) << c.name;
    if (theirs.size() != c.games - c.ourFirst || ours.size() != c.games) continue;
    for (size_t i = 0; i < theirs.size(); ++i) {
      testsupport::ExtractedGame& our = ours[c.ourFirst + i];
      EXPECT_EQ(our.moves, theirs[i].moves) << c.name << ", game " << c.ourFirst + i + 1;
      for (const auto& [name, value] : theirs[i].tags) {
        if (value == "?" || value == "????.??.??") continue;  // filled in by pgn-extract
        if (name == "SetUp" && !our.tags.contains(name)) continue;  // added by pgn-extract beside a FEN tag
        EXPECT_EQ(our.tags[name], value) << c.name << ", game " << c.ourFirst + i + 1 << ", tag " << name;
      }
    }
  }
}

// Games of other variants stay out of the book and the FEN list.
TEST_F(PgnFileTest, OtherVariantsAreSkipped) {
  WriteFile(Path("v.pgn"),
            "[Variant \"Atomic\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n"
            "[Variant \"Crazyhouse\"]\n[Result \"1-0\"]\n\n1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 4. P@d4 1-0\n\n"
            "[Variant \"Chess960\"]\n[FEN \"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1\"]\n"
            "[Result \"1-0\"]\n\n1. e4 e5 2. O-O 1-0\n\n"
            "[Variant \"King of the Hill\"]\n[Result \"0-1\"]\n\n1. e4 e5 2. Ke2 Ke7 0-1\n\n"
            "[Variant \"Standard\"]\n[Result \"1/2-1/2\"]\n\n1. c4 c5 1/2-1/2\n");
  clsEngine board;
  clsPGNFile file;
  testing::internal::CaptureStdout();
  EXPECT_EQ(file.Load(ClsText(Path("v.pgn")), board, 0, true), 5);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(file.stoppedGames, 4);
  EXPECT_EQ(file.book.count, 2);
  ASSERT_EQ(file.fenList.Records().size(), 2u);
  const clsFENResult& start = file.fenList.Records().at("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(start.whiteWins * 100 + start.draws * 10 + start.blackWins, 10);
}

TEST_F(PgnFileTest, ResultsCountForTheSideThatMoved) {
  WriteFile(Path("g.pgn"),
            "[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n[Result \"*\"]\n\n1. d4 *\n\n[Event \"no result\"]\n\n1. d4 *\n"
            "\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n1. O-O *\n");
  clsEngine board;
  clsPGNFile file;
  EXPECT_EQ(file.Load(ClsText(Path("g.pgn")), board, 0, false), 4);
  ASSERT_EQ(file.book.count, 3);  // the game set up from a FEN is not counted
  clsEngine e4;
  ASSERT_TRUE(e4.PlayMove(clsString("e2e4")));
  const clsBookEntry* afterE4 = file.book.Find(BookKey(e4.position));
  ASSERT_NE(afterE4, nullptr);
  EXPECT_EQ(afterE4->wins, 1);
  ASSERT_TRUE(e4.PlayMove(clsString("e7e5")));
  EXPECT_EQ(file.book.Find(BookKey(e4.position))->losses, 1);
  clsEngine d4;
  ASSERT_TRUE(d4.PlayMove(clsString("d2d4")));
  EXPECT_EQ(file.book.Find(BookKey(d4.position))->draws, 2);
}

TEST_F(PgnFileTest, FenListMergesEqualPositionsAndIsReplaced) {
  WriteFile(Path("games.pgn"),
            "[Result \"1-0\"]\n\n1. e4 1-0\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n[Result \"1/2-1/2\"]\n\n1. e4 1/2-1/2\n");
  WriteFile(Path("games.txt"), "stale");
  clsEngine board;
  clsPGNFile file;
  testing::internal::CaptureStdout();
  EXPECT_EQ(file.Load(ClsText(Path("games.pgn")), board, 0, true), 3);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string list = ReadFile(Path("games.txt"));
  EXPECT_NE(list.find("2\t1\t0\trnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\r\n"), std::string::npos) << list;
  EXPECT_NE(list.find("1\t0\t0\trnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq "), std::string::npos) << list;
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2);
  EXPECT_EQ(file.fenList.Records().size(), 2u);
  for (const char* line : {"# pgn file loaded\n", "# sorting FEN(s) book...\n", "# applying limit 0 to 4 fen strings\n",
                           "...->2\n", "# saving FENs book (2)\n", "# saved 2 fens - cleaning up...\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  }
  EXPECT_NE(out.find("# game 3 - 100% done   \r"), std::string::npos) << out;
}

// A file that gives no position (its first move is illegal) replaces the
// list with an empty one; a list no one may write is refused and kept,
// and the load ends as a failed save.
TEST_F(PgnFileTest, ListWithoutPositionsIsSavedLikeAnyOther) {
  WriteFile(Path("none.pgn"), "[Event \"x\"]\n\n1. Ke2 Ke7 *\n");
  WriteFile(Path("none.txt"), "old list");
  clsEngine board;
  clsPGNFile file;
  testing::internal::CaptureStdout();
  EXPECT_EQ(file.Load(ClsText(Path("none.pgn")), board, 0, true), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("# saved 0 fens"), std::string::npos);
  EXPECT_EQ(ReadFile(Path("none.txt")), "");

  WriteFile(Path("none.txt"), "protected");
  std::filesystem::permissions(Path("none.txt"), std::filesystem::perms::owner_read);
  testing::internal::CaptureStdout();
  EXPECT_EQ(file.Load(ClsText(Path("none.pgn")), board, 0, true), clsPGNFile::kSaveFailed);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("# error 13: " + Path("none.txt") + ": Permission denied\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("# saved"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(Path("none.txt")), "protected");
}

TEST_F(PgnFileTest, EmptyFileAndSingleProgressLine) {
  clsEngine board;
  WriteFile(Path("empty.pgn"), "");
  clsPGNFile empty;
  testing::internal::CaptureStdout();
  EXPECT_EQ(empty.Load(ClsText(Path("empty.pgn")), board, 0, false), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "#\n# pgn file loaded\n");
  WriteFile(Path("one.pgn"), "[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1");
  clsPGNFile one;
  testing::internal::CaptureStdout();
  EXPECT_EQ(one.Load(ClsText(Path("one.pgn")), board, 0, false), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "# game 1 - 100% done   \r#\n# pgn file loaded\n");
  EXPECT_EQ(one.book.count, 4);
}

}  // namespace
}  // namespace zrbChess
