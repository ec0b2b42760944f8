// clsTourneyGame: one refereed game between two engines on a thread of its
// own. It starts both players through their adapters, keeps both clocks,
// takes moves from the side to move (while it thinks, the side that has just
// moved is watched for a resignation or result claim), checks every move on
// a board of its own, detects the end of the game, scores it and writes the
// game's log and PGN files.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/string.h"
#include "base/textlists.h"
#include "base/thread.h"
#include "chess/engine.h"
#include "games/adapter.h"
#include "games/game.h"
#include "games/player.h"
#include "games/referee.h"

namespace zrbChess {

class clsTourneyGame : public zorbbase::clsThread, public clsGame {
 public:
  // Pause between launching an engine program and its handshake.
  static constexpr int kLaunchPauseMs = 1500;
  // Side number of the game's own log lines.
  static constexpr int32_t kGameSide = 2;
  // Bytes of engine lines (sent and received) a game log keeps; later
  // engine lines are only counted.
  static constexpr int64_t kMaxEngineLogBytes = int64_t{4} << 20;

  clsTourneyGame(int32_t number, int32_t moves, int32_t gameMs, int32_t incrementMs, clsPlayer* whitePlayer,
                 clsPlayer* blackPlayer, const zorbbase::clsString& pgnPath);
  // Aborts a running game and joins its thread.
  ~clsTourneyGame() override;

  // Plays the game; true when it ended with a real result.
  bool Run() override;
  // Asks a running game to end as aborted; the game's thread sets the
  // result itself at its next pass.
  bool Stop() override;
  void Clear(bool keepTags) override;
  // Adds a line of the game log: the side letter (W, B or -), a tab, text.
  // Engine lines left out before it are first noted in one line.
  void LogLine(int32_t logSide, const zorbbase::clsString& text);
  // A protocol line of an engine (its side): logged while the game log
  // holds less than kMaxEngineLogBytes of them, else only counted.
  void LogEngineLine(int32_t logSide, const zorbbase::clsString& text);
  // Launches an adapter, opens its dialogue and sets up the new game, each
  // time waiting until the engine is ready; false when it is out (it did
  // not answer in time or ended) or the game is aborted meanwhile.
  bool StartEngine(clsEngineInterface& adapter, int32_t adapterSide);
  // Writes the game log and the PGN file (when a PGN path is set);
  // filesSaved tells whether both were written.
  void SaveGame();
  // Makes the game ready for a new run of the tournament: its PGN path, no
  // tags, no result, and no abort request left from an earlier run.
  void Prepare(const zorbbase::clsString& pgnPath);

  int32_t gameNumber;
  std::atomic<int32_t> sideToMove{0};
  std::atomic<int32_t> moveNumber{0};
  std::atomic<bool> finished{false};
  std::atomic<bool> filesSaved{true};
  zorbbase::clsCStrings gameLog;
  int32_t clockMoves;
  int32_t clockGameMs;
  int32_t clockIncrementMs;
  clsEngine referee;
  clsPlayer* white;
  clsPlayer* black;
  std::vector<clsRepetitionKey> positionHashes;  // after every accepted move
  zorbbase::clsString pgnFile;
  bool echo = false;
  // Why an engine of the game could not be started: its name, " has not
  // started: " and the system's reason; empty otherwise. Read it once the
  // game's thread has been joined.
  zorbbase::clsString startFailure;
  // Set by Stop (or by the tournament) to end the game as aborted.
  std::atomic<bool> abortRequested{false};
  // Per side, once the game has ended: the milliseconds charged to its
  // clock for its moves, and those the runner spent pausing between the
  // lines it sent to that engine (never charged).
  int64_t chargedMs[2] = {0, 0};
  int64_t linePauseMs[2] = {0, 0};

 private:
  // Sleeps, but ends early when the game is to be aborted.
  void PauseUnlessAborted(int ms);
  std::unique_ptr<clsEngineInterface> BuildAdapter(clsPlayer& player, int32_t adapterSide);
  // Reads the engine's lines until its start-up is over; true when it is
  // ready. Lines that are commands are only logged: no game runs yet.
  bool AwaitStartup(clsEngineInterface& adapter);
  // Ends the game before it begins: aborted, or lost by the side whose
  // engine did not start.
  void EndUnstarted(int32_t failedSide);
  void PlayMoves();
  bool PollTurn();
  // Charged milliseconds of the side to move up to untilMs: since the last
  // line of its turn was written to its engine (or the move clock started,
  // when that is later); never below 0.
  int64_t Elapsed(int64_t untilMs) const;
  // A new period of the clock: the mover gets clockGameMs more once it has
  // played clockMoves moves of the period.
  void StartPeriodIfDue();
  void RestartMoveClock();
  // Reads the side that has just moved while its opponent thinks; true when
  // a line was taken.
  bool WatchWaitingSide();
  zorbbase::clsString DrainCommand();
  // A command from the engine of side; only the side to move may move.
  void HandleCommand(const zorbbase::clsString& command, int32_t side);
  void HandleMove(const zorbbase::clsString& rest);
  void HandleClaim(const zorbbase::clsString& rest, int32_t claimant);
  // The draw the rules allow on the position after the first plies moves,
  // reached with quietPlies plies since the last pawn move or capture; 0
  // when there is none.
  int32_t ClaimableDraw(size_t plies, int32_t quietPlies) const;
  // The result of the position on the referee after a move, 0 while the
  // game goes on.
  int32_t BoardVerdict();
  void PassMoveOn(const zorbbase::clsString& move);
  void EndGame(int32_t flags);
  void ScorePoints();
  int32_t SideFlags(int32_t whiteLoses, int32_t blackLoses) const;
  static int32_t SideFlags(int32_t loser, int32_t whiteLoses, int32_t blackLoses);

  clsEngineInterface* adapters[2] = {nullptr, nullptr};
  clsEngineInterface* current = nullptr;
  int64_t moveStart = 0;
  int64_t engineLogBytes = 0;   // engine lines kept in gameLog
  int64_t linesNotLogged = 0;   // engine lines left out since the last note
  clsRepetitionKey startKey;  // the start position, for draw claims
  int32_t halfMoveCount = 0;  // plies since the last pawn move or capture
  int32_t halfMoveCountBefore = 0;  // halfMoveCount before the last move
  // Per side, a command it wrote while waiting (a move out of turn): taken
  // as its first line at its next turn.
  zorbbase::clsString heldCommands[2];
};

}  // namespace zrbChess
