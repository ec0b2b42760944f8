// The game record: result and reason texts of the flag bits, result tags.
#include "games/game.h"

#include <gtest/gtest.h>

#include "tests/games/games_support.h"

namespace zrbChess {
namespace {

using testsupport::Bytes;
using zorbbase::clsString;

// One flags word, with the result and reason texts expected for it.
struct FlagCase {
  int32_t flags;
  const char* result;
  const char* reason;
};

TEST(GameResult, TextsOfFlagWords) {
  // Words with the unknown bit read "?" for both texts even with other bits set. A word without
  // any result bit, such as 0x0000 or 0x2000, gives an empty result text.
  const FlagCase cases[] = {
      {0x0001, "?", "?"},           {0x0006, "1-0", ""},
      {0x000A, "0-1", ""},          {0x0002, "1-0", ""},  // the white-won bit is not read
      {0x0201, "?", "?"},           {0x0A00, "1/2-1/2", "triple repetition"},
      {0x0212, "1/2-1/2", "mate"},  {0x2000, "", "insufficient material"},
      {0x0012, "1-0", "mate"},      {0x010A, "0-1", "illegal move"},
      {0x002A, "0-1", "forfeit"},   {0x8000, "*", "game aborted"},
      {0x4006, "1-0", "engine crashed"}, {0x1200, "1/2-1/2", "stalemate"},
      {0x0600, "1/2-1/2", "50 moves"},   {0x00C6, "1-0", "resign"},
      {0x0000, "", ""},
  };
  for (const FlagCase& c : cases) {
    clsGame game;
    game.resultFlags = c.flags;
    // std::hex prints the failing word in hex.
    EXPECT_EQ(Bytes(game.ResultText()), c.result) << std::hex << c.flags;
    EXPECT_EQ(Bytes(game.ReasonText()), c.reason) << std::hex << c.flags;
  }
}

// Tournaments and books score a result the same way, by the result alone:
// the reason never changes the points.
TEST(GameResult, PointsOfEachResult) {
  // A win gives 2 points, a draw 1 and anything else 0. Unknown and aborted games give no points
  // to either side.
  const struct {
    int32_t flags;
    int white, black;
  } cases[] = {
      {kWhiteWins, 2, 0},
      {kWhiteWins | kReasonMate, 2, 0},
      {kBlackWins | kReasonCrash, 0, 2},
      {kResultDraw | kReasonRepetition, 1, 1},
      {kResultUnknown, 0, 0},
      {kResultAborted, 0, 0},
  };
  for (const auto& c : cases) {
    // Side 0 is white and side 1 is black.
    EXPECT_EQ(ResultPoints(c.flags, 0), c.white) << std::hex << c.flags;
    EXPECT_EQ(ResultPoints(c.flags, 1), c.black) << std::hex << c.flags;
  }
}

// Every flags word scores as its result text reads: the points and the text
// share one reading, also of a word whose decisive result lacks the
// white-won bit.
TEST(GameResult, PointsFollowTheResultText) {
  const int32_t bits[] = {kResultUnknown, kResultDecisive, kResultWhiteWon, kResultBlackWon, kResultDraw, kResultAborted};
  // Six bits give 64 words, each laid over the mate reason, so every mix of result bits is
  // checked, even contradictory ones.
  for (int32_t word = 0; word < (1 << std::size(bits)); ++word) {
    clsGame game;
    game.resultFlags = kReasonMate;
    for (size_t k = 0; k < std::size(bits); ++k) {
      if (word & (1 << k)) game.resultFlags |= bits[k];
    }
    const std::string text = Bytes(game.ResultText());
    // The expected points come from the text alone: "1-0" gives white 2, "1/2-1/2" gives each side
    // 1, and any other text gives 0.
    const int white = text == "1-0" ? 2 : text == "1/2-1/2" ? 1 : 0;
    const int black = text == "0-1" ? 2 : text == "1/2-1/2" ? 1 : 0;
    EXPECT_EQ(ResultPoints(game.resultFlags, 0), white) << std::hex << game.resultFlags;
    EXPECT_EQ(ResultPoints(game.resultFlags, 1), black) << std::hex << game.resultFlags;
  }
}

TEST(GameResult, FromTextMatchesWholeTextsIgnoringCase) {
  clsGame game;
  // The trailing blank keeps "1-0 " from matching, so the unknown word comes back and no tag is
  // written.
  EXPECT_EQ(game.ResultFromText(clsString("1-0 ")), 0x0001);
  EXPECT_EQ(game.tags.count, 0);
  EXPECT_EQ(game.ResultFromText(clsString("")), 0x0001);
  EXPECT_EQ(game.ResultFromText(clsString("1/2-1/2")), 0x0200);
  EXPECT_EQ(Bytes(game.tags.GetValue(clsString("Result"))), "1/2-1/2");
  // A matching text writes Result and then an empty Reason tag, so Reason sits at index 1.
  EXPECT_EQ(game.tags.FindByName(clsString("Reason")), 1);
  EXPECT_EQ(Bytes(game.tags.GetValue(clsString("Reason"))), "");
  EXPECT_EQ(game.ResultFromText(clsString("0-1")), 0x000A);
  EXPECT_EQ(game.ResultFromText(clsString("*")), 0x8000);
  EXPECT_EQ(game.ResultFromText(clsString("?")), 0x0001);
  // Still two tags, so the later results rewrote the existing tags rather than adding new ones.
  EXPECT_EQ(game.tags.count, 2);
}

TEST(GameResult, SetResultReplacesTagsInPlaceOrAppends) {
  clsGame game;
  game.tags.Put(clsString("Event"), clsString("E"), false);
  game.tags.Put(clsString("result"), clsString("old"), false);
  game.tags.Put(clsString("White"), clsString("W"), false);
  // The lower-case "result" tag is found and its value is replaced at index 1, while Reason,
  // absent before, is appended last.
  game.SetResult(0x0A00);
  ASSERT_EQ(game.tags.count, 4);
  EXPECT_EQ(Bytes(game.tags.GetAt(1)), "1/2-1/2");
  EXPECT_EQ(Bytes(game.tags.GetKeyText(3)), "Reason");
  EXPECT_EQ(Bytes(game.tags.GetAt(3)), "triple repetition");
  EXPECT_EQ(game.resultFlags, 0x0A00);
}

TEST(GameResult, ClearKeepsTagsOnlyWhenAsked) {
  clsGame game;
  game.tags.Put(clsString("Event"), clsString("E"), false);
  game.tags.Put(clsString("Site"), clsString("S"), false);
  game.moveText = "e2e4 ";
  game.comments.Put(clsString("1"), clsString("c"), false);
  game.plyCount = 1;
  game.firstMoveNumber = 1;
  game.SetResult(0x0006);
  // Clear(true) keeps the four tags in their order: Event, Site, and the Result and Reason that
  // SetResult appended. Everything else is reset, and resultFlags goes back to 1, the unknown
  // word.
  game.Clear(true);
  EXPECT_EQ(game.tags.count, 4);
  EXPECT_EQ(Bytes(game.tags.GetKeyText(1)), "Site");
  EXPECT_EQ(game.comments.count, 0);
  EXPECT_FALSE(game.moveText.HasText());
  EXPECT_EQ(game.resultFlags, 1);
  EXPECT_EQ(game.plyCount + game.firstMoveNumber, 0);
  game.Clear(false);
  EXPECT_EQ(game.tags.count, 0);
}

}  // namespace
}  // namespace zrbChess
