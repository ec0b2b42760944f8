// clsEngineInterface: what a game keeps of one playing engine (its name,
// protocol, side, both clocks as that engine sees them and the moves so
// far), the UCI and xboard dialogues that turn the game's events into
// protocol lines, and the reading of the engine's replies into the few
// commands a game understands ("move ...", "resign", "result ...").
// How a line travels is left to the concrete players (games/player.h).
#pragma once
#include <atomic>
#include <cstdint>

#include "base/console.h"
#include "base/string.h"
#include "base/strings.h"

namespace zrbChess {

class clsTourneyGame;

// The two words of an engine line: the text before the first blank and the
// text after it.
struct clsLineWords {
  zorbbase::clsString word;
  zorbbase::clsString rest;
};
clsLineWords SplitFirstWord(const zorbbase::clsString& line);

// True when word is expected, ASCII case ignored.
bool IsWord(const zorbbase::clsString& word, const char* expected);

// ASCII lower case of a text.
zorbbase::clsString LowerCase(const zorbbase::clsString& text);

// True for an engine line no game acts on: blank, a comment ("#..."), UCI
// "info", or xboard thinking output (a first word of digits only, blanks
// before it allowed). The
// output bound of an engine drops these before any other line.
bool IsChatter(const char* line, int length);

// "level" BASE text: the clock rounded up to whole seconds (never 0, which
// engines refuse), as minutes or minutes:ss.
zorbbase::clsString LevelBaseText(int32_t ms);

class clsEngineInterface : public zorbbase::clsOutBuffer {
 public:
  static constexpr int32_t kXboard = 0;
  static constexpr int32_t kUci = 1;
  // How long after "protover 2" an xboard engine that has sent neither
  // done=0 nor done=1, and has no ping unanswered, is waited for; and the
  // most any engine gets to start: an xboard engine that has sent done=0 or
  // done=1, or is being pinged, and a UCI engine for its uciok and the
  // readyok that follows.
  static constexpr int64_t kFeatureWaitMs = 2000;
  static constexpr int64_t kStartupLimitMs = 60000;
  enum class Startup { kWaiting, kReady, kOut };

  clsEngineInterface(const zorbbase::clsString& engineName, clsTourneyGame* owner);
  ~clsEngineInterface() override = default;

  virtual bool Launch() = 0;
  virtual bool Shutdown() = 0;
  // The next command from the engine, empty when there is none; sets
  // lineTaken when an engine line was consumed (command or not), and
  // lastLineArrivedMs to when that line came.
  virtual zorbbase::clsString ReadLine() = 0;
  virtual void WriteLine(const zorbbase::clsString& line) = 0;
  // Records one protocol line: into the owning game's log, else on the
  // console.
  virtual void Log(const zorbbase::clsString& text);
  // Why the engine could not be started, as "# error N: text: FILE";
  // empty when it started or nothing is known.
  virtual zorbbase::clsString StartFailure() const { return zorbbase::clsString(); }

  // The dialogues.
  void Handshake();
  void NewGame();
  void Go();
  void SendMove(const zorbbase::clsString& move, int32_t moverSide);
  void Sync();
  void Quit();
  zorbbase::clsString ParseReply(const zorbbase::clsString& line);
  // Where the start-up stands at nowMs, after Handshake and the replies
  // read since: ready once the engine has answered (an xboard engine that
  // has said nothing of done and has no ping unanswered also once the
  // feature wait is over), out once its time has run out.
  Startup StartupAt(int64_t nowMs);

  clsTourneyGame* game;
  zorbbase::clsString moveList;
  zorbbase::clsString name;
  int32_t pingCounter = 0;
  bool pingSupported = false;
  bool pongAwaited = false;    // a "ping" is not answered yet
  bool featuresDone = false;   // xboard: done=1 came
  bool featuresPending = false;  // xboard: done=0 came, done=1 not yet
  // xboard: the engine asked for usermove=1, so a move is sent to it as
  // "usermove MOVE" rather than bare.
  bool userMoveCommand = false;
  // When the handshake was sent (monotonic ms); the start-up is timed
  // from here.
  int64_t handshakeSentMs = 0;
  bool ready = false;
  std::atomic<bool> ended{true};  // written by the engine's own thread
  int32_t side = 0;
  zorbbase::clsStrings features;
  int32_t ownTimeMs = 0;
  int32_t ownIncrementMs = 0;
  int32_t opponentTimeMs = 0;
  int32_t opponentIncrementMs = 0;
  int32_t protocol = kXboard;
  // Moves per period of the clock; 0: the whole game is one period.
  int32_t periodMoves = 0;
  // Moves passed through SendMove since NewGame, both sides'.
  int32_t plies = 0;
  // Set by ReadLine when it consumed a line of the engine.
  bool lineTaken = false;
  // Milliseconds spent in the pauses between lines sent (never charged).
  int64_t pausedMs = 0;
  // When the last line was written to the engine (monotonic ms).
  int64_t lastLineSentMs = 0;
  // lastLineSentMs after the last line of the engine's turn ("go", the
  // opponent's move): its thinking time is counted from here, whatever is
  // written after it (a "ping" for a late feature line).
  int64_t turnSentMs = 0;
  // When the line last taken by ReadLine came from the engine (monotonic
  // ms); a move is charged up to here.
  int64_t lastLineArrivedMs = 0;

 protected:
  // The "time" and "otim" lines of xboard.
  void SendClocks();
  void ParseFeatures(const zorbbase::clsString& text);
  void ParseDone(const zorbbase::clsString& value);
  // xboard: done=1 has come and no ping is left unanswered.
  bool FeaturesSettled() const { return featuresDone && !pongAwaited; }
  // xboard: the engine has said nothing of done and is not being pinged,
  // so it is held only to the feature wait.
  bool OnFeatureWait() const { return protocol == kXboard && !featuresDone && !featuresPending && !pongAwaited; }
  zorbbase::clsString ParseUciReply(const clsLineWords& words);
  zorbbase::clsString ParseXboardReply(const clsLineWords& words);
};

}  // namespace zrbChess
