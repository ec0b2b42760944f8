// clsGame: one chess game held as text: how it ended (a word of result and
// reason bits), its PGN tag pairs in output order, its move text and the
// comments met while reading it. The PGN reader fills it from a file (the
// reading and writing live in games/pgn.cpp); the tournament game derives
// from it and fills it while the game is played.
#pragma once
#include <cstdint>
#include <functional>

#include "base/string.h"
#include "base/strings.h"

namespace zrbChess {

class clsEngine;
class FenList;  // games/pgn.h: the FEN records gathered while reading games

// Bits of the result flags word: one result group and at most one reason.
enum GameResultBits : int32_t {
  kResultUnknown = 0x0001,
  kResultDecisive = 0x0002,
  kResultWhiteWon = 0x0004,
  kResultBlackWon = 0x0008,
  kReasonMate = 0x0010,
  kReasonForfeit = 0x0020,
  kReasonResign = 0x0040,
  kReasonAdjudication = 0x0080,
  kReasonIllegalMove = 0x0100,
  kResultDraw = 0x0200,
  kReasonFiftyMoves = 0x0400,
  kReasonRepetition = 0x0800,
  kReasonStalemate = 0x1000,
  kReasonMaterial = 0x2000,
  kReasonCrash = 0x4000,
  kResultAborted = 0x8000,
};

// The flags words that the result texts stand for.
constexpr int32_t kWhiteWins = kResultDecisive | kResultWhiteWon;  // "1-0"
constexpr int32_t kBlackWins = kResultDecisive | kResultBlackWon;  // "0-1"
// The result a flags word stands for, its reason left out: the first of
// kResultUnknown, kResultDraw, kWhiteWins or kBlackWins and kResultAborted
// whose bit is set, or 0 for none. A decisive result is Black's when the
// black-won bit is set and White's otherwise: a writer may leave the
// white-won bit out.
int32_t ResultOf(int32_t flags);

// The points a result gives the side (0 white, 1 black): 2 for a win, 1 for
// a draw, 0 otherwise.
int32_t ResultPoints(int32_t flags, int side);

class clsGame {
 public:
  int32_t resultFlags = kResultUnknown;
  int32_t firstMoveNumber = 0;  // the first move number the reader met; 0 = none
  int32_t plyCount = 0;         // plies the reader replayed
  zorbbase::clsStrings tags;     // name -> value, in output order
  zorbbase::clsString moveText;  // the moves as text, each followed by a blank
  zorbbase::clsStrings comments;  // ply count in decimal -> comment text
  // Whether the PGN reader stores the comments it meets; off, it skips
  // them unread (the book builder keeps none).
  bool keepComments = true;

  clsGame() = default;
  virtual ~clsGame() = default;
  clsGame(const clsGame&) = delete;
  clsGame& operator=(const clsGame&) = delete;

  // Empties the counters, the move text and the comments (and the tags
  // unless keepTags); the result becomes unknown.
  virtual void Clear(bool keepTags);

  // The text of ResultOf(resultFlags): "?", "1/2-1/2", "1-0", "0-1" or
  // "*"; empty for none.
  zorbbase::clsString ResultText() const;
  // The text of the first reason bit set (unknown first), else empty.
  zorbbase::clsString ReasonText() const;
  // Replaces the flags and puts the tags "Result" and "Reason" (an existing
  // tag of that name, any case, keeps its place).
  void SetResult(int32_t flags);
  // Unknown first; then a whole text matching "1/2-1/2", "1-0", "0-1", "?"
  // or "*" (any case) sets that result. Returns the flags.
  int32_t ResultFromText(const zorbbase::clsString& text);

  // --- PGN (games/pgn.cpp) ---
  // Reads the text of one game: its tag pairs, then its moves replayed on
  // board's position (from the FEN tag when there is one, else the start
  // position); the moves are stored in coordinate form. Every move played
  // adds a record for the position before it to fenList (may be null);
  // maxPlies > 0 stops after that many plies. True when the moves were read
  // to their end or to the limit; false when a move token matched no legal
  // move (the game ends there), the FEN tag held no valid position, or the
  // Variant tag names a game other than standard chess (no move is read).
  bool ParsePGN(const zorbbase::clsString& text, clsEngine& board, FenList* fenList, int maxPlies);
  // The same, calling afterMove(board) after every move played.
  bool ParsePGN(const zorbbase::clsString& text, clsEngine& board, FenList* fenList, int maxPlies,
                const std::function<void(clsEngine&)>& afterMove);
  // The tag pairs, an empty line, the move text and the result token, with
  // CR LF line ends.
  zorbbase::clsString WritePGN() const;
};

}  // namespace zrbChess
