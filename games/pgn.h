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

// What a line of PGN text is, read on its own. White space is ASCII white
// space and the non-breaking space, as UTF-8 (C2 A0) and Latin-1 (A0)
// write it: text copied from a web page holds them.
enum class PgnLineKind {
  kEmpty,   // white space only
  kEscape,  // "%" after the white space in front: the rest of the line is no PGN
  kTags,    // tag pairs, then nothing that is moves, or the start of the moves
  kOther,   // move text, comment text, anything else
};
struct PgnLine {
  PgnLineKind kind = PgnLineKind::kOther;
  std::string_view text;  // the line without the white space in front
  // Of a tag line: the move text that shares the line of the last pair
  // ("[Event "a"] [Result "1-0"] 1. e4": "1. e4"), empty when there is
  // none. White space, stray "]", brace comments closed on the line and a
  // ";" remark after the pairs are no moves.
  std::string_view moves;
  // Of a tag line: its first pair is whole, [Name "value"], with a name
  // that begins with a letter, as the next game's tags are; a clock
  // comment wrapped onto a line of its own ("[%clk 0:01:00]") or a
  // "[diagram]" mark is no such pair.
  bool namedPairFirst = false;
};
PgnLine ReadPgnLine(std::string_view line);

// The text without the UTF-8 byte order mark that some editors write in
// front of a file.
std::string_view WithoutByteOrderMark(std::string_view text);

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
