// clsTourney: a tournament between engine programs on a thread of its own.
// An XML description gives its name and kind (round robin or gauntlet), the
// rounds, how many games run at once, the clock, the folder of its log and
// PGN files, the engines and extra PGN tags. Run reads it, builds one
// player per active engine and one game per pairing, plays the rounds,
// logs every result and ends with the standings.
//
// Set-up and stopping are in tourney.cpp; the rounds, the log and the
// scores in tourneyrounds.cpp.
#pragma once
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/collection.h"
#include "base/string.h"
#include "base/strings.h"
#include "base/textlists.h"
#include "base/thread.h"
#include "base/timer.h"
#include "base/xml.h"
#include "games/player.h"

namespace zrbChess {

class clsTourneyGame;

class clsTourney : public zorbbase::clsThread {
 public:
  enum : int32_t { kRoundRobin = 0, kGauntlet = 1, kLearning = 2 };
  // The clock without an "options" element, and for an absent or empty
  // attribute of "clock".
  static constexpr int32_t kDefaultGameMs = 60000;
  static constexpr int32_t kClockAttributeGameMs = 300000;
  // How often the round loop looks at its games, and how often it prints
  // its status line.
  static constexpr int kPassMs = 20;
  static constexpr int kStatusMs = 1000;

  // Loads the description. A file that cannot be read prints "# error N:
  // text: <file>", one that is not well-formed (an include loop included)
  // or has no "tourney" element "# error loading <file>", and either
  // leaves the tournament with nothing to do, as does a clock value that
  // cannot be played ("# error tourney value: clock/<attribute>"). A clock
  // without "options" is ignored, and a line says so.
  clsTourney(int32_t number, const zorbbase::clsString& file);
  // Stops the tournament (games aborted and joined), then frees it.
  ~clsTourney() override;
  clsTourney(const clsTourney&) = delete;
  clsTourney& operator=(const clsTourney&) = delete;

  // The thread body: Play, then every game aborted and joined and the log
  // file written (none when the tournament was refused). An exception out
  // of Play is printed and logged as "# error tourney: <what>" and makes the
  // exit status 1. True.
  bool Run() override;
  // Asks the thread to end; does not wait. The thread then aborts its
  // running games, joins them and writes the log file. True.
  bool Stop() override;
  // Whether the tournament description could be read.
  bool Loaded() const { return tourneyNode != nullptr; }
  // Whether the description could be read and names at least two active
  // engines; prints why not for too few (the constructor has printed why
  // it could not be read).
  bool CanPlay();
  // What tournament mode exits with once the thread has ended: 0 when it
  // played, 1 when the description was refused, nothing could be played or
  // the tournament failed, 2 when a file of the tournament could not be
  // written.
  int ExitStatus() const;
  // Asks every game to end as aborted; a game that has ended keeps its
  // result. Only on the tournament's thread, which owns the games.
  void StopGames();

  // --- set-up, the steps of Run (public for the tests) ---------------------
  // Settings from the "tourney" element; false when there is none.
  bool ReadSettings();
  // Players from "engines" (logged and echoed); false without "engines".
  bool ReadPlayers();
  // Whether the players and the log folder allow playing: at least two
  // players, and the log folder made (with its parents) when there is one.
  // Prints why not.
  bool ReadyToPlay();
  // One game per pairing, keyed "white-black" by player index.
  void CreateGames();
  // The pairings of a tournament of `count` players, white index first, in
  // game-number order: every ordered pair in a round robin, only the pairs
  // with player 0 in a gauntlet or learning tournament.
  static std::vector<std::pair<int, int>> Pairings(int count, int32_t kind);
  // pgnBase ".R" round ".G" game ".pgn".
  zorbbase::clsString GamePgnPath(int32_t round, int32_t gameNumber) const;

  // --- the log -------------------------------------------------------------
  // Prints the log line of a game (0: the tournament itself) and keeps it
  // for the log file when there is one.
  void Log(int32_t game, const zorbbase::clsString& text);
  // Writes every line kept so far to the log file (CR LF after each); a
  // failure is printed and remembered for the exit status.
  void FlushLog();
  // The kept log lines.
  zorbbase::clsCStrings LogLines();

  // --- rounds and standings (tourneyrounds.cpp) ------------------------------
  bool PlayRounds();
  // A tournament of type "learning" (games/learning.cpp): five parameter
  // vectors, each written to soulFile before a full set of rounds, evolve
  // over 100 generations toward the best-scoring one. True.
  bool Learn();
  zorbbase::clsString soulFile{"soul.txt"};
  int32_t FirstPlayerScore();
  // Fills tags with those of the k-th game (from 1) of the current round,
  // in order, the description's extra tags applied.
  void RoundTags(int32_t k, const clsPlayer& white, const clsPlayer& black,
                 zorbbase::clsStrings& tags);
  // The "TimeControl" tag of the clock as played: "[moves/]seconds[+increment]",
  // a sub-second part written as a decimal fraction ("60+0.5", "10/3.5").
  zorbbase::clsString TimeControlTag() const;
  // The standings lines: each player's name, ": " and score, in player order.
  void LogStandings();

  int32_t number;
  std::atomic<int32_t> currentRound{0};
  int32_t rounds = 1;
  int32_t threads = 1;
  bool echoGames = false;
  zorbbase::clsString pgnBase;
  int32_t clockMoves = 0;
  int32_t clockGameMs = kDefaultGameMs;
  int32_t clockIncrementMs = 0;
  zorbbase::clsTimer timer;
  zorbbase::clsXML settings;
  zorbbase::clsXML* tourneyNode = nullptr;  // in settings, not owned
  zorbbase::clsString logFolder;
  zorbbase::clsString logFile;
  zorbbase::clsString name;
  zorbbase::clsCollection<clsPlayer> players;     // owned, keyed by name
  zorbbase::clsCollection<clsTourneyGame> games;  // owned, keyed "white-black"
  int32_t type = kRoundRobin;

 protected:
  // The tournament itself: set-up, then the rounds and standings, or the
  // learning generations.
  virtual void Play();

 private:
  // Prints "# error tourney: <what>" once and keeps it as a log line; the
  // exit status becomes 1.
  void Fail(const zorbbase::clsString& what);
  // The log line of a game: tournament number, elapsed ms, round, game,
  // "-" and the text, separated by TABs.
  zorbbase::clsString LogLine(int32_t game, const zorbbase::clsString& text) const;
  // Keeps a log line for the log file when there is one.
  void KeepLogLine(const zorbbase::clsString& line);
  // False, with the error printed, when a clock value cannot be played:
  // one that is not a whole number up to the 32-bit limit, game_ms at or
  // below 0, a negative increment_ms or moves_per_second. A clock without
  // "options" is not read: a line says it is ignored, and the result is
  // true.
  bool ClockValuesPlayable();
  void ReadOptions(zorbbase::clsXML& options);
  // Sets logFile to "<logfolder>/<name>.log", or, when another tournament
  // of this process, running or ended, has taken that one (whatever the
  // spelling of its folder), to "<name>.T<number>.log", or to the first
  // free "<name>.T<number>-<k>.log" (k = 2, 3, ...) when that is taken too.
  // The name is taken once, for as long as the process runs.
  void ClaimLogFile();
  void ReadClock();
  void AddPlayer(zorbbase::clsXML& engine, int count);
  void PlayRound();
  void PrepareRound();
  // Starts the game, unless the tournament is stopping; true when it runs.
  bool StartGame(clsTourneyGame& game);
  // Logs a finished game's result line and writes the log file.
  void ReportResult(clsTourneyGame& game);
  // Aborts every running game and waits for each.
  void AbortAndJoinGames();
  bool Stopping() const { return stopRequested.load(); }

  zorbbase::clsString file;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> refused{false};      // nothing could be played
  std::atomic<bool> failed{false};       // Play ended by an exception
  std::atomic<bool> writeFailed{false};  // a PGN, game log or the log was not written
  zorbbase::clsMutex logLock;  // guards logLines
  zorbbase::clsCStrings logLines;
};

}  // namespace zrbChess
