// PGN reading and writing for the game record (clsGame::ParsePGN and
// clsGame::WritePGN, declared in games/game.h) and the FEN record that the
// reader gathers for every position in which a move was played.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "games/game.h"

namespace zrbChess {

// How the games through one position ended.
struct clsFENResult {
  int32_t whiteWins = 0;
  int32_t draws = 0;
  int32_t blackWins = 0;
  int32_t aborted = 0;
};

// The FEN records gathered while reading games: one per distinct FEN text
// (compared byte for byte), in the order of that text. A position met
// again is merged into its record as it is added, so that memory follows
// the distinct positions, not the moves read.
class FenList {
 public:
  using RecordMap = std::map<std::string, clsFENResult, std::less<>>;

  // Counts the result of a game (its result flags) that went through fen.
  void Add(std::string_view fen, int32_t resultFlags);
  void Clear();

  const RecordMap& Records() const { return byFen; }
  // The positions added since the last Clear, each time it was met.
  int64_t Added() const { return addedCount; }

 private:
  RecordMap byFen;
  int64_t addedCount = 0;
};

// The text that follows the tag pairs that open line ("[Event "a"]
// [Result "1-0"] 1. e4": "1. e4"): move text that shares the line of the
// last pair. Empty when there is none: white space (a non-breaking space
// too), stray "]", brace comments closed on the line and a ";" comment
// after the pairs are no moves.
std::string_view TextAfterTagPairs(std::string_view line);

// True when line, blanks around it aside, is one whole tag pair,
// [Name "value"], whose name begins with a letter: the line that starts a
// game even inside an open comment (a clock comment, "[%clk 0:01:00]",
// never is one).
bool IsWholeTagPair(std::string_view line);

// The text with each control character (line ends, tabs) as a blank, so
// that it stays on one line and in one field of a line.
zorbbase::clsString ControlsAsBlanks(const zorbbase::clsString& text);

// A tag value as PGN writes it: between double quotes, with '"' and '\'
// escaped by a backslash and control characters (line ends, tabs) written
// as blanks.
zorbbase::clsString QuoteTagValue(const zorbbase::clsString& value);

// The PGN game-termination token of a result text: "1-0", "0-1" and
// "1/2-1/2" stay, anything else (unknown, aborted) is "*".
zorbbase::clsString TerminationToken(const zorbbase::clsString& resultText);

}  // namespace zrbChess
