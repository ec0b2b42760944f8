// An independent referee for the games the tests play: the moves of a
// written PGN file replayed one by one on a fresh board of the project's
// move generator, with the end of the game judged from FEN texts (not from
// the runner's position keys).
#pragma once
#include <bit>
#include <sstream>
#include <string>
#include <vector>

#include "chess/engine.h"
#include "games/game.h"
#include "tests/support/text.h"

namespace zrbChess::testsupport {

struct ReplayVerdict {
  bool ok = true;            // every move was legal
  std::string error;         // why not
  int plies = 0;
  int32_t boardFlags = 0;    // mate, stalemate, material or repetition; 0 when none
  bool claimableRepetition = false;  // the last position occurred three times
  int pliesSinceReset = 0;           // since the last pawn move or capture
};

// Board, side, castling and en-passant fields of the board's FEN.
inline std::string PositionText(const clsEngine& board) {
  std::istringstream in(::testsupport::Bytes(board.GetFEN()));
  std::string placement, side, castling, ep;
  in >> placement >> side >> castling >> ep;
  return placement + " " + side + " " + castling + " " + ep;
}

inline bool FenIsInsufficient(const std::string& position) {
  int others = 0;
  bool minor = true;
  for (char c : position.substr(0, position.find(' '))) {
    if (std::string("PNBRQpnbrq").find(c) == std::string::npos) continue;
    ++others;
    minor = minor && std::string("NBnb").find(c) != std::string::npos;
  }
  return others == 0 || (others == 1 && minor);
}

// The board's verdict after a move by mover (0 white, 1 black).
inline int32_t JudgeBoard(clsEngine& board, int mover) {
  board.SavePly();
  const bool canMove = board.GenerateMoves(-1) != 0 && board.FilterLegalMoves() != 0;
  if (canMove) return 0;
  if (!board.IsAttacked(board.position.kings & board.position.own)) return kResultDraw | kReasonStalemate;
  return mover == 0 ? (kWhiteWins | kReasonMate) : (kBlackWins | kReasonMate);
}

inline ReplayVerdict ReplayPgn(const std::string& pgn) {
  ReplayVerdict verdict;
  std::istringstream lines(pgn);
  std::string line, moves;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] != '[') moves += line + " ";
  }
  clsEngine board;
  board.LoadFEN(zorbbase::clsString());
  std::vector<std::string> history{PositionText(board)};
  std::istringstream tokens(moves);
  for (std::string token; tokens >> token;) {
    if (token.back() == '.' || token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") continue;
    if (verdict.boardFlags != 0) {
      verdict.ok = false;
      verdict.error = "the game went on after its end at ply " + std::to_string(verdict.plies);
      return verdict;
    }
    if (token.back() == '\r') token.pop_back();
    const uint64_t pawnsBefore = board.position.pawns;
    const uint64_t occupiedBefore = board.position.occupied;
    if (!board.PlayMove(zorbbase::clsString(token.c_str()))) {
      verdict.ok = false;
      verdict.error = "illegal move " + token + " at ply " + std::to_string(verdict.plies + 1);
      return verdict;
    }
    const bool reset = board.position.pawns != pawnsBefore ||
                       std::popcount(board.position.occupied) < std::popcount(occupiedBefore);
    verdict.pliesSinceReset = reset ? 0 : verdict.pliesSinceReset + 1;
    const int mover = verdict.plies % 2;
    ++verdict.plies;
    const std::string now = PositionText(board);
    history.push_back(now);
    // The runner's rule: the fourth occurrence, counted among the
    // positions after the second ply on.
    int earlier = 0;
    for (size_t i = 2; i + 1 < history.size(); ++i) earlier += history[i] == now ? 1 : 0;
    int all = 0;
    for (const std::string& h : history) all += h == now ? 1 : 0;
    verdict.claimableRepetition = all >= 3;
    if (earlier > 2) {
      verdict.boardFlags = kResultDraw | kReasonRepetition;
    } else if (FenIsInsufficient(now)) {
      verdict.boardFlags = kResultDraw | kReasonMaterial;
    } else {
      verdict.boardFlags = JudgeBoard(board, mover);
    }
  }
  return verdict;
}

// True when the runner's result agrees with the replay: a board ending is
// exactly the board's, any other ending left the board undecided.
inline bool AgreesWithRunner(const ReplayVerdict& verdict, int32_t runnerFlags) {
  const int32_t boardReasons = kReasonMate | kReasonStalemate | kReasonMaterial | kReasonRepetition;
  if (!verdict.ok) return false;
  if (runnerFlags == (kResultDraw | kReasonRepetition) && verdict.boardFlags == 0) return verdict.claimableRepetition;
  if (runnerFlags == (kResultDraw | kReasonFiftyMoves)) return verdict.boardFlags == 0 && verdict.pliesSinceReset >= 100;
  if (runnerFlags & boardReasons) return runnerFlags == verdict.boardFlags;
  return verdict.boardFlags == 0;
}

}  // namespace zrbChess::testsupport
