// Tournament set-up: loading the description, reading the settings and the
// players, pairing them into games, and stopping.
#include "games/tourney.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/console.h"
#include "base/directory.h"
#include "games/pgn.h"
#include "games/savefile.h"
#include "games/tourneygame.h"

namespace zrbChess {

using zorbbase::clsString;
using zorbbase::clsXML;

namespace {

// The text of the first element of that name below node; empty when there
// is none.
clsString ChildText(clsXML& node, const char* childName) {
  const clsXML* child = node.FindNode(childName);
  return child ? child->text : clsString();
}

// The program path a <filename> holds: white space around it, line ends
// included (a CDATA section on lines of its own keeps them), is no part of
// it; quotes around what is left go. White space inside stays.
clsString ProgramPath(const clsString& text) {
  clsString program = clsString::FromView(zorbbase::TrimWhiteSpace(text.View()));
  program.Unquote();
  return program;
}

int32_t ReadInt(const clsString& text) { return zorbbase::TextToInt(text.CharAt(0)); }

// A "clock" attribute: the fallback when it is absent or empty.
int32_t ClockAttribute(const clsXML& clock, const char* attribute, int32_t fallback) {
  const clsString text = clock.GetAttribute(attribute);
  return text.HasText() ? ReadInt(text) : fallback;
}

// Whether text is a whole decimal number (an optional "-", digits and
// nothing else) from least up to the 32-bit limit.
bool IsWholeNumberFrom(const clsString& text, int32_t least) {
  const char* end = text.data + text.GetLength();
  int32_t value = 0;
  const auto [stop, error] = std::from_chars(text.data, end, value);
  return error == std::errc() && stop == end && value >= least;
}

// The log files of this process's tournaments, running or ended, so that
// no tournament writes over the log of another one of the process. A name
// once taken stays taken.
std::mutex logNamesLock;
std::set<std::string> logNamesInUse;
// For each numbered log name "<base>.T<number>" that had to take a "-<k>"
// name, the k to try next: every one below it is taken.
std::map<std::string, int32_t> logSuffixesFrom;

// The canonical path of a log file's folder: relative to the working
// directory, links and ".." resolved. The folder may not exist yet (it is
// made before the first write); its missing part is only normalised, which
// is where the folders made will be.
std::filesystem::path LogFolderKey(const clsString& path) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(path.data).parent_path();
  std::error_code error;
  const fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : folder, error);
  fs::path canonical = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

// A log file's name by the canonical path of its folder.
std::string LogNameKey(const std::filesystem::path& folder, const clsString& path) {
  return (folder / std::filesystem::path(path.data).filename()).string();
}

// The k-th log name of a tournament (from 0): "<base>.log",
// "<base>.T<number>.log", then "<base>.T<number>-<k>.log" for k = 2, 3, ...
// All of them lie in one folder.
clsString LogName(const clsString& base, int32_t number, int32_t k) {
  if (k == 0) return base + ".log";
  const clsString numbered = base + ".T" + clsString(number);
  return (k == 1 ? numbered : numbered + "-" + clsString(k)) + ".log";
}

// The first log name of a tournament that no tournament of this process
// has taken, now taken.
clsString ClaimLogName(const clsString& base, int32_t number) {
  const std::filesystem::path folder = LogFolderKey(LogName(base, number, 0));
  const auto take = [&](int32_t k) {
    return logNamesInUse.insert(LogNameKey(folder, LogName(base, number, k))).second;
  };
  const std::lock_guard<std::mutex> guard(logNamesLock);
  if (take(0)) return LogName(base, number, 0);
  if (take(1)) return LogName(base, number, 1);
  int32_t& k = logSuffixesFrom.try_emplace(LogNameKey(folder, LogName(base, number, 1)), 2).first->second;
  while (!take(k)) ++k;
  return LogName(base, number, k++);
}

constexpr const char* kTooFewEngines = "# error tourney: fewer than two engines";
constexpr const char* kClockIgnored = "# clock ignored: the description has no <options>";

// An engine element that takes part.
bool IsActive(const clsXML* engine) { return engine && IsWord(engine->GetAttribute("active"), "true"); }

int32_t KindOf(const clsString& text) {
  if (IsWord(text, "gauntlet")) return clsTourney::kGauntlet;
  if (IsWord(text, "learning")) return clsTourney::kLearning;
  return clsTourney::kRoundRobin;
}

}  // namespace

clsTourney::clsTourney(int32_t tourneyNumber, const clsString& descriptionFile)
    : number(tourneyNumber), file(descriptionFile) {
  int error = 0;
  const int result = settings.LoadFromFile(file, error);
  if (result == clsXML::kParsed) tourneyNode = settings.FindNode("tourney");
  if (result == clsXML::kFileError) {
    zorbbase::Say(zorbbase::FileErrorText(error, file));
  } else if (tourneyNode == nullptr) {
    zorbbase::Say(clsString("# error loading ") + file);
  } else if (!ClockValuesPlayable()) {
    tourneyNode = nullptr;
  }
}

// The clock is read from the options only: without them it is said to be
// ignored, whatever it holds.
bool clsTourney::ClockValuesPlayable() {
  const clsXML* clock = tourneyNode->FindNode("clock");
  if (clock == nullptr) return true;
  if (tourneyNode->FindNode("options") == nullptr) {
    zorbbase::Say(kClockIgnored);
    return true;
  }
  static const struct {
    const char* attribute;
    int32_t least;  // the smallest value that can be played
  } kLimits[] = {{"game_ms", 1}, {"increment_ms", 0}, {"moves_per_second", 0}};
  for (const auto& limit : kLimits) {
    const clsString text = clock->GetAttribute(limit.attribute);
    if (!text.HasText() || IsWholeNumberFrom(text, limit.least)) continue;
    zorbbase::Say(clsString("# error tourney value: clock/") + limit.attribute);
    return false;
  }
  return true;
}

bool clsTourney::CanPlay() {
  if (!Loaded()) return false;
  clsXML* engines = settings.FindNode("tourney/engines");
  zorbbase::clsXMLCollection found;
  if (engines != nullptr) engines->FindAll("engine", found);
  int active = 0;
  for (int i = 0; i < found.count; ++i) active += IsActive(found.items[i]);
  if (active >= 2) return true;
  zorbbase::Say(kTooFewEngines);
  return false;
}

int clsTourney::ExitStatus() const {
  if (!Loaded() || refused || failed) return 1;
  return writeFailed ? 2 : 0;
}

// The log file stays claimed: a later tournament of the name writes its own.
clsTourney::~clsTourney() {
  Stop();
  Join();
  games.Clear(true);
}

// The games belong to the tournament's thread: it sees the flag within a
// pass of its round loop, aborts and joins its games and ends.
bool clsTourney::Stop() {
  stopRequested.store(true);
  return clsThread::Stop();
}

void clsTourney::StopGames() {
  for (int i = 0; i < games.count; ++i) {
    if (clsTourneyGame* game = games.GetItem(i)) game->Stop();
  }
}

bool clsTourney::Run() {
  try {
    Play();
  } catch (const std::exception& error) {
    Fail(error.what());
  } catch (...) {
    Fail("unknown exception");
  }
  AbortAndJoinGames();  // nothing runs on once the body has ended; each game ends its engines
  if (Stopping() && Loaded()) Log(0, "cancel");
  if (!refused) FlushLog();  // a refused tournament makes no files
  return true;
}

// A description without "engines" is refused as one with fewer than two.
void clsTourney::Play() {
  if (!ReadSettings()) return;
  ReadPlayers();
  if (!ReadyToPlay()) return;
  CreateGames();
  if (type != kLearning) {
    PlayRounds();
    currentRound = rounds;
    if (!Stopping()) LogStandings();
  } else {
    Learn();
    if (!Stopping()) Log(0, "----------------- learning has finished");
  }
  zorbbase::Say("# end");
}

void clsTourney::Fail(const clsString& what) {
  failed = true;
  const clsString text = clsString("# error tourney: ") + what;
  zorbbase::Say(text);
  KeepLogLine(LogLine(0, text));
}

bool clsTourney::ReadSettings() {
  threads = 1;
  timer.Reset();
  {
    zorbbase::clsMutexGuard guard(logLock);
    if (guard) logLines.Clear(true);
  }
  clockMoves = 0;
  clockGameMs = kDefaultGameMs;
  clockIncrementMs = 0;
  currentRound = 0;
  if (tourneyNode == nullptr) return false;
  name = tourneyNode->GetAttribute("name");
  rounds = 1;
  type = KindOf(tourneyNode->GetAttribute("type"));
  if (clsXML* options = tourneyNode->FindNode("options")) ReadOptions(*options);
  return true;
}

void clsTourney::ReadOptions(clsXML& options) {
  if (const clsXML* roundsNode = options.FindNode("rounds")) rounds = ReadInt(roundsNode->text);
  echoGames = IsWord(ChildText(options, "echo"), "true");
  logFolder = ChildText(options, "logfolder");
  if (logFolder.HasText()) ClaimLogFile();
  ReadClock();
  if (const clsXML* threadsNode = options.FindNode("threads")) threads = ReadInt(threadsNode->text);
  if (threads < 1) threads = 1;
}

void clsTourney::ClaimLogFile() {
  if (logFile.HasText()) return;  // settings read again: the tournament keeps its own
  logFile = ClaimLogName(zorbbase::CombinePath(logFolder, name), number);
}

void clsTourney::ReadClock() {
  const clsXML* clock = tourneyNode->FindNode("clock");
  if (clock == nullptr) return;
  clockMoves = ClockAttribute(*clock, "moves_per_second", 0);
  clockGameMs = ClockAttribute(*clock, "game_ms", kClockAttributeGameMs);
  clockIncrementMs = ClockAttribute(*clock, "increment_ms", 0);
}

bool clsTourney::ReadPlayers() {
  clsXML* engines = settings.FindNode("tourney/engines");
  if (engines == nullptr) return false;
  Log(0, clsString("tourney ") + ControlsAsBlanks(name));
  zorbbase::Say(engines->Write(clsString(), true));
  zorbbase::clsXMLCollection found;
  engines->FindAll("engine", found);
  for (int i = 0; i < found.count; ++i) {
    clsXML* engine = found.items[i];
    if (IsActive(engine)) AddPlayer(*engine, i + 1);
  }
  pgnBase = zorbbase::CombinePath(logFolder, name) + ".T" + clsString(number);
  return true;
}

bool clsTourney::ReadyToPlay() {
  refused = true;
  if (players.count < 2) {
    zorbbase::Say(kTooFewEngines);
    return false;
  }
  int error = 0;
  if (logFolder.HasText() && !zorbbase::CreateFolders(logFolder, error)) {
    zorbbase::Say(clsString("# error log folder: ") + logFolder + ": " + clsString(strerror(error)));
    return false;
  }
  refused = false;
  return true;
}

void clsTourney::AddPlayer(clsXML& engine, int count) {
  auto* player = new clsPlayer();
  // The name, and the path as logged, on one line, so that the log's
  // records and the game logs stay whole.
  player->name = ControlsAsBlanks(engine.GetAttribute("name"));
  player->protocol = engine.GetAttribute("protocol");
  player->parameters = ChildText(engine, "parameters");
  player->filename = ProgramPath(ChildText(engine, "filename"));
  Log(0, clsString("engine ") + clsString(count) + "\t" + player->name + "\t" + ControlsAsBlanks(player->filename));
  players.AddByName(player->name, player);
}

std::vector<std::pair<int, int>> clsTourney::Pairings(int count, int32_t kind) {
  std::vector<std::pair<int, int>> pairs;
  for (int white = 0; white < count; ++white) {
    for (int black = 0; black < count; ++black) {
      if (white == black) continue;
      if (kind != kRoundRobin && white != 0 && black != 0) continue;
      pairs.emplace_back(white, black);
    }
  }
  return pairs;
}

clsString clsTourney::GamePgnPath(int32_t round, int32_t gameNumber) const {
  return pgnBase + ".R" + clsString(round) + ".G" + clsString(gameNumber) + ".pgn";
}

void clsTourney::CreateGames() {
  Log(0, "creating games");
  for (const auto& [white, black] : Pairings(players.count, type)) {
    const int32_t gameNumber = games.count + 1;
    auto* game = new clsTourneyGame(gameNumber, clockMoves, clockGameMs, clockIncrementMs,
                                    players.GetItem(white), players.GetItem(black),
                                    GamePgnPath(currentRound, gameNumber));
    game->echo = echoGames;
    games.AddByName(clsString(white) + "-" + clsString(black), game);
  }
  Log(0, clsString(games.count) + " games created");
  Log(0, clsString(' ', 10) + "-" + clsString(' ', 3) + "_");
  Log(0, clsString(' ', 8) + "[(|) (|)]" + clsString(' ', 7) + "\"IN MOTO L'OROLOGIO DEL BIANCO!\"");
  Log(0, clsString('_', 25));
}

clsString clsTourney::LogLine(int32_t game, const clsString& text) const {
  return clsString(number) + "\t" + clsString(timer.Elapsed()) + "\t" + clsString(currentRound.load()) + "\t" +
         clsString(game) + "\t-\t" + text;
}

void clsTourney::KeepLogLine(const clsString& line) {
  if (!logFile.HasText()) return;
  zorbbase::clsMutexGuard guard(logLock);
  if (guard) logLines.Add(line);
}

void clsTourney::Log(int32_t game, const clsString& text) {
  const clsString line = LogLine(game, text);
  zorbbase::Say(line);
  KeepLogLine(line);
}

void clsTourney::FlushLog() {
  if (!logFile.HasText()) return;
  zorbbase::clsMutexGuard guard(logLock);
  if (guard && !SaveLines(logFile, logLines, "\r\n")) writeFailed = true;
}

zorbbase::clsCStrings clsTourney::LogLines() {
  zorbbase::clsCStrings copy;
  zorbbase::clsMutexGuard guard(logLock);
  for (int i = 0; guard && i < logLines.count; ++i) copy.Add(logLines.GetAt(i));
  return copy;
}

}  // namespace zrbChess
