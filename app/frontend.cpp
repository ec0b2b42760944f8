// The front end's life cycle and its protocol loop: construction, the
// thread body, the search watch that prints the engine's moves, and the
// helpers every command shares (position text, pings, thinking lines).
#include "app/frontend.h"

#include <cstring>

#include "base/clock.h"
#include "base/spawn.h"
#include "base/signals.h"
#include "base/startup.h"
#include "base/stdin.h"
#include "chess/version.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

}  // namespace

clsTavolen::clsTavolen(const zorbbase::clsStrings& arguments)
    : engine(&share, arguments) {
  options.AddAll(arguments);
  logFile = options.GetValue("-log");
  SizeShare();
  SetBoard(kStartPositionFen);
  const clsString soul = options.GetValue("-soul");
  if (soul.HasText()) ChooseSoul(engine, soul);
}

clsTavolen::~clsTavolen() {
  Stop();  // the loop ends at its next pass; then nothing starts a search
  Join();
  tourneys.Clear(true);  // each tournament stops and joins its games first
  engine.StopSearch();
  StopReader();
  zorbbase::SleepMs(200);
  Print("# bye bye");
  zorbbase::Console().Flush();
}

// The shared table: "memory" MiB read like atoi (64 when absent or empty),
// a negative size counting as none.
void clsTavolen::SizeShare() {
  const clsString memory = options.GetValue("memory");
  int megabytes = memory.HasText() ? zorbbase::TextToInt(memory.data) : kDefaultTableMegabytes;
  if (megabytes < 0) megabytes = 0;
  share.SetSize(megabytes);
  if (share.entryCount == 0) return;
  Print(clsString("# TT ") + clsString(static_cast<int64_t>(share.entryCount)) + " entries - " +
        clsString(static_cast<int64_t>(share.tableBytes >> 20)) + " MiB");
}

bool clsTavolen::Run() {
  PrintBanner();
  const clsString use = options.GetValue("-use");
  if (use.HasText() && zorbbase::CompareNoCase(use.data, "tourney") == 0) {
    RunTourneyMode();
  } else {
    RunProtocol();
  }
  Print("# end");
  return true;
}

void clsTavolen::PrintBanner() {
  Print(clsString("# ") + kProgramName + " - a chess engine for the xboard protocol");
  Print("# zlib compression library by Jean-loup Gailly and Mark Adler");
  Print("# crypt: MD5 message-digest algorithm by Ronald L. Rivest");
  Print("# xorshift random generators by George Marsaglia, xorshift128+ by Sebastiano Vigna");
}

void clsTavolen::RunProtocol() {
  const clsString soulToLoad = options.GetValue("-load");
  if (soulToLoad.HasText()) ExecuteLine(clsString("\\loadsoul ") + soulToLoad);
  ExecuteLine("new");
  zorbbase::StdIn().Start();
  while (GetState() == 1) {
    WatchSearch();
    zorbbase::SleepMs(1);
    if (const int signal = zorbbase::CaughtStopSignal()) {
      StopBySignal(signal);
      break;
    }
    const bool inputEnded = zorbbase::StdIn().InputEnded();
    const clsString line = zorbbase::clsStdInThread::GetLine(false);
    if (line.HasText()) {
      if (ExecuteLine(line) == kCommandQuit) break;
    } else if (inputEnded && !TestUnderWay()) {
      // The end of input quits, but an EPD test goes on to its results.
      ExecuteLine("quit");
      break;
    }
  }
  StopReader();
}

// A stop signal caught once a tournament was started: the tournaments end
// as a stop request ends them (games aborted and joined, engines ended,
// logs written), then the program exits with 128 + signal.
void clsTavolen::StopBySignal(int signal) {
  Print(clsString("# stopped by signal ") + clsString(signal));
  tourneys.Clear(true);
  exitStatus = 128 + signal;
}

// No input is read: the tournament runs on its own threads while this one
// waits for its end (or a stop signal, which ends it early).
void clsTavolen::RunTourneyMode() {
  zorbbase::CatchStopSignals();
  const int before = tourneys.count;
  ExecuteLine(clsString("\\tourney ") + options.GetValue("-ini"));
  clsTourney* tourney = tourneys.count > before ? tourneys.GetItem(tourneys.count - 1) : nullptr;
  if (tourney == nullptr) {
    exitStatus = 1;
    return;
  }
  while (GetState() == 1 && tourney->IsRunning() && zorbbase::CaughtStopSignal() == 0) zorbbase::SleepMs(1);
  const int signal = zorbbase::CaughtStopSignal();
  exitStatus = tourney->ExitStatus();
  if (signal != 0) StopBySignal(signal);
}

void clsTavolen::StopReader() {
  zorbbase::clsStdInThread& reader = zorbbase::StdIn();
  reader.Stop();
  reader.Join();
}

void clsTavolen::WatchSearch() {
  const int64_t now = zorbbase::NowMs();
  if (!engine.IsRunning()) {
    FinishSearch(now);
  } else if (hasDeadline && now > deadline) {
    Print("# time has expired");
    engine.StopSearch();
  } else if (now - lastThinking >= kThinkingIntervalMs) {
    lastThinking = now;
    PrintThinking();
  }
}

void clsTavolen::FinishSearch(int64_t now) {
  if (mode == ModeEngineWhite || mode == ModeEngineBlack) {
    PrintThinking();
    PlayEngineMove(now);
  } else if (mode == ModeEpdTest) {
    PrintThinking();
    ScoreTestMove();
  }
  SendPong();
}

// Takes the finished search's move once; the position before it goes onto
// the history and the stored position text follows the board.
void clsTavolen::PlayEngineMove(int64_t now) {
  clsString text;
  int32_t score = 0;
  engine.BestMoveText(text, true, score);
  if (!text.HasText()) return;
  engine.StopSearch();  // joins the ended search thread before the board changes
  const int64_t elapsed = now - startTime + 1;
  const clsString before = GetCurrentFen();
  if (!engine.PlayMove(text)) {
    Print(clsString("# engine move refused: ") + text);
    return;
  }
  fenHistory.Add(before);
  currentFen.Set(engine.GetFEN());
  ownClock += increment - elapsed;
  Print(engine.StatsText(elapsed));
  Print(clsString("move ") + text);
  if (showBoard) engine.PrintBoard();
}

void clsTavolen::HaltSearch(bool discard) {
  engine.StopSearch();
  if (discard) engine.SetBestMove(nullptr);
}

void clsTavolen::LeavePlay() {
  mode = ModeForce;
  HaltSearch(true);
}

bool clsTavolen::SetBoard(const clsString& fen) {
  const bool loaded = engine.LoadFEN(fen);
  currentFen.Set(engine.GetFEN());
  return loaded;
}

clsString clsTavolen::GetCurrentFen() { return currentFen.Get(); }

void clsTavolen::SendPong() {
  for (int i = 0; i < pendingPings.count; ++i) {
    const clsString text = pendingPings.GetAt(i);
    Print(text.HasText() ? clsString("pong ") + text : clsString("pong"));
  }
  pendingPings.Clear(true);
}

void clsTavolen::PrintThinking() {
  if (!post) return;
  const clsString status = engine.StatusText();
  if (status.HasText()) Print(status);
}

// A tool command's arguments become paths, and the system takes a path
// only up to a NUL byte: a file of another name would be read or written.
// A tool command line holding one is refused before any command sees it.
// A line with neither a blank nor a NUL byte is its own command word and
// is not copied, as a line may be very long.
int clsTavolen::ExecuteLine(const clsString& line) {
  const size_t length = static_cast<size_t>(line.GetLength());
  const bool holdsNul = std::memchr(line.CharAt(0), 0, length) != nullptr;
  if (*line.CharAt(0) == '\\' && holdsNul) {
    Print(clsString("# error: ") + QuotedInput(line.Before(' ')) + " refused: its line holds a NUL byte");
    return kCommandDone;
  }
  if (!holdsNul && std::memchr(line.CharAt(0), ' ', length) == nullptr) return ExecuteCommand(line, clsString());
  return ExecuteCommand(line.Before(' '), line.After(' '));
}

}  // namespace zrbChess
