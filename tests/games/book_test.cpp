// The opening book: position key, book file bytes, damaged files, failed
// saves, entry insertion, game counting, merging, and the engine's book
// probe, choice and listing.
#include "chess/book.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "base/random.h"
#include "chess/engine.h"
#include "games/pgnfile.h"
#include "tests/games/games_support.h"

namespace zrbChess {
namespace {

using testsupport::ClsText;
using testsupport::ReadFile;
using testsupport::Bytes;
using testsupport::WriteFile;
using zorbbase::clsString;

// Returns the n low bytes of v, least significant first, to spell out the little-endian fields of
// a book file.
std::string LE(uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A book file image: header with the given count, entries as raw bytes, trailer.
std::string BookBytes(int32_t count, const std::string& entries, bool trailer = true) {
  // The header is 46 bytes: six magic bytes, a four-byte version 1, a four-byte count and 32 zero
  // bytes. A count of -4 is written as its two's-complement bytes. trailer=false leaves off the
  // six closing bytes, to build cut files.
  return std::string("ZRBBK\0", 6) + LE(1, 4) + LE(static_cast<uint32_t>(count), 4) + std::string(32, '\0') +
         entries + (trailer ? std::string("*END*\0", 6) : "");
}

// An 11-byte entry whose three counts each fit in one byte, followed by the 8-byte key. The counts
// go wins, losses, draws; clsBookEntry takes the key first instead.
std::string Entry(uint8_t w, uint8_t l, uint8_t d, uint64_t key) {
  return std::string{static_cast<char>(w), static_cast<char>(l), static_cast<char>(d)} + LE(key, 8);
}

// Lists the keys in stored order, so each comparison also checks that the book is sorted.
std::vector<uint64_t> Keys(const clsBook& book) {
  std::vector<uint64_t> keys;
  for (int i = 0; i < book.count; ++i) keys.push_back(book.items[i]->key);
  return keys;
}

class BookFile : public testsupport::TempDirTest {};

TEST(BookKeyTest, StartAndFirstMoveAndTranspositions) {
  clsEngine board;
  EXPECT_EQ(BookKey(board.position), 0x9F1EB9923BA0402Full);
  ASSERT_TRUE(board.PlayMove(clsString("e2e4")));
  // The key after 1. e4 is the one the one-game book below stores second.
  EXPECT_EQ(BookKey(board.position), 0x98A8776C1A9B3E65ull);
  clsEngine other;
  for (const char* m : {"g1f3", "g8f6", "b1c3"}) ASSERT_TRUE(other.PlayMove(clsString(m)));
  clsEngine third;
  for (const char* m : {"b1c3", "g8f6", "g1f3"}) ASSERT_TRUE(third.PlayMove(clsString(m)));
  // Two move orders that reach the same position give one key, so they share their book
  // statistics.
  EXPECT_EQ(BookKey(other.position), BookKey(third.position));
}

TEST_F(BookFile, OneGamePgnGivesTheSeventyFourByteBook) {
  const std::string pgn = Path("one.pgn");
  WriteFile(pgn, "[Result \"1-0\"]\n\n1. e4 e5 1-0\n");
  clsEngine board;
  clsPGNFile file;
  EXPECT_EQ(file.Load(ClsText(pgn), board, 50, false), 1);
  const std::string tbk = Path("one.tbk");
  ASSERT_TRUE(file.book.Save(ClsText(tbk), 0));
  const std::string bytes = ReadFile(tbk);
  // 46 header bytes, two 11-byte entries and the 6-byte trailer make 74.
  EXPECT_EQ(bytes.size(), 74u);
  // Only the positions after e4 and after e5 are stored, ascending by key. The white win counts as
  // a win for the position white moved into and as a loss for the one black moved into.
  EXPECT_EQ(bytes, BookBytes(2, Entry(0, 1, 0, 0x98748CF473C81955ull) + Entry(1, 0, 0, 0x98A8776C1A9B3E65ull)));

  clsBook loaded;
  EXPECT_TRUE(loaded.Load(ClsText(tbk), 0));
  EXPECT_EQ(Keys(loaded), (std::vector<uint64_t>{0x98748CF473C81955ull, 0x98A8776C1A9B3E65ull}));
}

TEST_F(BookFile, LimitFilterAndVarInts) {
  clsBook book;
  book.AddEntry(new clsBookEntry(1, 1, 0, 0));
  book.AddEntry(new clsBookEntry(2, 2, 1, 1));
  book.AddEntry(new clsBookEntry(3, 0, 0, 1));
  // With limit 1 only key 2 survives: its 4 games halved give 2, while keys 1 and 3, with one game
  // each, give 0, below the limit.
  ASSERT_TRUE(book.Save(ClsText(Path("a.tbk")), 1));
  EXPECT_EQ(ReadFile(Path("a.tbk")), BookBytes(1, Entry(2, 1, 1, 2)));
  ASSERT_TRUE(book.Save(ClsText(Path("b.tbk")), 0));
  // Limit 0 keeps all three: 46 + 33 + 6 bytes.
  EXPECT_EQ(ReadFile(Path("b.tbk")).size(), 46u + 3 * 11 + 6);

  clsBook big;
  big.AddEntry(new clsBookEntry(7, 300, 0, 0));
  ASSERT_TRUE(big.Save(ClsText(Path("c.tbk")), 0));
  // 300 wins need two bytes: 0xAC holds 44 plus the continuation bit 128, and 0x02 adds 2 × 128.
  // The entry grows to 12 bytes, while the zero losses and draws stay one byte each.
  EXPECT_EQ(ReadFile(Path("c.tbk")), BookBytes(1, std::string("\xAC\x02\x00\x00", 4) + LE(7, 8)));

  WriteFile(Path("d.tbk"), BookBytes(2, Entry(3, 0, 0, 5) + Entry(4, 0, 0, 6)));
  clsBook limited;
  // Load applies the same filter; key 6, with 4 games, gives 4 / 2 = 2 and stays.
  EXPECT_TRUE(limited.Load(ClsText(Path("d.tbk")), 2));  // 3 / 2 = 1 < 2: dropped
  EXPECT_EQ(Keys(limited), std::vector<uint64_t>{6});
}

// One file image, whether Load should succeed, and the keys the book holds afterwards. A key list
// of just 99 marks a case where the book first gets entry 99, to show that a rejected file leaves
// the book as it was.
struct DamagedCase {
  const char* name;
  std::string bytes;
  bool ok;
  std::vector<uint64_t> keys;
};

TEST_F(BookFile, DamagedAndForeignFiles) {
  const std::string three = Entry(1, 0, 0, 10) + Entry(1, 0, 0, 20) + Entry(1, 0, 0, 30);
  // Damaged images (count too high, cut key, wrong trailer) fail but keep every entry read before
  // the damage. Foreign images fail before anything is read. A negative count reads as no entries
  // and succeeds.
  const DamagedCase cases[] = {
      {"count says 5, three entries", BookBytes(5, three, false), false, {10, 20, 30}},
      {"last entry cut in its key", BookBytes(3, three.substr(0, 30), false), false, {10, 20}},
      {"wrong trailer", BookBytes(3, three, false) + "*end*", false, {10, 20, 30}},
      {"keys out of order are sorted, repeats summed", BookBytes(3, Entry(1, 0, 0, 30) + Entry(1, 0, 0, 10) +
                                                                         Entry(1, 0, 0, 30)),
       true, {10, 30}},
      {"negative count", BookBytes(-4, ""), true, {}},
      {"wrong magic", "ZRBBX" + BookBytes(0, "").substr(5), false, {99}},
      {"wrong version", std::string("ZRBBK\0", 6) + LE(2, 4) + LE(0, 4), false, {99}},
      {"empty file", "", false, {99}},
  };
  for (const DamagedCase& c : cases) {
    WriteFile(Path("x.tbk"), c.bytes);
    clsBook book;
    const bool foreign = c.keys == std::vector<uint64_t>{99};
    if (foreign) book.AddEntry(new clsBookEntry(99, 1, 0, 0));
    EXPECT_EQ(book.Load(ClsText(Path("x.tbk")), 0), c.ok) << c.name;
    EXPECT_EQ(Keys(book), c.keys) << c.name;
  }
  clsBook summed;
  WriteFile(Path("y.tbk"), BookBytes(1, Entry(1, 2, 3, 10)));
  ASSERT_TRUE(summed.Load(ClsText(Path("y.tbk")), 0));
  ASSERT_TRUE(summed.Load(ClsText(Path("y.tbk")), 0));  // loading twice sums into one entry
  ASSERT_EQ(summed.count, 1);
  // Six games read twice give 12 in one entry, since Load adds to the entries already held.
  EXPECT_EQ(summed.items[0]->wins + summed.items[0]->losses + summed.items[0]->draws, 12);
  EXPECT_FALSE(summed.Reload(ClsText(Path("missing.tbk")), 0));  // a failed reload keeps the book
  EXPECT_EQ(summed.count, 1);
  // A successful Reload starts from an empty book: wins is 1, not the 3 a further Load would give.
  EXPECT_TRUE(summed.Reload(ClsText(Path("y.tbk")), 0));
  EXPECT_EQ(summed.items[0]->wins, 1);
}

TEST_F(BookFile, FailedSavesReportAndKeepTheOldFile) {
  clsBook book;
  // 2000 entries make a 22052-byte file, far past the 4096-byte limit below.
  for (uint64_t k = 1; k <= 2000; ++k) book.AddEntry(new clsBookEntry(k, 1, 0, 0));
  testing::internal::CaptureStdout();
  // Every write to /dev/full fails with ENOSPC (errno 28). Save prints the errno, path and message
  // on standard output and returns false.
  EXPECT_FALSE(book.Save(clsString("/dev/full"), 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "# error 28: /dev/full: No space left on device\n");

  // A file-size limit makes the write fail half way.
  const std::string path = Path("keep.tbk");
  WriteFile(path, "old book");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved_ok = book.Save(ClsText(path), 0);
  // The limit goes back before any check, so the save below and later tests are not cut short.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(ReadFile(path), "old book");
  EXPECT_TRUE(book.Save(ClsText(path), 0));
  // 46 + 22000 + 6 bytes once the limit is lifted.
  EXPECT_EQ(ReadFile(path).size(), 46u + 2000 * 11 + 6);
}

TEST(BookBuild, AddEntryAddGameAndMerge) {
  clsBook book;
  for (uint64_t k : {1, 3, 2}) book.AddEntry(new clsBookEntry(k, 1, 0, 0));
  // The second key 3 is absorbed into the first: 1 win, 0 + 2 losses and 0 + 1 draws, which the
  // check reads as the digits 1, 2, 1.
  book.AddEntry(new clsBookEntry(3, 0, 2, 1));
  EXPECT_EQ(Keys(book), (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_EQ(book.items[2]->wins * 100 + book.items[2]->losses * 10 + book.items[2]->draws, 121);

  clsEngine board;
  clsBook won;
  // The result arguments 2, 0 credit the e4 position with a win and the e5 position with a loss;
  // the call returns 2, one per move.
  EXPECT_EQ(won.AddGame(board, clsString("e2e4 e7e5"), 2, 0), 2);
  const clsBookEntry* e4 = won.Find(0x98A8776C1A9B3E65ull);
  ASSERT_NE(e4, nullptr);
  EXPECT_EQ(e4->wins, 1);
  EXPECT_EQ(won.Find(0x98748CF473C81955ull)->losses, 1);
  clsBook drawn;
  // With the arguments 1, 1 the game counts as a draw.
  drawn.AddGame(board, clsString("e2e4 e7e5"), 1, 1);
  EXPECT_EQ(drawn.Find(0x98A8776C1A9B3E65ull)->draws, 1);
  clsBook empty;
  // An empty move list still yields one entry, keyed by the starting position.
  EXPECT_EQ(empty.AddGame(board, clsString(""), 0, 0), 1);
  EXPECT_EQ(empty.items[0]->key, 0x9F1EB9923BA0402Full);

  clsBook a, b;
  for (uint64_t k : {1, 5}) a.AddEntry(new clsBookEntry(k, 1, 0, 0));
  for (uint64_t k : {5, 9}) b.AddEntry(new clsBookEntry(k, 0, 1, 0));
  // Merge returns a new book. Key 5, present in both inputs, sums to one win and one loss, and the
  // inputs keep their two entries each.
  auto merged = a.Merge(b);
  EXPECT_EQ(Keys(*merged), (std::vector<uint64_t>{1, 5, 9}));
  EXPECT_EQ(merged->items[1]->wins + merged->items[1]->losses, 2);
  EXPECT_EQ(a.count + b.count, 4);
}

TEST(BookBuild, ScoresPerMille) {
  // Draws count half: (2 × 1000 + 1 × 500) / 4 games = 625.
  EXPECT_EQ(clsBookEntry(0, 2, 1, 1).ScorePerMille(), 625);
  // No games score 0, and so do losses alone (next line).
  EXPECT_EQ(clsBookEntry(0, 0, 0, 0).ScorePerMille(), 0);
  EXPECT_EQ(clsBookEntry(0, 0, 3, 0).ScorePerMille(), 0);
  // The wins and draws, INT32_MAX each, sum past the int32 range, yet the score comes out as (1000
  // + 500) / 2 = 750.
  EXPECT_EQ(clsBookEntry(0, INT32_MAX, 0, INT32_MAX).ScorePerMille(), 750);
  clsBookEntry full(0, INT32_MAX, 0, 0);
  // Absorb stops at INT32_MAX instead of wrapping.
  full.Absorb(clsBookEntry(0, 5, 0, 0));
  EXPECT_EQ(full.wins, INT32_MAX);
}

// Every game of the collection is read to its end, and the book holds one
// entry per distinct position (with the side to move) that the games reach
// within the ply limit, as a count of our own over the same games shows.
TEST(BookBuild, CollectionBookMatchesAnIndependentCount) {
  constexpr int kPlies = 50;
  clsEngine board;
  clsPGNFile file;
  const int games = file.Load(ClsText(testsupport::DataFile("selfplay-1000.pgn")), board, kPlies, false);
  EXPECT_EQ(games, 1000);
  EXPECT_EQ(file.stoppedGames, 0);

  std::vector<std::string> seen;
  clsEngine replay;
  zorbbase::clsString pgn;
  pgn.LoadFromFile(ClsText(testsupport::DataFile("selfplay-1000.pgn")));
  int read = 0;
  clsPGNFile::ForEachGame(pgn, [&](const clsPGNFile::CutGame& game) {
    clsGame record;
    // ParsePGN calls the lambda with the board at each position it reaches within kPlies, and the
    // FEN of each is collected.
    EXPECT_TRUE(record.ParsePGN(game.text, replay, nullptr, kPlies, [&](clsEngine& b) { seen.push_back(Bytes(b.GetFEN())); }));
    ++read;
  });
  EXPECT_EQ(read, 1000);
  std::sort(seen.begin(), seen.end());
  // Sorting, then std::unique with erase, leaves one copy of each FEN: the count the book must
  // match.
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(file.book.count, static_cast<int>(seen.size()));
}

// A book with the three replies to 1. e4 e5 2. Nf3 that score 400, 700 and
// 550 per mille.
class BookMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* m : {"e2e4", "e7e5"}) ASSERT_TRUE(engine.PlayMove(clsString(m)));
    // Per mille is (wins × 1000 + draws × 500) / games, e.g. (2000 + 4 × 500) / 10 = 400.
    AddAfter("g1f3", 2, 4, 4);   // 400
    AddAfter("d2d4", 6, 2, 2);   // 700
    AddAfter("b1c3", 3, 2, 5);   // 550
  }
  // Plays on a fresh engine, so the key is that of the position after the reply, while engine
  // stays after 1. e4 e5.
  void AddAfter(const char* move, int w, int l, int d) {
    clsEngine copy;
    for (const char* m : {"e2e4", "e7e5", move}) ASSERT_TRUE(copy.PlayMove(clsString(m)));
    engine.book.AddEntry(new clsBookEntry(BookKey(copy.position), w, l, d));
  }
  clsEngine engine;
};

TEST_F(BookMoves, ProbeSortsByScoreBestLast) {
  // The FEN is taken first, to check that probing leaves the position as it found it.
  const std::string before = Bytes(engine.GetFEN());
  zorbbase::clsPCollection<clsBookEntryExt> results;
  ASSERT_EQ(engine.ProbeBook(results), 3);
  std::vector<std::string> order;
  for (int i = 0; i < results.count; ++i) order.push_back(Bytes(results.items[i]->move));
  // Ascending scores, 400, 550 and 700, put the best reply last.
  EXPECT_EQ(order, (std::vector<std::string>{"g1f3", "b1c3", "d2d4"}));
  EXPECT_EQ(Bytes(engine.GetFEN()), before);
}

TEST_F(BookMoves, ChooseStoresABookMoveAndListShowsTheBest) {
  engine.ResetPlyStack();
  // ChooseBookMove stores its pick where BestMoveText reads it; any of the three replies passes.
  ASSERT_TRUE(engine.ChooseBookMove());
  clsString text;
  int32_t score = 0;
  const std::string chosen = Bytes(engine.BestMoveText(text, true, score));
  EXPECT_TRUE(chosen == "g1f3" || chosen == "d2d4" || chosen == "b1c3") << chosen;

  testing::internal::CaptureStdout();
  // Runs outside programs for the tests and reads back what they produce. RunTool starts a program
  // through SpawnWithPipes, closes its input, drains its output pipe to end of file and only then
  // waits for it, so the status is read after all output is in. PgnExtractGames runs pgn-extract
  // through RunTool, using GamesTool to pick the /usr/games copy when that one is executable. It
  // then parses the file pgn-extract writes into tag maps and lower-case move strings. DataFile
  // joins a fixture name to the data folder fixed at build time.
  EXPECT_TRUE(engine.ListBook());
  const std::string out = testing::internal::GetCapturedStdout();
  // 70.00% is d2d4's 700 per mille shown as a percent.
  EXPECT_NE(out.find(" d2d4 6 2 2 70.00%\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" a2a3 ???\n"), std::string::npos) << out;
  // The line with the highest score is repeated with the best-entry mark.
  EXPECT_NE(out.find(" d2d4 6 2 2 70.00% <--- best entry\n"), std::string::npos) << out;
}

TEST(BookMovesEdges, NoBookMovesAndRareMovesLeftOut) {
  clsEngine engine;
  zorbbase::clsPCollection<clsBookEntryExt> results;
  EXPECT_EQ(engine.ProbeBook(results), 0);
  EXPECT_FALSE(engine.ChooseBookMove());
  testing::internal::CaptureStdout();
  engine.ListBook();
  const std::string out = testing::internal::GetCapturedStdout();
  // With no entries, the best-entry mark is printed with no move before it.
  EXPECT_NE(out.find("\n <--- best entry\n"), std::string::npos) << out;

  // 10000, 10000 and 1 games: the last has a share of about 0.005 and is never played.
  for (const auto& [move, games] : std::vector<std::pair<const char*, int>>{{"e2e4", 10000}, {"d2d4", 10000}, {"a2a3", 1}}) {
    clsEngine copy;
    ASSERT_TRUE(copy.PlayMove(clsString(move)));
    engine.book.AddEntry(new clsBookEntry(BookKey(copy.position), games, 0, 0));
  }
  // A fixed random state makes the twenty picks repeatable.
  zorbbase::RandomSetState({0x1234, 0x5678});
  for (int i = 0; i < 20; ++i) {
    engine.ResetPlyStack();
    ASSERT_TRUE(engine.ChooseBookMove());
    clsString text;
    int32_t score = 0;
    // Across all twenty seeded picks, the one-game move must never come out.
    EXPECT_NE(Bytes(engine.BestMoveText(text, true, score)), "a2a3");
  }
}

}  // namespace
}  // namespace zrbChess
