// clsTavolen: the front end of the program. It owns the game engine and all
// the xboard protocol keeps between commands (mode, clocks, switches, pending
// pings, the position history for "undo"); its thread reads command lines
// from the standard-input reader, hands them to the dispatcher, watches the
// search's deadline and prints the engine's moves.
//
// The road of one move: stdin reader -> line queue -> Run (this file's loop)
// -> ExecuteCommand (dispatch.cpp) -> clsEngine::PlayMove -> StartThinking
// (clocks.cpp) -> search thread -> best-move record -> WatchSearch prints
// "move ..." through the console writer.
#pragma once
#include <cstdint>

#include "base/console.h"
#include "base/string.h"
#include "base/strings.h"
#include "base/textlists.h"
#include "base/thread.h"
#include "chess/engine.h"
#include "chess/engineshare.h"
#include "games/tourney.h"

namespace zrbChess {

// Front-end modes: whom the engine plays.
enum : int32_t {
  ModeForce = 0,        // neither side; moves are only recorded
  ModeEngineWhite = 2,  // the engine plays White
  ModeEngineBlack = 3,  // the engine plays Black
  ModeEpdTest = 5,      // an EPD test runs; a finished search is scored
};

// Results of ExecuteCommand; only kCommandQuit ends the loop.
enum : int {
  kCommandHandled = 0,
  kCommandIllegalMove = 1,
  kCommandIgnored = 2,
  kCommandDone = 3,  // also every word the dispatcher does not know
  kCommandQuit = 4,
};

// A time in minutes ("5") or minutes:seconds ("0:30"), each part read like
// atoi, in ms (clocks.cpp).
int64_t ReadBaseTime(const zorbbase::clsString& text);

// Input quoted in a reply: at most its first kQuotedInputLimit characters
// (never the start of a character cut in two), then "..." when there was
// more, so that a very long line is not sent back whole (dispatch.cpp).
constexpr int kQuotedInputLimit = 1000;
zorbbase::clsString QuotedInput(const zorbbase::clsString& text);

// A number argument of a tool command read like atoi; an empty one takes
// the fallback (tools.cpp).
int NumberOr(const zorbbase::clsString& token, int fallback);
// The path argument of a tool command at pos (tools.cpp): one written in
// double quotes is read whole, blanks included, without its quotes; any
// other is the next blank-separated token.
zorbbase::clsString NextPath(const zorbbase::clsString& arguments, int& pos);
// A path that is the whole rest of a command line: its double quotes, if
// it is written in them, taken away.
zorbbase::clsString WholePath(const zorbbase::clsString& text);

class clsTavolen : public zorbbase::clsThread, public zorbbase::clsOutBuffer {
 public:
  // Builds the front end on the calling thread (thread not started): sizes
  // the shared table from "memory", loads the start position, selects the
  // "-soul" soul and remembers the "-log" file.
  explicit clsTavolen(const zorbbase::clsStrings& arguments);
  // Ends the search, the front-end thread and the reader, then "# bye bye".
  ~clsTavolen() override;
  clsTavolen(const clsTavolen&) = delete;
  clsTavolen& operator=(const clsTavolen&) = delete;

  // The thread body: banner, then tournament mode or the protocol loop until
  // "quit", the end of input (once a running EPD test has its results) or
  // until the thread is stopped.
  bool Run() override;

  // Loads a FEN text (empty: the start position) and stores the engine's
  // FEN of the resulting position; a refused text keeps the old position
  // and gives false.
  bool SetBoard(const zorbbase::clsString& fen);
  zorbbase::clsString GetCurrentFen();
  // Answers the pending pings, oldest first, each once.
  void SendPong();
  // With "post" on, prints the engine's thinking line (unless empty).
  void PrintThinking();
  // Splits a line at its first blank into command and arguments and runs
  // it; the dispatcher's result.
  int ExecuteLine(const zorbbase::clsString& line);
  // The dispatcher (dispatch.cpp).
  int ExecuteCommand(const zorbbase::clsString& command, const zorbbase::clsString& arguments);
  // Computes the time allotment, prints "# moves ..." and starts the search
  // (clocks.cpp); true when the search thread runs.
  bool StartThinking();

  // The time allotment of the next search in ms (clocks.cpp).
  int64_t TimeAllotment() const;

  static constexpr int64_t kDefaultClockMs = 300000;  // both clocks after "new"
  static constexpr int32_t kDefaultTableMegabytes = 64;  // without "memory"
  static constexpr int64_t kMinimumAllotMs = 10;
  static constexpr int64_t kThinkingIntervalMs = 1000;

  clsEngineShare share;
  clsEngine engine;
  zorbbase::clsStrings options;
  zorbbase::clsString logFile;
  zorbbase::clsCStrings fenHistory;  // positions before each move, for "undo"
  int32_t mode = ModeForce;
  bool ponder = false;  // "hard" sets it, "easy" clears it; only recorded, nothing reads it
  bool post = false;
  bool showBoard = false;
  int64_t movesPerControl = 0;
  int64_t baseTime = 0;
  int64_t increment = 0;
  int64_t ownClock = kDefaultClockMs;
  int64_t opponentClock = kDefaultClockMs;
  int64_t startTime = 0;
  int64_t deadline = 0;
  bool hasDeadline = false;  // set by the first search and never cleared: every search sets deadline
  int64_t lastThinking = 0;
  zorbbase::clsProtected<zorbbase::clsString> currentFen;
  zorbbase::clsCStrings pendingPings;  // arguments of unanswered pings, oldest first
  // Tournaments started by "\tourney", owned.
  zorbbase::clsCollection<clsTourney> tourneys;
  // What the process returns: in tournament mode 0 after the tournament,
  // 1 when its description could not be read, 128 + the signal when a stop
  // signal ended it.
  int exitStatus = 0;

  // --- tool commands (tools.cpp), EPD driver (epd.cpp), learning ---
  // Settings of the tool commands, relative to the working directory.
  zorbbase::clsString bookFolder{"pgn"};          // "\cvbooks"
  zorbbase::clsString defaultBook{"tavolen.tbk"};  // "\loadbook"
  zorbbase::clsString epdFile{"tests.epd"};        // "\epd"
  zorbbase::clsString soulFile{"soul.txt"};        // written by "\learnt"
  zorbbase::clsString tourneyFile{"tourney.xml"};  // played by "\learnt"
  zorbbase::clsCStrings epdLines;  // the EPD test, one position a line
  int32_t epdIndex = 0;            // the line under test
  int32_t epdSolved = 0;           // lines answered correctly

  // Starts the search of one EPD line; false, with no search, for a line
  // that is no position or a position without a legal move (epd.cpp).
  bool TestPosition(const zorbbase::clsString& line);
  // "\console": the expression calculator on an in-memory archive, until
  // "exit" or the end of input (console.cpp).
  void Console();

 private:
  // One command of the dispatcher table (dispatch.cpp).
  using Handler = int (clsTavolen::*)(const zorbbase::clsString& arguments);
  struct Command {
    const char* word;
    Handler handler;
  };
  static const Command kCommands[];

  void PrintBanner();
  void SizeShare();
  void RunProtocol();
  // Tournament mode: runs the "-ini" tournament and waits until it ends,
  // the thread is stopped or a stop signal arrives.
  void RunTourneyMode();
  void StopBySignal(int signal);
  void StopReader();
  // One pass of the loop's search watch: deadline, thinking lines, and for
  // a finished search its move and the pending pings.
  void WatchSearch();
  // A search that has ended: its move (when the engine plays one) and then
  // the pending pings.
  void FinishSearch(int64_t now);
  void PlayEngineMove(int64_t now);

  // Stops a running search; with discard its best move is thrown away.
  void HaltSearch(bool discard);
  // Play has been left: force mode, search stopped, its move discarded.
  void LeavePlay();
  void WriteLog(const zorbbase::clsString& command, const zorbbase::clsString& arguments);
  int PlayUserMove(const zorbbase::clsString& text);
  zorbbase::clsString PopHistory();
  int CountLeaves(const zorbbase::clsString& arguments, bool divide);
  // Selects the named built-in soul in target, or reports that there is
  // none of that name (tools.cpp).
  void ChooseSoul(clsEngine& target, const zorbbase::clsString& name);

  // Command handlers (dispatch.cpp; clock commands in clocks.cpp).
  int OnXboard(const zorbbase::clsString& arguments);
  int OnMoveNow(const zorbbase::clsString& arguments);
  int OnProtover(const zorbbase::clsString& arguments);
  int OnPing(const zorbbase::clsString& arguments);
  int OnNothing(const zorbbase::clsString& arguments);
  int OnNew(const zorbbase::clsString& arguments);
  int OnQuit(const zorbbase::clsString& arguments);
  int OnForce(const zorbbase::clsString& arguments);
  int OnGo(const zorbbase::clsString& arguments);
  int OnWhite(const zorbbase::clsString& arguments);
  int OnBlack(const zorbbase::clsString& arguments);
  int OnLevel(const zorbbase::clsString& arguments);
  int OnDepth(const zorbbase::clsString& arguments);
  int OnTime(const zorbbase::clsString& arguments);
  int OnOpponentTime(const zorbbase::clsString& arguments);
  int OnIgnored(const zorbbase::clsString& arguments);
  int OnResult(const zorbbase::clsString& arguments);
  int OnSetBoard(const zorbbase::clsString& arguments);
  int OnBook(const zorbbase::clsString& arguments);
  int OnUndo(const zorbbase::clsString& arguments);
  int OnRemove(const zorbbase::clsString& arguments);
  int OnEasy(const zorbbase::clsString& arguments);
  int OnHard(const zorbbase::clsString& arguments);
  int OnPost(const zorbbase::clsString& arguments);
  int OnNoPost(const zorbbase::clsString& arguments);
  int OnName(const zorbbase::clsString& arguments);
  int OnRating(const zorbbase::clsString& arguments);
  int OnComputer(const zorbbase::clsString& arguments);
  int OnMemory(const zorbbase::clsString& arguments);
  int OnOption(const zorbbase::clsString& arguments);
  int OnCores(const zorbbase::clsString& arguments);
  int OnPerft(const zorbbase::clsString& arguments);
  int OnDivide(const zorbbase::clsString& arguments);
  int OnLoadSoul(const zorbbase::clsString& arguments);
  int OnTourney(const zorbbase::clsString& arguments);

  // Scores a finished EPD search and moves on to the next line (epd.cpp).
  void ScoreTestMove();
  // An EPD test is under way: a position is searching or waits for its
  // move to be scored.
  bool TestUnderWay();
  void NextTest();
  // Tool commands (tools.cpp, epd.cpp).
  int OnShowBoard(const zorbbase::clsString& arguments);
  int OnDebug(const zorbbase::clsString& arguments);
  int OnEpd(const zorbbase::clsString& arguments);
  int OnMoves(const zorbbase::clsString& arguments);
  int OnSoul(const zorbbase::clsString& arguments);
  int OnTestSouls(const zorbbase::clsString& arguments);
  int OnLearnTourney(const zorbbase::clsString& arguments);
  int OnLearn(const zorbbase::clsString& arguments);
  int OnMergeBooks(const zorbbase::clsString& arguments);
  int OnConvertBooks(const zorbbase::clsString& arguments);
  int OnPlay(const zorbbase::clsString& arguments);
  int OnBuildBooks(const zorbbase::clsString& arguments);
  int OnLoadBook(const zorbbase::clsString& arguments);
  int OnSaveBook(const zorbbase::clsString& arguments);
  int OnListBook(const zorbbase::clsString& arguments);
  int OnConsole(const zorbbase::clsString& arguments);
};

}  // namespace zrbChess
