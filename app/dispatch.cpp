// The command dispatcher: every line the front end receives (xboard
// commands, tool commands and bare coordinate moves) is logged, matched
// against the command table by whole word ignoring ASCII case, and run.
#include <algorithm>
#include <memory>

#include "app/frontend.h"
#include "base/clock.h"
#include "base/numconv.h"
#include "base/signals.h"
#include "base/timer.h"
#include "chess/souls.h"
#include "chess/version.h"

namespace zrbChess {

using zorbbase::clsString;

namespace {

// The feature line around the program's name (myname).
constexpr const char* kFeaturesBeforeName =
    "feature ping=1 setboard=1 done=1 san=0 usermove=1 time=1 draw=1 sigint=0 sigterm=0 "
    "reuse=1 analyze=0 myname=\"";
constexpr const char* kFeaturesAfterName = "\" colors=0 ics=1 name=1 nps=0 debug=1 memory=1 smp=1";

// "usermove", or a word whose second character is a rank digit (e2e4, a1).
bool IsMoveCommand(const clsString& command) {
  if (IsWord(command, "usermove")) return true;
  const char second = *command.CharAt(1);
  return second >= '1' && second <= '8';
}

}  // namespace

zorbbase::clsString QuotedInput(const clsString& text) {
  if (text.GetLength() <= kQuotedInputLimit) return text;
  // A UTF-8 continuation byte (10xxxxxx) is not cut away from its lead
  // byte (11xxxxxx), which stands at most 3 bytes before it. Bytes that are
  // no such character are cut at the limit.
  const auto top2 = [&text](int i) { return static_cast<unsigned char>(text.data[i]) & 0xC0; };
  int cut = kQuotedInputLimit;
  for (int i = kQuotedInputLimit; i > kQuotedInputLimit - 3 && top2(i) == 0x80; --i) {
    if (top2(i - 1) == 0xC0) {
      cut = i - 1;
      break;
    }
  }
  return clsString(text.data, cut) + "...";
}

// The table is searched in this order; the first equal word wins.
const clsTavolen::Command clsTavolen::kCommands[] = {
    {"xboard", &clsTavolen::OnXboard},
    {"?", &clsTavolen::OnMoveNow},
    {"protover", &clsTavolen::OnProtover},
    // The interface's answers to the announced features: nothing to do.
    {"accepted", &clsTavolen::OnNothing},
    {"rejected", &clsTavolen::OnNothing},
    {"ping", &clsTavolen::OnPing},
    {"variant", &clsTavolen::OnNothing},
    {"new", &clsTavolen::OnNew},
    {"quit", &clsTavolen::OnQuit},
    {"force", &clsTavolen::OnForce},
    {"go", &clsTavolen::OnGo},
    {"white", &clsTavolen::OnWhite},
    {"black", &clsTavolen::OnBlack},
    {"level", &clsTavolen::OnLevel},
    {"sd", &clsTavolen::OnDepth},
    {"time", &clsTavolen::OnTime},
    {"otim", &clsTavolen::OnOpponentTime},
    {"draw", &clsTavolen::OnIgnored},
    {"result", &clsTavolen::OnResult},
    {"setboard", &clsTavolen::OnSetBoard},
    {"edit", &clsTavolen::OnIgnored},
    {"hint", &clsTavolen::OnIgnored},
    {"ics", &clsTavolen::OnNothing},
    {"bk", &clsTavolen::OnBook},
    {"undo", &clsTavolen::OnUndo},
    {"remove", &clsTavolen::OnRemove},
    {"easy", &clsTavolen::OnEasy},
    {"hard", &clsTavolen::OnHard},
    {"post", &clsTavolen::OnPost},
    {"nopost", &clsTavolen::OnNoPost},
    {"analyze", &clsTavolen::OnIgnored},
    {"name", &clsTavolen::OnName},
    {"rating", &clsTavolen::OnRating},
    {"computer", &clsTavolen::OnComputer},
    {"memory", &clsTavolen::OnMemory},
    {"option", &clsTavolen::OnOption},
    {"cores", &clsTavolen::OnCores},
    {"perft", &clsTavolen::OnPerft},
    {"divide", &clsTavolen::OnDivide},
    {"\\", &clsTavolen::OnShowBoard},
    {"\\dbg", &clsTavolen::OnDebug},
    {"\\loadsoul", &clsTavolen::OnLoadSoul},
    {"\\epd", &clsTavolen::OnEpd},
    {"\\moves", &clsTavolen::OnMoves},
    {"\\tourney", &clsTavolen::OnTourney},
    {"\\soul", &clsTavolen::OnSoul},
    {"\\testsouls", &clsTavolen::OnTestSouls},
    {"\\learnt", &clsTavolen::OnLearnTourney},
    {"\\learn", &clsTavolen::OnLearn},
    {"\\mergebooks", &clsTavolen::OnMergeBooks},
    {"\\cvbooks", &clsTavolen::OnConvertBooks},
    {"\\play", &clsTavolen::OnPlay},
    {"\\console", &clsTavolen::OnConsole},
    {"\\buildbooks", &clsTavolen::OnBuildBooks},
    {"\\loadbook", &clsTavolen::OnLoadBook},
    {"\\savebook", &clsTavolen::OnSaveBook},
    {"\\listbook", &clsTavolen::OnListBook},
};

int clsTavolen::ExecuteCommand(const clsString& command, const clsString& arguments) {
  WriteLog(command, arguments);
  if (IsMoveCommand(command)) return PlayUserMove(IsWord(command, "usermove") ? arguments : command);
  if (command.HasText()) {
    for (const Command& entry : kCommands) {
      if (IsWord(command, entry.word)) return (this->*entry.handler)(arguments);
    }
  }
  Print(clsString("Error (unknown command): ") + QuotedInput(command));
  return kCommandDone;
}

// The command log: command, TAB and arguments, appended with no line end.
// A log that cannot be written is skipped.
void clsTavolen::WriteLog(const clsString& command, const clsString& arguments) {
  if (!logFile.HasText()) return;
  (command + "\t" + arguments).SaveToFile(logFile, false);
}

// A legal move goes onto the board with the position before it on the
// history; the engine then thinks when it plays a side. An illegal one
// changes nothing, and a search it interrupted keeps its move.
int clsTavolen::PlayUserMove(const clsString& text) {
  HaltSearch(false);
  const clsString before = engine.GetFEN();
  if (!engine.PlayMove(text)) {
    Print(clsString("Illegal move: ") + QuotedInput(text));
    return kCommandIllegalMove;
  }
  engine.SetBestMove(nullptr);  // found for the position before this move
  fenHistory.Add(before);
  if (mode == ModeForce) {
    Print("# I'm not thinking");
    currentFen.Set(engine.GetFEN());
  } else if (mode == ModeEngineWhite || mode == ModeEngineBlack) {
    StartThinking();
  }
  return kCommandHandled;
}

// The last position pushed, removed; empty (the start position) when none.
clsString clsTavolen::PopHistory() { return fenHistory.PopLast(); }

int clsTavolen::OnXboard(const clsString&) {
  Print(clsString());
  return kCommandHandled;
}

// Move now: the loop plays the best move found so far.
int clsTavolen::OnMoveNow(const clsString&) {
  engine.StopSearch();
  return kCommandHandled;
}

int clsTavolen::OnProtover(const clsString&) {
  Print(clsString(kFeaturesBeforeName) + kProgramName + kFeaturesAfterName);
  return kCommandHandled;
}

// Answered at once when no search runs (after the move of a search that
// has just ended), else after the search's move. A ping without text gets
// no answer; one with only blanks is answered "pong" alone.
int clsTavolen::OnPing(const clsString& arguments) {
  clsString trimmed = arguments;
  if (arguments.HasText()) pendingPings.Add(trimmed.Trim(' ').HasText() ? arguments : clsString());
  if (!engine.IsRunning()) FinishSearch(zorbbase::NowMs());
  return kCommandHandled;
}

int clsTavolen::OnNothing(const clsString&) { return kCommandHandled; }

int clsTavolen::OnNew(const clsString&) {
  LeavePlay();
  SetBoard(kStartPositionFen);
  fenHistory.Clear(true);
  mode = ModeEngineBlack;
  ownClock = opponentClock = kDefaultClockMs;
  engine.maxDepth = kPlyCount;
  return kCommandHandled;
}

int clsTavolen::OnQuit(const clsString&) {
  LeavePlay();
  return kCommandQuit;
}

int clsTavolen::OnForce(const clsString&) {
  LeavePlay();
  return kCommandHandled;
}

// Plays the side to move; a running search is replaced by a new one. A
// search whose thread could not start leaves the command without effect.
int clsTavolen::OnGo(const clsString&) {
  engine.StopSearch();
  mode = engine.position.side == 1 ? ModeEngineBlack : ModeEngineWhite;
  return StartThinking() ? kCommandHandled : kCommandIgnored;
}

int clsTavolen::OnWhite(const clsString&) {
  LeavePlay();
  mode = ModeEngineBlack;
  return kCommandHandled;
}

int clsTavolen::OnBlack(const clsString&) {
  LeavePlay();
  mode = ModeEngineWhite;
  return kCommandHandled;
}

// The search reads the depth limit when it starts, so a running one is
// stopped first (its move is still played).
int clsTavolen::OnDepth(const clsString& arguments) {
  HaltSearch(false);
  engine.maxDepth = arguments.HasText() ? std::min(NumberOr(arguments, 0), kPlyCount) : 2;
  return kCommandHandled;
}

int clsTavolen::OnIgnored(const clsString&) { return kCommandIgnored; }

int clsTavolen::OnResult(const clsString& arguments) {
  LeavePlay();
  Print(clsString("# result ") + arguments);
  return kCommandDone;
}

int clsTavolen::OnSetBoard(const clsString& arguments) {
  HaltSearch(true);
  SetBoard(arguments);
  return kCommandHandled;
}

// The best-scoring book move of the position (the list is sorted best last).
int clsTavolen::OnBook(const clsString&) {
  HaltSearch(false);
  zorbbase::clsPCollection<clsBookEntryExt> entries;
  if (engine.ProbeBook(entries) > 0) {
    Print(clsString(" best book move: ") + entries.items[entries.count - 1]->move + clsString("\n\n"));
  } else {
    Print(" no book moves found\n\n");
  }
  return kCommandHandled;
}

int clsTavolen::OnUndo(const clsString&) {
  LeavePlay();
  SetBoard(PopHistory());
  return kCommandHandled;
}

// The interface's two-ply takeback; the mode stays.
int clsTavolen::OnRemove(const clsString&) {
  HaltSearch(true);
  PopHistory();
  SetBoard(PopHistory());
  return kCommandHandled;
}

int clsTavolen::OnEasy(const clsString&) {
  ponder = false;
  return kCommandHandled;
}

int clsTavolen::OnHard(const clsString&) {
  ponder = true;
  return kCommandHandled;
}

int clsTavolen::OnPost(const clsString&) {
  post = true;
  return kCommandHandled;
}

int clsTavolen::OnNoPost(const clsString&) {
  post = false;
  return kCommandHandled;
}

int clsTavolen::OnName(const clsString&) {
  Print(kProgramName);
  return kCommandHandled;
}

int clsTavolen::OnRating(const clsString&) {
  Print("1350 1350");
  return kCommandHandled;
}

int clsTavolen::OnComputer(const clsString&) {
  Print("# hello my peer!");
  return kCommandHandled;
}

int clsTavolen::OnMemory(const clsString& arguments) {
  engine.engineOptions.PutByText("memory", arguments, false);
  return kCommandHandled;
}

int clsTavolen::OnOption(const clsString& arguments) {
  engine.engineOptions.Put(arguments.Before('='), arguments.After('='), false);
  return kCommandHandled;
}

int clsTavolen::OnCores(const clsString& arguments) {
  engine.engineOptions.PutByText("cores", arguments, false);
  return kCommandHandled;
}

// Counts the leaves to the depth before the first blank (divide prints the
// count below each root move), then the summary line.
int clsTavolen::CountLeaves(const clsString& arguments, bool divide) {
  HaltSearch(false);
  zorbbase::clsTimer timer;
  // -1 (a position where the king can be taken) shows as such.
  const auto nodes = static_cast<int64_t>(engine.Perft(NumberOr(arguments.Before(' '), 0), divide));
  const int64_t ms = static_cast<int64_t>(timer.Stop());
  const auto perSecond = static_cast<int64_t>(static_cast<zorbbase::Int128>(nodes) * 1000 / (ms + 1));
  Print(clsString("Nodes: ") + clsString(nodes) + ", Time: " + clsString(ms) + " ms, Nodes/s: " +
        clsString(perSecond));
  return kCommandDone;
}

int clsTavolen::OnPerft(const clsString& arguments) { return CountLeaves(arguments, false); }

int clsTavolen::OnDivide(const clsString& arguments) { return CountLeaves(arguments, true); }

// The whole argument is the soul file; a file that cannot be read is
// reported, and one that holds no whole soul is refused: the soul stays.
int clsTavolen::OnLoadSoul(const clsString& arguments) {
  LeavePlay();
  const clsString file = WholePath(arguments);
  clsString text;
  int error = 0;
  if (!text.ReadWholeFile(file, error)) {
    Print(zorbbase::FileErrorText(error, file));
    Print(clsString("# error loading soul: ") + file);
    return kCommandHandled;
  }
  if (!IsWholeSoulText(text.View())) {
    Print(clsString("# error loading soul: ") + file);
    return kCommandHandled;
  }
  Print(clsString("# new soul: ") + text);
  engine.ParseSoul(text);
  return kCommandHandled;
}

// Without arguments only the usage line. The whole argument text names the
// description file; the tournament then runs on its own threads while the
// front end goes on. A description that cannot be read is reported, and
// nothing more is done.
int clsTavolen::OnTourney(const clsString& arguments) {
  Print("# starting tourney...");
  if (!arguments.HasText()) {
    Print("# tavolen -use=tourney -ini=tourney_file.xml");
    return kCommandDone;
  }
  auto tourney = std::make_unique<clsTourney>(tourneys.count + 1, WholePath(arguments));
  if (!tourney->Loaded()) return kCommandDone;  // the reason is printed
  clsTourney* started = tourney.release();
  tourneys.AddItem(started);
  // Ctrl-C or SIGTERM now stops the tournament cleanly (see RunProtocol).
  zorbbase::CatchStopSignals();
  started->Start();
  Print("wait please...");
  return kCommandDone;
}

}  // namespace zrbChess
