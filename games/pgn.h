// PGN reading and writing for the game record (clsGame::ParsePGN and
// clsGame::WritePGN, declared in games/game.h) and the FEN record that the
// reader gathers for every position in which a move was played.
#pragma once
#include <cstdint>

#include "games/game.h"

namespace zrbChess {

// How the games through one position ended.
struct clsFENResult {
  int32_t whiteWins = 0;
  int32_t draws = 0;
  int32_t blackWins = 0;
  int32_t aborted = 0;
};

// A tag value as PGN writes it: between double quotes, with '"' and '\'
// escaped by a backslash.
zorbbase::clsString QuoteTagValue(const zorbbase::clsString& value);

// The PGN game-termination token of a result text: "1-0", "0-1" and
// "1/2-1/2" stay, anything else (unknown, aborted) is "*".
zorbbase::clsString TerminationToken(const zorbbase::clsString& resultText);

}  // namespace zrbChess
