// The players of a game: the participant record of a tournament
// (clsPlayer), and the two engine adapters a game plays through — an engine
// program on pipes (clsExternalEngine) and an engine of this program run in
// process (clsEmbeddedEngine).
#pragma once
#include <cstdint>

#include "base/child.h"
#include "base/string.h"
#include "base/thread.h"
#include "chess/engine.h"
#include "games/adapter.h"

namespace zrbChess {

// One participant of a tournament or of the learning modes; `lock` guards
// `score`.
class clsPlayer {
 public:
  zorbbase::clsMutex lock;
  int32_t score = 0;  // 2 a win, 1 a draw
  zorbbase::clsString name;
  clsEngine* engine = nullptr;     // the learning mode's own engine; not owned
  zorbbase::clsString protocol;    // "uci", "embedded", else xboard
  zorbbase::clsString filename;    // the engine program
  zorbbase::clsString parameters;  // its command-line parameters

  // Adds points under the lock and returns the new total; 0 (nothing
  // added) when the lock cannot be taken.
  int32_t AddScore(int32_t points);
  // The score under the lock; 0 when the lock cannot be taken.
  int32_t GetScore();
};

// An engine program run as a child process on pipes.
class clsExternalEngine : public clsEngineInterface, public zorbbase::clsRedirectedChild {
 public:
  // The least time between two lines sent: the engine's time to take the
  // first one in.
  static constexpr int kLinePauseMs = 100;

  clsExternalEngine(const zorbbase::clsString& engineName, clsTourneyGame* owner);
  // Sends "quit", ends the program and joins its reader.
  ~clsExternalEngine() override;

  bool Launch() override;
  bool Shutdown() override;
  zorbbase::clsString ReadLine() override;
  void WriteLine(const zorbbase::clsString& line) override;
  // True when the engine answered its last handshake and still runs.
  bool IsReady() const;
  // Sends "quit" and ends the program; true when it had to be ended.
  bool Close();
  // The reader's body has returned: the program has ended.
  void OnExit() override;
  // The system's reason and the program, when the program could not be
  // started.
  zorbbase::clsString StartFailure() const override;

 private:
  void NoteOutputLoss();

  int64_t notedCut = 0;      // output lines cut, as last noted in the log
  int64_t notedDropped = 0;  // output lines dropped, as last noted
};

// An engine of this program as a player. It takes the xboard lines of its
// dialogue itself: "protover" is answered with "feature done=1", "new"
// resets its board, a move of the opponent is played on it and starts a
// timed search, as does "go". The search's best move is returned by
// ReadLine as "move ..." once the search has ended or its time is up;
// ReadLine never waits.
class clsEmbeddedEngine : public clsEngineInterface {
 public:
  // The least time a search gets.
  static constexpr int kMinimumSearchMs = 10;

  clsEmbeddedEngine(const zorbbase::clsString& engineName, clsTourneyGame* owner);
  ~clsEmbeddedEngine() override;

  bool Launch() override;
  bool Shutdown() override;
  zorbbase::clsString ReadLine() override;
  void WriteLine(const zorbbase::clsString& line) override;

  // The search's share of the own clock: a fortieth of it (less a margin)
  // plus half the increment.
  int64_t SearchTimeMs() const;

  clsEngine engine;

 private:
  void StartSearch();
  // Hands a reply to the game as a line of the engine.
  zorbbase::clsString Reply(const zorbbase::clsString& line);

  bool searching = false;
  bool featuresAsked = false;  // "protover" came, not answered yet
  int64_t deadline = 0;
};

}  // namespace zrbChess
