// The game record: result bits and the texts derived from them.
#include "games/game.h"

#include <array>
#include <utility>

namespace zrbChess {

using zorbbase::clsString;

namespace {

// Reason bits in the order they are read, with their texts.
constexpr std::array<std::pair<int32_t, const char*>, 12> kReasons{{
    {kResultUnknown, "?"},
    {kReasonMate, "mate"},
    {kReasonForfeit, "forfeit"},
    {kReasonResign, "resign"},
    {kReasonAdjudication, "adjudication"},
    {kReasonIllegalMove, "illegal move"},
    {kReasonFiftyMoves, "50 moves"},
    {kReasonRepetition, "triple repetition"},
    {kReasonStalemate, "stalemate"},
    {kReasonMaterial, "insufficient material"},
    {kReasonCrash, "engine crashed"},
    {kResultAborted, "game aborted"},
}};

// Result texts in matching order, with the flags they set.
constexpr std::array<std::pair<const char*, int32_t>, 5> kResultTexts{{
    {"1/2-1/2", kResultDraw},
    {"1-0", kWhiteWins},
    {"0-1", kBlackWins},
    {"?", kResultUnknown},
    {"*", kResultAborted},
}};

}  // namespace

// Sets the flags directly rather than through SetResult, so with keepTags the Result and Reason
// tags keep their old text; keepComments is left as it is.
void clsGame::Clear(bool keepTags) {
  firstMoveNumber = 0;
  plyCount = 0;
  if (!keepTags) tags.Clear(true);
  moveText = clsString();
  comments.Clear(true);
  resultFlags = kResultUnknown;
}

// The order of the tests decides: unknown wins over any other bit, then draw. For example,
// kResultDecisive|kReasonMate (0x0012) has no black-won bit and gives kWhiteWins (0x0006).
int32_t ResultOf(int32_t flags) {
  if (flags & kResultUnknown) return kResultUnknown;
  if (flags & kResultDraw) return kResultDraw;
  if (flags & kResultDecisive) return (flags & kResultBlackWon) ? kBlackWins : kWhiteWins;
  if (flags & kResultAborted) return kResultAborted;
  return 0;
}

int32_t ResultPoints(int32_t flags, int side) {
  const int32_t result = ResultOf(flags);
  // A draw gives both sides 1. Any side other than 0 counts as Black, and unknown, aborted or 0
  // give 0 to both.
  if (result == kResultDraw) return 1;
  return result == (side == 0 ? kWhiteWins : kBlackWins) ? 2 : 0;
}

clsString clsGame::ResultText() const {
  // ResultOf returns exactly one table value or 0, and 0 matches no entry.
  const int32_t result = ResultOf(resultFlags);
  for (const auto& [name, flags] : kResultTexts) {
    if (flags == result) return clsString(name);
  }
  return clsString();
}

clsString clsGame::ReasonText() const {
  // The draw bit is not in the table, so a plain draw gives empty, while unknown flags give "?".
  for (const auto& [bit, text] : kReasons) {
    if (resultFlags & bit) return clsString(text);
  }
  return clsString();
}

void clsGame::SetResult(int32_t flags) {
  // The flags must be stored before the two texts are derived from them.
  resultFlags = flags;
  tags.Put(clsString("Result"), ResultText(), true);
  tags.Put(clsString("Reason"), ReasonText(), true);
}

int32_t clsGame::ResultFromText(const clsString& text) {
  resultFlags = kResultUnknown;
  // Empty or unmatched text leaves the tags untouched; "1-0" puts Result "1-0" and an empty
  // Reason.
  if (!text.HasText()) return resultFlags;
  for (const auto& [name, flags] : kResultTexts) {
    if (text.Compare(name, zorbbase::cmpEqual)) {
      SetResult(flags);
      break;
    }
  }
  return resultFlags;
}

}  // namespace zrbChess
