#include "games/tourneygame.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "base/clock.h"
#include "base/console.h"
#include "base/spawn.h"
#include "games/pgn.h"
#include "games/savefile.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

// Plies without a pawn move or capture after which a draw may be claimed.
constexpr int32_t kFiftyMovePlies = 100;

bool BeginsWith(const clsString& text, const char* prefix) {
  const int length = static_cast<int>(strlen(prefix));
  return text.GetLength() >= length && zorbbase::CompareBytesNoCase(text.data, prefix, length) == 0;
}

clsString Quoted(const clsString& text) { return text.Quoted('\''); }

// A clock after adding ms, kept within 32 bits.
int32_t AddMs(int32_t clockMs, int64_t ms) {
  return static_cast<int32_t>(std::clamp<int64_t>(clockMs + ms, INT32_MIN, INT32_MAX));
}

}  // namespace

clsTourneyGame::clsTourneyGame(int32_t number, int32_t moves, int32_t gameMs, int32_t incrementMs,
                               clsPlayer* whitePlayer, clsPlayer* blackPlayer, const clsString& pgnPath)
    : gameNumber(number),
      clockMoves(moves),
      clockGameMs(gameMs),
      clockIncrementMs(incrementMs),
      white(whitePlayer),
      black(blackPlayer),
      pgnFile(pgnPath) {
  referee.LoadFEN(kStartPositionFen);
}

clsTourneyGame::~clsTourneyGame() {
  Stop();
  Join();
}

bool clsTourneyGame::Stop() {
  abortRequested = true;
  return zorbbase::clsThread::Stop();
}

void clsTourneyGame::Clear(bool keepTags) {
  clsGame::Clear(keepTags);
  positionHashes.clear();
  gameLog.Clear(false);
  startFailure = clsString();
  finished = false;
  filesSaved = true;
  engineLogBytes = linesNotLogged = 0;
  chargedMs[0] = chargedMs[1] = linePauseMs[0] = linePauseMs[1] = 0;
  sideToMove = 0;
  moveNumber = 0;
}

void clsTourneyGame::Prepare(const clsString& pgnPath) {
  pgnFile = pgnPath;
  Clear(false);
  abortRequested = false;
}

void clsTourneyGame::LogEngineLine(int32_t logSide, const clsString& text) {
  if (engineLogBytes >= kMaxEngineLogBytes) {
    ++linesNotLogged;
    return;
  }
  engineLogBytes += text.GetLength();
  LogLine(logSide, text);
}

void clsTourneyGame::LogLine(int32_t logSide, const clsString& text) {
  if (linesNotLogged > 0) {
    const int64_t left = linesNotLogged;
    linesNotLogged = 0;
    LogLine(kGameSide, clsString("\xE2\x80\xA6 ") + clsString(left) + " lines not logged");
  }
  static const char* const kLetters[3] = {"W", "B", "-"};
  const char* letter = logSide >= 0 && logSide <= 2 ? kLetters[logSide] : "-";
  const clsString line = clsString(letter) + "\t" + text;
  gameLog.Add(line);
  if (echo || text.Compare("forfeit", zorbbase::cmpContains) == 1) {
    zorbbase::Say(clsString("#\tG") + clsString(gameNumber) + "\t" + line);
  }
}

bool clsTourneyGame::StartEngine(clsEngineInterface& adapter, int32_t adapterSide) {
  adapter.side = adapterSide;
  adapter.ownTimeMs = adapter.opponentTimeMs = clockGameMs;
  adapter.ownIncrementMs = adapter.opponentIncrementMs = clockIncrementMs;
  adapter.periodMoves = clockMoves;
  adapter.Launch();
  LogLine(adapterSide, clsString("waiting for ") + Quoted(adapter.name) + " initialization...");
  PauseUnlessAborted(kLaunchPauseMs);
  adapter.Handshake();
  if (!AwaitStartup(adapter)) return false;
  adapter.NewGame();
  return AwaitStartup(adapter);  // UCI: the answer to "isready" after the new game
}

bool clsTourneyGame::AwaitStartup(clsEngineInterface& adapter) {
  while (!abortRequested) {
    const bool ended = adapter.ended;
    adapter.ReadLine();
    const clsEngineInterface::Startup state = adapter.StartupAt(zorbbase::NowMs());
    if (state != clsEngineInterface::Startup::kWaiting) return state == clsEngineInterface::Startup::kReady;
    // An engine that has ended with nothing left to read will never answer.
    if (ended && !adapter.lineTaken) return false;
    if (!adapter.lineTaken) zorbbase::SleepMs(1);
  }
  return false;
}

void clsTourneyGame::EndUnstarted(int32_t failedSide) {
  sideToMove = failedSide;
  if (abortRequested) {
    EndGame(kResultAborted);
    return;
  }
  const clsString why = adapters[failedSide]->StartFailure();
  // On one line, whatever the program's path holds, so that the logs' records stay whole.
  const clsString line =
      ControlsAsBlanks(adapters[failedSide]->name + " has not started" + (why.HasText() ? ": " + why : clsString()));
  LogLine(failedSide, line);
  if (why.HasText()) startFailure = line;
  EndGame(SideFlags(kBlackWins | kReasonCrash, kWhiteWins | kReasonCrash));
}

void clsTourneyGame::PauseUnlessAborted(int ms) {
  const int64_t until = zorbbase::NowMs() + ms;
  while (!abortRequested && zorbbase::NowMs() < until) zorbbase::SleepMs(5);
}

std::unique_ptr<clsEngineInterface> clsTourneyGame::BuildAdapter(clsPlayer& player, int32_t adapterSide) {
  std::unique_ptr<clsEngineInterface> adapter;
  if (IsWord(player.protocol, "embedded")) {
    adapter = std::make_unique<clsEmbeddedEngine>(player.name, this);
  } else {
    auto external = std::make_unique<clsExternalEngine>(player.name, this);
    external->programPath = player.filename;
    external->parameters = player.parameters;
    adapter = std::move(external);
  }
  const bool uci = IsWord(player.protocol, "uci");
  adapter->protocol = uci ? clsEngineInterface::kUci : clsEngineInterface::kXboard;
  adapter->side = adapterSide;
  return adapter;
}

bool clsTourneyGame::Run() {
  std::unique_ptr<clsEngineInterface> owned[2];
  try {
    Clear(true);
    referee.LoadFEN(kStartPositionFen);
    if (white == nullptr || black == nullptr) return false;
    LogLine(kGameSide, clsString("new match: ") + Quoted(white->name) + " vs " + Quoted(black->name));
    clsPlayer* players[2] = {white, black};
    for (int32_t s = 0; s < 2; ++s) {
      owned[s] = BuildAdapter(*players[s], s);
      adapters[s] = owned[s].get();
    }
    // The clocks start once both engines are ready: start-up is never timed.
    for (int32_t s = 0; s < 2 && resultFlags == kResultUnknown; ++s) {
      if (!StartEngine(*adapters[s], s)) EndUnstarted(s);
    }
    if (resultFlags == kResultUnknown) PlayMoves();
    ScorePoints();
  } catch (...) {
    LogLine(kGameSide, "game aborted do to software exception!");
    SetResult(kResultAborted);
  }
  current = adapters[0] = adapters[1] = nullptr;
  owned[0].reset();  // each engine program gets "quit" and is ended
  owned[1].reset();
  SaveGame();
  finished = true;
  return (resultFlags & (kResultUnknown | kResultAborted)) == 0;
}

void clsTourneyGame::RestartMoveClock() { moveStart = zorbbase::NowMs(); }

// The engine thinks from the moment the last line of its turn was written;
// the pauses between the lines before it are not its time.
int64_t clsTourneyGame::Elapsed(int64_t untilMs) const {
  return std::max<int64_t>(untilMs - std::max(moveStart, current->turnSentMs), 0);
}

void clsTourneyGame::PlayMoves() {
  halfMoveCount = halfMoveCountBefore = 0;
  heldCommands[0] = heldCommands[1] = clsString();
  startKey = RepetitionKeyOf(referee);
  sideToMove = 0;
  moveNumber = 0;
  current = adapters[0];
  RestartMoveClock();
  current->Go();
  while (GetState() == 1 && resultFlags == kResultUnknown && current != nullptr) {
    if (!PollTurn()) zorbbase::SleepMs(1);
  }
  if (resultFlags == kResultUnknown && abortRequested) EndGame(kResultAborted);
  for (int s = 0; s < 2; ++s) linePauseMs[s] = adapters[s]->pausedMs;
}

// One pass of the game loop: the lines of the side that has just moved,
// then every line the side to move has written, then the clock: a line is
// timed by its arrival, and with no line left, now (as it was before the
// read) is. False when nothing happened.
bool clsTourneyGame::PollTurn() {
  const int32_t mover = sideToMove;
  if (abortRequested) {
    EndGame(kResultAborted);
    return true;
  }
  const bool watched = WatchWaitingSide();
  if (resultFlags != kResultUnknown) return true;
  // The end is noted before the read: a program that had ended by then has
  // left everything it wrote in the buffer, so an empty read means that
  // nothing more will come (a last "move" or "resign" still counts).
  const bool ended = current->ended;
  const int64_t now = zorbbase::NowMs();
  const clsString command = DrainCommand();
  const int64_t elapsed = Elapsed(current->lineTaken ? current->lastLineArrivedMs : now);
  if (elapsed > current->ownTimeMs) {
    const clsString overrun = clsString(elapsed) + ">" + clsString(current->ownTimeMs);
    tags.Put("Forfeit_ms", overrun, true);
    LogLine(mover, current->name + " forfeits on time (" + overrun + ")");
    EndGame(SideFlags(kBlackWins | kReasonForfeit, kWhiteWins | kReasonForfeit));
    return true;
  }
  if (command.HasText()) {
    HandleCommand(command, mover);
    return true;
  }
  if (ended && !current->lineTaken) {
    LogLine(mover, current->name + " has crashed!");
    EndGame(SideFlags(kBlackWins | kReasonCrash, kWhiteWins | kReasonCrash));
    return true;
  }
  return current->lineTaken || watched;
}

// The side that made the last move writes a resignation or result claim
// right after its move, while its opponent thinks. Read before the
// opponent's move, it is judged on the position that move made, which is
// still the referee's. Every line that came before this pass is read (the
// first later one ends the pass), so a claim is never left behind the
// engine's thinking output while the opponent's move is read, and a flood
// never holds up the side to move. A move out of turn waits for the side's
// next turn, and nothing more is read from it before then, so that its
// lines keep their order. Before the first move nobody has moved yet.
bool clsTourneyGame::WatchWaitingSide() {
  const int32_t waiting = sideToMove ^ 1;
  if (positionHashes.empty() || heldCommands[waiting].HasText()) return false;
  clsEngineInterface* engine = adapters[waiting];
  const int64_t passStart = zorbbase::NowMs();
  bool taken = false;
  for (;;) {
    const clsString command = engine->ReadLine();
    if (!engine->lineTaken) break;
    taken = true;
    if (command.HasText()) {
      if (IsWord(SplitFirstWord(command).word, "move")) {
        heldCommands[waiting] = command;
      } else {
        HandleCommand(command, waiting);
      }
      break;
    }
    if (engine->lastLineArrivedMs > passStart) break;
  }
  return taken;
}

// Takes lines of the side to move until one is a command, none is left, or
// one came after the side's time had run out. A command it wrote before its
// turn comes first.
clsString clsTourneyGame::DrainCommand() {
  clsString& held = heldCommands[sideToMove];
  if (held.HasText()) {
    const clsString command = held;
    held = clsString();
    current->lineTaken = true;
    return command;
  }
  for (;;) {
    clsString command = current->ReadLine();
    if (command.HasText() || !current->lineTaken) return command;
    if (Elapsed(current->lastLineArrivedMs) > current->ownTimeMs) return clsString();
  }
}

void clsTourneyGame::HandleCommand(const clsString& command, int32_t side) {
  const clsLineWords words = SplitFirstWord(command);
  clsString rest = words.rest;
  rest.Trim(' ');
  LogLine(side, command);
  if (IsWord(words.word, "move")) {
    HandleMove(rest);
  } else if (IsWord(words.word, "resign")) {
    EndGame(SideFlags(side, kBlackWins | kReasonResign, kWhiteWins | kReasonResign));
  } else if (IsWord(words.word, "result")) {
    HandleClaim(rest, side);
  }
}

// The result for the side to move losing (White to move: whiteLoses).
int32_t clsTourneyGame::SideFlags(int32_t whiteLoses, int32_t blackLoses) const {
  return SideFlags(sideToMove, whiteLoses, blackLoses);
}

// The result for loser (a side) losing.
int32_t clsTourneyGame::SideFlags(int32_t loser, int32_t whiteLoses, int32_t blackLoses) {
  return loser == 0 ? whiteLoses : blackLoses;
}

// A draw is accepted only when the rules say so; a side may concede, but
// never claim its own win. An engine may claim right after its move and
// still be read only at its next turn, after the opponent's reply: a claim
// of the side to move also holds when the draw held on the position its
// own last move made.
void clsTourneyGame::HandleClaim(const clsString& rest, int32_t claimant) {
  if (BeginsWith(rest, "1/2-1/2")) {
    const size_t plies = positionHashes.size();
    int32_t draw = ClaimableDraw(plies, halfMoveCount);
    if (draw == 0 && claimant == sideToMove && plies >= 2) draw = ClaimableDraw(plies - 1, halfMoveCountBefore);
    if (draw != 0) EndGame(draw);
  } else if (claimant == 1 && BeginsWith(rest, "1-0")) {
    EndGame(kWhiteWins | kReasonResign);
  } else if (claimant == 0 && BeginsWith(rest, "0-1")) {
    EndGame(kBlackWins | kReasonResign);
  }
}

// Material is never won back, so what is insufficient now was before.
int32_t clsTourneyGame::ClaimableDraw(size_t plies, int32_t quietPlies) const {
  if (IsInsufficientMaterial(referee.position)) return kResultDraw | kReasonMaterial;
  if (plies > 0) {
    const clsRepetitionKey& key = positionHashes[plies - 1];
    if (CountOccurrences(positionHashes, plies, key) + (startKey == key) >= 3) return kResultDraw | kReasonRepetition;
  }
  return quietPlies >= kFiftyMovePlies ? kResultDraw | kReasonFiftyMoves : 0;
}

void clsTourneyGame::HandleMove(const clsString& rest) {
  const int64_t elapsed = Elapsed(current->lastLineArrivedMs);
  chargedMs[sideToMove] += elapsed;
  current->ownTimeMs = AddMs(current->ownTimeMs, clockIncrementMs - elapsed);
  clsString move = rest.Before(' ');
  move.RemoveChar('=');
  const bool resets = ResetsFiftyMoveCount(referee, move);
  if (!move.HasText() || !referee.PlayMove(move)) {
    EndGame(SideFlags(kBlackWins | kReasonIllegalMove, kWhiteWins | kReasonIllegalMove));
    return;
  }
  halfMoveCountBefore = halfMoveCount;
  halfMoveCount = resets ? 0 : halfMoveCount + 1;
  if (sideToMove == 0) {
    ++moveNumber;
    moveText.Append(clsString(static_cast<int64_t>(moveNumber))).Append(". ", 2);
  }
  StartPeriodIfDue();
  moveText.Append(move).Append(" ", 1);
  positionHashes.push_back(RepetitionKeyOf(referee));
  const int32_t verdict = BoardVerdict();
  if (verdict != 0) {
    EndGame(verdict);
  } else {
    PassMoveOn(move);
  }
}

// moveNumber counts White's moves, so after either side's move it is the
// number of moves that side has played.
void clsTourneyGame::StartPeriodIfDue() {
  if (clockMoves > 0 && moveNumber % clockMoves == 0) current->ownTimeMs = AddMs(current->ownTimeMs, clockGameMs);
}

// Repetition counts the earlier positions from the second entry on and ends
// the game at the fourth occurrence.
int32_t clsTourneyGame::BoardVerdict() {
  const clsRepetitionKey& now = positionHashes.back();
  int repeats = 0;
  for (size_t i = 1; i + 1 < positionHashes.size(); ++i) repeats += positionHashes[i] == now ? 1 : 0;
  if (repeats > 2) return kResultDraw | kReasonRepetition;
  if (IsInsufficientMaterial(referee.position)) return kResultDraw | kReasonMaterial;
  if (HasLegalMove(referee)) return 0;
  if (!IsInCheck(referee)) return kResultDraw | kReasonStalemate;
  // The side now to move is mated: the mover wins.
  return sideToMove == 0 ? kWhiteWins | kReasonMate : kBlackWins | kReasonMate;
}

void clsTourneyGame::PassMoveOn(const clsString& move) {
  const int32_t mover = sideToMove;
  current->SendMove(move, mover);
  sideToMove = mover ^ 1;
  clsEngineInterface* previous = current;
  current = adapters[mover ^ 1];
  current->opponentTimeMs = previous->ownTimeMs;
  current->opponentIncrementMs = previous->ownIncrementMs;
  RestartMoveClock();
  current->SendMove(move, mover);
}

void clsTourneyGame::EndGame(int32_t flags) {
  SetResult(flags);
  LogLine(kGameSide, ResultText() + " " + ReasonText());
}

void clsTourneyGame::ScorePoints() {
  if (resultFlags == kResultUnknown) return;
  const int32_t points[2] = {ResultPoints(resultFlags, 0), ResultPoints(resultFlags, 1)};
  clsPlayer* players[2] = {white, black};
  for (int s = 0; s < 2; ++s) {
    const int32_t total = players[s]->AddScore(points[s]);
    LogLine(kGameSide, Quoted(players[s]->name) + " result " + clsString(points[s]) + " score " + clsString(total));
  }
}

void clsTourneyGame::SaveGame() {
  if (!pgnFile.HasText()) return;
  clsString logPath(pgnFile);
  logPath.SetExtension(".log");
  const bool logSaved = SaveLines(logPath, gameLog, "\r\n");
  filesSaved = SaveWholeFile(pgnFile, WritePGN()) && logSaved;
}

}  // namespace zrbChess
